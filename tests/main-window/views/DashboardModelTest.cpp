// SPDX-License-Identifier: GPL-3.0-or-later
#include "DashboardModel.h"

#include "AppSettings.h"
#include "AppState.h"
#include "ClipboardCryptoService.h"
#include "ClipboardService.h"
#include "EnvironmentFixture.h"
#include "FakeModule.h"
#include "ModuleCatalog.h"
#include "FakePermissionAccess.h"
#include "ModuleIDs.h"
#include "MemoryPasteboard.h"
#include "ModuleRegistry.h"
#include "WindowCatalogService.h"
#include "WorkspaceService.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

// The dashboard's tiles, its list of modules that are off, the notch pieces and the permission
// states the tiles are judged by, over an environment of doubles.
class DashboardModelTest : public QObject
{
    Q_OBJECT

private:
    //! An environment past setup with exactly \a enabled on, permissions read through \a access.
    struct Dashboard {
        // Members are destroyed in reverse order, so the tester goes before the model and the
        // model before the environment it reads.
        EnvironmentFixture fixture;
        // The states it holds are the answers it gives, stateReads lists the kinds asked for in
        // order, and heldStates keeps the requests still waiting for an answer.
        FakePermissionAccess access;
        DashboardModel model;
        // Checks the model's signals and indexes as rows change. It is a pointer because it is
        // attached only near the end of the constructor.
        std::unique_ptr<QAbstractItemModelTester> tester;

        //! \a prepare sets up the fixture before the environment is made.
        explicit Dashboard(const QSet<ModuleID> &enabled, bool holdReads = false, const std::function<void(EnvironmentFixture &)> &prepare = {})
        {
            // Has to run before make(), which builds the environment from what the fixture holds
            // at that point.
            if (prepare)
                prepare(fixture);
            // Granted is the starting point, so a tile shows its module's own status until a test
            // changes a state.
            for (PermissionKind kind : allCases<PermissionKind>())
                access.states.insert(kind, PermissionState::granted);
            // When reads are held, a test decides when each answer arrives by calling
            // releaseState() or releaseAllStates().
            access.holdCompletions = holdReads;
            fixture.permissionAccess = &access;
            fixture.completeOnboardingBeforeStart();
            fixture.make();
            environment().setEnabledModules(enabled);
            // Forgets what was read while the environment was being set up, so stateReads starts
            // with the model's first read.
            access.stateReads.clear();
            access.heldStates.clear();
            // Attached before the environment is set, so the first filling of the rows is checked
            // too. A broken model is reported as a test failure.
            tester = std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
            // Starts the first permission read at once: the model is active without a call to
            // setActive().
            model.setEnvironment(&environment());
        }

        AppEnvironment &environment() const { return *fixture.environment; }

        [[nodiscard]] QStringList tiles() const
        {
            QStringList ids;
            for (int row = 0; row < model.rowCount(); ++row)
                ids << model.data(model.index(row), DashboardModel::ModuleIDRole).toString();
            return ids;
        }
        // Looks the row up by id on each call, because rows move as modules are switched. A module
        // without a tile gives an invalid QVariant, which reads as empty text and does not pick up
        // another row's value.
        [[nodiscard]] QVariant tileRole(const QString &id, int role) const
        {
            const int row = int(tiles().indexOf(id));
            return row < 0 ? QVariant() : model.data(model.index(row), role);
        }
        //! The available rows as "id" or "id|" when followed by a divider.
        [[nodiscard]] QStringList available() const
        {
            // The divider becomes part of the text, so one list comparison checks the order and
            // the dividers together. For example, "shelf|" is a row with a divider and "shelf" is
            // one without.
            QStringList rows;
            for (const AvailableModule &row : model.available())
                rows << row.id + (row.divider ? QStringLiteral("|") : QString());
            return rows;
        }
        //! The notch tile's piece rows as "id: subtitle [on] [swap]".
        [[nodiscard]] QStringList pieces() const
        {
            // Without a notch tile the role is an invalid QVariant and the list comes out empty. A
            // full line reads "media: Now playing in the notch [on] [swap]".
            QStringList rows;
            for (const NotchModuleRow &row : tileRole(QStringLiteral("vesk"), DashboardModel::PiecesRole).value<QList<NotchModuleRow>>()) {
                QString line = row.id + QStringLiteral(": ") + row.subtitle;
                if (row.inNotch)
                    line += QStringLiteral(" [on]");
                if (row.canSwap)
                    line += QStringLiteral(" [swap]");
                rows << line;
            }
            return rows;
        }
    };

