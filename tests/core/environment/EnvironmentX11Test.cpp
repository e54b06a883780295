// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "EnvironmentFixture.h"
#include "ModuleRegistry.h"
#include "PermissionService.h"

#include "events/X11GestureEventSource.h"

#include <QTest>

class EnvironmentX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ownGestureMonitorCountsAsInputAccess()
    {
        if (qEnvironmentVariableIsEmpty("TAVIK_TEST_SESSION"))
            QSKIP("needs the test session's X server");
        X11GestureEventSource source;
        EnvironmentFixture f;
        f.completeOnboardingBeforeStart();
        {
            AppSettings stored(f.defaults);
            stored.setGestureEnabled(true);
        }
        // The system says yes, but the probe cannot select swipes: another client holds them.
        f.permissionSystem.listenPreflight = true;
        f.permissionSystem.inputFunctional = false;
        AppEnvironment::System system = f.system();
        system.gestureEvents = &source;
        // No replacement gesture monitor: the environment makes its own over the real source.
        AppEnvironment environment(true, f.defaults, &f.hotKeys, nullptr, system);
        if (!source.unavailableReason().isEmpty())
            QSKIP(qPrintable(source.unavailableReason()));

        QVERIFY(source.holdsRootSelection());
        QCOMPARE(environment.permissions().state(PermissionKind::inputMonitoring), PermissionState::granted);

        // Without our monitor the probe decides again.
        environment.settings().setGestureEnabled(false);
        environment.modules().startRunningModules();
        QVERIFY(!source.holdsRootSelection());
        QCOMPARE(environment.permissions().state(PermissionKind::inputMonitoring), PermissionState::requiresRelaunch);
    }
};

QTEST_MAIN(EnvironmentX11Test)
#include "EnvironmentX11Test.moc"
