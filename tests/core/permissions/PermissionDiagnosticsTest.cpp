// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "PermissionAccess.h"
#include "PermissionFixture.h"
#include "PermissionHelp.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
namespace Code = PermissionStatusCode;

// Runs the permission service over a fixture whose system answers are plain fields, and compares
// the findings it words, the links it opens and the refresh signals it sends. Time moves only when
// a test advances the scheduler, so delays can be checked to the millisecond. One test leaves the
// fixture aside and joins the real help calls to an application state, to show that a pane link
// ends in the app's own permissions section. The last one covers the line that describes the
// running build.
Q_DECLARE_METATYPE(PermissionKind)
Q_DECLARE_METATYPE(std::optional<QString>)

// The functional checks, the build summary, and the help opened in place of the privacy panes.
class PermissionDiagnosticsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void diagnoseGrantedPermissions_data()
    {
        QTest::addColumn<PermissionKind>("kind");
        QTest::addColumn<bool>("probeSucceeds");
        QTest::addColumn<QString>("finding");

        QTest::newRow("accessibility") << PermissionKind::accessibility << true
                                       << QStringLiteral("Accessibility can identify the focused application.");
        // A failing probe changes only the wording. The state compared below stays granted,
        // because the permission itself is there.
        QTest::newRow("accessibility, no focus") << PermissionKind::accessibility << false
                                                 << QStringLiteral("Accessibility is granted, but the focused application did not respond.");
        QTest::newRow("screen recording") << PermissionKind::screenRecording << true
                                          << QStringLiteral("Screen Capture can see 1 capturable windows.");
        // The part after the colon is the probe's own error text, handed on unchanged from the
        // window count.
        QTest::newRow("screen recording fails") << PermissionKind::screenRecording << false
                                                << QStringLiteral("Screen capture check failed: The window manager does not list its windows.");
        // The flag feeds only the focus and window probes, so it has no influence on this row or
        // the two after it.
        QTest::newRow("calendar") << PermissionKind::calendar << true << QStringLiteral("Calendar full read access is available.");
        QTest::newRow("camera") << PermissionKind::camera << true << QStringLiteral("Camera access is available.");
        QTest::newRow("input monitoring") << PermissionKind::inputMonitoring << true
                                          << QStringLiteral("Touchpad Gestures can observe global touchpad swipe events.");
    }

    void diagnoseGrantedPermissions()
    {
        QFETCH(PermissionKind, kind);
        QFETCH(bool, probeSucceeds);
        QFETCH(QString, finding);

        PermissionFixture f;
        // Everything is granted at once, so the kind alone decides which finding comes back, and a
        // mix-up between kinds shows in the text.
        f.system.trusted = true;
        f.system.screenPreflight = true;
        f.system.calendarStatus = Code::calendarFullAccess;
        f.system.cameraStatus = Code::cameraAuthorized;
        f.system.listenPreflight = true;
        f.system.focusedApplication = probeSucceeds;
        // A count comes with an empty error, and an error comes without a count.
        f.system.windows = probeSucceeds ? CapturableWindowCount{1, {}}
                                         : CapturableWindowCount{std::nullopt, QStringLiteral("The window manager does not list its windows.")};

        // Taken first, so that the time in the snapshot must belong to this run. The comparison
        // allows equality because both can fall into the same millisecond.
        const QDateTime before = QDateTime::currentDateTime();
        const PermissionSnapshot snapshot = f.service->diagnose(kind);
        QCOMPARE(snapshot.permission, kind);
        QCOMPARE(snapshot.state, PermissionState::granted);
        QCOMPARE(snapshot.diagnostic, std::optional<QString>(finding));
        QVERIFY(snapshot.checkedAt >= before);
    }

    void diagnoseRunsNoProbeUntilGranted()
    {
        PermissionFixture f;
        f.markCurrent(PermissionKind::inputMonitoring);
        bool probed = false;
        // This is a copy of the fixture's calls with one checker replaced by a recorder. The
        // fixture's own service does not see the change, which is why a second service is made
        // from the copy.
        PermissionSystemCalls calls = f.system.calls();
        calls.inputMonitoringFunctionalChecker = [&probed] {
            probed = true;
            return true;
        };
        f.system.inputAccess = Code::inputAccessUnknown;
        PermissionService service(f.defaults, f.scheduler, calls, f.identity);
        const PermissionSnapshot snapshot = service.diagnose(PermissionKind::inputMonitoring);
        QCOMPARE(snapshot.state, PermissionState::needsReview);
        QCOMPARE(snapshot.diagnostic, std::optional<QString>(QStringLiteral("Grant access before running this check.")));
        // The recorder would have returned true, so a probe run too early might go unnoticed in
        // the state; the flag shows it directly.
        QVERIFY(!probed);

        // The functional check fails although the system says yes: the state tells, not the probe.
        f.system.inputFunctional = false;
        f.system.listenPreflight = true;
        // In the test above the same preflight answer led to granted. Here the failing functional
        // check turns it into a state that asks for a relaunch.
        QCOMPARE(f.service->diagnose(PermissionKind::inputMonitoring).state, PermissionState::requiresRelaunch);
    }

    void paneLinks_data()
    {
        QTest::addColumn<PermissionKind>("kind");
        QTest::addColumn<QString>("link");
        const QString prefix = QStringLiteral("x-apple.systempreferences:com.apple.preference.security?");
        QTest::newRow("accessibility") << PermissionKind::accessibility << prefix + QStringLiteral("Privacy_Accessibility");
        QTest::newRow("screenRecording") << PermissionKind::screenRecording << prefix + QStringLiteral("Privacy_ScreenCapture");
        QTest::newRow("calendar") << PermissionKind::calendar << prefix + QStringLiteral("Privacy_Calendars");
        QTest::newRow("camera") << PermissionKind::camera << prefix + QStringLiteral("Privacy_Camera");
        QTest::newRow("inputMonitoring") << PermissionKind::inputMonitoring << prefix + QStringLiteral("Privacy_ListenEvent");
    }

    void paneLinks()
    {
        QFETCH(PermissionKind, kind);
        QFETCH(QString, link);
        // The mapping is checked in both directions, so it has to stay one to one: if two kinds
        // shared a link, the way back could not tell them apart.
        QCOMPARE(PermissionHelp::systemSettingsURL(kind).toString(), link);
        QCOMPARE(PermissionHelp::kindForSystemSettingsURL(QUrl(link)), std::optional<PermissionKind>(kind));
    }

    void openingHelpPostsThreeRefreshes()
    {
        PermissionFixture f;
        QSignalSpy refresh(f.service.get(), &PermissionService::permissionRefreshRequested);
        f.service->openSystemSettings(PermissionKind::inputMonitoring);
        // The log is compared in order: the reveal has to come before the link is opened.
        QCOMPARE(f.system.log, (QStringList{QStringLiteral("reveal"),
                                            QStringLiteral("open:x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent")}));
        // Stops one millisecond short of the first delay. No signal at 899 and one at 900 fix the
        // delay exactly.
        f.scheduler.advance(899ms);
        QCOMPARE(refresh.count(), 0);
        f.scheduler.advance(1ms);
        QCOMPARE(refresh.count(), 1);
        // The clock now stands at 900 + 1100 = 2000 ms, where the second refresh is due.
        f.scheduler.advance(1100ms);
        QCOMPARE(refresh.count(), 2);
        // Openings overlap: a second one now adds its own three.
        f.service->openSystemSettings(PermissionKind::camera);
        f.scheduler.advance(3000ms);
        // The clock is at 5000 ms. To the two earlier signals come the third of the first opening
        // and the first two of the camera's, 2 + 1 + 2 = 5; the camera's third is still to come.
        QCOMPARE(refresh.count(), 5);
        f.scheduler.advance(10s);
        // Two openings with three refreshes each make 6, and the long wait shows that none of them
        // repeats.
        QCOMPARE(refresh.count(), 6);
        QCOMPARE(refresh.at(0).first().value<PermissionKind>(), PermissionKind::inputMonitoring);
        // The camera opening added no second reveal to the log.
        QCOMPARE(f.system.log.count(QStringLiteral("reveal")), 1);
    }

    void paneLinksOpenOurOwnHelp()
    {
        ManualScheduler scheduler;
        AppState state(scheduler);
        MemoryDefaults defaults;
        int raised = 0;
        QList<PermissionKind> shown;
        const PermissionHelpHandler inMainWindow =
            PermissionHelp::permissionHelpInMainWindow(state, [&raised] { ++raised; });
        // Notes the kind, then passes it on to the real handler, so the test sees both what was
        // asked for and what became of it. The captured locals must outlive the calls.
        const PermissionSystemCalls calls = PermissionHelp::systemCalls(defaults, XcbDisplay(), [&](PermissionKind kind) {
            shown << kind;
            inMainWindow(kind);
        });

        // The link is turned back into its kind by the reverse mapping checked in paneLinks, and
        // the handler receives that kind.
        calls.openURL(PermissionHelp::systemSettingsURL(PermissionKind::camera));
        QCOMPARE(shown, QList<PermissionKind>{PermissionKind::camera});
        QCOMPARE(state.selectedSection(), AppSection::permissions);
        // Selecting the section alone would not help if the window were hidden behind others, so
        // it must also be raised, and once only.
        QCOMPARE(raised, 1);
    }

    void buildSummary_data()
    {
        QTest::addColumn<std::optional<QString>>("version");
        QTest::addColumn<std::optional<QString>>("build");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("summary");

        // The build number stands in brackets only beside a version. Alone it takes the version's
        // place without brackets, and with neither of them the words "unknown version" fill the
        // gap.
        QTest::newRow("both") << std::optional<QString>(QStringLiteral("1.2.0")) << std::optional<QString>(QStringLiteral("42"))
                              << QStringLiteral("/opt/tavikly/bin")
                              << QStringLiteral("Running com.zelmor.Tavik 1.2.0 (42) at /opt/tavikly/bin.");
        QTest::newRow("short version only") << std::optional<QString>(QStringLiteral("1.2.0")) << std::optional<QString>()
                                            << QStringLiteral("/opt/tavikly/bin")
                                            << QStringLiteral("Running com.zelmor.Tavik 1.2.0 at /opt/tavikly/bin.");
        QTest::newRow("build only") << std::optional<QString>() << std::optional<QString>(QStringLiteral("42"))
                                    << QStringLiteral("/opt/tavikly/bin")
                                    << QStringLiteral("Running com.zelmor.Tavik 42 at /opt/tavikly/bin.");
        QTest::newRow("neither") << std::optional<QString>() << std::optional<QString>() << QStringLiteral("/opt/tavikly/bin")
                                 << QStringLiteral("Running com.zelmor.Tavik unknown version at /opt/tavikly/bin.");
        // The path is shown in full and a sentence is added, unlike in the fingerprint, where a
        // fixed word replaces such a path.
        QTest::newRow("translocated") << std::optional<QString>(QStringLiteral("1.2.0")) << std::optional<QString>()
                                      << QStringLiteral("/private/var/AppTranslocation/A/d")
                                      << QStringLiteral("Running com.zelmor.Tavik 1.2.0 at /private/var/AppTranslocation/A/d. App is translocated.");
    }

    void buildSummary()
    {
        QFETCH(std::optional<QString>, version);
        QFETCH(std::optional<QString>, build);
        QFETCH(QString, path);
        QFETCH(QString, summary);
        PermissionFixture f;
        // A reference, not a copy: the changes must reach the identity that the fixture's service
        // was made with, because the second comparison below reads it through that service.
        FakeInstallIdentity &identity = f.identity;
        identity.version = version;
        identity.build = build;
        identity.path = path;
        QCOMPARE(PermissionService::runningBuildSummary(identity), summary);
        // The views read the installation the service was made for, not the running process's.
        QCOMPARE(PermissionServiceAccess(*f.service, {}).runningBuildSummary(), summary);

        identity.identifier.reset();
        identity.team = QStringLiteral("TEAM1");
        identity.signingID = QStringLiteral("com.zelmor.Tavik");
        // Only the beginning is compared, as the version and path behind it still come from the
        // row.
        QVERIFY(PermissionService::runningBuildSummary(identity).startsWith(QStringLiteral("Running unknown bundle id ")));
        // Nothing is signed here: a team or signing id never reaches the text.
        QVERIFY(!PermissionService::runningBuildSummary(identity).contains(QStringLiteral("TEAM1")));
        QVERIFY(!PermissionService::runningBuildSummary(identity).contains(QStringLiteral("com.zelmor.Tavik,")));
    }
};

QTEST_GUILESS_MAIN(PermissionDiagnosticsTest)
#include "PermissionDiagnosticsTest.moc"
