// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AppState.h"
#include "AppearanceRows.h"
#include "EnvironmentFixture.h"
#include "FakePermissionAccess.h"
#include "ModuleCatalog.h"
#include "ModuleIDs.h"
#include "QmlTesting.h"

#include <QQmlContext>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

// The dashboard as drawn, over an environment of doubles: the page with nothing running, and
// with every module running and one tile waiting for a permission.
class DashboardViewTest : public QObject
{
    Q_OBJECT

private:
    // The harness is declared last, so it is destroyed first: the QML engine goes while the
    // environment its context property points at still exists.
    struct Page {
        EnvironmentFixture fixture;
        FakePermissionAccess access;
        QmlHarness harness;

        // The permission double and the onboarding state are set before make(), so the environment
        // starts with them. The enabled modules come last, because environment() dereferences a
        // pointer that make() has to fill first.
        explicit Page(AppearancePreference preference, const QSet<ModuleID> &enabled)
        {
            harness.setPreference(preference);
            // Every kind starts as granted, so a test has to change just the kind it is about; a
            // later insert for the same kind replaces this one.
            for (PermissionKind kind : allCases<PermissionKind>())
                access.states.insert(kind, PermissionState::granted);
            fixture.permissionAccess = &access;
            fixture.completeOnboardingBeforeStart();
            fixture.make();
            environment().setEnabledModules(enabled);
        }

        AppEnvironment &environment() const { return *fixture.environment; }

        // The context property has to be set before the QML is loaded, since the snippet looks up
        // testEnvironment by name as it is made. Returns false when the harness gives no item.
        bool load(QSize size)
        {
            harness.engine().rootContext()->setContextProperty(QStringLiteral("testEnvironment"), fixture.environment.get());
            return harness.load(QStringLiteral("DashboardView { anchors.fill: parent; environment: testEnvironment }"), size) != nullptr;
        }

        //! The item named \a objectName, made by a Repeater or not, once laid out.
        [[nodiscard]] QQuickItem *find(const QString &objectName, QQuickItem *from = nullptr)
        {
            (void)harness.grab();
            // A null result means the item has not been made, which is different from made but
            // hidden; the tests check both. A null from means the whole page, so a nested lookup
            // whose outer item is absent searches everything.
            return findItem(from ? from : harness.root(), objectName);
        }

        [[nodiscard]] QPoint centre(QQuickItem *item) const
        {
            // Mouse events take window coordinates, so the item's middle is mapped to the scene
            // and rounded to whole pixels.
            return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        }

        void click(QQuickItem *item)
        {
            // QVERIFY returns from this helper alone: a missing or hidden item marks the test as
            // failed and skips the click, but the calling test goes on.
            QVERIFY(item && item->isVisible());
            QTest::mouseClick(harness.window(), Qt::LeftButton, {}, centre(item));
        }
    };

    // A null item gives an empty string, so a comparison fails with a readable mismatch instead of
    // a crash. Status pills keep their word in "title", hence the property argument.
    static QString text(QQuickItem *item, const char *property = "text") { return item ? item->property(property).toString() : QString(); }

    //! The available rows shown, top to bottom.
    static QStringList availableRows(Page &page)
    {
        QStringList rows;
        // Rows are looked up by id, so the result follows the catalogue's order. A row that is
        // made but hidden counts as absent, just as one that was not made.
        for (const ModuleID &id : ModuleCatalog::ids()) {
            QQuickItem *row = page.find(QStringLiteral("dashboard-available-") + id.rawValue);
            if (row && row->isVisible())
                rows << id.rawValue;
        }
        return rows;
    }

private Q_SLOTS:
    // Supplies the "preference" column the test fetches; the test runs once for each row added
    // here.
    void nothingRunning_data() { addAppearanceRows(); }