    static QSet<ModuleID> allModules() { return QSet<ModuleID>(ModuleCatalog::ids().cbegin(), ModuleCatalog::ids().cend()); }
    // The order in which tiles are expected when everything runs. The notch pieces are missing on
    // purpose, as they have no tile of their own.
    static const inline QStringList topLevel{"windowManagement", "windowSwitcher", "clipboardHistory", "workspaces", "shelf", "vesk"};

private Q_SLOTS:
    void tilesAndAvailableRowsFollowTheRunningModules_data()
    {
        QTest::addColumn<QSet<ModuleID>>("enabled");
        QTest::addColumn<QStringList>("tiles");
        QTest::addColumn<QStringList>("available");

        // The divider belongs to the position and not to the module: shelf has one here, but none
        // in the last row of this table, where it ends the list.
        QTest::newRow("nothing running: six rows in catalogue order, the last without a divider")
            << QSet<ModuleID>() << QStringList()
            << QStringList{"windowManagement|", "windowSwitcher|", "clipboardHistory|", "workspaces|", "shelf|", "vesk"};
        QTest::newRow("everything running: no available rows") << allModules() << topLevel << QStringList();
        QTest::newRow("one module off: its row has no divider")
            << (allModules() - moduleIDs({"shelf"}))
            << QStringList{"windowManagement", "windowSwitcher", "clipboardHistory", "workspaces", "vesk"} << QStringList{"shelf"};
        // Media, calendar and cameraMirror are on here, yet only the vesk tile appears. They are
        // missing from the available rows as well.
        QTest::newRow("pieces never get tiles or rows of their own")
            << moduleIDs({"vesk", "media", "calendar", "cameraMirror"}) << QStringList{"vesk"}
            << QStringList{"windowManagement|", "windowSwitcher|", "clipboardHistory|", "workspaces|", "shelf"};
    }

    void tilesAndAvailableRowsFollowTheRunningModules()
    {
        QFETCH(QSet<ModuleID>, enabled);
        QFETCH(QStringList, tiles);
        QFETCH(QStringList, available);

        Dashboard dashboard(enabled);
        QCOMPARE(dashboard.tiles(), tiles);
        QCOMPARE(dashboard.available(), available);
        // nothingRunning() has to agree with the tiles: it is true exactly when there are none.
        QCOMPARE(dashboard.model.nothingRunning(), tiles.isEmpty());
    }

