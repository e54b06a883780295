// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/*!
 * \brief A colour in OKLCH: perceptual lightness (0 to 1), chroma (0 or more) and hue in degrees.
 */
struct LinearRGB {
    double red = 0;
    double green = 0;
    double blue = 0;
    bool operator==(const LinearRGB &) const = default;
};

//! Gamma-encoded sRGB, each channel 0 to 1.
struct SRGB {
    double red = 0;
    double green = 0;
    double blue = 0;
    bool operator==(const SRGB &) const = default;
};

struct OKLCH {
    double lightness = 0;
    double chroma = 0;
    double hue = 0;

    //! The published OKLab transform to linear sRGB: no gamut mapping, no clamping.
    [[nodiscard]] LinearRGB linearSRGB() const;
    /*!
     * \brief The chroma the colour keeps once it fits sRGB.
     *
     * Lowered in steps of 0.002 while any linear channel lies outside -0.0005 … 1.0005 (a NaN
     * counts as outside); 0 when the chroma runs out or was not positive to begin with.
     * Lightness and hue never change.
     */
    [[nodiscard]] double gamutChroma() const;
    //! The gamut-mapped, clamped and encoded colour.
    [[nodiscard]] SRGB srgb() const;

    bool operator==(const OKLCH &) const = default;
};