    void nothingRunning()
    {
        QFETCH(AppearancePreference, preference);
        Page page(preference, {});
        QVERIFY(page.load(QSize(1000, 900)));

        QQuickItem *readiness = page.find(QStringLiteral("dashboard-readiness"));
        QVERIFY(readiness && readiness->isVisible());
        QCOMPARE(accessibleName(readiness), QStringLiteral("dashboard-readiness"));
        QVERIFY(page.find(QStringLiteral("dashboardNothingRunning"))->isVisible());
        // A stopped module's tile is not made at all, so the lookup itself must be null.
        QVERIFY(!page.find(QStringLiteral("dashboard-module-shelf")));
        // The list is in parentheses because the preprocessor does not treat braces as grouping
        // and would split the macro's arguments at the commas.
        QCOMPARE(availableRows(page), (QStringList{"windowManagement", "windowSwitcher", "clipboardHistory", "workspaces", "shelf", "vesk"}));
        // Each row has its own divider of the same name, so the lookup starts from the row. The
        // divider shows between rows: shelf has one, vesk as the last row does not.
        QVERIFY(page.find(QStringLiteral("dashboardAvailableDivider"), page.find(QStringLiteral("dashboard-available-shelf")))->isVisible());
        QVERIFY(!page.find(QStringLiteral("dashboardAvailableDivider"), page.find(QStringLiteral("dashboard-available-vesk")))->isVisible());
        QQuickItem *privacy = page.find(QStringLiteral("dashboardPrivacy"));
        QVERIFY(privacy && privacy->isVisible());
        QVERIFY(!page.find(QStringLiteral("moduleTileSwitch"), privacy)->isVisible());
        // The card's pill shows its whole word.
        QQuickItem *pill = page.find(QStringLiteral("moduleTileStatus"), privacy);
        QCOMPARE(text(pill, "title"), QStringLiteral("Local-only"));
        // The layout may round a width down to whole pixels. With an implicit width of 63.4 a pill
        // 63 wide passes, and one 62 wide, which would cut the word, fails.
        QVERIFY2(pill->width() >= std::floor(pill->implicitWidth()), qPrintable(QString::number(pill->width())));
        page.harness.grabAndSave(QStringLiteral("DashboardNothingRunning"));

        // "Turn on" makes the row a tile; the tile's switch makes it a row again.
        page.click(page.find(QStringLiteral("dashboardTurnOn"), page.find(QStringLiteral("dashboard-available-shelf"))));
        QQuickItem *tile = page.find(QStringLiteral("dashboard-module-shelf"));
        QVERIFY(tile && tile->isVisible());
        QVERIFY(!page.find(QStringLiteral("dashboardNothingRunning"))->isVisible());
        QVERIFY(!availableRows(page).contains(QStringLiteral("shelf")));
        QVERIFY(page.environment().settings().enabledModules().contains(ModuleID("shelf")));
        page.click(page.find(QStringLiteral("dashboardTileSwitch"), tile));
        // The setting is read at once after the click, while the row may come back later, so the
        // next check waits for it.
        QVERIFY(!page.environment().settings().enabledModules().contains(ModuleID("shelf")));
        QVERIFY(QTest::qWaitFor([&] { return availableRows(page).contains(QStringLiteral("shelf")); }));
        QVERIFY(page.find(QStringLiteral("dashboardNothingRunning"))->isVisible());
    }

    void everyModuleRunning_data() { addAppearanceRows(); }

