// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AppState.h"
#include "AppearanceRows.h"
#include "EnvironmentFixture.h"
#include "ModuleIDs.h"
#include "PermissionRequirement.h"
#include "QmlHarness.h"
#include "QmlTesting.h"
#include "WindowCatalogService.h"
#include "WindowSwitcherModule.h"

#include <QQmlContext>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace
{
void click(QmlHarness &harness, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, centre.toPoint());
}

struct Fixture {
    EnvironmentFixture fixture;
    QmlHarness harness;

    Fixture()
    {
        fixture.completeOnboardingBeforeStart();
        fixture.screens.addScreen(1, Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1050));
        fixture.accessibility.addApplication(100, QStringLiteral("Editor"));
        for (int i = 0; i < 3; ++i)
            fixture.accessibility.addWindow(quint64(i + 1), 100, QStringLiteral("Window %1").arg(i + 1), Rect(20 * i, 40, 600, 400));
        fixture.makeModules = [] {
            std::vector<std::unique_ptr<TavikModule>> modules;
            modules.push_back(std::make_unique<WindowSwitcherModule>());
            return modules;
        };
        fixture.make();
        environment().setEnabledModules(moduleIDs({"windowSwitcher"}));
        environment().refreshModules();
    }
    ~Fixture() { fixture.environment.reset(); }

    AppEnvironment &environment() const { return *fixture.environment; }

    QQuickItem *load()
    {
        harness.engine().rootContext()->setContextProperty(QStringLiteral("testServices"), &environment());
        return harness.load(QStringLiteral(R"(
            Rectangle { color: TToken.surface
                WindowSwitcherSettingsSection { objectName: "section"; x: 12; y: 12; width: 520; services: testServices }
            })"),
                            QSize(544, 190));
    }
    QQuickItem *find(const QString &name) const { return findItem(harness.window()->contentItem(), name); }
};
} // namespace

// The settings section as the settings form hosts it, over an environment of doubles.
class WindowSwitcherSettingsSectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawsInBothAppearances_data() { addAppearanceRows(); }
    void drawsInBothAppearances()
    {
        QFETCH(AppearancePreference, preference);
        Fixture f;
        f.harness.setPreference(preference);
        QVERIFY(f.load());
        f.harness.grabAndSave(QStringLiteral("WindowSwitcherSettingsSection"));
        QCOMPARE(f.find(QStringLiteral("switcherSettingsTitle"))->property("text").toString(), QStringLiteral("Cmd-Tab"));
        QCOMPARE(f.find(QStringLiteral("switcherCatalogCount"))->property("text").toString(), QStringLiteral("3 real windows"));
        QCOMPARE(f.find(QStringLiteral("switcherPreview-icon"))->property("text").toString(), QStringLiteral("App icons"));
        QCOMPARE(f.find(QStringLiteral("switcherPreview-stillThumbnail"))->property("text").toString(), QStringLiteral("Still thumbnails"));
        QVERIFY(!f.find(QStringLiteral("switcherPreview-livePreview")));
        // The stored default is still thumbnails.
        QVERIFY(f.find(QStringLiteral("switcherPreview-stillThumbnail"))->property("checked").toBool());
        QVERIFY(!f.find(QStringLiteral("switcherPreview-icon"))->property("checked").toBool());
    }

    void countFollowsTheCatalogue()
    {
        Fixture f;
        QVERIFY(f.load());
        f.fixture.accessibility.addWindow(9, 100, QStringLiteral("Later"), Rect(300, 300, 600, 400));
        f.environment().windowCatalog().refresh();
        QCOMPARE(f.find(QStringLiteral("switcherCatalogCount"))->property("text").toString(), QStringLiteral("4 real windows"));
    }

    // Choosing icons makes Screen Recording optional at the refresh it causes; back makes it required.
    void pickerWeighsPermissionsAgain()
    {
        Fixture f;
        QVERIFY(f.load());
        const QUuid tokenBefore = f.environment().state().permissionRefreshToken();
        const auto screenRecordingUsage = [&] {
            const ModulePermissionContext context{f.environment().settings().windowPreviewKind(), false};
            return WindowSwitcherModule::staticDescriptor().permissions(context).at(1).usage;
        };

        // The kind already chosen changes nothing.
        click(f.harness, f.find(QStringLiteral("switcherPreview-stillThumbnail")));
        QCOMPARE(f.environment().state().permissionRefreshToken(), tokenBefore);

        QSignalSpy tokens(&f.environment().state(), &AppState::permissionRefreshTokenChanged);
        click(f.harness, f.find(QStringLiteral("switcherPreview-icon")));
        QCOMPARE(f.environment().settings().windowPreviewKind(), WindowPreviewKind::icon);
        // A fresh token, then the module refresh (which renews it once more).
        QCOMPARE(tokens.size(), 2);
        QVERIFY(f.find(QStringLiteral("switcherPreview-icon"))->property("checked").toBool());
        QVERIFY(!f.find(QStringLiteral("switcherPreview-stillThumbnail"))->property("checked").toBool());
        const QUuid tokenAfter = f.environment().state().permissionRefreshToken();
        QVERIFY(tokenAfter != tokenBefore);
        QCOMPARE(screenRecordingUsage(), PermissionUsage::optional);

        click(f.harness, f.find(QStringLiteral("switcherPreview-stillThumbnail")));
        QCOMPARE(f.environment().settings().windowPreviewKind(), WindowPreviewKind::stillThumbnail);
        QVERIFY(f.environment().state().permissionRefreshToken() != tokenAfter);
        QCOMPARE(screenRecordingUsage(), PermissionUsage::required);
    }
};

QTEST_MAIN(WindowSwitcherSettingsSectionTest)
#include "WindowSwitcherSettingsSectionTest.moc"
