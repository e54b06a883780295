// SPDX-License-Identifier: GPL-3.0-or-later
#include "TavikAppDelegate.h"

#include "AppSettings.h"
#include "AppState.h"
#include "AppearanceController.h"
#include "DesignContext.h"
#include "EnvironmentFixture.h"
#include "FakeDesktopAppearance.h"
#include "TavikRoute.h"

#include <QQmlEngine>
#include <QTest>

// The delegate over an environment of doubles: its launch task, its links and the appearance.
class TavikAppDelegateTest : public QObject
{
    Q_OBJECT

private:
    // An updater that notes the permission-refresh token its launch check found, to tell the
    // order of the launch task's two steps.
    class OrderUpdater final : public Updater
    {
    public:
        // The callback runs inside checkForUpdatesInBackground(), so it sees the state exactly as
        // it is when the launch check is made.
        explicit OrderUpdater(std::function<void()> onCheck)
            : m_onCheck(std::move(onCheck))
        {
        }
        [[nodiscard]] bool isUpdateCycleInProgress() const override { return false; }
        void checkForUpdatesInBackground() override { m_onCheck(); }
        void checkForUpdates() override { }
        [[nodiscard]] QString lastCheckTimeKey() const override { return QStringLiteral("order.lastCheckTime"); }

    private:
        std::function<void()> m_onCheck;
    };

    // Member order matters: the delegate is destroyed before the fixture, whose hot keys and
    // gestures its environment was given by address.
    struct Harness {
        EnvironmentFixture fixture;
        // Not owned. It is null until make() runs and then points into an object handed to the
        // delegate, so it must not be used once the delegate is gone.
        FakeDesktopAppearance *desktop = nullptr;
        std::unique_ptr<TavikAppDelegate> delegate;

        // Builds the delegate over the fixture's doubles. An empty makeUpdater leaves the
        // fixture's own updater factory in place.
        TavikAppDelegate &make(std::function<std::unique_ptr<Updater>()> makeUpdater = {})
        {
            AppEnvironment::System system = fixture.system();
            if (makeUpdater)
                system.makeUpdater = std::move(makeUpdater);
            auto environment = std::make_unique<AppEnvironment>(true, fixture.defaults, &fixture.hotKeys, &fixture.gestures, system);
            auto fakeDesktop = std::make_unique<FakeDesktopAppearance>();
            // Taken before the move below, which leaves fakeDesktop null.
            desktop = fakeDesktop.get();
            delegate = std::make_unique<TavikAppDelegate>(std::move(environment), std::move(fakeDesktop));
            return *delegate;
        }
    };

private Q_SLOTS:
    void launchTaskRefreshesModulesThenChecksForUpdates()
    {
        Harness harness;
        // Has to come before make(), which builds the environment over the fixture's defaults.
        harness.fixture.completeOnboardingBeforeStart();
        QList<QUuid> tokensAtCheck;
        AppEnvironment *environment = nullptr;
        // The inner lambda holds environment by reference, so it reads the pointer assigned after
        // make() returns. A check made during make() itself would still find it null.
        TavikAppDelegate &delegate = harness.make([&] {
            return std::make_unique<OrderUpdater>([&] { tokensAtCheck.append(environment->state().permissionRefreshToken()); });
        });
        environment = &delegate.environment();
        // Drains whatever construction queued, so that a token renewed later can only come from
        // the launch task.
        harness.fixture.scheduler.runPending();
        const QUuid tokenBefore = environment->state().permissionRefreshToken();

        delegate.applicationDidFinishLaunching();
        // A task, not a call: nothing has happened yet.
        QVERIFY(tokensAtCheck.isEmpty());
        QCOMPARE(environment->state().permissionRefreshToken(), tokenBefore);

        harness.fixture.scheduler.runPending();
        // One check, made after the refresh had renewed the token.
        QCOMPARE(tokensAtCheck.size(), 1);
        // A token unlike the earlier one shows that the refresh came before the check; the
        // equality below shows that no further refresh followed it.
        QVERIFY(tokensAtCheck.first() != tokenBefore);
        QCOMPARE(tokensAtCheck.first(), environment->state().permissionRefreshToken());
    }

    void linksAreHandledOneByOneInTheOrderGiven()
    {
        Harness harness;
        harness.fixture.completeOnboardingBeforeStart();
        TavikAppDelegate &delegate = harness.make();
        QStringList asked;
        // Each request is noted and then denied, so the descriptions record the order in which
        // links are handled without any of them being carried out.
        delegate.environment().setConfirmExternalRequest([&](const QString &description) {
            asked.append(description);
            return ExternalRequestDecision::deny;
        });

        // The surface link stands between two action links, so handling them grouped by kind would
        // give a different order from the one expected below.
        delegate.openURLs({QUrl(QStringLiteral("tavikly://action/rightHalf")), QUrl(QStringLiteral("tavikly://surface/vesk")),
                           QUrl(QStringLiteral("tavikly://action/leftHalf"))});
        // The first at once, each of the others in a later turn of the loop.
        QCOMPARE(asked.size(), 1);
        // One run drains the remaining turns, taking the count from 1 to 3.
        harness.fixture.scheduler.runPending();
        QCOMPARE(asked, (QStringList{QStringLiteral("move the focused window (Right Half)"), QStringLiteral("open Tavikly Notch"),
                                     QStringLiteral("move the focused window (Left Half)")}));
        // An empty list asks nothing, so the count stays at 3.
        delegate.openURLs({});
        QCOMPARE(asked.size(), 3);
    }

    // Each row gives the expected darkness first on a light desktop, then after it turns dark.
    // Only "system" differs between the two: false, then true.
    void appearanceFollowsTheSetting_data()
    {
        QTest::addColumn<AppearancePreference>("preference");
        QTest::addColumn<bool>("darkOnLightDesktop");
        QTest::addColumn<bool>("darkOnDarkDesktop");
        QTest::newRow("system follows the desktop") << AppearancePreference::system << false << true;
        QTest::newRow("light") << AppearancePreference::light << false << false;
        QTest::newRow("dark") << AppearancePreference::dark << true << true;
    }

    void appearanceFollowsTheSetting()
    {
        // The names and types fetched here must match the columns declared in the data function.
        QFETCH(AppearancePreference, preference);
        QFETCH(bool, darkOnLightDesktop);
        QFETCH(bool, darkOnDarkDesktop);

        Harness harness;
        TavikAppDelegate &delegate = harness.make();
        // Views resolve against the delegate's controller from the start.
        QQmlEngine engine;
        // The engine is declared after the harness and so is destroyed before the delegate whose
        // controller it uses.
        delegate.prepareEngine(engine);
        QCOMPARE(DesignContext::appearance(&engine), &delegate.appearance());
        // Preference and desktop scheme are both set before launch, so the first result already
        // has to combine them.
        delegate.environment().settings().setAppearance(preference);
        harness.desktop->setColorScheme(DesktopAppearance::ColorScheme::preferLight);

        delegate.applicationWillFinishLaunching();
        QCOMPARE(delegate.appearance().isDark(), darkOnLightDesktop);
        // Later desktop changes reach the application only under "system".
        harness.desktop->setColorScheme(DesktopAppearance::ColorScheme::preferDark);
        // Read without running the scheduler, so the desktop's change must have taken effect
        // within setColorScheme().
        QCOMPARE(delegate.appearance().isDark(), darkOnDarkDesktop);
    }
};

// QTEST_MAIN supplies the application object that QQmlEngine needs.
QTEST_MAIN(TavikAppDelegateTest)
#include "TavikAppDelegateTest.moc"
