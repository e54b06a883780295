// SPDX-License-Identifier: GPL-3.0-or-later
#include "TToken.h"

#include <cmath>

namespace {

// Holds the colour palette: tokens with a light and a dark colour, and accent families made of six
// tokens. The constructor converts OKLCH to sRGB, and color() only picks one result and rounds its
// channels from the 0 to 1 range to 0 to 255, so 0.5 becomes 128. Tokens and families are
// function-local statics, so they can use each other without depending on initialisation order
// between files. The TColor functions return references to these same objects.
int level(double channel)
{
    return static_cast<int>(std::lround(channel * 255.0));
}

// One preset: fill, highlight and onFill are the same in both appearances; text and the two
// scene ends differ. Every value uses the preset's hue angle except where a value names its own.
THue makeHue(const char *id, double hue, OKLCH fill, OKLCH highlight, OKLCH onFill, double sceneTopLightChroma,
             double sceneTopDarkChroma)
{
    // Serves the text and scene colours only. The three colours passed in whole carry their own
    // angle, as blue's highlight does with 255.4 beside 255.
    auto at = [hue](double lightness, double chroma) { return OKLCH{lightness, chroma, hue}; };
    // The values follow the order of THue's fields. Six of them have the same type, so swapping
    // two would still compile and colour the wrong things.
    return THue{
        QString::fromLatin1(id),
        TToken(fill, fill),
        TToken(highlight, highlight),
        TToken(onFill, onFill),
        TToken(at(0.46, 0.17), at(0.78, 0.14)),
        TToken(at(0.93, sceneTopLightChroma), at(0.27, sceneTopDarkChroma)),
        TToken(at(0.985, 0.006), at(0.15, 0.02)),
    };
}

} // namespace

// All members are const, so a token cannot be changed or assigned after this.
TToken::TToken(const OKLCH &light, const OKLCH &dark)
    : light(light)
    , dark(dark)
    , lightRGB(light.srgb())
    , darkRGB(dark.srgb())
{
}

QColor TToken::color(ColorScheme scheme) const
{
    const SRGB &rgb = scheme == ColorScheme::dark ? darkRGB : lightRGB;
    return QColor(level(rgb.red), level(rgb.green), level(rgb.blue));
}

// Function-local statics give the thread-safe, one-time construction the tokens need.
const TToken &TToken::surface()
{
    // The first triple is the light appearance, the second the dark, each as lightness, chroma and
    // hue angle.
    static const TToken token({1.0, 0, 255}, {0.205, 0.016, 255});
    return token;
}

const TToken &TToken::surfaceRaised()
{
    static const TToken token({0.97, 0.006, 255}, {0.245, 0.018, 255});
    return token;
}

const TToken &TToken::border()
{
    static const TToken token({0.91, 0.012, 255}, {0.31, 0.02, 255});
    return token;
}

const TToken &TToken::controlOff()
{
    static const TToken token({0.64, 0.015, 255}, {0.54, 0.02, 255});
    return token;
}

const TToken &TToken::textPrimary()
{
    // Text lightness moves towards the surface from primary to tertiary: 0.22, 0.40, 0.48 in light
    // against 1.0, and 0.965, 0.80, 0.70 in dark against 0.205.
    static const TToken token({0.22, 0.025, 255}, {0.965, 0.008, 255});
    return token;
}

const TToken &TToken::textSecondary()
{
    static const TToken token({0.40, 0.035, 255}, {0.80, 0.02, 255});
    return token;
}

const TToken &TToken::textTertiary()
{
    static const TToken token({0.48, 0.035, 255}, {0.70, 0.025, 255});
    return token;
}

const TToken &TToken::positive()
{
    // Positive, caution and critical share the lightness and chroma that makeHue() gives text, and
    // differ only in hue: 150, 75 and 27. Keep them in step when changing one.
    static const TToken token({0.46, 0.17, 150}, {0.78, 0.14, 150});
    return token;
}

const TToken &TToken::caution()
{
    static const TToken token({0.46, 0.17, 75}, {0.78, 0.14, 75});
    return token;
}

const TToken &TToken::critical()
{
    static const TToken token({0.46, 0.17, 27}, {0.78, 0.14, 27});
    return token;
}

const THue &THue::blue()
{
    static const THue hue = makeHue("blue", 255, {0.56, 0.19, 255}, {0.624, 0.205, 255.4}, {1.0, 0, 255}, 0.05, 0.08);
    return hue;
}

const THue &THue::violet()
{
    static const THue hue = makeHue("violet", 295, {0.55, 0.19, 295}, {0.66, 0.19, 295}, {1.0, 0, 295}, 0.05, 0.08);
    return hue;
}

const THue &THue::magenta()
{
    static const THue hue = makeHue("magenta", 335, {0.56, 0.20, 335}, {0.67, 0.20, 335}, {1.0, 0, 335}, 0.05, 0.08);
    return hue;
}

const THue &THue::teal()
{
    // Teal and amber have light fills, 0.74 and 0.80, so their onFill is dark at 0.20; the other
    // presets use white.
    static const THue hue = makeHue("teal", 195, {0.74, 0.12, 195}, {0.82, 0.12, 195}, {0.20, 0.03, 195}, 0.05, 0.08);
    return hue;
}

const THue &THue::amber()
{
    static const THue hue = makeHue("amber", 75, {0.80, 0.15, 75}, {0.87, 0.15, 75}, {0.20, 0.03, 75}, 0.05, 0.08);
    return hue;
}

const THue &THue::graphite()
{
    // Both scene chromas are 3/16 of the 0.05 and 0.08 the other presets use, which keeps this
    // background nearly grey.
    static const THue hue =
        makeHue("graphite", 255, {0.42, 0.06, 255}, {0.56, 0.08, 255}, {1.0, 0, 255}, 0.009375, 0.015);
    return hue;
}

const std::vector<const THue *> &THue::all()
{
    // The pointers refer to statics, so they stay valid; the first call builds all six presets.
    static const std::vector<const THue *> presets{&blue(), &violet(), &magenta(), &teal(), &amber(), &graphite()};
    return presets;
}

// The id must match exactly, case included, and callers have to handle null.
const THue *THue::named(const QString &id)
{
    for (const THue *hue : all()) {
        if (hue->id == id)
            return hue;
    }
    return nullptr;
}

namespace TColor {
const TToken &accentHighlight() { return THue::blue().highlight; }
const TToken &surface() { return TToken::surface(); }
const TToken &accentText() { return THue::blue().text; }
const TToken &violetText() { return THue::violet().text; }
const TToken &tealText() { return THue::teal().text; }
const TToken &amberText() { return THue::amber().text; }
// The same token as tealText(), so a change to teal's text colour changes both.
const TToken &permissionAccent() { return THue::teal().text; }
const TToken &caution() { return TToken::caution(); }
const TToken &textSecondary() { return TToken::textSecondary(); }
const TToken &textTertiary() { return TToken::textTertiary(); }
} // namespace TColor
