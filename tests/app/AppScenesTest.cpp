// SPDX-License-Identifier: GPL-3.0-or-later
#include "TavikApp.h"

#include "AppSettings.h"
#include "AppState.h"
#include "EnvironmentFixture.h"
#include "FakeDesktopAppearance.h"
#include "MainWindowPresenter.h"
#include "MainWindowScene.h"
#include "MenuBarExtraScene.h"
#include "OpenWindowAction.h"
#include "QmlTesting.h"
#include "SettingsPresenter.h"
#include "SettingsScene.h"
#include "SymbolCatalog.h"
#include "TavikAppDelegate.h"

#include "windows/QtWindowRegistry.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSystemTrayIcon>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The application's three scenes over an environment of doubles, with Qt's real windows: what
// launching opens, the command menu, the main window's place, the settings window and the
// menu-bar extra's panel.
class AppScenesTest : public QObject
{
    Q_OBJECT

private:
    struct Scenes {
        EnvironmentFixture fixture;
        QtWindowRegistry windows;
        QTemporaryDir stateFolder;
        std::unique_ptr<TavikAppDelegate> delegate;
        std::unique_ptr<TavikApp> app;

        [[nodiscard]] QString statePath() const { return stateFolder.filePath(QStringLiteral("main-window.json")); }
        [[nodiscard]] AppEnvironment &environment() const { return delegate->environment(); }
        [[nodiscard]] QQuickWindow *mainWindow() const { return app->mainWindow().window(); }

        bool launch(const QList<QUrl> &links = {})
        {
            AppEnvironment::System system = fixture.system();
            system.windows = &windows;
            auto environment = std::make_unique<AppEnvironment>(true, fixture.defaults, &fixture.hotKeys, &fixture.gestures, system);
            delegate = std::make_unique<TavikAppDelegate>(std::move(environment), std::make_unique<FakeDesktopAppearance>());
            app = std::make_unique<TavikApp>(*delegate, MainWindowState(statePath()));
            return app->launch(links);
        }

        void writePlace(const QByteArray &json) const
        {
            QFile file(statePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(json);
        }

        [[nodiscard]] QJsonObject storedPlace() const
        {
            QFile file(statePath());
            return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
        }
    };

    static QStringList s_appMessages;

    static void recordAppMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (context.category && QByteArrayView(context.category) == "tavikly.app")
            s_appMessages.append(message);
        else if (type == QtFatalMsg || type == QtCriticalMsg)
            qt_message_output(type, context, message);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        loadDesignFonts();
    }

    void launchOpensTheMainWindowAndTheMenuBarExtra()
    {
        s_appMessages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(recordAppMessages);
        Scenes scenes;
        const bool launched = scenes.launch();
        qInstallMessageHandler(previous);
        QVERIFY(launched);

        QQuickWindow *window = scenes.mainWindow();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->title(), QStringLiteral("Tavikly"));
        QCOMPARE(window->property(QtWindowRegistry::roleProperty).toString(), QStringLiteral("main"));
        QCOMPARE(window->size(), MainWindowScene::defaultSize);
        // The presenters find it as the one main window.
        QCOMPARE(scenes.environment().mainWindowPresenter().applicationMainWindows().size(), 1);
        QVERIFY(!QGuiApplication::quitOnLastWindowClosed());

