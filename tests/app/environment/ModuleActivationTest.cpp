// SPDX-License-Identifier: GPL-3.0-or-later
// Switching modules on and off on a whole environment: the refresh and what it brings in line,
// the permission requests that follow, the end of onboarding and the notch request.
#include "EnvironmentFixture.h"
#include "ModuleIDs.h"

#include "AppSettings.h"
#include "AppState.h"
#include "CommandRegistry.h"
#include "ModuleCatalog.h"
#include "ModuleRegistry.h"
#include "PermissionService.h"
#include "SurfacePresenter.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace
{
// The banner text in showNotch is compared with this word for word, so a change of the wording in
// the application has to be repeated here.
const QString notchDisabled = QStringLiteral("Enable Tavikly Notch in Settings to use this action.");

//! The system prompts in the order they came up.
QStringList prompts(const FakePermissionSystem &system)
{
    // The fake system logs its calls in one list, so the prompts are what remains once "activate"
    // and the "open:" entries are dropped. A log of "activate", "accessibilityPrompt" and one
    // "open:" entry gives just "accessibilityPrompt". Any other kind of call added to that log
    // will count as a prompt here.
    QStringList result;
    for (const QString &call : system.log) {
        if (call != QLatin1String("activate") && !call.startsWith(QLatin1String("open:")))
            result << call;
    }
    return result;
}

/*!
 * An environment that starts with \a modules enabled (before or after onboarding), recording
 * every banner and every calendar refresh.
 */
struct Modules {
    EnvironmentFixture host;
    // Grows by one for each change to a shown banner, in step with styles, so the same index in
    // both lists describes the same banner. A banner that goes away adds nothing.
    QStringList banners;
    QList<AppBanner::Style> styles;

    // The onboarding mark and the module set go into the defaults before host.make(), so the
    // environment already starts with them and no test has to refresh first. The recording lambda
    // holds this, so the object must stay where it was built.
    explicit Modules(const QSet<ModuleID> &modules, bool onboarded = true)
    {
        if (onboarded)
            host.completeOnboardingBeforeStart();
        // The set is written as raw strings straight into the defaults, because AppSettings is
        // reached through the environment, which does not exist yet. The order of the strings
        // follows the hash set and is not fixed.
        QStringList raw;
        for (const ModuleID &id : modules)
            raw << id.rawValue;
        host.defaults.setStringArray(SettingsKeys::enabledModules, raw);
        AppState *state = &host.make().state();
        // Connected after make(), so a banner shown while the environment starts is not recorded.
        // With the state as context object, the connection ends when the state is destroyed.
        QObject::connect(state, &AppState::bannerChanged, state, [this, state] {
            // The signal also has to be expected for a change to no banner, and the check keeps
            // the lambda from dereferencing an empty one.
            if (state->banner()) {
                banners << state->banner()->message;
                styles << state->banner()->style;
            }
        });
    }

    // Dereferences the pointer without a check, so it must not be called after a test has reset
    // host.environment.
    AppEnvironment &environment() { return *host.environment; }
    AppSettings &settings() { return environment().settings(); }
    [[nodiscard]] bool listsCommand(const QString &id)
    {
        // Asked anew on every call, so the answer reflects the latest refresh. The local list
        // makes sure that both iterators below belong to the same container.
        const QList<CommandDescriptor> commands = environment().commands().commands();
        return std::any_of(commands.cbegin(), commands.cend(), [&id](const CommandDescriptor &command) { return command.id == id; });
    }
};

} // namespace

