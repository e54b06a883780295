// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeskBackdrop.h"
#include "VeskMaterialView.h"

#include <QMetaEnum>
#include <QTest>

// Checks the value semantics of VeskBackdrop and the colour table behind its materials. A backdrop
// holds one of three cases, solid, vibrancy or liquid glass, and equality has to separate both the
// cases and the fields within each. The equality rows travel from the data slot to the test slot
// as QTest columns, which is what the metatype declaration is for. The other slots pin the shared
// default, the gradient built for a uniform shading, the enum numbers and names, and the range
// each material's colours must keep.
Q_DECLARE_METATYPE(VeskBackdrop)

namespace {

using Glass = VeskBackdrop::LiquidGlass;
using Shading = VeskBackdrop::LiquidGlass::Shading;
using Vibrancy = VeskBackdrop::Vibrancy;
using Material = VeskBackdrop::Material;
using BlendingMode = VeskBackdrop::BlendingMode;

const QColor red(Qt::red);
const QColor blue(Qt::blue);

// Fixes the highlight at 0.5 and, unless told otherwise, the tint strength at 0.3, so two calls
// differ only in what the row names. A glass without a tint still carries the strength 0.3.
Glass glass(std::optional<QColor> tint, std::optional<Shading> shading = std::nullopt, double tintStrength = 0.3)
{
    return Glass{tint, tintStrength, 0.5, shading};
}

} // namespace

