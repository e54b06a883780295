// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

//! The limits of the clipboard history: count, age, unpinned size, and the hard cap on one item.
struct ClipboardRetentionPolicy {
    qint64 maximumItemCount = 0;
    //! Seconds.
    double maximumAge = 0;
    qint64 maximumUnpinnedBytes = 0;
    qint64 hardMaximumBytes = 0;

    bool operator==(const ClipboardRetentionPolicy &) const = default;

    //! 500 items, 30 days, 250 MiB unpinned, 1 GiB for one item.
    [[nodiscard]] static constexpr ClipboardRetentionPolicy standard()
    {
        return {500, 2'592'000, 262'144'000, 1'073'741'824};
    }
};