    void turnOnMovesTheModuleToTheTiles()
    {
        Dashboard dashboard({});
        // The spies are created after the dashboard has filled itself, so they count only what
        // turnOn() causes.
        QSignalSpy inserted(&dashboard.model, &QAbstractItemModel::rowsInserted);
        QSignalSpy nothingRunning(&dashboard.model, &DashboardModel::nothingRunningChanged);

        dashboard.model.turnOn(QStringLiteral("vesk"));
        QCOMPARE(dashboard.tiles(), QStringList{"vesk"});
        QCOMPARE(dashboard.available(), (QStringList{"windowManagement|", "windowSwitcher|", "clipboardHistory|", "workspaces|", "shelf"}));
        // One row inserted and one change of nothingRunning: the tile is added singly.
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(nothingRunning.size(), 1);
        QVERIFY(!dashboard.model.nothingRunning());

        // A second tile joins in registry order; the first one stays the same row.
        QSignalSpy removed(&dashboard.model, &QAbstractItemModel::rowsRemoved);
        // clipboardHistory goes in at row 0 and pushes vesk to row 1. No row may be removed on the
        // way, so a view can keep the tile it already shows.
        dashboard.model.turnOn(QStringLiteral("clipboardHistory"));
        QCOMPARE(dashboard.tiles(), (QStringList{"clipboardHistory", "vesk"}));
        QCOMPARE(removed.size(), 0);
        // turnOn() also reaches the settings, which hold the same two modules afterwards.
        QCOMPARE(dashboard.environment().settings().enabledModules(), moduleIDs({"clipboardHistory", "vesk"}));
    }

    // What a tile shows is read again when what it reads changes, while the page is shown.
    void statusesFollowWhatTheyRead()
    {
        // Declared before the dashboard so that it outlives it, since the fixture is given its
        // address.
        MemoryPasteboard pasteboard;
        Dashboard dashboard(moduleIDs({"windowSwitcher", "clipboardHistory", "workspaces"}), false, [&pasteboard](EnvironmentFixture &fixture) {
            fixture.pasteboard = &pasteboard;
            fixture.makeClipboardEncryptor = [] { return std::make_shared<ClipboardCryptoService>(QByteArray(32, 'k')); };
        });
        // Reads the role afresh on each call. QTRY_COMPARE repeats that call while it runs the
        // event loop, so a status may arrive a little after the change that caused it.
        const auto status = [&dashboard](const char *id) { return dashboard.tileRole(QLatin1String(id), DashboardModel::StatusRole).toString(); };
        QCOMPARE(status("windowSwitcher"), QStringLiteral("0 windows"));
        QCOMPARE(status("workspaces"), QStringLiteral("0 saved"));

        // The window belongs to the application by the number 100, so the application is added
        // first. The catalogue sees neither until refresh() is called.
        dashboard.fixture.screens.addScreen(1, Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1050));
        dashboard.fixture.accessibility.addApplication(100, QStringLiteral("Terminal"));
        dashboard.fixture.accessibility.addWindow(7, 100, QStringLiteral("one"), Rect(40, 60, 600, 400));
        dashboard.environment().packageServices().get<WindowCatalogService>().refresh();
        QTRY_COMPARE(status("windowSwitcher"), QStringLiteral("1 window"));
        // A second window checks the plural: 0 windows, 1 window, 2 windows.
        dashboard.fixture.accessibility.addWindow(8, 100, QStringLiteral("two"), Rect(80, 90, 600, 400));
        dashboard.environment().packageServices().get<WindowCatalogService>().refresh();
        QTRY_COMPARE(status("windowSwitcher"), QStringLiteral("2 windows"));

        dashboard.environment().packageServices().get<WorkspaceService>().create(QStringLiteral("Morning"), {}, {});
        QTRY_COMPARE(status("workspaces"), QStringLiteral("1 saved"));

        dashboard.environment().packageServices().get<ClipboardService>().startMonitoring();
        QTRY_COMPARE(status("clipboardHistory"), QStringLiteral("Monitoring"));

