// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AppState.h"
#include "ClipboardCryptoService.h"
#include "ClipboardService.h"
#include "CommandRegistry.h"
#include "EnvironmentFixture.h"
#include "HotKeyCoordinator.h"
#include "InstallFingerprint.h"
#include "MemoryLogSink.h"
#include "MemorySecretStore.h"
#include "ModuleCatalog.h"
#include "ModuleRegistry.h"
#include "PermissionService.h"
#include "SnapNoticeView.h"
#include "SurfacePresenter.h"
#include "TavikError.h"
#include "TavikNotchController.h"
#include "WindowInteractionTracker.h"
#include "WorkspaceService.h"

#include "objectstore/ModelContainer.h"
#include "defaults/JsonFileDefaults.h"
#include "objectstore/StoreError.h"

#include <QApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace
{
// A set, so that comparisons with the running or enabled modules do not depend on catalogue order.
QSet<ModuleID> allModules()
{
    return QSet<ModuleID>(ModuleCatalog::ids().cbegin(), ModuleCatalog::ids().cend());
}

// Keeps the error records of one category in logged order. Lower levels are left out, so a test
// can demand an exact list without being upset by other logging.
QStringList messages(const MemoryLogSink &log, const QString &category)
{
    QStringList found;
    for (const LogRecord &record : log.records()) {
        if (record.category == category && record.level == LogLevel::error)
            found << record.message;
    }
    return found;
}

// The cast gives QCOMPARE an int on both sides, as it does not compare values of different types.
int count(const QStringList &list, const QString &entry)
{
    return int(list.count(entry));
}

// Presentations of the main window for onboarding: each activates the application three times
// (before the presenter, in it, and in its follow-up after one yield).
int presentations(const FakeWindowRegistry &windows)
{
    // Integer division counts finished presentations only: six activations make 2, while two
    // activations still make 0.
    return count(windows.log, QStringLiteral("activate")) / 3;
}
} // namespace

