// SPDX-License-Identifier: GPL-3.0-or-later
#include "Oklch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double chromaStep = 0.002;
constexpr double gamutMargin = 0.0005;

bool inGamut(double channel)
{
    // NaN fails both comparisons and so counts as outside.
    return channel >= -gamutMargin && channel <= 1.0 + gamutMargin;
}

bool inGamut(const LinearRGB &rgb)
{
    return inGamut(rgb.red) && inGamut(rgb.green) && inGamut(rgb.blue);
}

double encode(double linear)
{
    const double x = std::clamp(linear, 0.0, 1.0);
    if (x <= 0.0031308)
        return 12.92 * x;
    return 1.055 * std::pow(x, 0.4166666666666667) - 0.055;
}

} // namespace

LinearRGB OKLCH::linearSRGB() const
{
    const double angle = std::numbers::pi * hue / 180.0;
    const double a = chroma * std::cos(angle);
    const double b = chroma * std::sin(angle);

    const double lPrime = lightness + 0.3963377774 * a + 0.2158037573 * b;
    const double mPrime = lightness - 0.1055613458 * a - 0.0638541728 * b;
    const double sPrime = lightness - 0.0894841775 * a - 1.2914855480 * b;
    const double l = lPrime * lPrime * lPrime;
    const double m = mPrime * mPrime * mPrime;
    const double s = sPrime * sPrime * sPrime;

    return {
        4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
        -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
        -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s,
    };
}

double OKLCH::gamutChroma() const
{
    double c = chroma;
    while (c > 0) {
        if (inGamut(OKLCH{lightness, c, hue}.linearSRGB()))
            break;
        c -= chromaStep;
    }
    return c > 0 ? c : 0.0;
}

SRGB OKLCH::srgb() const
{
    const LinearRGB linear = OKLCH{lightness, gamutChroma(), hue}.linearSRGB();
    return {encode(linear.red), encode(linear.green), encode(linear.blue)};
}