        // Still watched after another module is turned on.
        dashboard.model.turnOn(QStringLiteral("windowManagement"));
        // Going from Monitoring to Paused shows that the tile still follows the clipboard service
        // after the set of running modules has changed.
        dashboard.environment().packageServices().get<ClipboardService>().stopMonitoring();
        QTRY_COMPARE(status("clipboardHistory"), QStringLiteral("Paused"));
    }

    void registryOrderAndOwnStatusOfAnyModule()
    {
        // Modules of the test's own: the registry's order holds, whatever the names, and a module
        // without a status of its own shows "On" and offers no button.
        QStringList journal;
        EnvironmentFixture fixture;
        FakePermissionAccess access;
        fixture.permissionAccess = &access;
        fixture.completeOnboardingBeforeStart();
        // Has to be set before make(), which creates the modules through it. The journal is
        // captured by reference and declared before the fixture, so it outlives the modules that
        // are given its address.
        fixture.makeModules = [&journal] {
            std::vector<std::unique_ptr<TavikModule>> made;
            made.emplace_back(new FakeModule(QStringLiteral("zeta"), &journal));
            made.emplace_back(new FakeModule(QStringLiteral("alpha"), &journal));
            made.emplace_back(new FakeModule(QStringLiteral("alphaPart"), &journal, moduleIDs({"alpha"})));
            made.emplace_back(new FakeModule(QStringLiteral("beta"), &journal));
            return made;
        };
        fixture.make();
        fixture.environment->setEnabledModules(moduleIDs({"beta", "alpha", "alphaPart"}));
        DashboardModel model;
        model.setEnvironment(fixture.environment.get());

        // Three modules are enabled but only two get rows: alphaPart, which names alpha, is
        // treated as a part of it and gets no tile.
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(0), DashboardModel::ModuleIDRole).toString(), QStringLiteral("alpha"));
        QCOMPARE(model.data(model.index(1), DashboardModel::ModuleIDRole).toString(), QStringLiteral("beta"));
        // alphaPart is left out here as well, so zeta, the only other module that is off, stands
        // alone.
        QCOMPARE(model.available().size(), 1);
        QCOMPARE(model.available().constFirst().id, QStringLiteral("zeta"));
        // Compares the whole status, including the two last fields, which stay empty when there is
        // no button.
        QCOMPARE(model.tileStatusOf(QStringLiteral("alpha")), (TileStatus{QStringLiteral("On"), StatusPillTone::positive, TileStatus::Button::none, {}, {}}));
        // No button is an empty string for the role, and a module that is not the notch has an
        // empty list of pieces.
        QCOMPARE(model.data(model.index(0), DashboardModel::ButtonRole).toString(), QString());
        QVERIFY(model.data(model.index(0), DashboardModel::PiecesRole).value<QList<NotchModuleRow>>().isEmpty());
    }

    // Reads run one at a time: the next kind is asked for only when the last one has answered. The
    // answer is looked up on release and not on request, so the denied state put in after the
    // first read has started is the one delivered.
    void permissionStatesAreReadInOrderAndShownAsTheyArrive()
    {
        Dashboard dashboard(moduleIDs({"windowManagement", "windowSwitcher"}), true);
        dashboard.access.states.insert(PermissionKind::accessibility, PermissionState::denied);
        QCOMPARE(dashboard.access.stateReads, QList<PermissionKind>{PermissionKind::accessibility});
        // A state not yet known does not count as missing, so the tile shows Ready until the
        // answer comes.
        QCOMPARE(dashboard.model.tileStatusOf(QStringLiteral("windowManagement")).text, QStringLiteral("Ready"));

        QSignalSpy changed(&dashboard.model, &QAbstractItemModel::dataChanged);
        dashboard.access.releaseState();
        QCOMPARE(dashboard.model.tileStatusOf(QStringLiteral("windowManagement")).text, QStringLiteral("Needs permission"));
        QCOMPARE(dashboard.tileRole(QStringLiteral("windowManagement"), DashboardModel::ButtonHelpRole).toString(),
                 QStringLiteral("Open permissions for Accessibility"));
        // Two tiles are shown and one answer brings two dataChanged signals, as each of them may
        // depend on the new state.
        QCOMPARE(changed.size(), 2);

        // Each answer starts the next read, so releasing them runs through the remaining kinds
        // until all five are stored.
        dashboard.access.releaseAllStates();
        QCOMPARE(dashboard.access.stateReads,
                 (QList<PermissionKind>{PermissionKind::accessibility, PermissionKind::screenRecording, PermissionKind::calendar,
                                        PermissionKind::camera, PermissionKind::inputMonitoring}));
        QCOMPARE(dashboard.model.permissionStates().size(), 5);
    }

    // A new token starts a second run while a read of the first is still waiting. Answers of the
    // old run must neither be stored nor continue its chain, or two runs would go on side by side
    // and old states could overwrite new ones.
    void aNewTokenRestartsTheReadsAndDropsStaleAnswers()
    {
        Dashboard dashboard(moduleIDs({"windowSwitcher"}), true);
        dashboard.access.releaseState(); // accessibility: granted
        QCOMPARE(dashboard.access.stateReads, (QList<PermissionKind>{PermissionKind::accessibility, PermissionKind::screenRecording}));

        // The old screenRecording read stays held, and the new accessibility read joins behind it.
        dashboard.environment().state().renewPermissionRefreshToken();
        QCOMPARE(dashboard.access.stateReads,
                 (QList<PermissionKind>{PermissionKind::accessibility, PermissionKind::screenRecording, PermissionKind::accessibility}));

        // The superseded read answers late: dropped, and it reads nothing further.
        dashboard.access.states.insert(PermissionKind::screenRecording, PermissionState::denied);
        // Position 0 is the older request, the screenRecording read of the first run.
        dashboard.access.releaseState(0);
        QVERIFY(!dashboard.model.permissionStates().contains(PermissionKind::screenRecording));
        // Only the new run's accessibility read is left: the dropped answer has not asked for the
        // calendar.
        QCOMPARE(dashboard.access.heldStates.size(), 1);
        QCOMPARE(dashboard.model.tileStatusOf(QStringLiteral("windowSwitcher")).text, QStringLiteral("0 windows"));

        // The new run goes on from accessibility; only its answers are stored.
        dashboard.access.states.insert(PermissionKind::accessibility, PermissionState::requiresRelaunch);
        dashboard.access.releaseState();
        QCOMPARE(dashboard.model.permissionStates().value(PermissionKind::accessibility), PermissionState::requiresRelaunch);
        // Access that needs a relaunch has a text of its own and is not shown as missing.
        QCOMPARE(dashboard.model.tileStatusOf(QStringLiteral("windowSwitcher")).text, QStringLiteral("Enabled — reopen"));
        QCOMPARE(dashboard.access.heldStates.constFirst().kind, PermissionKind::screenRecording);
        dashboard.access.releaseAllStates();
        QCOMPARE(dashboard.model.permissionStates().value(PermissionKind::screenRecording), PermissionState::denied);
        // Accessibility still requires a relaunch at this point, but the denied screen recording
        // takes precedence in the text.
        QCOMPARE(dashboard.model.tileStatusOf(QStringLiteral("windowSwitcher")).text, QStringLiteral("Needs permission"));
        // Three reads were made before the new run went on; screenRecording, calendar, camera and
        // inputMonitoring add four, which makes seven.
        QCOMPARE(dashboard.access.stateReads.size(), 3 + 4);
    }

    // The first read is already waiting when the model is hidden. Its late answer is dropped, and
    // the new token starts no run, so stateReads keeps its single entry and no state is stored.
    void nothingIsReadWhileHidden()
    {
        Dashboard dashboard(moduleIDs({"windowManagement"}), true);
        dashboard.model.setActive(false);
        dashboard.environment().state().renewPermissionRefreshToken();
        dashboard.access.releaseAllStates();
        QCOMPARE(dashboard.access.stateReads, QList<PermissionKind>{PermissionKind::accessibility});
        QVERIFY(dashboard.model.permissionStates().isEmpty());

        // Shown again: read afresh from the first kind.
        dashboard.model.setActive(true);
        // The second accessibility entry is the fresh read; the one from before hiding is not
        // taken up again.
        QCOMPARE(dashboard.access.stateReads, (QList<PermissionKind>{PermissionKind::accessibility, PermissionKind::accessibility}));
        dashboard.access.releaseAllStates();
        QCOMPARE(dashboard.model.permissionStates().size(), 5);
    }

    void theRequirementsFollowThePreviewKind()
    {
        // Thumbnails need Screen Recording; icons only use it optionally.
        Dashboard dashboard(moduleIDs({"windowSwitcher"}));
        dashboard.access.states.insert(PermissionKind::screenRecording, PermissionState::denied);
        // The double only answers when asked, so changing its states has no effect on the model
        // until a new token makes it read again. Reads are not held here, and the answers are in
        // before the next line.
        dashboard.environment().state().renewPermissionRefreshToken();
        AppSettings &settings = dashboard.environment().settings();
        // From here on only the setting changes. The denied state stays as it is, and the tile is
        // judged again without another token: a still thumbnail gives "Needs permission", an icon
        // gives "0 windows".
        settings.setWindowPreviewKind(WindowPreviewKind::stillThumbnail);
        QCOMPARE(dashboard.model.tileStatusOf(QStringLiteral("windowSwitcher")).text, QStringLiteral("Needs permission"));
        settings.setWindowPreviewKind(WindowPreviewKind::icon);
        QCOMPARE(dashboard.model.tileStatusOf(QStringLiteral("windowSwitcher")).text, QStringLiteral("0 windows"));
    }

    void primaryActionRunsOnlyWhileOffered()
    {
        Dashboard dashboard(moduleIDs({"windowManagement"}));
        AppState &state = dashboard.environment().state();
        // With the permissions granted, the button belongs to the module and running it selects
        // the windows section.
        QCOMPARE(dashboard.tileRole(QStringLiteral("windowManagement"), DashboardModel::ButtonTitleRole).toString(),
                 QStringLiteral("Open Window Manager"));
        dashboard.model.runPrimaryAction(QStringLiteral("windowManagement"));
        QCOMPARE(state.selectedSection(), AppSection::windows);

        // A missing permission takes the button's place: the action is not run.
        state.setSelectedSection(AppSection::dashboard);
        // The new token is needed for the model to notice the denied state; the button role then
        // changes to openPermissions.
        dashboard.access.states.insert(PermissionKind::accessibility, PermissionState::denied);
        state.renewPermissionRefreshToken();
        QCOMPARE(dashboard.tileRole(QStringLiteral("windowManagement"), DashboardModel::ButtonRole).toString(), QStringLiteral("openPermissions"));
        dashboard.model.runPrimaryAction(QStringLiteral("windowManagement"));
        QCOMPARE(state.selectedSection(), AppSection::dashboard);
        // Modules without a tile run nothing.
        dashboard.model.runPrimaryAction(QStringLiteral("shelf"));
        // Shelf is a real module that is switched off, while this id belongs to no module. Both
        // calls must leave the selection alone.
        dashboard.model.runPrimaryAction(QStringLiteral("nonsense"));
        QCOMPARE(state.selectedSection(), AppSection::dashboard);
    }

    void reviewPermissionsWritesOnlyOnAChange()
    {
        Dashboard dashboard(moduleIDs({"windowManagement"}));
        AppState &state = dashboard.environment().state();
        QSignalSpy selected(&state, &AppState::selectedSectionChanged);
        // The first call moves to the permissions section. The second finds it already selected,
        // so the signal count stays at one.
        dashboard.model.reviewPermissions();
        QCOMPARE(state.selectedSection(), AppSection::permissions);
        QCOMPARE(selected.size(), 1);
        dashboard.model.reviewPermissions();
        QCOMPARE(selected.size(), 1);
    }

    void notchPiecesFollowTheNotchContents()
    {
        Dashboard dashboard(moduleIDs({"vesk", "media", "calendar"}));
        AppSettings &settings = dashboard.environment().settings();
        // Calendar comes first in the contents and so is the main piece, which offers no swap. The
        // rows keep the order media, calendar, cameraMirror whatever the contents say. A piece
        // that is off shows the job line from the catalogue.
        settings.setNotchContents({ModuleID("calendar"), ModuleID("media")});
        QCOMPARE(dashboard.pieces(), (QStringList{"media: Now playing in the notch [on] [swap]", "calendar: Main piece [on]",
                                                  QStringLiteral("cameraMirror: ") + ModuleCatalog::descriptor(ModuleID("cameraMirror"))->jobLine}));

        // Swapping puts media in the first place, so [calendar, media] becomes [media, calendar].
        // The main piece changes with it, and calendar now offers the swap.
        dashboard.model.swap(QStringLiteral("media"));
        QCOMPARE(settings.notchContents(), (QList<ModuleID>{ModuleID("media"), ModuleID("calendar")}));
        QCOMPARE(dashboard.pieces().at(0), QStringLiteral("media: Main piece [on]"));
        QVERIFY(dashboard.pieces().at(1).endsWith(QStringLiteral("[on] [swap]")));

        // A piece switched on joins the notch at the end; switched off, it leaves it.
        dashboard.model.setEnabled(QStringLiteral("cameraMirror"), true);
        QCOMPARE(settings.notchContents(), (QList<ModuleID>{ModuleID("media"), ModuleID("calendar"), ModuleID("cameraMirror")}));
        QVERIFY(dashboard.pieces().at(2).endsWith(QStringLiteral("[on] [swap]")));
        // Media was the main piece. With it gone, calendar is the first one left and takes over.
        dashboard.model.setEnabled(QStringLiteral("media"), false);
        QCOMPARE(dashboard.pieces().at(1), QStringLiteral("calendar: Main piece [on]"));

        // Switching the notch tile off turns its pieces off with it.
        dashboard.model.setEnabled(QStringLiteral("vesk"), false);
        // Only vesk was switched off, but calendar and cameraMirror were still on and must leave
        // the enabled set too.
        QCOMPARE(dashboard.environment().settings().enabledModules(), QSet<ModuleID>());
        QVERIFY(dashboard.tiles().isEmpty());
        QVERIFY(dashboard.available().contains(QStringLiteral("vesk")));
    }

    // The rows fit columns at least 300 wide with gaps of 16 and a cap of 440. Two columns need 2
    // * 300 + 16 = 616 and three need 3 * 300 + 32 = 932.
    void cardColumnsAdaptToTheWidth_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qreal>("columnWidth");

        // There is at least one column even without any width, so a layout has no zero to divide
        // by.
        QTest::newRow("no width") << 0.0 << 1 << 0.0;
        QTest::newRow("narrower than one column") << 250.0 << 1 << 250.0;
        // At 600 a second column is 16 short, so one column remains and is held at 440 instead of
        // filling the page.
        QTest::newRow("one column, capped") << 600.0 << 1 << 440.0;
        QTest::newRow("exactly two") << 616.0 << 2 << 300.0;
        // The width left after the gap is shared: (800 - 16) / 2 = 392.
        QTest::newRow("two, shared") << 800.0 << 2 << 392.0;
        // Written as a calculation because the result, about 322.67, has no exact decimal form.
        QTest::newRow("the widest page: three") << 1000.0 << 3 << (1000.0 - 32) / 3;
    }

    void cardColumnsAdaptToTheWidth()
    {
        QFETCH(qreal, width);
        QFETCH(int, columns);
        QFETCH(qreal, columnWidth);
        QCOMPARE(DashboardModel::cardColumnCount(width), columns);
        QCOMPARE(DashboardModel::cardColumnWidth(width), columnWidth);
    }
};

// As in the other tests, the moc include below must follow the class, because the class is
// declared in this .cpp.
QTEST_MAIN(DashboardModelTest)
#include "DashboardModelTest.moc"
