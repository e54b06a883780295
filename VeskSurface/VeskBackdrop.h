// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QGradientStops>
#include <QObject>
#include <QPointF>

#include <optional>
#include <variant>

/*!
 * \brief How the surface chrome is painted: a translucent material, optionally darkened; one
 * plain colour; or a glass look with tint, highlight and shading. By default solid black.
 *
 * A value: two backdrops are equal when they have the same case and equal payloads. The
 * material and blending-mode numbers are those of the other desktop's visual-effect view, so
 * that backdrops written in its terms keep their meaning.
 */
class VeskBackdrop
{
    Q_GADGET

public:
    //! The materials, by their raw numbers.
    enum class Material {
        titlebar = 3,
        selection = 4,
        menu = 5,
        popover = 6,
        sidebar = 7,
        headerView = 10,
        sheet = 11,
        windowBackground = 12,
        hudWindow = 13,
        fullScreenUI = 15,
        toolTip = 17,
        contentBackground = 18,
        underWindowBackground = 21,
        underPageBackground = 22,
    };
    Q_ENUM(Material)

    //! Whether a material blends with what lies behind the window or with the window's own content.
    enum class BlendingMode { behindWindow = 0, withinWindow = 1 };
    Q_ENUM(BlendingMode)

    enum class Case { vibrancy, solid, liquidGlass };

    //! A material, darkened by a black layer of darkenOpacity (0 or less: none).
    struct Vibrancy {
        Material material = Material::hudWindow;
        BlendingMode blendingMode = BlendingMode::behindWindow;
        double darkenOpacity = 0;

        bool operator==(const Vibrancy &) const = default;
    };

    //! The glass look: a tint (tintStrength 0 or less: none), a sheen and rim highlight
    //! (highlightStrength 0 or less: none) and a gradient laid over the glass.
    struct LiquidGlass {
        //! A gradient between two points given as fractions of the drawn area (y downwards).
        struct Shading {
            QGradientStops gradient;
            QPointF startPoint;
            QPointF endPoint;

            //! An even wash of \a color: the colour twice, from the top centre to the bottom centre.
            [[nodiscard]] static Shading uniform(const QColor &color);

            bool operator==(const Shading &) const = default;
        };

        std::optional<QColor> tint;
        double tintStrength = 0;
        double highlightStrength = 0;
        std::optional<Shading> shading;

        bool operator==(const LiquidGlass &) const = default;
    };

    [[nodiscard]] static VeskBackdrop vibrancy(const Vibrancy &vibrancy) { return VeskBackdrop(vibrancy); }
    [[nodiscard]] static VeskBackdrop solid(const QColor &color) { return VeskBackdrop(color); }
    [[nodiscard]] static VeskBackdrop liquidGlass(const LiquidGlass &glass) { return VeskBackdrop(glass); }
    //! Solid black: one value, made on first use (from any thread) and shared.
    [[nodiscard]] static const VeskBackdrop &defaultBackdrop();

    [[nodiscard]] Case kind() const { return Case(m_value.index()); }
    //! The payload of each case; null for the other cases.
    [[nodiscard]] const Vibrancy *asVibrancy() const { return std::get_if<Vibrancy>(&m_value); }
    [[nodiscard]] const QColor *asSolid() const { return std::get_if<QColor>(&m_value); }
    [[nodiscard]] const LiquidGlass *asLiquidGlass() const { return std::get_if<LiquidGlass>(&m_value); }

    bool operator==(const VeskBackdrop &) const = default;

private:
    explicit VeskBackdrop(std::variant<Vibrancy, QColor, LiquidGlass> value)
        : m_value(std::move(value))
    {
    }

    // In the order of Case.
    std::variant<Vibrancy, QColor, LiquidGlass> m_value;
};
