// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AppState.h"
#include "CameraMirrorService.h"
#include "ClipboardItem.h"
#include "CommandRegistry.h"
#include "EnvironmentFixture.h"
#include "MediaService.h"
#include "ModuleCatalog.h"
#include "ModuleRegistry.h"
#include "ShelfService.h"
#include "ShelfViewServices.h"
#include "TavikModule.h"
#include "TavikNotchController.h"

#include "text/Uuid.h"
#include "values/RawEnum.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

// Test rows store their columns as QVariant, so both types have to be known to Qt's metatype
// system; the list of requirements used as a column builds on the second.
Q_DECLARE_METATYPE(VeskPresentationMode)
Q_DECLARE_METATYPE(PermissionRequirement)

namespace
{
// vesk, the three modules that require it, and shelf, which stands on its own and so keeps running
// when the notch is switched off.
const QStringList notchModules{QStringLiteral("vesk"), QStringLiteral("media"), QStringLiteral("calendar"),
                               QStringLiteral("cameraMirror"), QStringLiteral("shelf")};

QSet<ModuleID> ids(const QStringList &names)
{
    QSet<ModuleID> set;
    for (const QString &name : names)
        set.insert(ModuleID(name));
    return set;
}

// Turns ids into strings so that the tests can compare running modules with plain names, in any
// order.
QSet<QString> names(const QSet<ModuleID> &set)
{
    QSet<QString> out;
    for (const ModuleID &id : set)
        out.insert(id.rawValue);
    return out;
}

//! A whole environment past setup with the notch's five modules on.
struct Environment {
    EnvironmentFixture f;
    // Points into what the fixture owns. It dangles once f.environment is reset, so tests that do
    // so must use only f afterwards.
    AppEnvironment *environment = nullptr;
    // The directory goes away with this struct, so the paths handed to the shelf are good only
    // while it lives.
    QTemporaryDir files;

    Environment()
    {
        // Has to come before make(), so that the environment already starts past setup.
        f.completeOnboardingBeforeStart();
        environment = &f.make();
        environment->setEnabledModules(ids(notchModules));
        // Runs what enabling the modules has posted, so each test begins from a settled state.
        f.scheduler.runPending();
    }

    // The lookup result is dereferenced unchecked and is null for an id that isn't registered, so
    // pass only ids of existing modules.
    TavikModule &module(const char *id) const { return *environment->modules().module(ModuleID(QString::fromLatin1(id))); }
    ShelfService &shelf() const { return environment->service<ShelfService>(); }

    QList<CommandDescriptor> shelfCommands() const
    {
        // Rebuilt on each call, so the list reflects what is on the shelf now. The prefix below
        // keeps other modules' commands out.
        environment->commands().rebuild();
        QList<CommandDescriptor> found;
        for (const CommandDescriptor &command : environment->commands().commands()) {
            if (command.id.startsWith(QLatin1String("shelf.")))
                found.append(command);
        }
        return found;
    }

    //! The command of the shelf item with \a id.
    CommandDescriptor commandFor(const QUuid &id) const
    {
        // The id ends in the item's UUID in upper case without braces, the form that
        // shelfCommandsCoverTheFirstThirty spells out.
        const QString wanted = QStringLiteral("shelf.") + uuidText(id);
        for (const CommandDescriptor &command : shelfCommands()) {
            if (command.id == wanted)
                return command;
        }
        // Aborts the whole test program rather than failing one test, which is why no value has to
        // be returned.
        qFatal("no command for the shelf item");
    }

    //! The handler of the hot key \a identifier as the module builds it for its default chord.
    std::function<void()> hotKeyHandler(const char *moduleID, const QString &identifier) const
    {
        for (const ModuleHotKey &key : module(moduleID).hotKeys(*environment)) {
            // With no bindings, value(0) yields a default one with an empty handler, the same
            // answer as when no key matches. Callers therefore test the function before using it.
            if (key.identifier == identifier)
                return key.bindings(AppSettings::defaultShortcuts().value(identifier)).value(0).handler;
        }
        return {};
    }
};
} // namespace

