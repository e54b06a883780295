// SPDX-License-Identifier: GPL-3.0-or-later
#include "EnvironmentFixture.h"
#include "ModuleIDs.h"
#include "TavikNotchController.h"

#include "AppSettings.h"

#include <QTest>

Q_DECLARE_METATYPE(VeskPresentationMode)

// The notch module on a whole environment: it starts the notch at rest only past setup and in
// the persistent mode, hides it otherwise and when it stops, and its starts may repeat.
class NotchModuleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsTheNotchAsTheSettingsSay_data()
    {
        QTest::addColumn<bool>("setUp");
        QTest::addColumn<VeskPresentationMode>("mode");
        QTest::addColumn<QString>("state");
        QTest::newRow("past setup, persistent") << true << VeskPresentationMode::persistent << "resting";
        QTest::newRow("past setup, on demand") << true << VeskPresentationMode::onDemand << "hidden";
        QTest::newRow("during setup, persistent") << false << VeskPresentationMode::persistent << "hidden";
    }
    void startsTheNotchAsTheSettingsSay()
    {
        QFETCH(bool, setUp);
        QFETCH(VeskPresentationMode, mode);
        QFETCH(QString, state);
        EnvironmentFixture f;
        if (setUp)
            f.completeOnboardingBeforeStart();
        AppEnvironment &environment = f.make();
        environment.settings().setVeskPresentationMode(mode);
        environment.refreshModules();
        environment.refreshModules(); // a repeated start changes nothing
        f.scheduler.runPending();
        QCOMPARE(environment.packageServices().get<TavikNotchController>().presentationStateRawValue(), state);

        // Switched off: hidden.
        environment.setModuleEnabled(ModuleID(QStringLiteral("vesk")), false);
        f.scheduler.runPending();
        QCOMPARE(environment.packageServices().get<TavikNotchController>().presentationStateRawValue(), QStringLiteral("hidden"));
    }
};

QTEST_MAIN(NotchModuleTest)
#include "NotchModuleTest.moc"
