// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

//! The nearest-rank percentile of \a values; \a fraction between 0 and 1.
inline double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto index = size_t(std::min<double>(values.size() - 1, std::ceil(fraction * values.size()) - 1));
    return values[index];
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

//! Samples of one side and of its peer, in milliseconds.
struct PairedSamples {
    std::vector<double> ours;
    std::vector<double> peer;
};

//! A warm-up round of both, then \a samples rounds with the order of the two alternating.
template<typename Ours, typename Peer>
PairedSamples measureAlternating(int samples, Ours &&ours, Peer &&peer)
{
    ours();
    peer();
    PairedSamples figure;
    for (int i = 0; i < samples; ++i) {
        if (i % 2 == 0) {
            figure.ours.push_back(ours());
            figure.peer.push_back(peer());
        } else {
            figure.peer.push_back(peer());
            figure.ours.push_back(ours());
        }
    }
    return figure;
}