// Builds the application environment over the fixture's fakes and checks what start-up does and in
// which order. A test first prepares settings, options, factories or failures on the fixture, then
// makes the environment, then reads its services, banner and the fakes' logs. Delayed work runs on
// the fixture's scheduler, so it happens only when a test advances it or runs what is pending.
// Tests that need modules to start later, or other defaults, construct the environment themselves
// instead of calling make().
class EnvironmentStartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyServiceIsMadeAndWired()
    {
        EnvironmentFixture f;
        // Has to come before make(), because whether onboarding is scheduled is decided during
        // start-up.
        f.completeOnboardingBeforeStart();
        AppEnvironment &environment = f.make();

        // Replacements are stored as given, and the default gesture service never watches.
        QCOMPARE(&environment.hotKeys(), static_cast<HotKeyRegistering *>(&f.hotKeys));
        // Both sides are cast to the interface type, so the comparison is between addresses of the
        // same base object.
        QCOMPARE(&environment.packageServices().get<WindowGestureMonitoring>(), static_cast<WindowGestureMonitoring *>(&f.gestures));
        QCOMPARE(f.gestureEvents.globalMonitorCount(), 0);

        // Every module of the catalogue runs by default, and was started with its hot keys.
        QCOMPARE(environment.modules().running(), allModules());
        QCOMPARE(environment.modules().environment(), &environment);
        QVERIFY(f.hotKeys.registered.contains(QStringLiteral("leftHalf")));
        // Shows that the module was really started, beyond being listed as running.
        QVERIFY(environment.packageServices().get<WindowInteractionTracker>().isMonitoring());

        // The command list was built, with the window commands of the running module.
        const auto commands = environment.commands().commands();
        // Searched by id, since the list also holds other commands and its order is not at issue.
        QVERIFY(std::any_of(commands.cbegin(), commands.cend(),
                            [](const CommandDescriptor &command) { return command.id == QLatin1String("window.leftHalf"); }));

        QCOMPARE(environment.state().selectedSection(), AppSection::dashboard);
        QVERIFY(!environment.state().banner());
        QVERIFY(environment.modelContainer().configuration().isStoredInMemoryOnly);
        QVERIFY(!environment.snapQueue().inFlight);
        QVERIFY(!environment.snapQueue().pending);
        // Past setup, the notch module started the persistent notch at rest; no panel is made
        // until the application gives the notch one.
        QCOMPARE(environment.packageServices().get<TavikNotchController>().presentationStateRawValue(), QStringLiteral("resting"));
        QVERIFY(!environment.packageServices().get<TavikNotchController>().surfaceHost());
        QVERIFY(environment.surfaces().handlers().contains(AppSurface::vesk));
        QVERIFY(environment.surfaces().handlers().contains(AppSurface::shelf));
        QVERIFY(!environment.isOnboardingPresentationScheduled());
        QCOMPARE(f.updater->backgroundChecks, 0); // the launch check is the delegate's
    }

    // Changes the stored modules after start-up and then drives each consumer by hand: the module
    // registry, the hot keys and the command list. Each must read the new value through its
    // provider rather than keep a copy from start-up.
    void providersReadTheSettingsAtEachUse()
    {
        EnvironmentFixture f;
        f.completeOnboardingBeforeStart();
        AppEnvironment &environment = f.make();

        // A module switched off in the store drops out at the next refresh, with its hot keys.
        environment.settings().setEnabledModules({});
        // The modules are refreshed first, so that the hot keys applied next and the commands
        // rebuilt below are derived from the new running set.
        environment.modules().refresh();
        environment.hotKeyCoordinator().apply();
        QVERIFY(environment.modules().running().isEmpty());
        QVERIFY(!f.hotKeys.registered.contains(QStringLiteral("leftHalf")));
        environment.commands().rebuild();
        const auto commands = environment.commands().commands();
        // The whole "window." prefix is excluded, so any leftover command of the module fails the
        // test, not just leftHalf.
        QVERIFY(std::none_of(commands.cbegin(), commands.cend(),
                             [](const CommandDescriptor &command) { return command.id.startsWith(QLatin1String("window.")); }));
    }

    // Uses the number of application folder listings as a trace of when the command list is built,
    // sampled from inside the window module's start.
    void commandListIsBuiltWhenTheRegistryIsMade()
    {
        EnvironmentFixture f;
        f.completeOnboardingBeforeStart();
        {
            // Written through a short-lived settings object over the same defaults that the
            // environment reads when it is made.
            AppSettings stored(f.defaults);
            stored.setGestureEnabled(true); // so the window module's start reaches the gesture monitor
        }
        // Modules start after the registry is made and before the end-of-start rebuild.
        int listingsWhenModulesStart = -1;
        // Samples the counter at the moment the gesture monitor starts. Were it never started, the
        // variable would stay at -1 and the comparison below would fail.
        f.gestures.onStart = [&] { listingsWhenModulesStart = f.workspace.folderListings; };
        f.make();

        QCOMPARE(listingsWhenModulesStart, 1);
        // The end-of-start rebuild takes the listing it made then.
        QCOMPARE(f.workspace.folderListings, 1);
    }

    void commandListWaitsForModulesThatStartLater()
    {
        // As in the application: nothing lists the windows or the application folders before
        // the modules start, after the main window's first frame.
        EnvironmentFixture f;
        f.completeOnboardingBeforeStart();
        // The flag is part of the system description handed to the constructor, so it is set on a
        // copy first and the environment is then built directly, without make().
        AppEnvironment::System system = f.system();
        system.modulesStartLater = true;
        AppEnvironment environment(true, f.defaults, &f.hotKeys, &f.gestures, system);
        QCOMPARE(f.workspace.folderListings, 0);
        // Empty, not merely short: with modules due later, not even a first list is built.
        QVERIFY(environment.commands().commands().isEmpty());

        environment.startModules();
        // One listing serves both the module start and the command list built with it.
        QCOMPARE(f.workspace.folderListings, 1);
        const auto commands = environment.commands().commands();
        QVERIFY(std::any_of(commands.cbegin(), commands.cend(),
                            [](const CommandDescriptor &command) { return command.id == QLatin1String("window.leftHalf"); }));
    }

    // The two input columns are the options and the stored onboarding flag; the other two are the
    // expected flag and whether the seed switched every module on. The rows fix the precedence:
    // seed over force, force over skip, whatever the order of the arguments.
    void startupOptions_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("storedCompleted");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("everyModule");

        // The first two rows are the baseline: without options the stored flag passes through
        // unchanged.
        QTest::newRow("none, fresh") << QStringList() << false << false << false;
        QTest::newRow("none, completed before") << QStringList() << true << true << false;
        QTest::newRow("skip") << QStringList{"--skip-onboarding"} << false << true << false;
        // Stored as completed, so the expected false can only come from the option.
        QTest::newRow("force") << QStringList{"--force-setup"} << true << false << false;
        QTest::newRow("force wins over skip") << QStringList{"--skip-onboarding", "--force-setup"} << false << false << false;
        QTest::newRow("force wins in any order") << QStringList{"--force-setup", "--skip-onboarding"} << true << false << false;
        QTest::newRow("seed") << QStringList{"--seed-marketing-screenshots"} << false << true << true;
        QTest::newRow("seed wins over force") << QStringList{"--force-setup", "--seed-marketing-screenshots"} << false << true << true;
        // Near misses in case, with a value attached, or with a single dash must have no effect.
        QTest::newRow("exact names only") << QStringList{"--Skip-Onboarding", "--skip-onboarding=1", "-skip-onboarding"} << false
                                          << false << false;
    }

    void startupOptions()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, storedCompleted);
        QFETCH(bool, completed);
        QFETCH(bool, everyModule);

        EnvironmentFixture f;
        {
            AppSettings stored(f.defaults);
            stored.setDidCompleteOnboarding(storedCompleted);
            // A single module is stored, so that a row expecting all of them can pass only if the
            // seed really replaced the set.
            stored.setEnabledModules({ModuleID(QStringLiteral("windowManagement"))});
        }
        // Not a first start: the install was seen before.
        f.defaults.setString(InstallFingerprint::storageKey, InstallFingerprint::current(f.identity));
        f.arguments << options;
        AppEnvironment &environment = f.make();

        QCOMPARE(environment.settings().didCompleteOnboarding(), completed);
        QCOMPARE(environment.settings().enabledModules(), everyModule ? allModules() : QSet<ModuleID>{ModuleID("windowManagement")});
        // The options must have been applied before the modules started, or the running set would
        // lag behind the settings.
        QCOMPARE(environment.modules().running(), environment.settings().enabledModules());
        // The onboarding task is scheduled exactly when onboarding is not complete.
        QCOMPARE(environment.isOnboardingPresentationScheduled(), !completed);
    }

    // Follows the timeline on the fake clock: the first presentation is due at 400 ms, the second
    // 900 ms after it, at 1300 ms. Each limit is tested one millisecond early and then exactly, so
    // a change to either delay shows up here.
    void onboardingIsPresentedAtMostTwice()
    {
        EnvironmentFixture f;
        // Gives the presenter a window to bring to the front, which is what the "front:main"
        // entries record.
        f.windows.add(QStringLiteral("main"));
        AppEnvironment &environment = f.make();
        QVERIFY(environment.isOnboardingPresentationScheduled());

        f.scheduler.advance(399ms);
        QCOMPARE(presentations(f.windows), 0);
        f.scheduler.advance(1ms);
        QCOMPARE(presentations(f.windows), 1);
        QCOMPARE(count(f.windows.log, QStringLiteral("front:main")), 2); // at once and after one yield

        // 400 + 899 = 1299 ms, just before the second presentation is due.
        f.scheduler.advance(899ms);
        QCOMPARE(presentations(f.windows), 1);
        f.scheduler.advance(1ms);
        QCOMPARE(presentations(f.windows), 2);
        QVERIFY(!environment.isOnboardingPresentationScheduled());

        // Long after both waits, the count shows that no third presentation was queued.
        f.scheduler.advance(10s);
        QCOMPARE(presentations(f.windows), 2);
        // Presenting leaves the selection alone.
        QCOMPARE(environment.state().selectedSection(), AppSection::dashboard);
    }

    // The presentations are due at 400 ms and 1300 ms. Completing at 200 ms prevents both, and
    // completing at 800 ms comes after the first, leaving a count of 1.
    void onboardingCompletedMeanwhileStopsThePresentations_data()
    {
        QTest::addColumn<int>("completeAfterMs");
        QTest::addColumn<int>("expected");
        QTest::newRow("within the first wait") << 200 << 0;
        QTest::newRow("between the two") << 800 << 1;
    }

    void onboardingCompletedMeanwhileStopsThePresentations()
    {
        QFETCH(int, completeAfterMs);
        QFETCH(int, expected);
        EnvironmentFixture f;
        AppEnvironment &environment = f.make();
        f.scheduler.advance(std::chrono::milliseconds(completeAfterMs));
        environment.settings().setDidCompleteOnboarding(true);
        // Well past 1300 ms, so a presentation that failed to check the setting again would have
        // run by now.
        f.scheduler.advance(5s);
        QCOMPARE(presentations(f.windows), expected);
        QVERIFY(!environment.isOnboardingPresentationScheduled());
    }

    // No window is registered with the fixture here. An explicit request may open one through the
    // action it is given, whereas the scheduled presentations must pass without opening anything.
    void presentingWithoutAWindowOpensNothing()
    {
        EnvironmentFixture f;
        AppEnvironment &environment = f.make();
        int opened = 0;
        environment.presentOnboardingIfNeeded([&opened] { ++opened; });
        QCOMPARE(opened, 1); // the caller's action opens the window
        // Two seconds cover both scheduled presentations, at 400 ms and 1300 ms.
        f.scheduler.advance(2s); // the start-up presentations have no action to open one
        QCOMPARE(opened, 1);
        QVERIFY(f.windows.windows().isEmpty());
    }

    void unopenableStoreFallsBackToTemporaryStorage()
    {
        // Made before the environment, so it is in place when start-up logs its errors.
        MemoryLogSink log;
        EnvironmentFixture f;
        f.completeOnboardingBeforeStart();
        // Asks for a persistent store, which the factory below refuses; with an in-memory request
        // there would be nothing to fall back from.
        f.inMemory = false;
        QList<bool> asked;
        // Records each request and throws for the persistent one only, so the order of attempts
        // can be compared afterwards.
        f.makeModelContainer = [&asked](bool inMemory) {
            asked << inMemory;
            if (!inMemory)
                throw StoreError(QStringLiteral("The store file is damaged."));
            return ModelContainerFactory::make(true);
        };
        AppEnvironment &environment = f.make();

        // Exactly two attempts: the persistent store once, then the in-memory one, with no retry
        // in between.
        QCOMPARE(asked, (QList<bool>{false, true}));
        QCOMPARE(messages(log, QStringLiteral("app")),
                 QStringList{QStringLiteral("Persistent storage initialization failed: The store file is damaged.")});
        QVERIFY(environment.modelContainer().configuration().isStoredInMemoryOnly);
        QVERIFY(environment.state().banner());
        QCOMPARE(environment.state().banner()->message,
                 QStringLiteral("Local storage could not be opened. This session is using temporary storage."));
        QCOMPARE(environment.state().banner()->style, AppBanner::Style::error);

        // Start-up went on: the modules run and the temporary store keeps what is saved.
        QCOMPARE(environment.modules().running(), allModules());
        environment.packageServices().get<WorkspaceService>().create(QStringLiteral("Desk"), {}, {});
        // Reloading reads the workspaces back from the store, so the count below shows that the
        // workspace was saved and not just kept in the service's list.
        environment.packageServices().get<WorkspaceService>().reload();
        QCOMPARE(environment.packageServices().get<WorkspaceService>().workspaces().size(), 1);
    }

    void damagedStoreFileIsLeftAlone()
    {
        // The real store over a file that is no database: refused untouched, temporary storage used.
        MemoryLogSink log;
        QTemporaryDir data;
        const QByteArray previous = qgetenv("XDG_DATA_HOME");
        // Set before the store path is asked for, so that both the path and the store opened later
        // lie in the temporary folder.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        const QString path = ModelContainerFactory::storeFilePath();
        // Only the folder is made here; the file itself is written below with the junk bytes.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        const QByteArray junk("these bytes are not a database, and they are the user's");
        {
            // The block closes the file, which flushes the bytes to disk before the store tries to
            // open it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(junk);
        }
        {
            // The environment ends with this block, so the file is read only after everything that
            // might still have written to it is gone.
            EnvironmentFixture f;
            f.completeOnboardingBeforeStart();
            f.inMemory = false;
            // Uses the real factory in place of the fixture's, as the refusal must come from
            // opening the actual file.
            f.makeModelContainer = &ModelContainerFactory::make;
            AppEnvironment &environment = f.make();
            QVERIFY(environment.modelContainer().configuration().isStoredInMemoryOnly);
            QCOMPARE(environment.state().banner()->message, AppEnvironment::temporaryStorageBanner);
            QCOMPARE(messages(log, QStringLiteral("app")).size(), 1);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared byte for byte: the file was not replaced, truncated or repaired.
        QCOMPARE(file.readAll(), junk);
        qputenv("XDG_DATA_HOME", previous);
    }

    // Both rows share the start, up to the single prompt. The second row then goes on to cancel it
    // and ask again.
    void aLockedKeyringIsAskedOnceAsTheApplicationStarts_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("prompt still up") << false;
        QTest::newRow("prompt cancelled, then asked for again") << true;
    }

    void aLockedKeyringIsAskedOnceAsTheApplicationStarts()
    {
        // As in the application: the clipboard's capture starts as the environment is made, the
        // other modules once the main window has drawn.
        QFETCH(bool, cancelled);
        // Declared before the fixture and the environment, so it is destroyed after them; the
        // fixture holds just a pointer to it.
        MemorySecretStore keyring;
        keyring.locked = true;
        EnvironmentFixture f;
        f.completeOnboardingBeforeStart();
        // Clears the fixture's ready-made encryptor, so that the key has to come from the keyring
        // given on the next line.
        f.makeClipboardEncryptor = {};
        f.clipboardKeyring = &keyring;
        AppEnvironment::System system = f.system();
        system.modulesStartLater = true;
        AppEnvironment environment(true, f.defaults, &f.hotKeys, &f.gestures, system);
        ClipboardService &clipboard = environment.packageServices().get<ClipboardService>();
        // The key is asked for, so capture holds what is copied meanwhile; the keyring is looked
        // up only once the main window has drawn.
        QCoreApplication::processEvents();
        // The key counts as being read although the keyring has not been touched yet, as the zero
        // below shows.
        QVERIFY(clipboard.isReadingKey());
        QCOMPARE(keyring.findCalls, 0);

        environment.startModules();
        f.scheduler.runPending();
        // Retried while events are processed, because the prompt is reached through the event loop
        // and not within the call to startModules().
        QTRY_COMPARE(keyring.accessRequests, 1);
        QCOMPARE(keyring.findCalls, 1);
        // Reading ends as soon as the prompt is up, with no encryptor yet, so the service does not
        // stay in its reading state while the user decides.
        QVERIFY(!clipboard.isReadingKey());
        QVERIFY(!clipboard.encryptor());
        // In the first row the prompt is left unanswered: another round of events must not add a
        // second one.
        if (!cancelled) {
            QCoreApplication::processEvents();
            QCOMPARE(keyring.accessRequests, 1);
            return;
        }
        // The prompt is dismissed without unlocking. The count stays at 1, so a refusal alone does
        // not bring the prompt back.
        keyring.answerPrompt(false);
        QCoreApplication::processEvents();
        QCOMPARE(keyring.accessRequests, 1);
        // Asked for by the user ("Try Again"), it is put up again once the first is gone.
        clipboard.requestEncryptor(ClipboardService::KeyAttempt::requested);
        // The explicit request reaches the keyring asynchronously as well, hence the retrying
        // comparison.
        QTRY_COMPARE(keyring.accessRequests, 2);
    }

    // One failure must show up in four places with matching text: the log, the missing encryptor,
    // the service's storage error and the banner.
    void clipboardKeyFailureLeavesTheClipboardWithoutEncryptor()
    {
        // The keyring holds a key but it stays locked; the real start with a working keyring
        // is walked by the keyring tests.
        MemoryLogSink log;
        MemorySecretStore keyring;
        keyring.findError = QStringLiteral("The keyring that holds the item is locked.");
        EnvironmentFixture f;
        f.completeOnboardingBeforeStart();
        // The encryptor is made over the failing keyring, so the error takes the path of the real
        // service instead of being thrown by the test.
        f.makeClipboardEncryptor = [&keyring] { return std::make_shared<ClipboardCryptoService>(keyring); };
        AppEnvironment &environment = f.make();

        // Built by the same function that makes the error, so the log and banner checks follow its
        // wording.
        const QString description =
            TavikError::encryptionUnavailable(QStringLiteral("The keyring that holds the item is locked.")).message();
        QCOMPARE(messages(log, QStringLiteral("clipboard")),
                 QStringList{QStringLiteral("Clipboard encryption initialization failed: ") + description});
        QVERIFY(!environment.packageServices().get<ClipboardService>().encryptor());
        // Wrapped in an optional, so that both sides have the type storageError() returns.
        QCOMPARE(environment.packageServices().get<ClipboardService>().storageError(),
                 std::optional(ClipboardService::noEncryptorStorageError));
        QCOMPARE(environment.state().banner()->message, description);
        QCOMPARE(environment.state().banner()->style, AppBanner::Style::error);
    }

    // Storage and encryption both fail. Each is logged once, but there is one banner, and the
    // clipboard's message is the one left in it, as its failure is reported after the storage one.
    void bothFallbacksShowTheClipboardBanner()
    {
        MemoryLogSink log;
        EnvironmentFixture f;
        f.completeOnboardingBeforeStart();
        f.inMemory = false;
        f.makeModelContainer = [](bool inMemory) {
            if (!inMemory)
                throw StoreError(QStringLiteral("No room left on the disk."));
            return ModelContainerFactory::make(true);
        };
        // The return type is spelled out because the body only throws; it would otherwise be
        // deduced as void and not fit the factory's signature.
        f.makeClipboardEncryptor = []() -> std::shared_ptr<ClipboardCryptoService> {
            throw TavikError::encryptionUnavailable(QStringLiteral("the keyring is locked."));
        };
        AppEnvironment &environment = f.make();
        QCOMPARE(messages(log, QStringLiteral("app")).size(), 1);
        QCOMPARE(messages(log, QStringLiteral("clipboard")).size(), 1);
        QCOMPARE(environment.state().banner()->message,
                 TavikError::encryptionUnavailable(QStringLiteral("the keyring is locked.")).message());
    }

    // Checks an order that cannot be seen after start-up: hot keys are registered and a conflict
    // is shown before the window module starts. The gesture monitor's start callback takes the
    // samples at that moment.
    void shortcutConflictIsReportedBeforeModulesStart()
    {
        EnvironmentFixture f;
        f.completeOnboardingBeforeStart();
        {
            AppSettings stored(f.defaults);
            stored.setGestureEnabled(true); // so the window module's start reaches the gesture monitor
        }
        const KeyChord leftHalf = AppSettings::defaultShortcuts().value(QStringLiteral("leftHalf"));
        // Marks the chord as held by someone else, so that registering leftHalf fails while the
        // other shortcuts still go through.
        f.hotKeys.taken.insert(leftHalf);

        bool startedAfterRegistration = false;
        QString noticeAtStart;
        f.gestures.onStart = [&] {
            // rightHalf is looked at because leftHalf is refused; finding it shows that
            // registration went on past the conflict.
            startedAfterRegistration = f.hotKeys.registered.contains(QStringLiteral("rightHalf"));
            // The notice is found among the application's widgets, since the environment is not
            // asked for it here.
            for (QWidget *widget : QApplication::allWidgets()) {
                if (auto *view = qobject_cast<SnapNoticeView *>(widget))
                    noticeAtStart = view->message();
            }
        };
        AppEnvironment &environment = f.make();

        QVERIFY(startedAfterRegistration);
        QVERIFY(environment.settings().shortcutConflicts().contains(QStringLiteral("leftHalf")));
        QVERIFY(environment.state().banner());
        QCOMPARE(environment.state().banner()->style, AppBanner::Style::error);
        QVERIFY(!noticeAtStart.isEmpty());
        QCOMPARE(noticeAtStart, environment.state().banner()->message);
        // Confirms that the gesture monitor was started, which is what the samples above depend
        // on.
        QVERIFY(f.gestures.calls.contains(QStringLiteral("start")));
    }

    // A settings file that cannot be written (here its folder cannot be made) is told once, as a
    // lasting banner and the notice, with the reason; the settings keep working in memory.
    void settingsThatCannotBeSavedAreToldOnce()
    {
        QTemporaryDir home;
        // A plain file stands where the settings folder would have to be. Making the folder then
        // fails for any user, even one whom permission bits would not stop.
        QFile blocker(home.filePath(QStringLiteral("config")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The defaults are local to this test because their path has to lead through the blocking
        // file.
        JsonFileDefaults defaults(home.filePath(QStringLiteral("config/com.zelmor.Tavik/defaults.json")));
        EnvironmentFixture f;
        f.completeOnboardingBeforeStart();
        // Every write says so in the log; the log is not what is tested here.
        QLoggingCategory::setFilterRules(QStringLiteral("tavikly.platform.defaults.critical=false"));
        // The filter rules are global to the process, so the guard clears them even when a check
        // returns early.
        const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules({}); });
        AppEnvironment environment(true, defaults, &f.hotKeys, &f.gestures, f.system());
        environment.settings().setWindowGap(12);
        // The failure is told on a later turn of the scheduler, so the banner appears only after
        // pending work has run.
        f.scheduler.runPending();

        QVERIFY(environment.state().banner());
        const QString message = environment.state().banner()->message;
        // Only the start and end are compared, as the middle names a path in a temporary folder
        // that changes with each run.
        QVERIFY2(message.startsWith(QStringLiteral("Settings could not be saved (cannot create ")), qPrintable(message));
        QVERIFY2(message.endsWith(QStringLiteral("). Changes made now last only until Tavikly quits.")), qPrintable(message));
        QCOMPARE(environment.state().banner()->style, AppBanner::Style::error);
        QVERIFY(environment.state().banner()->lasting);
        // The value is kept in memory although the write failed.
        QCOMPARE(environment.settings().windowGap(), 12);

        environment.state().dismissBanner();
        // A different value, 14 after 12, causes another write that fails. With the banner
        // dismissed before, its absence afterwards shows that the second failure was not told.
        environment.settings().setWindowGap(14);
        f.scheduler.runPending();
        QVERIFY(!environment.state().banner());
    }

    // A copy the store refused (a full disk) is told as settings are: a lasting banner and the notice.
    void copiesThatCannotBeSavedAreTold()
    {
        EnvironmentFixture f;
        f.completeOnboardingBeforeStart();
        AppEnvironment &environment = f.make();
        // The signal is raised directly instead of filling a disk. The banner is checked straight
        // afterwards, without running the scheduler.
        Q_EMIT environment.packageServices().get<ClipboardService>().copiesNotStored(QStringLiteral("database or disk is full"));

        const QString message = QStringLiteral("Copies could not be saved (database or disk is full). New copies are not kept until they can be.");
        QVERIFY(environment.state().banner());
        QCOMPARE(environment.state().banner()->message, message);
        QCOMPARE(environment.state().banner()->style, AppBanner::Style::error);
        QVERIFY(environment.state().banner()->lasting);
        QStringList notices;
        for (QWidget *widget : QApplication::allWidgets()) {
            if (auto *view = qobject_cast<SnapNoticeView *>(widget))
                notices << view->message();
        }
        // The list must hold exactly this one message, so a second notice or one left from
        // elsewhere would fail the test.
        QCOMPARE(notices, QStringList{message});
    }

    void notchRereadsARefreshedPermission()
    {
        EnvironmentFixture f;
        f.completeOnboardingBeforeStart();
        AppEnvironment &environment = f.make();
        // Granted only after start-up, so that the notch has to read the permission again to learn
        // of it.
        f.permissionSystem.trusted = true;
        Q_EMIT environment.permissions().permissionRefreshRequested(PermissionKind::accessibility);
        QVERIFY(environment.packageServices().get<TavikNotchController>().pages().permissionStates().isEmpty()); // read on a later turn
        f.scheduler.runPending();
        // The pages take the new state from the permission system; the signal carries only the
        // kind that was refreshed.
        QCOMPARE(environment.packageServices().get<TavikNotchController>().pages().permissionStates().value(PermissionKind::accessibility), PermissionState::granted);
    }

    // Takes copies of a surface handler and a hot key handler, destroys the environment and then
    // calls them. Neither may reach into the destroyed object.
    void servicesSurviveTheEnvironmentsEnd()
    {
        // Handlers given out hold the environment weakly and do nothing once it is gone.
        EnvironmentFixture f;
        f.completeOnboardingBeforeStart();
        f.make();
        const auto shelf = f.environment->surfaces().handlers().value(AppSurface::shelf);
        const auto leftHalf = f.hotKeys.registered.value(QStringLiteral("leftHalf")).handler;
        // The copies above are taken before this point, because the surface handlers can no longer
        // be asked for once the environment is gone.
        f.environment.reset();
        shelf();
        leftHalf();
        // Also lets any work still queued on the scheduler run, since it too could refer to the
        // environment.
        f.scheduler.advance(5s);
        // An empty log covers the whole test, so no window was activated or brought to the front
        // during start-up either.
        QVERIFY(f.windows.log.isEmpty());
    }
};

// The notice checks go through QApplication's widgets, so this test needs the main that makes an
// application object.
QTEST_MAIN(EnvironmentStartTest)
#include "EnvironmentStartTest.moc"