// The notch's five modules on a whole environment of doubles: what their starts do with the
// settings, what stopping the notch takes with it, their permissions, hot keys, statuses and
// primary actions, and the shelf's commands with what running them does.
class NotchFeatureModulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Starts run again on every refresh: each row refreshes twice, and what shows is the
    // settings' answer, once. Undoing setup stops the media observation and its launch recovery.
    void startsFollowTheSettings_data()
    {
        QTest::addColumn<bool>("setUp");
        QTest::addColumn<VeskPresentationMode>("mode");
        QTest::addColumn<QString>("notchState");
        QTest::addColumn<QString>("notchStatus");
        QTest::addColumn<MediaObservationMode>("media");
        // The state and the status text answer different questions: on demand hides the notch
        // after setup, and an unfinished setup hides it while the text still names the chosen
        // mode.
        QTest::newRow("past setup, persistent") << true << VeskPresentationMode::persistent << "resting" << "Persistent"
                                                << MediaObservationMode::ambient;
        QTest::newRow("past setup, on demand") << true << VeskPresentationMode::onDemand << "hidden" << "On demand"
                                               << MediaObservationMode::ambient;
        QTest::newRow("setup not done, persistent") << false << VeskPresentationMode::persistent << "hidden" << "Persistent"
                                                    << MediaObservationMode::stopped;
    }
    void startsFollowTheSettings()
    {
        QFETCH(bool, setUp);
        QFETCH(VeskPresentationMode, mode);
        QFETCH(QString, notchState);
        QFETCH(QString, notchStatus);
        QFETCH(MediaObservationMode, media);
        // Started past setup, so the media module's launch recovery is pending when setup is undone.
        Environment e;
        AppEnvironment &environment = *e.environment;
        // The starting point: observation is already running, so the row without setup has to show
        // it being stopped, not merely never started.
        QCOMPARE(environment.packageServices().get<MediaService>().observationMode(), MediaObservationMode::ambient);
        int publications = 0;
        environment.packageServices().get<MediaService>().onSnapshotUpdated = [&publications](const std::optional<MediaSessionSnapshot> &) { ++publications; };

        environment.settings().setVeskPresentationMode(mode);
        environment.settings().setDidCompleteOnboarding(setUp);
        // Two refreshes in a row run the starts twice; the results below must look as if they had
        // run once.
        environment.refreshModules();
        environment.refreshModules();
        e.f.scheduler.runPending();
        // Publications made while settling don't count; from here on only those that come as time
        // advances do.
        publications = 0;

        QCOMPARE(environment.packageServices().get<TavikNotchController>().presentationStateRawValue(), notchState);
        QCOMPARE(e.module("vesk").status(environment), (ModuleStatus{notchStatus, StatusPillTone::positive}));
        QCOMPARE(environment.packageServices().get<MediaService>().observationMode(), media);
        // All five stay in the running set even with setup undone: their starts hold back, while
        // the registry still counts them as running.
        QCOMPARE(names(environment.modules().running()), QSet<QString>(notchModules.cbegin(), notchModules.cend()));
        // Over the recovery's 5 s: ticks while observing; nothing at all once stopped.
        e.f.scheduler.advance(6s);
        QCOMPARE(publications > 0, media != MediaObservationMode::stopped);
    }

    // Switching the notch off takes the three modules that need it along: the media observation
    // and the camera stop.
    void switchingTheNotchOffStopsWhatNeedsIt()
    {
        Environment e;
        AppEnvironment &environment = *e.environment;
        e.f.permissionSystem.cameraStatus = PermissionStatusCode::cameraAuthorized;
        CameraMirrorService &camera = environment.service<CameraMirrorService>();
        camera.start();
        // Plays the device's own report that it is live. The running state is confirmed first, so
        // that finding it off later proves a change.
        e.f.camera.reportActive();
        QVERIFY(camera.isRunning());
        // Cleared so that a stop found later can only come from switching the notch off.
        e.f.camera.log.clear();

        environment.setModuleEnabled(ModuleID(QStringLiteral("vesk")), false);
        e.f.scheduler.runPending();
        // shelf is left alone because it doesn't require vesk.
        QCOMPARE(names(environment.modules().running()), QSet<QString>{QStringLiteral("shelf")});
        QCOMPARE(environment.packageServices().get<MediaService>().observationMode(), MediaObservationMode::stopped);
        QVERIFY(!camera.isRunning());
        // The joined log is printed on failure, showing what the camera was asked to do instead.
        QVERIFY2(e.f.camera.log.contains(QStringLiteral("stop")), qPrintable(e.f.camera.log.join(u',')));
        QCOMPARE(environment.packageServices().get<TavikNotchController>().presentationStateRawValue(), QStringLiteral("hidden"));
    }

    // Calendar and camera need their permission whatever the other choices; the rest need none.
    void permissionsAreTheSameInEveryContext_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QList<PermissionRequirement>>("requirements");
        QTest::newRow("calendar") << "calendar"
                                  << QList<PermissionRequirement>{{PermissionKind::calendar, AppCapability::calendarEvents, PermissionUsage::required}};
        QTest::newRow("camera mirror") << "cameraMirror"
                                       << QList<PermissionRequirement>{{PermissionKind::camera, AppCapability::cameraMirror, PermissionUsage::required}};
        QTest::newRow("media") << "media" << QList<PermissionRequirement>();
        QTest::newRow("notch") << "vesk" << QList<PermissionRequirement>();
        QTest::newRow("shelf") << "shelf" << QList<PermissionRequirement>();
    }
    void permissionsAreTheSameInEveryContext()
    {
        QFETCH(QString, module);
        QFETCH(QList<PermissionRequirement>, requirements);
        // Permissions are read from the catalogue's descriptor, so no environment is needed.
        const ModuleDescriptor *descriptor = ModuleCatalog::descriptor(ModuleID(module));
        QVERIFY(descriptor);
        // Goes through each preview kind with gestures off and on, and expects the same list each
        // time.
        for (WindowPreviewKind kind : allCases<WindowPreviewKind>()) {
            for (bool gestures : {false, true})
                QCOMPARE(descriptor->permissions(ModulePermissionContext{kind, gestures}), requirements);
        }
    }

    // 45 items: commands for the first 30 in the shelf's order, the status and the settings'
    // count for all 45.
    void shelfCommandsCoverTheFirstThirty()
    {
        Environment e;
        AppEnvironment &environment = *e.environment;
        QList<QUrl> urls;
        // The files are never created; the shelf takes the URLs all the same, as the count of 45
        // confirms.
        for (int i = 0; i < 45; ++i)
            urls.append(QUrl::fromLocalFile(e.files.filePath(QStringLiteral("file-%1.txt").arg(i))));
        QCOMPARE(e.shelf().add(urls).size(), 45);
        // The expected order is read back from the shelf, not from the URLs, so the test doesn't
        // assume where new items are placed.
        const QList<ShelfItem> items = e.shelf().items();
        QCOMPARE(items.size(), 45);

        const QList<CommandDescriptor> commands = e.shelfCommands();
        // Items 30 to 44 get no command, though they still count in the status and the settings
        // below.
        QCOMPARE(commands.size(), 30);
        for (int i = 0; i < 30; ++i) {
            const CommandDescriptor &command = commands.at(i);
            QCOMPARE(command.id, QStringLiteral("shelf.") + items.at(i).id.toString(QUuid::WithoutBraces).toUpper());
            QCOMPARE(command.title, items.at(i).title);
            QCOMPARE(command.subtitle, std::optional<QString>(QStringLiteral("Shelf item")));
            QCOMPARE(command.category, CommandCategory::shelf);
            QCOMPARE(command.surfaces, (QSet<CommandSurface>{CommandSurface::shelf, CommandSurface::vesk, CommandSurface::url}));
            QVERIFY(command.isAvailable());
        }
        QCOMPARE(e.module("shelf").status(environment), (ModuleStatus{QStringLiteral("45 staged"), StatusPillTone::positive}));
        QCOMPARE(environment.service<ShelfViewServices>().itemCount(), 45);
    }

    // Each kind's symbol and keywords, and what running its command does, in a posted task.
    void shelfCommandRunsByKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("systemImage");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("section");
        // Files and folders open and leave the section at dashboard; a clipboard entry opens
        // nothing and leads to the clipboard section instead.
        QTest::newRow("file") << "file" << "tray.full" << true << "dashboard";
        QTest::newRow("folder") << "folder" << "folder" << true << "dashboard";
        QTest::newRow("clipboard entry") << "clipboard" << "tray.full" << false << "clipboard";
    }
    void shelfCommandRunsByKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, systemImage);
        QFETCH(bool, opens);
        QFETCH(QString, section);
        Environment e;
        AppEnvironment &environment = *e.environment;
        // Set to a known section, so that a change to clipboard, or the lack of one, can be seen.
        environment.state().setSelectedSection(AppSection::dashboard);
        ShelfItem item;
        if (kind == QLatin1String("clipboard")) {
            QVERIFY(e.shelf().add(ClipboardItem{QUuid::createUuid(), QDateTime::currentDateTimeUtc(), ClipboardKind::text, std::nullopt,
                                                false, QStringLiteral("copied words"), std::nullopt}));
            item = e.shelf().items().constFirst();
        } else {
            // The path becomes "Staged file" or "Staged folder", and the entry is really made on
            // disk. The shelf is given just the URL and has to find the kind itself.
            const QString path = e.files.filePath(QStringLiteral("Staged ") + kind);
            QVERIFY(kind == QLatin1String("file") ? QFile(path).open(QIODevice::WriteOnly) : QDir().mkpath(path));
            item = e.shelf().add({QUrl::fromLocalFile(path)}).constFirst();
        }
        QCOMPARE(rawValue(item.kind), kind);
        const CommandDescriptor command = e.commandFor(item.id);
        QCOMPARE(command.systemImage, systemImage);
        // The item's value, which is the path for files and folders, comes first and the raw kind
        // second.
        QCOMPARE(command.keywords, (QStringList{item.value, kind}));

        // Cleared after the setup above, so an activation in the log comes from the command.
        e.f.windows.log.clear();
        command.execute();
        // Posted: nothing happens before the main loop turns.
        QVERIFY(e.f.workspace.openedURLs.isEmpty());
        e.f.scheduler.runPending();
        // The posted task has now run: a file or folder gives exactly one opened URL, a clipboard
        // entry none.
        QCOMPARE(e.f.workspace.openedURLs, opens ? QList<QUrl>{QUrl::fromLocalFile(item.value)} : QList<QUrl>());
        QCOMPARE(rawValue(environment.state().selectedSection()), section);
        // Opening and bringing the application forward exclude each other: each kind does one of
        // the two.
        QCOMPARE(e.f.windows.log.contains(QStringLiteral("activate")), !opens);
    }

    // A file no application takes is logged, and nothing else happens; a command run after the
    // environment has gone does nothing.
    void shelfCommandFailuresStayQuiet()
    {
        Environment e;
        const QString path = e.files.filePath(QStringLiteral("notes.unknown"));
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        const ShelfItem item = e.shelf().add({QUrl::fromLocalFile(path)}).constFirst();
        // Kept as a copy, so it can still be run after the environment and its command registry
        // are gone.
        const CommandDescriptor command = e.commandFor(item.id);

        e.f.workspace.acceptsURLs = false;
        // Has to be set before the command runs. Qt Test also fails the test if the announced
        // message never arrives, so this line checks the logging.
        QTest::ignoreMessage(QtWarningMsg, "No application opened a shelf item.");
        command.execute();
        e.f.scheduler.runPending();
        // The fake records the URL even when it refuses it, so one entry means one attempt.
        QCOMPARE(e.f.workspace.openedURLs.size(), 1);

        // Accepting again leaves the missing environment as the only thing that can hold the count
        // at one.
        e.f.workspace.acceptsURLs = true;
        command.execute();
        // Falls between two runs: the first was posted while the environment lived, the second is
        // started after it has gone. Neither may open anything when the scheduler turns.
        e.f.environment.reset();
        command.execute();
        e.f.scheduler.runPending();
        QCOMPARE(e.f.workspace.openedURLs.size(), 1);
    }

    // The notch's hot key shows the notch; the shelf's selects the shelf and brings the
    // application forward; both are registered with their default chords. Once the environment
    // is gone neither does anything.
    void hotKeysShowTheirSurfaces()
    {
        Environment e;
        AppEnvironment &environment = *e.environment;
        QCOMPARE(e.f.hotKeys.registered.value(QStringLiteral("vesk")).chord, AppSettings::defaultShortcuts().value(QStringLiteral("vesk")));
        QCOMPARE(e.f.hotKeys.registered.value(QStringLiteral("shelf")).chord, AppSettings::defaultShortcuts().value(QStringLiteral("shelf")));
        // Both handlers are fetched while the environment lives, because they are called once more
        // after it has been destroyed.
        const std::function<void()> showNotch = e.hotKeyHandler("vesk", QStringLiteral("vesk"));
        const std::function<void()> openShelf = e.hotKeyHandler("shelf", QStringLiteral("shelf"));
        QVERIFY(showNotch && openShelf);

        QCOMPARE(environment.packageServices().get<TavikNotchController>().presentationStateRawValue(), QStringLiteral("resting"));
        QVERIFY(e.f.hotKeys.press(AppSettings::defaultShortcuts().value(QStringLiteral("vesk"))));
        // Showing the notch is checked after pending work has run, whereas the shelf's key below
        // takes effect within the press itself.
        e.f.scheduler.runPending();
        // Asks only that the notch has left its resting state, without tying the test to the state
        // it moves to.
        QVERIFY(environment.packageServices().get<TavikNotchController>().presentationStateRawValue() != QStringLiteral("resting"));

        environment.state().setSelectedSection(AppSection::dashboard);
        e.f.windows.log.clear();
        QVERIFY(e.f.hotKeys.press(AppSettings::defaultShortcuts().value(QStringLiteral("shelf"))));
        QCOMPARE(environment.state().selectedSection(), AppSection::shelf);
        QVERIFY(e.f.windows.log.contains(QStringLiteral("activate")));

        e.f.windows.log.clear();
        // The environment reference above is dead from here on, so the checks that follow look at
        // the fixture's window log alone.
        e.f.environment.reset();
        showNotch();
        openShelf();
        QVERIFY(e.f.windows.log.isEmpty());
    }

    // Main buttons and command-centre blocks: "Show Notch" shows the notch, "Open Shelf" selects
    // the shelf without bringing the application forward; the two blocks share "Surfaces".
    void primaryActionsAndMenuBlocks()
    {
        Environment e;
        AppEnvironment &environment = *e.environment;
        const std::optional<ModulePrimaryAction> showNotch = e.module("vesk").primaryAction(environment);
        const std::optional<ModulePrimaryAction> openShelf = e.module("shelf").primaryAction(environment);
        QVERIFY(showNotch && openShelf);
        QCOMPARE(showNotch->title, QStringLiteral("Show Notch"));
        QCOMPARE(openShelf->title, QStringLiteral("Open Shelf"));

        showNotch->action();
        e.f.scheduler.runPending();
        QVERIFY(environment.packageServices().get<TavikNotchController>().presentationStateRawValue() != QStringLiteral("resting"));
        // Put back to dashboard, so that the shelf being selected afterwards is the action's
        // doing.
        environment.state().setSelectedSection(AppSection::dashboard);
        e.f.windows.log.clear();
        openShelf->action();
        QCOMPARE(environment.state().selectedSection(), AppSection::shelf);
        // An empty log sets this apart from the shelf's hot key, which does activate the
        // application.
        QVERIFY(e.f.windows.log.isEmpty());

        // These three offer no main button and no menu block, but each still has a settings view.
        for (const char *id : {"calendar", "cameraMirror", "media"}) {
            QVERIFY(!e.module(id).primaryAction(environment));
            QVERIFY(e.module(id).menuSections(environment, {}).isEmpty());
            QVERIFY(e.module(id).settingsView());
        }
        const QList<ModuleMenuSection> notchBlock = e.module("vesk").menuSections(environment, {});
        const QList<ModuleMenuSection> shelfBlock = e.module("shelf").menuSections(environment, {});
        QCOMPARE(notchBlock.size(), 1);
        QCOMPARE(shelfBlock.size(), 1);
        QCOMPARE(notchBlock.at(0).id, QStringLiteral("notch.show"));
        // The two blocks share a title and have neighbouring order values, 10 for the shelf and 11
        // for the notch, so changing one means looking at the other.
        QCOMPARE(notchBlock.at(0).order, 11);
        QCOMPARE(shelfBlock.at(0).id, QStringLiteral("shelf.open"));
        QCOMPARE(shelfBlock.at(0).order, 10);
        for (const ModuleMenuSection &block : {notchBlock.at(0), shelfBlock.at(0)}) {
            QCOMPARE(block.title, QStringLiteral("Surfaces"));
            QVERIFY(block.isCompact);
            QVERIFY(!block.morePanel);
        }
        // No session has been reported in this test, so the module answers with its idle text and
        // a neutral tone although it is running.
        QCOMPARE(e.module("media").status(environment), (ModuleStatus{QStringLiteral("Nothing playing"), StatusPillTone::neutral}));
    }
};

// Unlike the guiless main of the catalogue and registry tests, this one creates a GUI application
// object.
QTEST_MAIN(NotchFeatureModulesTest)
#include "NotchFeatureModulesTest.moc"
