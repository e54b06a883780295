// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeskBackdropLayers.h"
#include "VeskMaterialView.h"

#include <QTest>

// Checks how the description of a backdrop becomes the list of layers to paint, lowest first. Each
// row pairs a backdrop, an appearance and the presence of a compositor with the layers expected,
// and a single test compares whole lists, so number and order count as much as colours. The
// helpers above the class build both sides of a row and print a mismatch. Declaring the two types
// lets them travel through the test's data columns.
Q_DECLARE_METATYPE(VeskBackdrop)
Q_DECLARE_METATYPE(QList<VeskBackdropLayer>)

namespace
{
using Layer = VeskBackdropLayer;
using Glass = VeskBackdrop::LiquidGlass;
using Material = VeskBackdrop::Material;
using BlendingMode = VeskBackdrop::BlendingMode;

// Alpha is a fraction from 0 to 1, so 30 % is written as 0.3.
QColor rgba(int r, int g, int b, double alpha)
{
    QColor color(r, g, b);
    color.setAlphaF(float(alpha));
    return color;
}

QColor white(double alpha)
{
    return rgba(255, 255, 255, alpha);
}

// The base of every glass expectation. The colour is asked of the material view and not written
// out, so changing the material's colour leaves these tests valid.
QColor hud(bool dark)
{
    return VeskMaterialView::materialColor(Material::hudWindow, dark);
}

VeskBackdrop vibrancy(double darken, Material material = Material::sidebar)
{
    return VeskBackdrop::vibrancy({material, BlendingMode::withinWindow, darken});
}

// Tint and strength are separate, so a row can give one without the other.
VeskBackdrop glass(std::optional<QColor> tint, double tintStrength, double highlight, std::optional<Glass::Shading> shading = std::nullopt)
{
    return VeskBackdrop::liquidGlass(Glass{tint, tintStrength, highlight, shading});
}

//! The sheen and the rim for highlight strength h: their opacities at the top and at the end.
QList<Layer> highlight(double sheenTop, double rimTop, double rimBottom)
{
    // The sheen fades out at (0.5, 0.5), half as far down as the rim's gradient, which runs to
    // (0.5, 1).
    return {Layer::gradient({{0, white(sheenTop)}, {1, QColor(Qt::transparent)}}, QPointF(0.5, 0), QPointF(0.5, 0.5)),
            Layer::rim({{0, white(rimTop)}, {1, white(rimBottom)}}, QPointF(0.5, 0), QPointF(0.5, 1))};
}

// Used only for the failure message. Colours are printed with alpha first, so an opaque red stop
// at the start reads #ffff0000@0.
QString describe(const QList<Layer> &layers)
{
    QStringList parts;
    for (const Layer &layer : layers) {
        QStringList stops;
        for (const QGradientStop &stop : layer.stops)
            stops << QStringLiteral("%1@%2").arg(stop.second.name(QColor::HexArgb)).arg(stop.first);
        parts << QStringLiteral("%1 %2 [%3]").arg(int(layer.kind)).arg(layer.color.name(QColor::HexArgb), stops.join(QLatin1Char(' ')));
    }
    return parts.join(QStringLiteral("; "));
}
} // namespace

class VeskBackdropLayersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layers_data()
    {
        QTest::addColumn<VeskBackdrop>("backdrop");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("composited");
        QTest::addColumn<QList<Layer>>("layers");

        // Looked up like hud(), so the rows check the choice of material and appearance and not
        // particular colour values.
        const QColor sidebarLight = VeskMaterialView::materialColor(Material::sidebar, false);
        const QColor sidebarDark = VeskMaterialView::materialColor(Material::sidebar, true);
        const QColor tint(40, 120, 220);
        const Glass::Shading shading{{{0, QColor(Qt::red)}, {1, QColor(Qt::blue)}}, QPointF(0, 0), QPointF(1, 1)};

        QTest::newRow("material, darkening 0: the material alone") << vibrancy(0) << false << true << QList<Layer>{Layer::fill(sidebarLight)};
        // A negative darkening adds no layer at all, just as 0 does, so it never reaches the
        // colour as an alpha.
        QTest::newRow("material, darkening -1: none") << vibrancy(-1) << false << true << QList<Layer>{Layer::fill(sidebarLight)};
        QTest::newRow("material, darkening 0.3: black at 30 % over it")
            << vibrancy(0.3) << false << true << QList<Layer>{Layer::fill(sidebarLight), Layer::fill(rgba(0, 0, 0, 0.3))};
        QTest::newRow("material in the dark appearance") << vibrancy(0) << true << true << QList<Layer>{Layer::fill(sidebarDark)};
        // With no compositor nothing behind the window shows through, so opaque black goes in
        // first, beneath the translucent material.
        QTest::newRow("material without a compositor: over black")
            << vibrancy(0.3) << false << false
            << QList<Layer>{Layer::fill(Qt::black), Layer::fill(sidebarLight), Layer::fill(rgba(0, 0, 0, 0.3))};
        // A solid colour gets no black beneath it, unlike the material and the glass.
        QTest::newRow("solid: the colour alone, even translucent, even without a compositor")
            << VeskBackdrop::solid(rgba(10, 20, 30, 0.5)) << false << false << QList<Layer>{Layer::fill(rgba(10, 20, 30, 0.5))};

        // A tint needs both a colour and a strength above 0. This row and the next each leave one
        // out, and no transparent layer may stand in for it.
        QTest::newRow("glass, a tint without strength: no tint") << glass(tint, 0, 0) << false << true << QList<Layer>{Layer::fill(hud(false))};
        QTest::newRow("glass, a strength without tint: no tint") << glass(std::nullopt, 0.4, 0) << false << true << QList<Layer>{Layer::fill(hud(false))};
        QTest::newRow("glass, tinted at 0.4")
            << glass(tint, 0.4, 0) << true << true << QList<Layer>{Layer::fill(hud(true)), Layer::fill(rgba(40, 120, 220, 0.4))};
        QTest::newRow("glass, shaded")
            << glass(std::nullopt, 0, 0, shading) << false << true
            << QList<Layer>{Layer::fill(hud(false)), Layer::gradient(shading.gradient, shading.startPoint, shading.endPoint)};
        QTest::newRow("glass, highlight 0: material only") << glass(std::nullopt, 0, 0) << false << true << QList<Layer>{Layer::fill(hud(false))};
        // The opacities grow in proportion to the highlight: the full values 0.16, 0.5 and 0.06
        // times 0.5 give 0.08, 0.25 and 0.03.
        QTest::newRow("glass, highlight 0.5: 8 %, 25 % and 3 %")
            << glass(std::nullopt, 0, 0.5) << false << true << QList<Layer>{Layer::fill(hud(false))} + highlight(0.08, 0.25, 0.03);
        QTest::newRow("glass, highlight 1: 16 %, 50 % and 6 %")
            << glass(std::nullopt, 0, 1) << false << true << QList<Layer>{Layer::fill(hud(false))} + highlight(0.16, 0.5, 0.06);
        // Fixes the complete order from the bottom up: black, material, tint, shading, sheen, rim.
        // A change that swaps two of them fails here even if each part alone is right.
        QTest::newRow("glass with everything, without a compositor, in order")
            << glass(tint, 0.4, 1, shading) << false << false
            << QList<Layer>{Layer::fill(Qt::black), Layer::fill(hud(false)), Layer::fill(rgba(40, 120, 220, 0.4)),
                            Layer::gradient(shading.gradient, shading.startPoint, shading.endPoint)}
                   + highlight(0.16, 0.5, 0.06);
    }

    void layers()
    {
        QFETCH(VeskBackdrop, backdrop);
        QFETCH(bool, dark);
        QFETCH(bool, composited);
        QFETCH(QList<Layer>, layers);
        // Takes everything it needs as arguments, so no window or view has to exist.
        const QList<Layer> actual = VeskBackdropLayers::of(backdrop, dark, composited);
        QVERIFY2(actual == layers, qPrintable(describe(actual) + QStringLiteral("\n   expected: ") + describe(layers)));
    }
};

// Colours and gradients are plain values, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(VeskBackdropLayersTest)

#include "VeskBackdropLayersTest.moc"
