// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppearanceController.h"
#include "FakeDesktopAppearance.h"

#include <QSignalSpy>
#include <QTest>

using Scheme = DesktopAppearance::ColorScheme;
Q_DECLARE_METATYPE(AppearancePreference)
Q_DECLARE_METATYPE(DesktopAppearance::ColorScheme)

class AppearanceControllerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resolvesLightOrDark_data();
    void resolvesLightOrDark();
    void followsTheDesktopAndTheSettingAsTheyChange();
    void reduceMotionFollowsTheDesktopsAnimationPreference();
    void preferenceRawValues();
};

void AppearanceControllerTest::resolvesLightOrDark_data()
{
    QTest::addColumn<AppearancePreference>("preference");
    QTest::addColumn<Scheme>("desktop");
    QTest::addColumn<bool>("paletteIsDark");
    QTest::addColumn<bool>("dark");

    QTest::newRow("light setting beats a dark desktop") << AppearancePreference::light << Scheme::preferDark << true << false;
    QTest::newRow("dark setting beats a light desktop") << AppearancePreference::dark << Scheme::preferLight << false << true;
    QTest::newRow("system: desktop prefers dark") << AppearancePreference::system << Scheme::preferDark << false << true;
    QTest::newRow("system: desktop prefers light over a dark palette") << AppearancePreference::system << Scheme::preferLight << true << false;
    QTest::newRow("system: no preference, dark palette") << AppearancePreference::system << Scheme::noPreference << true << true;
    QTest::newRow("system: no preference, light palette") << AppearancePreference::system << Scheme::noPreference << false << false;
}

void AppearanceControllerTest::resolvesLightOrDark()
{
    QFETCH(AppearancePreference, preference);
    QFETCH(Scheme, desktop);
    QFETCH(bool, paletteIsDark);
    QFETCH(bool, dark);

    FakeDesktopAppearance fake;
    fake.setColorScheme(desktop);
    fake.setPaletteIsDark(paletteIsDark);
    AppearanceController controller(fake);
    controller.setPreferenceProvider([preference] { return preference; });
    QCOMPARE(controller.isDark(), dark);
    QCOMPARE(controller.colorScheme(), dark ? ColorScheme::dark : ColorScheme::light);
}

void AppearanceControllerTest::followsTheDesktopAndTheSettingAsTheyChange()
{
    FakeDesktopAppearance fake;
    AppearanceController controller(fake);
    QSignalSpy darkChanged(&controller, &AppearanceController::darkChanged);
    QVERIFY(!controller.isDark()); // no provider: system, and the palette is light

    fake.setColorScheme(Scheme::preferDark);
    QVERIFY(controller.isDark());
    QCOMPARE(darkChanged.count(), 1);
    fake.setPaletteIsDark(true); // still dark: no signal
    QCOMPARE(darkChanged.count(), 1);

    AppearancePreference setting = AppearancePreference::system;
    controller.setPreferenceProvider([&setting] { return setting; });
    QCOMPARE(darkChanged.count(), 1);
    setting = AppearancePreference::light;
    QVERIFY(controller.isDark()); // read again only when applied
    controller.applyPreference();
    QVERIFY(!controller.isDark());
    QCOMPARE(darkChanged.count(), 2);
    fake.setColorScheme(Scheme::noPreference); // the setting still wins
    QVERIFY(!controller.isDark());
    QCOMPARE(darkChanged.count(), 2);
}

void AppearanceControllerTest::reduceMotionFollowsTheDesktopsAnimationPreference()
{
    FakeDesktopAppearance fake;
    AppearanceController controller(fake);
    QSignalSpy changed(&controller, &AppearanceController::reduceMotionChanged);
    QVERIFY(!controller.reduceMotion());
    fake.setAnimationsEnabled(false);
    QVERIFY(controller.reduceMotion());
    fake.setColorScheme(Scheme::preferDark);
    QCOMPARE(changed.count(), 1);
    fake.setAnimationsEnabled(true);
    QVERIFY(!controller.reduceMotion());
    QCOMPARE(changed.count(), 2);
}

void AppearanceControllerTest::preferenceRawValues()
{
    QCOMPARE(rawValue(AppearancePreference::dark), QStringLiteral("dark"));
    QCOMPARE(fromRawValue<AppearancePreference>(u"system"), AppearancePreference::system);
    QCOMPARE(fromRawValue<AppearancePreference>(u"Dark"), std::nullopt);
}

QTEST_GUILESS_MAIN(AppearanceControllerTest)
#include "AppearanceControllerTest.moc"
