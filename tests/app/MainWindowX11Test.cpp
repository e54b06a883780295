// SPDX-License-Identifier: GPL-3.0-or-later
#include "TavikApp.h"

#include "AppSettings.h"
#include "AppState.h"
#include "EnvironmentFixture.h"
#include "FakeDesktopAppearance.h"
#include "MainWindowScene.h"
#include "OpenWindowAction.h"
#include "SceneWindow.h"
#include "TavikAppDelegate.h"
#include "X11Fixture.h"

#include "appwindows/QtWindowRegistry.h"
#include "RunProgram.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

// The application's main window as the window manager sees it: its minimum size before and
// after setup, the launch options, and a second main window. The application runs in this
// process with its real scenes over X11 and openbox, on a manual clock.
class MainWindowX11Test : public QObject
{
    Q_OBJECT

private:
    // The order of the members matters, as they are destroyed in reverse: the application goes
    // before the delegate it refers to, and both go before the registry and the fixture whose
    // addresses the environment was given.
    struct App {
        EnvironmentFixture fixture;
        QtWindowRegistry windows;
        // New for each App, so no test starts with a place kept by another.
        QTemporaryDir stateFolder;
        std::unique_ptr<TavikAppDelegate> delegate;
        std::unique_ptr<TavikApp> app;
        X11Fixture x11;

        // What a test sets on the fixture, such as its arguments or completed onboarding, has to
        // be set before this call. The accessors below work only after it, since it creates the
        // delegate and the application.
        bool launch()
        {
            AppEnvironment::System system = fixture.system();
            // The real registry takes the place of the one the fixture's system came with, so the
            // application deals with its actual windows.
            system.windows = &windows;
            auto environment = std::make_unique<AppEnvironment>(true, fixture.defaults, &fixture.hotKeys, &fixture.gestures, system);
            delegate = std::make_unique<TavikAppDelegate>(std::move(environment), std::make_unique<FakeDesktopAppearance>());
            app = std::make_unique<TavikApp>(*delegate, MainWindowState(stateFolder.filePath(QStringLiteral("main-window.json"))));
            return app->launch({});
        }

        [[nodiscard]] AppEnvironment &environment() const { return delegate->environment(); }
        [[nodiscard]] QQuickWindow *window() const { return app->mainWindow().window(); }
        [[nodiscard]] xcb_window_t id(QWindow *window) const { return xcb_window_t(window->winId()); }

        // Viewable alone is not enough: the frame extents show that the window manager has taken
        // the window on. False when that does not come in time.
        [[nodiscard]] bool mapped(QWindow *window) const
        {
            return X11Fixture::waitFor([&] { return x11.isViewable(id(window)) && x11.frameExtents(id(window)); });
        }

        // Nothing both when the window has no hints and when they name no minimum. Compared with a
        // size, nothing is simply unequal, so a waiting test asks again.
        [[nodiscard]] std::optional<QSize> minimum(QWindow *window) const
        {
            const auto hints = x11.normalHints(id(window));
            return hints ? hints->minSize : std::nullopt;
        }
    };

private Q_SLOTS:
    // A skip here skips every test of the class.
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("opens windows under the window manager, so it runs only inside scripts/test-session");
    }

    void aWindowSmallerThanTheMinimumGrowsAfterSetup()
    {
        App app;
        QVERIFY(app.launch());
        QQuickWindow *window = app.window();
        QVERIFY(app.mapped(window));
        QVERIFY(X11Fixture::waitFor([&] { return app.minimum(window) == QSize(760, 640); }));

        // As small as setup allows, through the window manager.
        const QString id = QStringLiteral("0x%1").arg(app.id(window), 0, 16);
        // The leading 0 is the gravity and each -1 leaves a coordinate as it is. 780 × 650 is
        // allowed by the 760 × 640 minimum of setup but is below 1020 × 680 both ways, so the
        // window later has to grow in width and in height.
        QCOMPARE(runProgram(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), id, QStringLiteral("-e"),
                                                QStringLiteral("0,-1,-1,780,650")}),
                 0);
        QVERIFY(X11Fixture::waitFor([&] { return app.x11.clientGeometry(app.id(window))->size() == QSize(780, 650); }));

        app.environment().settings().setDidCompleteOnboarding(true);
        QVERIFY(X11Fixture::waitFor([&] { return app.minimum(window) == QSize(1020, 680); }));
        // The new minimum in the hints does not prove that the window itself grew, so its actual
        // size is waited for as well.
        QVERIFY2(X11Fixture::waitFor([&] {
                     const QSize size = app.x11.clientGeometry(app.id(window))->size();
                     return size.width() >= 1020 && size.height() >= 680;
                 }),
                 qPrintable(QStringLiteral("%1x%2").arg(app.x11.clientGeometry(app.id(window))->width())
                                .arg(app.x11.clientGeometry(app.id(window))->height())));
    }

    void openSectionSelectsItHalfASecondAfterTheWindowMaps()
    {
        App app;
        app.fixture.completeOnboardingBeforeStart();
        app.fixture.arguments << QStringLiteral("--open-section=permissions");
        QVERIFY(app.launch());
        QQuickWindow *window = app.window();
        QVERIFY(app.mapped(window));
        // Compared at once, without waiting: onboarding was complete before the launch, so the
        // larger minimum holds from the start.
        QCOMPARE(app.minimum(window), QSize(1020, 680));

        // The clock moves only when advanced, so the real time spent waiting for the window does
        // not count: at 499 ms the section is unchanged, and the 500th selects it.
        app.fixture.scheduler.advance(std::chrono::milliseconds(499));
        QCOMPARE(app.environment().state().selectedSection(), AppSection::dashboard);
        app.fixture.scheduler.advance(std::chrono::milliseconds(1));
        QCOMPARE(app.environment().state().selectedSection(), AppSection::permissions);
        // Fronted and active.
        QVERIFY(X11Fixture::waitFor([&] { return app.x11.activeWindow() == app.id(window); }));
        QVERIFY(window->isVisible());
    }

    void aSecondMainWindowCloses()
    {
        App app;
        app.fixture.completeOnboardingBeforeStart();
        QVERIFY(app.launch());
        QQuickWindow *window = app.window();
        QVERIFY(app.mapped(window));
        // Runs what the first window left pending, so that it does not mix with what the second
        // one's appearance brings.
        app.fixture.scheduler.runPending();

        // Built directly from the scene with the same environment and action, not through the
        // presenter, which goes on reporting the first window. Declared after the App, it is
        // destroyed before the engine it was made with.
        SceneWindow::Window second = SceneWindow::make(
            app.app->engine(), QStringLiteral("MainWindow/views/MainWindow.qml"),
            {{QStringLiteral("environment"), QVariant::fromValue(&app.environment())},
             {QStringLiteral("openWindow"), QVariant::fromValue(&app.app->openWindow())}},
            "main");
        QVERIFY(second);
        second->show();
        // Without this wait, the check that it is no longer viewable would pass at once for a
        // window that had never been shown.
        QVERIFY(app.mapped(second.get()));

        // Its appearance keeps the window the presenter reports and closes the other.
        app.fixture.scheduler.runPending();
        QVERIFY(X11Fixture::waitFor([&] { return !app.x11.isViewable(app.id(second.get())); }));
        QVERIFY(!second->isVisible());
        // The first window has to stay open both for Qt and on the X server, or closing the wrong
        // one of the two would go unnoticed.
        QVERIFY(window->isVisible());
        QVERIFY(app.x11.isViewable(app.id(window)));
    }
};

QTEST_MAIN(MainWindowX11Test)
#include "MainWindowX11Test.moc"