// Each test builds its own Modules, drives the environment through a public call and then reads
// the outcome from the settings, the registry, the state and the fakes in the host. Work the
// environment puts off runs only when the host's scheduler is moved on by hand, so checks before
// that step cover the call itself and checks after it cover the later tasks.
class ModuleActivationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Takes window management away and gives it back, and follows the hot keys, commands, selected
    // page and permission token through both refreshes. The settings are written first because the
    // refresh works from the enabled set stored there.
    void refreshBringsEverythingInLine()
    {
        Modules m(moduleIDs({"windowManagement", "shelf"}));
        // Holds from the start alone, as nothing was refreshed yet. Without this and the next
        // check, the later checks that the key and the command are gone could pass for a module
        // that never had them.
        QVERIFY(m.host.hotKeys.registered.contains(QStringLiteral("leftHalf")));
        QVERIFY(m.listsCommand(QStringLiteral("window.leftHalf")));
        // Puts the user on a page of the module about to stop, so that the refresh has a page to
        // leave.
        m.environment().state().setSelectedSection(AppSection::windows);
        // The token is only compared for being different: a new one marks that the permission
        // state is to be read again, and its value cannot be foretold.
        const QUuid token = m.environment().state().permissionRefreshToken();

        m.settings().setEnabledModules(moduleIDs({"shelf"}));
        m.environment().refreshModules();
        QCOMPARE(m.environment().modules().running(), moduleIDs({"shelf"}));
        // The shelf's own hot key is all that stays.
        QCOMPARE(m.host.hotKeys.registered.keys(), QStringList{QStringLiteral("shelf")});
        // The log proves that the key was actively released, which its absence from the registered
        // keys alone would not tell.
        QVERIFY(m.host.hotKeys.calls.contains(QStringLiteral("unregister leftHalf")));
        QVERIFY(!m.listsCommand(QStringLiteral("window.leftHalf")));
        // Shows that the refresh rebuilt the command list for the remaining module and did not
        // simply empty it.
        QVERIFY(m.listsCommand(QStringLiteral("navigate.shelf")));
        QCOMPARE(m.environment().state().selectedSection(), AppSection::dashboard);
        QVERIFY(m.environment().state().permissionRefreshToken() != token);

        m.settings().setEnabledModules(moduleIDs({"shelf", "windowManagement"}));
        m.environment().refreshModules();
        QVERIFY(m.host.hotKeys.registered.contains(QStringLiteral("leftHalf")));
        QVERIFY(m.listsCommand(QStringLiteral("window.leftHalf")));
        // Hot keys and commands come back with the module, but the page does not: the selection
        // stays on the dashboard where the first refresh put it.
        QCOMPARE(m.environment().state().selectedSection(), AppSection::dashboard);
    }

    // The clipboard page is the only one here whose module is stopped. Settings and permissions
    // belong to neither of the two modules used, so a refresh has to leave them alone.
    void refreshLeavesPagesThatStillRun_data()
    {
        QTest::addColumn<AppSection>("section");
        QTest::addColumn<AppSection>("after");
        QTest::newRow("page of a stopped module") << AppSection::clipboard << AppSection::dashboard;
        QTest::newRow("page of a running module") << AppSection::shelf << AppSection::shelf;
        QTest::newRow("settings") << AppSection::settings << AppSection::settings;
        QTest::newRow("permissions") << AppSection::permissions << AppSection::permissions;
    }

    void refreshLeavesPagesThatStillRun()
    {
        QFETCH(AppSection, section);
        QFETCH(AppSection, after);
        // Both modules run while the page is selected; the refresh then drops clipboardHistory
        // only, and the same step serves all rows.
        Modules m(moduleIDs({"shelf", "clipboardHistory"}));
        m.environment().state().setSelectedSection(section);
        m.settings().setEnabledModules(moduleIDs({"shelf"}));
        m.environment().refreshModules();
        QCOMPARE(m.environment().state().selectedSection(), after);
    }

    // The rows rest on media and calendar both requiring vesk. The stored and the running set are
    // separate columns because one is read from the settings and the other from the registry,
    // though they agree in each row.
    void setModuleEnabledFollowsDependencies_data()
    {
        QTest::addColumn<QSet<ModuleID>>("before");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QSet<ModuleID>>("stored");
        QTest::addColumn<QSet<ModuleID>>("running");
        // Only media is asked for; vesk has to be added on its behalf, or media would be stored
        // without what it needs.
        QTest::newRow("on brings what it requires") << moduleIDs({"shelf"}) << "media" << true
                                                    << moduleIDs({"shelf", "media", "vesk"}) << moduleIDs({"shelf", "media", "vesk"});
        // Switching vesk off must take media and calendar along, since neither can run without it,
        // while the unrelated shelf stays.
        QTest::newRow("off takes what requires it") << moduleIDs({"shelf", "vesk", "media", "calendar"}) << "vesk" << false
                                                    << moduleIDs({"shelf"}) << moduleIDs({"shelf"});
        // The rule works in one direction only: vesk was needed by media, yet it stays on when
        // media goes.
        QTest::newRow("off a dependent only") << moduleIDs({"vesk", "media"}) << "media" << false << moduleIDs({"vesk"})
                                              << moduleIDs({"vesk"});
        QTest::newRow("on while on") << moduleIDs({"shelf"}) << "shelf" << true << moduleIDs({"shelf"}) << moduleIDs({"shelf"});
    }

    void setModuleEnabledFollowsDependencies()
    {
        QFETCH(QSet<ModuleID>, before);
        QFETCH(QString, id);
        QFETCH(bool, enabled);
        QFETCH(QSet<ModuleID>, stored);
        QFETCH(QSet<ModuleID>, running);
        Modules m(before);
        m.environment().setModuleEnabled(ModuleID(id), enabled);
        QCOMPARE(m.settings().enabledModules(), stored);
        QCOMPARE(m.environment().modules().running(), running);
        // The stored list is expected in sorted order, so the test sorts too, as a hash set yields
        // its members in no fixed order. For shelf, media and vesk the defaults must hold media,
        // shelf, vesk. A missing entry reads as an empty list and fails the comparison.
        QStringList storedRaw;
        for (const ModuleID &module : stored)
            storedRaw << module.rawValue;
        storedRaw.sort();
        QCOMPARE(m.host.defaults.stringArray(SettingsKeys::enabledModules).value_or(QStringList()), storedRaw);
    }

    // Clipboard monitoring follows the clipboard module's own switch and nothing else.
    void clipboardMonitoringRules_data()
    {
        QTest::addColumn<QSet<ModuleID>>("before");
        QTest::addColumn<bool>("monitoring");
        // Chooses the call under test. With true the row's newSet is used, and id and enabled are
        // mere fillers; with false it is the other way round and newSet is left empty.
        QTest::addColumn<bool>("useSetEnabledModules");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QSet<ModuleID>>("newSet");
        QTest::addColumn<bool>("monitoringAfter");
        const QSet<ModuleID> none;
        QTest::newRow("switch clipboard on") << none << false << false << "clipboardHistory" << true << none << true;
        QTest::newRow("switch clipboard off") << moduleIDs({"clipboardHistory"}) << true << false << "clipboardHistory" << false << none
                                              << false;
        // The single switch applies even when the module set does not change: clipboardHistory is
        // on already, monitoring was off, and switching the module on again turns monitoring on.
        QTest::newRow("switch clipboard on while on") << moduleIDs({"clipboardHistory"}) << false << false << "clipboardHistory" << true
                                                      << none << true;
        QTest::newRow("switch another module") << moduleIDs({"clipboardHistory"}) << false << false << "shelf" << true << none << false;
        QTest::newRow("set drops clipboard") << moduleIDs({"clipboardHistory", "shelf"}) << true << true << "" << false
                                             << moduleIDs({"shelf"}) << false;
        QTest::newRow("set adds clipboard") << moduleIDs({"shelf"}) << false << true << "" << false
                                            << moduleIDs({"shelf", "clipboardHistory"}) << true;
        // Unlike the single switch, a whole set acts only on a difference. The clipboard module is
        // in both the old and the new set, so monitoring keeps the value false that it had.
        QTest::newRow("set keeps clipboard") << moduleIDs({"clipboardHistory"}) << false << true << "" << false
                                             << moduleIDs({"clipboardHistory", "shelf"}) << false;
        // The clipboard module is in neither set, so there is no change to follow and monitoring
        // stays on even though the module is off.
        QTest::newRow("set without clipboard") << moduleIDs({"shelf"}) << true << true << "" << false << moduleIDs({"vesk"}) << true;
    }

    void clipboardMonitoringRules()
    {
        QFETCH(QSet<ModuleID>, before);
        QFETCH(bool, monitoring);
        QFETCH(bool, useSetEnabledModules);
        QFETCH(QString, id);
        QFETCH(bool, enabled);
        QFETCH(QSet<ModuleID>, newSet);
        QFETCH(bool, monitoringAfter);
        Modules m(before);
        // Written once the environment is up, so the call under test finds exactly the row's
        // value.
        m.settings().setClipboardMonitoringEnabled(monitoring);
        if (useSetEnabledModules)
            m.environment().setEnabledModules(newSet);
        else
            m.environment().setModuleEnabled(ModuleID(id), enabled);
        QCOMPARE(m.settings().clipboardMonitoringEnabled(), monitoringAfter);
    }

    // Which switches lead to which system prompts, once onboarding is done.
    void permissionRequests_data()
    {
        QTest::addColumn<QSet<ModuleID>>("before");
        QTest::addColumn<QSet<ModuleID>>("after");
        QTest::addColumn<bool>("onboarded");
        QTest::addColumn<bool>("gestures");
        QTest::addColumn<QString>("previewKind");
        QTest::addColumn<QStringList>("prompts");
        const QSet<ModuleID> none;
        const QString thumbnails = QStringLiteral("stillThumbnail");
        const QString icons = QStringLiteral("icon");
        const QStringList accessibility{QStringLiteral("accessibilityPrompt")};
        // One request for input monitoring makes two system calls, which is why permissionRequests
        // counts this pair as one.
        const QStringList inputMonitoring{QStringLiteral("listenRequest"), QStringLiteral("hidRequest")};

        QTest::newRow("window management") << none << moduleIDs({"windowManagement"}) << true << false << thumbnails << accessibility;
        QTest::newRow("before onboarding") << none << moduleIDs({"windowManagement"}) << false << false << thumbnails << QStringList();
        // Only modules that the call newly switches on lead to prompts; here the set before and
        // after is the same.
        QTest::newRow("already on") << moduleIDs({"windowManagement"}) << moduleIDs({"windowManagement"}) << true << false << thumbnails
                                    << QStringList();
        // Window management alone needs accessibility. The gestures setting adds input monitoring,
        // so the same module leads to three system calls instead of one.
        QTest::newRow("gestures need input monitoring") << none << moduleIDs({"windowManagement"}) << true << true << thumbnails
                                                        << accessibility + inputMonitoring;
        // Thumbnails make the switcher need screen recording as well. With icons, as in the next
        // row, accessibility is enough.
        QTest::newRow("switcher with thumbnails") << none << moduleIDs({"windowSwitcher"}) << true << false << thumbnails
                                                  << accessibility + QStringList{QStringLiteral("screenRequest")};
        QTest::newRow("switcher with icons only") << none << moduleIDs({"windowSwitcher"}) << true << false << icons << accessibility;
        // Switching these modules on prompts for nothing, although they are not free of
        // permissions: completeOnboardingRefreshesTheCalendar shows the calendar depending on one.
        QTest::newRow("calendar and camera never") << none << moduleIDs({"vesk", "calendar", "cameraMirror"}) << true << false
                                                   << thumbnails << QStringList();
        QTest::newRow("no permissions needed") << none << moduleIDs({"shelf", "clipboardHistory"}) << true << false << thumbnails
                                               << QStringList();
        // One prompt at a time, in setup order, whatever the catalogue order of the modules.
        QTest::newRow("all three in order") << none << moduleIDs({"windowSwitcher", "windowManagement"}) << true << true << thumbnails
                                            << accessibility + QStringList{QStringLiteral("screenRequest")} + inputMonitoring;
    }

    void permissionRequests()
    {
        QFETCH(QSet<ModuleID>, before);
        QFETCH(QSet<ModuleID>, after);
        QFETCH(bool, onboarded);
        QFETCH(bool, gestures);
        QFETCH(QString, previewKind);
        // This local hides the helper function of the same name, so the helper is called as
        // ::prompts below.
        QFETCH(QStringList, prompts);
        Modules m(before, onboarded);
        m.settings().setGestureEnabled(gestures);
        m.settings().setWindowPreviewKindRawValue(previewKind);
        // Created after the environment has started and the settings are in place, so it counts
        // only the token changes that the call and its tasks cause.
        QSignalSpy tokens(&m.environment().state(), &AppState::permissionRefreshTokenChanged);

        m.environment().setEnabledModules(after);
        // The walk runs in a task of its own, after the call returned.
        QVERIFY(::prompts(m.host.permissionSystem).isEmpty());
        // This one change comes from the module refresh, which is done before the call returns.
        QCOMPARE(tokens.size(), 1);
        // Time has to pass for the walk to get through all its requests, as they follow one
        // another; the span is ample for the three that a row can have.
        m.host.scheduler.advance(10s);
        QCOMPARE(::prompts(m.host.permissionSystem), prompts);

        // Each request ends in its own banner and a fresh token; the input-monitoring request
        // makes two system calls for one request.
        const qsizetype requests = prompts.size() - (prompts.contains(QLatin1String("hidRequest")) ? 1 : 0);
        // In the row with all three permissions there are four system calls, so four less one
        // gives three requests, three banners and, with the change from the refresh, four token
        // changes.
        QCOMPARE(m.banners.size(), requests);
        QCOMPARE(tokens.size(), 1 + requests);
        // Walks the permissions in setup order and moves to the next banner only when the current
        // one names the permission, so permissions without a banner are skipped. Banners for
        // accessibility and screen recording count 0, 1, 2 and match the size of two. In reverse
        // order the first would match only at screen recording, the count would stop at 1 and the
        // test would fail.
        const QList<PermissionKind> order{PermissionKind::accessibility, PermissionKind::screenRecording, PermissionKind::inputMonitoring};
        qsizetype banner = 0;
        for (PermissionKind kind : order) {
            if (banner < m.banners.size() && m.banners.at(banner).contains(permissionTitle(kind)))
                ++banner;
        }
        QCOMPARE(banner, m.banners.size());
    }

    // Only a permission never asked for is requested; its state is read when its turn comes.
    void onlyUnrequestedPermissionsArePrompted_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("prompts");
        // Each row switches the window switcher on, which needs accessibility and then screen
        // recording, so both prompts appear when nothing was asked or granted before.
        QTest::newRow("not requested") << "notRequested" << QStringList{QStringLiteral("accessibilityPrompt"), QStringLiteral("screenRequest")};
        QTest::newRow("granted") << "granted" << QStringList{QStringLiteral("screenRequest")};
        QTest::newRow("denied") << "denied" << QStringList{QStringLiteral("screenRequest")};
        // Without a display neither permission can be asked for, so the walk ends with no prompt
        // and no banner.
        QTest::newRow("unavailable") << "unavailable" << QStringList{};
        // The grant arrives while the accessibility prompt is up. If the walk had fixed its list
        // of missing permissions at the start, the screen request would still follow.
        QTest::newRow("screen granted by the first prompt") << "grantsScreen" << QStringList{QStringLiteral("accessibilityPrompt")};
    }

    void onlyUnrequestedPermissionsArePrompted()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, prompts);
        Modules m({});
        FakePermissionSystem &system = m.host.permissionSystem;
        // The state is arranged before the module is switched on, so that the walk meets it. The
        // row "notRequested" matches no branch and leaves the fake as it was built.
        if (state == QLatin1String("granted"))
            system.trusted = true;
        else if (state == QLatin1String("denied"))
            m.environment().permissions().markRequested(PermissionKind::accessibility);
        else if (state == QLatin1String("unavailable"))
            system.display = false;
        else if (state == QLatin1String("grantsScreen"))
            system.onPrompt = [&system] { system.screenPreflight = true; };

        m.environment().setModuleEnabled(ModuleID("windowSwitcher"), true);
        m.host.scheduler.advance(10s);
        QCOMPARE(::prompts(system), prompts);
        // One banner for each prompt holds here without the correction in permissionRequests,
        // because input monitoring is not among the permissions involved.
        QCOMPARE(m.banners.size(), prompts.size());
    }

    // The request task is queued by the call and still waiting when the environment is destroyed.
    // The scheduler belongs to the host and lives on, so advancing it gives the task its turn and
    // it has to notice that its environment is gone.
    void requestTaskFindingTheEnvironmentGoneAsksNothing()
    {
        Modules m({});
        m.environment().setModuleEnabled(ModuleID("windowManagement"), true);
        // From here on only the host's fakes may be read, as m.environment() would dereference a
        // null pointer.
        m.host.environment.reset();
        m.host.scheduler.advance(10s);
        QVERIFY(::prompts(m.host.permissionSystem).isEmpty());
    }

    void completeOnboarding_data()
    {
        QTest::addColumn<bool>("launchAtLogin");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("banners");
        QTest::newRow("launch at login") << true << false << QStringList();
        // The text of the failure must reach the user unchanged, so the same string is the
        // expected banner here and the failure set on the fake below.
        QTest::newRow("launch at login refused") << true << true << QStringList{QStringLiteral("The login item could not be added.")};
        QTest::newRow("no launch at login") << false << false << QStringList();
    }

    void completeOnboarding()
    {
        QFETCH(bool, launchAtLogin);
        QFETCH(bool, refused);
        QFETCH(QStringList, banners);
        Modules m(moduleIDs({"shelf"}), false);
        // Switched off first, so that monitoring being on at the end can only come from choosing
        // clipboardHistory.
        m.settings().setClipboardMonitoringEnabled(false);
        if (refused)
            m.host.loginItem.registerFailure = QStringLiteral("The login item could not be added.");
        const QSet<ModuleID> chosen = moduleIDs({"windowManagement", "clipboardHistory", "vesk"});

        // The refused row goes through the same checks as the others: a failed login item gives an
        // error banner, but onboarding is still completed and the chosen modules still run.
        m.environment().completeOnboarding(chosen, launchAtLogin);
        QCOMPARE(m.banners, banners);
        if (refused)
            QCOMPARE(m.styles.value(0), AppBanner::Style::error);
        // A refusal is not followed by a second attempt, and without the wish for launch at login
        // nothing is registered.
        QCOMPARE(m.host.loginItem.registerCalls, launchAtLogin ? 1 : 0);
        QVERIFY(m.settings().didCompleteOnboarding());
        QCOMPARE(m.settings().enabledModules(), chosen);
        QVERIFY(m.settings().clipboardMonitoringEnabled());
        QCOMPARE(m.environment().modules().running(), chosen);
        QVERIFY(m.host.hotKeys.registered.contains(QStringLiteral("leftHalf")));
        QVERIFY(m.listsCommand(QStringLiteral("window.leftHalf")));

        // Onboarding asks for permissions on its own pages, never here.
        m.host.scheduler.advance(10s);
        // The chosen windowManagement does lead to an accessibility prompt when switched on
        // through setEnabledModules after onboarding, so the empty list tells the two ways apart.
        QVERIFY(::prompts(m.host.permissionSystem).isEmpty());
        QCOMPARE(m.banners, banners);
    }

    void completeOnboardingWithoutClipboardTurnsMonitoringOff()
    {
        Modules m(moduleIDs({"clipboardHistory"}), false);
        // Makes sure that monitoring is on to begin with; otherwise the check after the call would
        // prove nothing.
        QVERIFY(m.settings().clipboardMonitoringEnabled());
        m.environment().completeOnboarding(moduleIDs({"shelf"}), false);
        QVERIFY(!m.settings().clipboardMonitoringEnabled());
        QCOMPARE(m.environment().modules().running(), moduleIDs({"shelf"}));
    }

    // Both conditions are needed: the calendar module among the chosen ones and full access to the
    // calendars. The last two rows each take one of them away.
    void completeOnboardingRefreshesTheCalendar_data()
    {
        QTest::addColumn<QSet<ModuleID>>("modules");
        QTest::addColumn<int>("calendarStatus");
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("running and granted") << moduleIDs({"vesk", "calendar"}) << PermissionStatusCode::calendarFullAccess << true;
        QTest::newRow("not granted") << moduleIDs({"vesk", "calendar"}) << PermissionStatusCode::calendarNotDetermined << false;
        QTest::newRow("calendar not chosen") << moduleIDs({"vesk"}) << PermissionStatusCode::calendarFullAccess << false;
    }

    void completeOnboardingRefreshesTheCalendar()
    {
        QFETCH(QSet<ModuleID>, modules);
        QFETCH(int, calendarStatus);
        QFETCH(bool, refreshed);
        Modules m({}, false);
        // Set before onboarding is completed, so the refresh finds this status whenever it looks.
        m.host.permissionSystem.calendarStatus = calendarStatus;
        m.environment().completeOnboarding(modules, false);
        // In a later task, not during the call; a refresh is one look at the calendars.
        QCOMPARE(m.host.calendars.sourcesMade, 0);
        m.host.scheduler.runPending();
        // When refreshed, exactly one source is made and read once, so a second, needless refresh
        // would fail here too.
        QCOMPARE(m.host.calendars.sourcesMade, refreshed ? 1 : 0);
        QCOMPARE(m.host.calendars.reads.size(), refreshed ? 1 : 0);
    }

    void showNotch_data()
    {
        QTest::addColumn<QSet<ModuleID>>("modules");
        QTest::addColumn<bool>("handler");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QStringList>("banners");
        QTest::newRow("running") << moduleIDs({"vesk"}) << true << 1 << QStringList();
        // A running module whose surface has no action is passed over silently; the banner is
        // reserved for a module that is off.
        QTest::newRow("running without an action") << moduleIDs({"vesk"}) << false << 0 << QStringList();
        // The action is in place, so a count of zero proves that the stopped module, not a missing
        // action, kept it from running.
        QTest::newRow("not running") << moduleIDs({"shelf"}) << true << 0 << QStringList{notchDisabled};
    }

    void showNotch()
    {
        QFETCH(QSet<ModuleID>, modules);
        QFETCH(bool, handler);
        QFETCH(int, shown);
        QFETCH(QStringList, banners);
        Modules m(modules);
        int calls = 0;
        // Both branches of the conditional need one common type, hence the lambda is wrapped
        // explicitly. The empty action stands for a surface that nobody has taken on.
        m.environment().surfaces().setHandler(AppSurface::vesk, handler ? SurfacePresenter::Action([&calls] { ++calls; })
                                                                         : SurfacePresenter::Action());
        m.environment().showNotch();
        QCOMPARE(calls, shown);
        QCOMPARE(m.banners, banners);
        if (!banners.isEmpty())
            QCOMPARE(m.styles.value(0), AppBanner::Style::error);
    }
};

// Supplies main with an application object and runs the slots. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(ModuleActivationTest)
#include "ModuleActivationTest.moc"
