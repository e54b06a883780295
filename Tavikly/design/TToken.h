// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Oklch.h"

#include <QColor>
#include <QString>

#include <vector>

//! The appearance a colour is resolved for.
enum class ColorScheme { light, dark };

/*!
 * \brief A colour token: one OKLCH colour for the light appearance and one for the dark.
 *
 * Both are converted to sRGB once, when the token is made, and never again.
 */
class TToken
{
public:
    TToken(const OKLCH &light, const OKLCH &dark);

    const OKLCH light;
    const OKLCH dark;
    const SRGB lightRGB;
    const SRGB darkRGB;

    //! The token's sRGB colour for \a scheme, opaque.
    [[nodiscard]] QColor color(ColorScheme scheme) const;

    // The static tokens, each built on first use and kept for the life of the process.
    static const TToken &surface();
    static const TToken &surfaceRaised();
    static const TToken &border();
    //! The track of a control that is off (a switch): at least 3:1 against either surface.
    static const TToken &controlOff();
    static const TToken &textPrimary();
    static const TToken &textSecondary();
    static const TToken &textTertiary();
    static const TToken &positive();
    static const TToken &caution();
    static const TToken &critical();
};

/*!
 * \brief An accent family: six tokens that colour one accent.
 *
 * `fill` is the solid accent, `highlight` the light top of an icon chip's gradient, `onFill` the
 * colour of text and glyphs on `fill`, `text` the accent as a text colour, `sceneTop` and
 * `sceneBottom` the ends of a page background.
 */
class THue
{
public:
    QString id;
    TToken fill;
    TToken highlight;
    TToken onFill;
    TToken text;
    TToken sceneTop;
    TToken sceneBottom;

    static const THue &blue();
    static const THue &violet();
    static const THue &magenta();
    static const THue &teal();
    static const THue &amber();
    static const THue &graphite();

    //! The six presets in the order above.
    static const std::vector<const THue *> &all();
    //! The preset with \a id, or null when there is none.
    static const THue *named(const QString &id);
};

//! Ready-made token colours for views without a hue in hand.
namespace TColor {
const TToken &accentHighlight();
const TToken &surface();
const TToken &accentText();
const TToken &violetText();
const TToken &tealText();
const TToken &amberText();
const TToken &permissionAccent();
const TToken &caution();
const TToken &textSecondary();
const TToken &textTertiary();
} // namespace TColor