    void everyModuleRunning()
    {
        QFETCH(AppearancePreference, preference);
        Page page(preference, QSet<ModuleID>(ModuleCatalog::ids().cbegin(), ModuleCatalog::ids().cend()));
        // Thumbnails need Screen Recording: only the switcher's tile waits for it.
        page.access.states.insert(PermissionKind::screenRecording, PermissionState::denied);
        // The order matters: the first entry is the main piece, and the swap at the end of the
        // test is checked against this list.
        page.environment().settings().setNotchContents({ModuleID("calendar"), ModuleID("media"), ModuleID("cameraMirror")});
        // Tall enough for all the tiles to be in view. The list makes tiles as they come into
        // view, so in a shorter window the lower ones would be null here.
        QVERIFY(page.load(QSize(1000, 2300)));

        QVERIFY(!page.find(QStringLiteral("dashboardAvailable"))->isVisible());
        QVERIFY(!page.find(QStringLiteral("dashboardNothingRunning"))->isVisible());
        for (const char *id : {"windowManagement", "windowSwitcher", "clipboardHistory", "workspaces", "shelf", "vesk"}) {
            QQuickItem *tile = page.find(QStringLiteral("dashboard-module-") + QLatin1String(id));
            QVERIFY2(tile && tile->isVisible(), id);
            // The notch pieces belong to one tile. For "shelf" qstrcmp is not 0, so the pieces
            // must be hidden; for "vesk" it is 0, so they must be visible.
            QCOMPARE(!page.find(QStringLiteral("dashboardNotchPieces"), tile)->isVisible(), qstrcmp(id, "vesk") != 0);
            // Each pill shows its whole word.
            QQuickItem *pill = page.find(QStringLiteral("dashboardTileStatus"), tile);
            QVERIFY2(pill->width() >= std::floor(pill->implicitWidth()), id);
        }
        // The window manager's own summary and button.
        QQuickItem *windows = page.find(QStringLiteral("dashboard-module-windowManagement"));
        QVERIFY(page.find(QStringLiteral("windowDashboardButton-leftHalf"), windows));
        QCOMPARE(text(page.find(QStringLiteral("dashboardTileButton"), windows)), QStringLiteral("Open Window Manager"));
        QCOMPARE(text(page.find(QStringLiteral("dashboardTileStatus"), windows), "title"), QStringLiteral("Ready"));

        // The notch tile's pieces: calendar first, the others can take its place.
        QQuickItem *notch = page.find(QStringLiteral("dashboard-module-vesk"));
        QCOMPARE(text(page.find(QStringLiteral("notchPieceSubtitle"), page.find(QStringLiteral("dashboard-module-calendar"), notch))),
                 QStringLiteral("Main piece"));
        // The main piece has nothing to swap with, so its button is hidden while that of media
        // shows.
        QVERIFY(!page.find(QStringLiteral("notch-swap-calendar"), notch)->isVisible());
        QVERIFY(page.find(QStringLiteral("notch-swap-media"), notch)->isVisible());

        // The switcher's tile waits for Screen Recording; hovering its button tells which.
        QQuickItem *switcher = page.find(QStringLiteral("dashboard-module-windowSwitcher"));
        QCOMPARE(text(page.find(QStringLiteral("dashboardTileStatus"), switcher), "title"), QStringLiteral("Needs permission"));
        QQuickItem *open = page.find(QStringLiteral("dashboardTileButton"), switcher);
        QCOMPARE(text(open), QStringLiteral("Open Permissions"));
        // The tip is found through QObject children, not through the item tree that find()
        // searches.
        QObject *help = open->findChild<QObject *>(QStringLiteral("dashboardTileHelp"));
        QVERIFY(help);
        QVERIFY(!help->property("popup").value<QObject *>());
        QTest::mouseMove(page.harness.window(), page.centre(open));
        QVERIFY(QTest::qWaitFor([&] { return help->property("visible").toBool(); }));
        // The popup is made as the tip first shows, and shows the tip's text.
        auto *popup = help->property("popup").value<QObject *>();
        QVERIFY(popup);
        // "visible" turns true as the tip starts to show, "opened" once it has finished; waiting
        // for both lets the saved picture show the complete tip.
        QVERIFY(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }));
        QCOMPARE(popup->property("text").toString(), QStringLiteral("Open permissions for Screen Capture"));
        page.harness.grabAndSave(QStringLiteral("DashboardEveryModuleRunning"));

        // "Open Permissions" and "Review Permissions" show the permission centre, written once.
        AppState &state = page.environment().state();
        QSignalSpy selected(&state, &AppState::selectedSectionChanged);
        page.click(open);
        QCOMPARE(state.selectedSection(), AppSection::permissions);
        page.click(open);
        page.click(page.find(QStringLiteral("moduleTileAction"), page.find(QStringLiteral("dashboardPrivacy"))));
        // Three clicks give one signal: the first changes the section, and the other two choose
        // the section already shown.
        QCOMPARE(selected.size(), 1);

        // "Swap" makes media the main piece.
        page.click(page.find(QStringLiteral("notch-swap-media"), notch));
        // Media and calendar trade places, and cameraMirror keeps its third place.
        QCOMPARE(page.environment().settings().notchContents(),
                 (QList<ModuleID>{ModuleID("media"), ModuleID("calendar"), ModuleID("cameraMirror")}));
        QVERIFY(QTest::qWaitFor([&] { return !page.find(QStringLiteral("notch-swap-media"), notch)->isVisible(); }));
        QVERIFY(page.find(QStringLiteral("notch-swap-calendar"), notch)->isVisible());
    }

    // Only the tiles the page shows are made with it; the others come as the list scrolls to
    // them, and work as any other.
    void tilesBelowTheViewAreMadeAsTheyScrollIn()
    {
        Page page(AppearancePreference::light, QSet<ModuleID>(ModuleCatalog::ids().cbegin(), ModuleCatalog::ids().cend()));
        QVERIFY(page.load(QSize(1000, 700)));
        QQuickItem *first = page.find(QStringLiteral("dashboard-module-windowManagement"));
        QVERIFY(first && first->isVisible());
        QVERIFY(!page.find(QStringLiteral("dashboard-module-vesk")));

        // A touchpad's swipes down, until the notch's tile and its switch are in view.
        QQuickWindow *window = page.harness.window();
        const QRectF view(QPointF(), window->size());
        // The point is taken once, before any scrolling, because the first tile moves away and may
        // be destroyed as the list moves.
        const QPointF at = page.centre(first);
        QQuickItem *list = page.find(QStringLiteral("dashboardList"));
        QVERIFY(list);
        const auto swipe = [&] {
            // One swipe is 600 pixels down, with an angle delta of 720, which is six wheel steps
            // of 120.
            QWheelEvent event(at, window->mapToGlobal(at), QPoint(0, -600), QPoint(0, -720), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QCoreApplication::sendEvent(window, &event);
            // A wheel moves the list along; the next look waits until it has stopped.
            QVERIFY(QTest::qWaitFor([&] { return !list->property("moving").toBool(); }));
        };
        QQuickItem *toggle = nullptr;
        // The whole switch must lie inside the window, since a click on one partly outside could
        // miss. Twenty swipes is the limit, so a tile that does not come fails the checks below
        // instead of looping on.
        for (int swipes = 0; swipes < 20 && !(toggle && view.contains(toggle->mapRectToScene(QRectF(0, 0, toggle->width(), toggle->height())))); ++swipes) {
            swipe();
            QQuickItem *notch = page.find(QStringLiteral("dashboard-module-vesk"));
            // The null check matters: with a null start find() would search the whole page and
            // could return another tile's switch.
            toggle = notch ? page.find(QStringLiteral("dashboardTileSwitch"), notch) : nullptr;
        }
        QVERIFY(toggle && toggle->isVisible());
        QVERIFY(view.contains(toggle->mapRectToScene(QRectF(0, 0, toggle->width(), toggle->height()))));
        QVERIFY(page.environment().settings().enabledModules().contains(ModuleID("vesk")));
        page.click(toggle);
        QVERIFY(!page.environment().settings().enabledModules().contains(ModuleID("vesk")));
    }
};

// Supplies main(). The moc file is included after it because the Q_OBJECT class is defined in this
// source file.
QTEST_MAIN(DashboardViewTest)
#include "DashboardViewTest.moc"