        // The menu-bar extra: its icon and title, and, with no tray on this platform, one line.
        QSystemTrayIcon &tray = scenes.app->menuBarExtra().trayIcon();
        QCOMPARE(tray.toolTip(), QStringLiteral("Tavikly"));
        QVERIFY(!tray.icon().isNull());
        QCOMPARE(s_appMessages.size(), 1);
        QVERIFY(s_appMessages.first().contains(QLatin1String("No system tray")));
    }

    void commandMenuPerformsItsFourActionsWithoutShortcuts()
    {
        Scenes scenes;
        QVERIFY(scenes.launch());
        QObject *menu = scenes.mainWindow()->findChild<QObject *>(QStringLiteral("commandMenu"));
        QVERIFY(menu);
        QCOMPARE(menu->property("title").toString(), QStringLiteral("Tavikly"));
        QCOMPARE(menu->property("count").toInt(), 4);

        const QList<std::pair<const char *, const char *>> expected{
            {"leftHalf", "Left Half"}, {"maximize", "Maximize"}, {"rightHalf", "Right Half"}, {"center", "Center"}};
        for (int i = 0; i < expected.size(); ++i) {
            QQuickItem *item = nullptr;
            QVERIFY(QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i)));
            QVERIFY(item);
            QCOMPARE(item->objectName(), QStringLiteral("command-") + QLatin1String(expected[i].first));
            QCOMPARE(item->property("text").toString(), QLatin1String(expected[i].second));
            QVERIFY(item->property("action").value<QObject *>() == nullptr);
            QVERIFY(QMetaObject::invokeMethod(item, "triggered"));
            // The action is queued as a hot key would queue it.
            const auto banner = scenes.environment().state().banner();
            QVERIFY(banner);
            QCOMPARE(banner->message, QStringLiteral("Snapping ") + QLatin1String(expected[i].second) + QChar(0x2026));
        }
    }

    void openingAMinimisedMainWindowRestoresIt()
    {
        Scenes scenes;
        QVERIFY(scenes.launch());
        QQuickWindow *window = scenes.mainWindow();
        window->setWindowStates(Qt::WindowMinimized);
        QVERIFY(scenes.app->mainWindow().open());
        QVERIFY(!window->windowStates().testFlag(Qt::WindowMinimized));
        QVERIFY(window->isVisible());
    }

    void applicationMenuOpensSettingsAndQuits()
    {
        Scenes scenes;
        QVERIFY(scenes.launch());
        QObject *menu = scenes.mainWindow()->findChild<QObject *>(QStringLiteral("applicationMenu"));
        QVERIFY(menu);
        QCOMPARE(menu->property("count").toInt(), 2);
        QQuickItem *settings = nullptr;
        QQuickItem *quit = nullptr;
        QVERIFY(QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, settings), Q_ARG(int, 0)));
        QVERIFY(QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, quit), Q_ARG(int, 1)));
        QCOMPARE(settings->property("text").toString(), QStringLiteral("Settings\u2026"));
        QCOMPARE(quit->property("text").toString(), QStringLiteral("Quit Tavikly"));

        QVERIFY(QMetaObject::invokeMethod(settings, "triggered"));
        QTRY_VERIFY(scenes.app->settings().window() && scenes.app->settings().window()->isVisible());

        QSignalSpy quitting(&scenes.app->engine(), &QQmlEngine::quit);
        QVERIFY(QMetaObject::invokeMethod(quit, "triggered"));
        QCOMPARE(quitting.count(), 1);
    }

    void placeIsRestoredOnlyOnceOnboardingIsComplete_data()
    {
        QTest::addColumn<bool>("onboardingComplete");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("position");

        const QByteArray onScreen = R"({"x": 30, "y": 40, "width": 1200, "height": 760})";
        QTest::newRow("before onboarding") << false << onScreen << QSize(1100, 720) << QPoint(-1, -1);
        QTest::newRow("after onboarding") << true << onScreen << QSize(1200, 760) << QPoint(30, 40);
        QTest::newRow("off every screen: size only") << true << QByteArray(R"({"x": 9000, "y": 40, "width": 1200, "height": 760})")
                                                     << QSize(1200, 760) << QPoint(-1, -1);
        QTest::newRow("damaged") << true << QByteArray("{") << QSize(1100, 720) << QPoint(-1, -1);
    }

    void placeIsRestoredOnlyOnceOnboardingIsComplete()
    {
        QFETCH(bool, onboardingComplete);
        QFETCH(QByteArray, stored);
        QFETCH(QSize, size);
        QFETCH(QPoint, position);

        Scenes scenes;
        if (onboardingComplete)
            scenes.fixture.completeOnboardingBeforeStart();
        scenes.writePlace(stored);
        QVERIFY(scenes.launch());
        QQuickWindow *window = scenes.mainWindow();
        QVERIFY(window->isVisible());
        QCOMPARE(window->size(), size);
        if (position != QPoint(-1, -1))
            QCOMPARE(window->framePosition(), position);
        else
            QVERIFY(window->framePosition() != QPoint(30, 40) && window->framePosition() != QPoint(9000, 40));
    }

    void placeIsKeptOnlyOnceOnboardingIsComplete()
    {
        Scenes scenes;
        QVERIFY(scenes.launch());
        QQuickWindow *window = scenes.mainWindow();
        // The window system reports geometry changes as events.
        const auto moveTo = [window](QPoint position, QSize size) {
            window->resize(size);
            window->setFramePosition(position);
            QCoreApplication::processEvents();
        };
        moveTo(QPoint(5, 6), QSize(1250, 780));
        scenes.fixture.scheduler.advance(MainWindowScene::saveDelay * 2);
        QVERIFY(!QFile::exists(scenes.statePath()));

        // From completion on, moves and resizes are kept once they settle, and on closing.
        scenes.environment().settings().setDidCompleteOnboarding(true);
        moveTo(QPoint(12, 34), QSize(1300, 790));
        scenes.fixture.scheduler.advance(MainWindowScene::saveDelay / 2);
        QVERIFY(!QFile::exists(scenes.statePath()));
        scenes.fixture.scheduler.advance(MainWindowScene::saveDelay);
        QCOMPARE(scenes.storedPlace(), (QJsonObject{{QStringLiteral("x"), 12}, {QStringLiteral("y"), 34}, {QStringLiteral("width"), 1300},
                                                    {QStringLiteral("height"), 790}, {QStringLiteral("maximized"), false}}));
        moveTo(QPoint(12, 34), QSize(1310, 795));
        window->close();
        QCOMPARE(scenes.storedPlace().value(QStringLiteral("width")).toInt(), 1310);
    }

    void windowMinimumFollowsOnboarding()
    {
        Scenes scenes;
        QVERIFY(scenes.launch());
        QQuickWindow *window = scenes.mainWindow();
        QTRY_COMPARE(window->minimumSize(), QSize(760, 640));
        scenes.environment().settings().setDidCompleteOnboarding(true);
        QTRY_COMPARE(window->minimumSize(), QSize(1020, 680));
    }

    void closedMainWindowOpensAgain()
    {
        Scenes scenes;
        // Past setup, where fronting the main window shows the dashboard.
        scenes.fixture.completeOnboardingBeforeStart();
        QVERIFY(scenes.launch());
        QQuickWindow *window = scenes.mainWindow();
        window->close();
        QVERIFY(!window->isVisible());

        // A later start without links brings the same window back.
        scenes.app->openFromLaterStart({});
        QVERIFY(window->isVisible());
        QCOMPARE(scenes.mainWindow(), window);

        // So does the menu-bar content's action, on the dashboard.
        window->close();
        scenes.environment().state().setSelectedSection(AppSection::settings);
        scenes.app->menuBarExtra().togglePanel(QPoint(100, 100));
        QQuickWindow *panel = scenes.app->menuBarExtra().panel();
        QVERIFY(panel && panel->isVisible());
        // Clicked once it is drawn, as a user would.
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QQuickItem *open = findItem(panel->contentItem(), QStringLiteral("openMainWindow"));
        QVERIFY(open);
        QTest::mouseClick(panel, Qt::LeftButton, {}, open->mapToScene(QPointF(open->width() / 2, open->height() / 2)).toPoint());
        QVERIFY(window->isVisible());
        QCOMPARE(scenes.environment().state().selectedSection(), AppSection::dashboard);
    }

    void menuBarPanelOpensAndClosesByTheIcon()
    {
        Scenes scenes;
        QVERIFY(scenes.launch());
        MenuBarExtraScene &extra = scenes.app->menuBarExtra();
        QVERIFY(!extra.panel());
        extra.togglePanel(QPoint(400, 5));
        QQuickWindow *panel = extra.panel();
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(panel->property(QtWindowRegistry::roleProperty).toString(), QStringLiteral("panel"));
        QVERIFY(panel->flags().testFlag(Qt::FramelessWindowHint));
        // By the icon, inside the screen, and never taken for the main window.
        QVERIFY(panel->screen()->availableGeometry().contains(panel->geometry()));
        QVERIFY(panel->y() > 5);
        QCOMPARE(scenes.environment().mainWindowPresenter().applicationMainWindows().size(), 1);
        extra.togglePanel(QPoint(400, 5));
        QVERIFY(!panel->isVisible());
    }

    void settingsWindowOpensThroughThePresenter()
    {
        Scenes scenes;
        QVERIFY(scenes.launch());
        scenes.environment().state().setSelectedSection(AppSection::windows);
        scenes.environment().openSettingsWindow();
        QQuickWindow *settings = scenes.app->settings().window();
        QVERIFY(settings && settings->isVisible());
        QCOMPARE(settings->property(QtWindowRegistry::roleProperty).toString(), QStringLiteral("settings"));
        QCOMPARE(settings->size(), QSize(720, 680));
        QCOMPARE(settings->minimumSize(), QSize(720, 680));
        QCOMPARE(settings->maximumSize(), QSize(720, 680));
        // Shown as the settings window, so no section changes.
        QCOMPARE(scenes.environment().state().selectedSection(), AppSection::windows);
    }

    void settingsSwitchTurnsLinksWithoutAskingOnAndOff()
    {
        Scenes scenes;
        QVERIFY(scenes.launch());
        QVERIFY(scenes.app->settings().show());
        QQuickWindow *window = scenes.app->settings().window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *toggle = findItem(window->contentItem(), QStringLiteral("allowExternalURLCommands"));
        QVERIFY(toggle);
        AppSettings &settings = scenes.environment().settings();
        QVERIFY(!settings.allowExternalURLCommands());

        const auto click = [&] {
            QTest::mouseClick(window, Qt::LeftButton, {}, toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint());
        };
        click();
        QVERIFY(settings.allowExternalURLCommands());
        click();
        QVERIFY(!settings.allowExternalURLCommands());
        // "Always Allow" elsewhere shows here.
        settings.setAllowExternalURLCommands(true);
        QVERIFY(toggle->property("isOn").toBool());
    }

    void settingsFeatureSwitchesGoThroughTheEnvironment()
    {
        Scenes scenes;
        QVERIFY(scenes.launch());
        QVERIFY(scenes.app->settings().show());
        QQuickWindow *window = scenes.app->settings().window();
        AppSettings &settings = scenes.environment().settings();
        const ModuleID clipboard(QStringLiteral("clipboardHistory"));
        QVERIFY(settings.enabledModules().contains(clipboard));

        QQuickItem *row = findItem(window->contentItem(), QStringLiteral("settings-feature-clipboardHistory"));
        QVERIFY(row);
        QCOMPARE(accessibleName(row), QStringLiteral("settings-feature-clipboardHistory"));
        QVERIFY(row->property("isOn").toBool());
        QVERIFY(QMetaObject::invokeMethod(row, "toggled", Q_ARG(bool, false)));
        QVERIFY(!settings.enabledModules().contains(clipboard));
        QTRY_VERIFY(!row->property("isOn").toBool());
    }

    void launchLinksWaitForTheLaunchTask()
    {
        Scenes scenes;
        scenes.fixture.completeOnboardingBeforeStart();
        QStringList asked;
        QList<QUuid> tokensWhenAsked;
        const QList<QUrl> links{QUrl(QStringLiteral("tavikly://action/leftHalf")), QUrl(QStringLiteral("tavikly://action/center"))};
        QVERIFY(scenes.launch(links));
        scenes.environment().setConfirmExternalRequest([&](const QString &description) {
            asked.append(description);
            tokensWhenAsked.append(scenes.environment().state().permissionRefreshToken());
            return ExternalRequestDecision::deny;
        });
        const QUuid tokenAtLaunch = scenes.environment().state().permissionRefreshToken();
        QVERIFY(asked.isEmpty());
        scenes.fixture.scheduler.runPending();
        QCOMPARE(asked, (QStringList{QStringLiteral("move the focused window (Left Half)"), QStringLiteral("move the focused window (Center)")}));
        // After the launch task's module refresh.
        QVERIFY(tokensWhenAsked.first() != tokenAtLaunch);
    }
};

QStringList AppScenesTest::s_appMessages;

QTEST_MAIN(AppScenesTest)
#include "AppScenesTest.moc"