// A class with Q_OBJECT in a .cpp file needs the .moc include at the end of that file, or its
// meta-object is never built.
class VeskBackdropTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultIsOneSharedSolidBlack()
    {
        const VeskBackdrop &first = VeskBackdrop::defaultBackdrop();
        QCOMPARE(first, VeskBackdrop::solid(QColor(Qt::black)));
        // Compares addresses, not values: each call must return a reference to the same object.
        QCOMPARE(&VeskBackdrop::defaultBackdrop(), &first);
        QCOMPARE(first.kind(), VeskBackdrop::Case::solid);
        QCOMPARE(*first.asSolid(), QColor(Qt::black));
        // An accessor for a case the backdrop does not hold tests false, so callers can branch on
        // the result before dereferencing it.
        QVERIFY(!first.asVibrancy());
        QVERIFY(!first.asLiquidGlass());
    }

    void equality_data()
    {
        QTest::addColumn<VeskBackdrop>("a");
        QTest::addColumn<VeskBackdrop>("b");
        QTest::addColumn<bool>("equal");
        // The base of the vibrancy rows. Each "another" row rebuilds it with exactly one field
        // changed, so a comparison that skips a field fails in the row named after it.
        const Vibrancy hud{Material::hudWindow, BlendingMode::behindWindow, 0.2};
        const auto vibrancy = [](Vibrancy value) { return VeskBackdrop::vibrancy(value); };
        const auto liquid = [](Glass value) { return VeskBackdrop::liquidGlass(value); };
        QTest::newRow("same vibrancy") << vibrancy(hud) << vibrancy(Vibrancy{Material::hudWindow, BlendingMode::behindWindow, 0.2}) << true;
        QTest::newRow("another material") << vibrancy(hud) << vibrancy(Vibrancy{Material::menu, BlendingMode::behindWindow, 0.2}) << false;
        QTest::newRow("another blending mode") << vibrancy(hud) << vibrancy(Vibrancy{Material::hudWindow, BlendingMode::withinWindow, 0.2}) << false;
        QTest::newRow("another darkening") << vibrancy(hud) << vibrancy(Vibrancy{Material::hudWindow, BlendingMode::behindWindow, 0}) << false;
        // The same colour reached by two constructors, so equality rests on the colour's
        // components.
        QTest::newRow("same solid") << VeskBackdrop::solid(red) << VeskBackdrop::solid(QColor(255, 0, 0)) << true;
        QTest::newRow("another solid") << VeskBackdrop::solid(red) << VeskBackdrop::solid(blue) << false;
        QTest::newRow("glass, both tints absent") << liquid(glass(std::nullopt)) << liquid(glass(std::nullopt)) << true;
        QTest::newRow("glass, tint present and absent") << liquid(glass(red)) << liquid(glass(std::nullopt)) << false;
        QTest::newRow("glass, tint absent and present") << liquid(glass(std::nullopt)) << liquid(glass(red)) << false;
        QTest::newRow("glass, same tint") << liquid(glass(red)) << liquid(glass(red)) << true;
        // A tint of no strength still counts: equality compares the fields, not the look.
        QTest::newRow("glass, other tints at no strength") << liquid(glass(red, std::nullopt, 0)) << liquid(glass(blue, std::nullopt, 0)) << false;
        // Written out in full because the helper fixes the highlight at 0.5; only 0.6 differs
        // here.
        QTest::newRow("glass, another highlight") << liquid(glass(red)) << liquid(Glass{red, 0.3, 0.6, std::nullopt}) << false;
        QTest::newRow("glass, same shading") << liquid(glass(red, Shading::uniform(blue))) << liquid(glass(red, Shading::uniform(blue))) << true;
        QTest::newRow("glass, shading present and absent") << liquid(glass(red, Shading::uniform(blue))) << liquid(glass(red)) << false;
        QTest::newRow("glass, another shading colour") << liquid(glass(red, Shading::uniform(blue))) << liquid(glass(red, Shading::uniform(red))) << false;
        // Keeps the stops of the uniform shading and changes only the line they run along, from
        // (0.5, 0)–(0.5, 1) to (0, 0)–(1, 1). With one colour throughout both would look the same,
        // yet they are unequal.
        QTest::newRow("glass, shading with other points")
            << liquid(glass(red, Shading::uniform(blue))) << liquid(glass(red, Shading{Shading::uniform(blue).gradient, {0, 0}, {1, 1}})) << false;
        QTest::newRow("vibrancy and solid") << vibrancy(hud) << VeskBackdrop::solid(QColor(Qt::black)) << false;
        // Both payloads are default-constructed, so the case alone has to tell them apart.
        QTest::newRow("vibrancy and glass") << vibrancy(Vibrancy{}) << liquid(Glass{}) << false;
        QTest::newRow("solid and glass") << VeskBackdrop::solid(red) << liquid(glass(red)) << false;
    }

    void equality()
    {
        QFETCH(VeskBackdrop, a);
        QFETCH(VeskBackdrop, b);
        QFETCH(bool, equal);
        // Compares the result of == with the expected flag, since many rows expect inequality. The
        // second check swaps the operands, so a comparison that looks at one side's optional only
        // is caught.
        QCOMPARE(a == b, equal);
        QCOMPARE(b == a, equal);
    }

    void uniformShading()
    {
        const Shading shading = Shading::uniform(blue);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(shading.gradient, (QGradientStops{{0.0, blue}, {1.0, blue}}));
        QCOMPARE(shading.startPoint, QPointF(0.5, 0));
        QCOMPARE(shading.endPoint, QPointF(0.5, 1));
    }

    void rawNumbersAndNames()
    {
        // Pins the numeric values, so reordering or inserting enumerators without explicit values
        // shows up here.
        QCOMPARE(int(Material::hudWindow), 13);
        QCOMPARE(int(Material::titlebar), 3);
        QCOMPARE(int(Material::underPageBackground), 22);
        QCOMPARE(int(BlendingMode::behindWindow), 0);
        QCOMPARE(int(BlendingMode::withinWindow), 1);
        // QML names them by their case names.
        QCOMPARE(QMetaEnum::fromType<Material>().keyToValue("hudWindow"), 13);
        QCOMPARE(QMetaEnum::fromType<BlendingMode>().keyToValue("withinWindow"), 1);
    }

    // Every material has its own entry: translucent, light in the light appearance and dark in the dark one.
    void everyMaterialHasLightAndDarkColours()
    {
        const QMetaEnum materials = QMetaEnum::fromType<Material>();
        QCOMPARE(materials.keyCount(), 14);
        for (int index = 0; index < materials.keyCount(); ++index) {
            // The index is not the enum value: there are 14 keys while the values reach 22, so
            // each value is looked up.
            const auto material = Material(materials.value(index));
            const QColor light = VeskMaterialView::materialColor(material, false);
            const QColor dark = VeskMaterialView::materialColor(material, true);
            const QByteArray name = materials.key(index);
            // The name is the failure message. A failed check leaves the slot at once, so only the
            // first offending material is reported.
            QVERIFY2(light.alpha() > 0 && light.alpha() < 255, name);
            QVERIFY2(dark.alpha() > 0 && dark.alpha() < 255, name);
            QVERIFY2(light.lightnessF() > 0.6 && dark.lightnessF() < 0.4, name);
            // Catches a material that merely shares windowBackground's light colour.
            // windowBackground itself is skipped, as it would be compared with itself.
            if (material != Material::windowBackground)
                QVERIFY2(light != VeskMaterialView::materialColor(Material::windowBackground, false), name);
        }
    }
};

// No GUI application is needed, as only values and colours are computed and nothing is drawn.
QTEST_GUILESS_MAIN(VeskBackdropTest)

#include "VeskBackdropTest.moc"
