// SPDX-License-Identifier: GPL-3.0-or-later
#include "TavikApp.h"

#include "AppSettings.h"
#include "AppState.h"
#include "AppearanceController.h"
#include "AppearanceRows.h"
#include "EnvironmentFixture.h"
#include "FakeDesktopAppearance.h"
#include "MainWindowPresenter.h"
#include "MainWindowScene.h"
#include "MenuBarExtraScene.h"
#include "OpenWindowAction.h"
#include "QmlHarness.h"
#include "QmlTesting.h"
#include "SettingsPresenter.h"
#include "SceneWindow.h"
#include "SettingsScene.h"
#include "SurfacePresenter.h"
#include "SymbolCatalog.h"
#include "TavikAppDelegate.h"
#include "TavikModule.h"

#include "appwindows/QtWindowRegistry.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSystemTrayIcon>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace
{
//! A module that writes "start <id>" and, for each press of its one hot key, "chord <id>" into a journal.
class ChordModule final : public TavikModule
{
public:
    ChordModule(const QString &id, QString hotKey, QStringList *journal)
        : m_hotKey(std::move(hotKey))
        , m_journal(journal)
    {
        m_descriptor.id = ModuleID(id);
        m_descriptor.title = id;
        m_descriptor.permissions = [](const ModulePermissionContext &) { return QList<PermissionRequirement>(); };
    }

    [[nodiscard]] const ModuleDescriptor &descriptor() const override { return m_descriptor; }
    void start(AppServices &) override { m_journal->append(QStringLiteral("start ") + m_descriptor.id.rawValue); }
    [[nodiscard]] QList<ModuleHotKey> hotKeys(AppServices &) override
    {
        const QString id = m_descriptor.id.rawValue;
        QStringList *journal = m_journal;
        return {{m_hotKey, {}, ModuleHotKey::singleBinding(m_hotKey, [journal, id] { journal->append(QStringLiteral("chord ") + id); })}};
    }

private:
    ModuleDescriptor m_descriptor;
    QString m_hotKey;
    QStringList *m_journal;
};
} // namespace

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
        //! The modules start with the launch task, as in the application.
        bool modulesStartLater = false;

        [[nodiscard]] QString statePath() const { return stateFolder.filePath(QStringLiteral("main-window.json")); }
        [[nodiscard]] AppEnvironment &environment() const { return delegate->environment(); }
        [[nodiscard]] QQuickWindow *mainWindow() const { return app->mainWindow().window(); }

        //! The main window's menu bar title at \a index; null when there is none.
        [[nodiscard]] QQuickItem *menuTitle(int index) const
        {
            QObject *menuBar = mainWindow()->findChild<QObject *>(QStringLiteral("mainMenuBar"));
            QVariant title;
            if (!menuBar || !QMetaObject::invokeMethod(menuBar, "itemAt", Q_RETURN_ARG(QVariant, title), Q_ARG(QVariant, index)))
                return nullptr;
            return qvariant_cast<QQuickItem *>(title);
        }

        //! The main window's menu named \a name, opened as the user opens it: by a click on the
        //! title at \a index. The menus are made when one first opens.
        [[nodiscard]] QObject *openMenu(int index, const QString &name) const
        {
            QQuickWindow *window = mainWindow();
            QQuickItem *title = menuTitle(index);
            if (!title || !QTest::qWaitForWindowExposed(window))
                return nullptr;
            QTest::mouseClick(window, Qt::LeftButton, {}, title->mapToScene(QPointF(title->width() / 2, title->height() / 2)).toPoint());
            QObject *menu = window->findChild<QObject *>(name);
            return menu && QTest::qWaitFor([&] { return menu->property("opened").toBool(); }) ? menu : nullptr;
        }

        bool launch(const QList<QUrl> &links = {})
        {
            // Where windows are placed: one screen that holds every place the tests keep.
            if (fixture.screens.screenList.isEmpty())
                fixture.screens.addScreen(1, Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1080));
            AppEnvironment::System system = fixture.system();
            system.windows = &windows;
            system.modulesStartLater = modulesStartLater;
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

    //! WCAG 2 relative luminance of \a colour (sRGB).
    static double luminance(const QColor &colour)
    {
        const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    }

    //! WCAG 2 contrast ratio between two opaque colours, 1 to 21.
    static double contrast(const QColor &a, const QColor &b)
    {
        const double la = luminance(a);
        const double lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }

    //! The most frequent colour in \a area of \a image, and the one of highest contrast to it.
    static std::pair<QColor, QColor> backgroundAndText(const QImage &image, const QRect &area)
    {
        QHash<QRgb, int> counts;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                ++counts[image.pixel(x, y) | 0xff000000];
        }
        QRgb background = 0;
        int most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > most) {
                most = it.value();
                background = it.key();
            }
        }
        QColor text = QColor::fromRgb(background);
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (contrast(QColor::fromRgb(it.key()), QColor::fromRgb(background)) > contrast(text, QColor::fromRgb(background)))
                text = QColor::fromRgb(it.key());
        }
        return {QColor::fromRgb(background), text};
    }

    //! Every item at or below \a item, and the objects they hold (timers and animations among them).
    static void collect(QQuickItem *item, QList<QObject *> &objects)
    {
        objects.append(item);
        for (QObject *child : item->children()) {
            if (!qobject_cast<QQuickItem *>(child))
                objects.append(child);
        }
        for (QQuickItem *child : item->childItems())
            collect(child, objects);
    }

    //! The names of the timers and animations that run below \a item.
    static QStringList running(QQuickItem *item)
    {
        QList<QObject *> objects;
        collect(item, objects);
        QStringList names;
        for (QObject *object : std::as_const(objects)) {
            const bool clock = object->inherits("QQmlTimer") || object->inherits("QQuickAbstractAnimation")
                || object->inherits("CoarseRelativeTimeTimeline");
            const char *property = object->inherits("CoarseRelativeTimeTimeline") ? "active" : "running";
            if (clock && object->property(property).toBool())
                names.append(QString::fromLatin1(object->metaObject()->className()) + QLatin1Char(' ') + object->objectName());
        }
        return names;
    }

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

    // First of the cases, while the process has loaded no other window: what the main window
    // reaches at start, setup or the dashboard, is drawn on the templates and loads no controls
    // style (their plugins are most of the start's QML reading and stay mapped for good), and the
    // start maps no GIO, which only launching needs (loaded then, and kept for good). Nor does
    // the window icon, given as the launch finishes, bring Qt's SVG library, its icon engine or
    // the image plugins that guessing an image's format loads.
    void theStartLoadsNoControlsStyleNorImagePlugin()
    {
        const auto unwantedLoaded = [] {
            QFile maps(QStringLiteral("/proc/self/maps"));
            if (!maps.open(QIODevice::ReadOnly))
                return QStringLiteral("unreadable");
            QStringList found;
            for (const QByteArray &line : maps.readAll().split('\n')) {
                if ((line.contains("qtquickcontrols2") && line.contains("styleplugin")) || line.contains("/libgio-2.0.so")
                    || line.contains("/imageformats/") || line.contains("/iconengines/") || line.contains("/libQt6Svg"))
                    found.append(QString::fromUtf8(line.mid(line.lastIndexOf('/') + 1)));
            }
            found.removeDuplicates();
            return found.join(u',');
        };
        for (const bool setUp : {false, true}) {
            Scenes scenes;
            if (setUp)
                scenes.fixture.completeOnboardingBeforeStart();
            QVERIFY(scenes.launch());
            QSignalSpy finished(scenes.app.get(), &TavikApp::launchFinished);
            QSignalSpy drawn(scenes.mainWindow(), &QQuickWindow::frameSwapped);
            QVERIFY(drawn.wait());
            QVERIFY(scenes.mainWindow()->findChild<QObject *>(setUp ? QStringLiteral("dashboardList") : QStringLiteral("onboarding")));
            // The window icon is given once the launch has finished.
            QVERIFY(!finished.isEmpty() || finished.wait());
            QVERIFY(!QGuiApplication::windowIcon().isNull());
            QCOMPARE(unwantedLoaded(), QString());
        }
    }

    void launchOpensTheMainWindowAndTheMenuBarExtra()
    {
        s_appMessages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(recordAppMessages);
        Scenes scenes;
        const bool launched = scenes.launch();
        // The menu-bar extra comes after the main window's first frame, or as it is asked for.
        MenuBarExtraScene *extra = launched ? &scenes.app->menuBarExtra() : nullptr;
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
        QSystemTrayIcon &tray = extra->trayIcon();
        QCOMPARE(tray.toolTip(), QStringLiteral("Tavikly"));
        QVERIFY(!tray.icon().isNull());
        // At each size the symbol covers what the symbol font's text of that size would cover.
        const auto ink = [](const QImage &image) {
            QRect bounds;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (qAlpha(image.pixel(x, y)) > 96)
                        bounds |= QRect(x, y, 1, 1);
                }
            }
            return bounds;
        };
        for (int side : {16, 22, 24, 32, 48, 64}) {
            const QImage drawn = tray.icon().pixmap(side, side).toImage();
            QCOMPARE(drawn.size(), QSize(side, side));
            QImage text(side, side, QImage::Format_ARGB32_Premultiplied);
            text.fill(Qt::transparent);
            QPainter painter(&text);
            QFont font(SymbolCatalog::fontFamily());
            font.setPixelSize(side);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, SymbolCatalog::ligature(QStringLiteral("circle.grid.cross")));
            painter.end();
            const QRect expected = ink(text);
            const QRect found = ink(drawn);
            QVERIFY2(!expected.isEmpty() && !found.isEmpty(), qPrintable(QString::number(side)));
            const int slack = std::max(1, side / 16);
            QVERIFY2(std::abs(found.left() - expected.left()) <= slack && std::abs(found.top() - expected.top()) <= slack
                         && std::abs(found.right() - expected.right()) <= slack && std::abs(found.bottom() - expected.bottom()) <= slack,
                     qPrintable(QStringLiteral("%1 px: drawn over %2,%3 %4x%5, text over %6,%7 %8x%9")
                                    .arg(side)
                                    .arg(found.x())
                                    .arg(found.y())
                                    .arg(found.width())
                                    .arg(found.height())
                                    .arg(expected.x())
                                    .arg(expected.y())
                                    .arg(expected.width())
                                    .arg(expected.height())));
        }
        QCOMPARE(s_appMessages.size(), 1);
        QVERIFY(s_appMessages.first().contains(QLatin1String("No system tray")));
    }

    void theNotchComesOnceTheMainWindowHasDrawn()
    {
        // Its panel and views take as long to make as the main window: the window draws first.
        Scenes scenes;
        QVERIFY(scenes.launch());
        QVERIFY2(!scenes.app->isNotchStaged(), "the notch was staged before the main window drew");
        QSignalSpy drawn(scenes.mainWindow(), &QQuickWindow::frameSwapped);
        QVERIFY(drawn.wait());
        QTRY_VERIFY2(scenes.app->isNotchStaged(), "the main window drew, and the notch was not staged after");
        // The application's icon comes with the rest, for the window manager to show.
        QVERIFY(!scenes.mainWindow()->icon().pixmap(32).isNull());
    }

    void theModulesStartAndEarlyChordsComeOnceTheMainWindowHasDrawn()
    {
        // As in the application: the modules' start waits for the main window's first frame, while
        // their chords are registered from the start; one pressed before is handled after the start.
        Scenes scenes;
        scenes.modulesStartLater = true;
        scenes.fixture.completeOnboardingBeforeStart();
        // One module in the window manager's place, its one hot key on Left Half's chord.
        const KeyChord chord = AppSettings::defaultShortcuts().value(QStringLiteral("leftHalf"));
        AppSettings(scenes.fixture.defaults).setEnabledModules({ModuleID(QStringLiteral("windowManagement"))});
        QStringList journal;
        scenes.fixture.makeModules = [&journal] {
            std::vector<std::unique_ptr<TavikModule>> modules;
            modules.push_back(std::make_unique<ChordModule>(QStringLiteral("windowManagement"), QStringLiteral("leftHalf"), &journal));
            return modules;
        };
        QVERIFY(scenes.launch());
        QVERIFY2(scenes.fixture.hotKeys.press(chord), qPrintable(scenes.fixture.hotKeys.calls.join(u',')));
        // Before the first frame, whatever the main loop runs: not started, the chord held.
        scenes.fixture.scheduler.runPending();
        QVERIFY2(journal.isEmpty(), qPrintable(journal.join(u',')));
        // A refresh asked before (the main window's first showing asks one) starts nothing either.
        scenes.environment().refreshModules();
        QVERIFY2(journal.isEmpty(), qPrintable(journal.join(u',')));

        QSignalSpy drawn(scenes.mainWindow(), &QQuickWindow::frameSwapped);
        QVERIFY(drawn.wait());
        QTRY_VERIFY(scenes.app->isNotchStaged());
        scenes.fixture.scheduler.runPending();
        QCOMPARE(journal, (QStringList{QStringLiteral("start windowManagement"), QStringLiteral("chord windowManagement")}));
        // From then on a chord is handled as it comes.
        QVERIFY(scenes.fixture.hotKeys.press(chord));
        QCOMPARE(journal.size(), 3);
        QCOMPARE(journal.last(), QStringLiteral("chord windowManagement"));
    }

    void theNotchComesWhenTheMainWindowWillNotDraw_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("hidden before its first frame") << QStringLiteral("hidden");
        QTest::newRow("no frame within the grace") << QStringLiteral("grace");
        QTest::newRow("the notch asked for") << QStringLiteral("asked");
    }

    void theNotchComesWhenTheMainWindowWillNotDraw()
    {
        QFETCH(QString, before);
        Scenes scenes;
        QVERIFY(scenes.launch());
        QVERIFY(!scenes.app->isNotchStaged());
        // Before any event is handled, so before the window could draw.
        if (before == u"hidden")
            scenes.mainWindow()->hide();
        else if (before == u"grace")
            scenes.fixture.scheduler.advance(TavikApp::notchGrace);
        else
            scenes.environment().surfaces().present(AppSurface::vesk);
        QVERIFY(scenes.app->isNotchStaged());
    }

    void launchInstallsThePackagesImageProviders()
    {
        // The clipboard's pictures and the shelf's thumbnails: each package contributes its
        // provider, and the application puts every one on its engine.
        Scenes scenes;
        QVERIFY(scenes.launch());
        for (const char *name : {"clipboard", "shelf-thumbnail"})
            QVERIFY2(scenes.app->engine().imageProvider(QLatin1String(name)), name);
    }

    void commandMenuPerformsItsFourActionsWithoutShortcuts()
    {
        Scenes scenes;
        QVERIFY(scenes.launch());
        // Before any menu opens, none is made.
        QVERIFY(!scenes.mainWindow()->findChild<QObject *>(QStringLiteral("commandMenu")));
        QObject *menu = scenes.openMenu(1, QStringLiteral("commandMenu"));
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
        QObject *menu = scenes.openMenu(0, QStringLiteral("applicationMenu"));
        QVERIFY(menu);
        QCOMPARE(menu->property("title").toString(), QStringLiteral("File"));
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
        if (position == QPoint(-1, -1))
            return;
        // Restored as it was stored, the place is not written again: neither once it settles nor on closing.
        QVERIFY(QFile::remove(scenes.statePath()));
        scenes.fixture.scheduler.advance(MainWindowScene::saveDelay * 2);
        window->close();
        QVERIFY(!QFile::exists(scenes.statePath()));
    }

    void placeIsKeptOnlyOnceOnboardingIsComplete()
    {
        Scenes scenes;
        QVERIFY(scenes.launch());
        QQuickWindow *window = scenes.mainWindow();
        // The window system reports geometry changes as events, and the window manager may still
        // be placing the new window: asked again until its events settle where asked.
        const auto moveTo = [window](QPoint position, QSize size) {
            for (int attempt = 0; attempt < 40; ++attempt) {
                window->resize(size);
                window->setFramePosition(position);
                QTest::qWait(50);
                if (window->size() == size && window->framePosition() == position)
                    return;
            }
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
        scenes.fixture.completeOnboardingBeforeStart();
        QVERIFY(scenes.launch());
        QQuickWindow *window = scenes.mainWindow();
        scenes.environment().state().setSelectedSection(AppSection::permissions);
        window->close();
        QVERIFY(!window->isVisible());

        // A later start without links brings the same window back, on the page it showed.
        scenes.app->openFromLaterStart({});
        QVERIFY(window->isVisible());
        QCOMPARE(scenes.mainWindow(), window);
        QCOMPARE(scenes.environment().state().selectedSection(), AppSection::permissions);

        // So does the menu-bar content's action.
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
        QCOMPARE(scenes.environment().state().selectedSection(), AppSection::settings);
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
        // The switch sits below the window's first screenful: scrolled to, as a user would.
        QQuickItem *scroll = findItem(window->contentItem(), QStringLiteral("settingsScroll"));
        QVERIFY(scroll);
        auto *flickable = scroll->property("contentItem").value<QQuickItem *>();
        QVERIFY(flickable);
        flickable->setProperty("contentY", toggle->mapToItem(flickable->property("contentItem").value<QQuickItem *>(), QPointF()).y() - 100);
        QTRY_VERIFY(toggle->mapToScene(QPointF()).y() > 0 && toggle->mapToScene(QPointF()).y() < window->height() - toggle->height());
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

    void settingsWindowShowsTheBanner()
    {
        Scenes scenes;
        QVERIFY(scenes.launch());
        QVERIFY(scenes.app->settings().show());
        QQuickWindow *window = scenes.app->settings().window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *banner = findItem(window->contentItem(), QStringLiteral("banner"));
        QVERIFY(banner);
        QVERIFY(!banner->isVisible());

        // What the form reports (a refused login item, an update check) is seen where it was asked.
        scenes.environment().state().showBanner(QStringLiteral("Tavikly is up to date."), AppBanner::Style::information);
        QTRY_VERIFY(banner->isVisible());
        QTRY_COMPARE(banner->property("message").toString(), QStringLiteral("Tavikly is up to date."));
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

    void menuBarHighlightIsReadable_data() { addAppearanceRows(); }

    void menuBarHighlightIsReadable()
    {
        QFETCH(AppearancePreference, preference);
        Scenes scenes;
        QVERIFY(scenes.launch());
        scenes.environment().settings().setAppearance(preference);
        QTRY_COMPARE(scenes.delegate->appearance().isDark(), preference == AppearancePreference::dark);
        QQuickWindow *window = scenes.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // The first title, clicked: highlighted, with its menu open below it.
        QQuickItem *title = scenes.menuTitle(0);
        QVERIFY(title);
        QVERIFY(scenes.openMenu(0, QStringLiteral("applicationMenu")));
        QVERIFY(title->property("highlighted").toBool());
        const QImage image = window->grabWindow();
        QmlHarness::save(image, QStringLiteral("MainWindowMenu-") + QLatin1String(preference == AppearancePreference::dark ? "dark" : "light"));

        // The colours the highlighted title is drawn with, and those it shows.
        const QColor highlight = title->property("background").value<QQuickItem *>()->property("color").value<QColor>();
        const QColor highlightedText = title->property("contentItem").value<QQuickItem *>()->property("color").value<QColor>();
        QVERIFY2(contrast(highlight, highlightedText) >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3").arg(highlightedText.name(),
                                                                                                       highlight.name())
                                                                                             .arg(contrast(highlight, highlightedText))));
        const QRectF area = title->mapRectToScene(QRectF(0, 0, title->width(), title->height()));
        const auto [background, text] = backgroundAndText(image, area.toAlignedRect().intersected(image.rect()));
        VERIFY_COLOR(background, highlight, 3);
        QVERIFY2(contrast(background, text) >= 4.5,
                 qPrintable(QStringLiteral("%1 on %2: %3").arg(text.name(), background.name()).arg(contrast(background, text))));
    }

    // A title pressed again closes its menu; while one is open, pointing at another title opens
    // that one in its place, as a desktop's menu bars do.
    void menuBarTitlesToggleAndFollowThePointer()
    {
        Scenes scenes;
        QVERIFY(scenes.launch());
        QQuickWindow *window = scenes.mainWindow();
        QObject *file = scenes.openMenu(0, QStringLiteral("applicationMenu"));
        QVERIFY(file);
        QQuickItem *fileTitle = scenes.menuTitle(0);
        QQuickItem *commandTitle = scenes.menuTitle(1);
        QVERIFY(fileTitle && commandTitle);
        const auto centre = [](QQuickItem *item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); };

        QTest::mouseMove(window, centre(commandTitle));
        QObject *command = window->findChild<QObject *>(QStringLiteral("commandMenu"));
        QVERIFY(command);
        QTRY_VERIFY(command->property("opened").toBool());
        QTRY_VERIFY(!file->property("opened").toBool());
        QVERIFY(commandTitle->property("highlighted").toBool());
        QVERIFY(!fileTitle->property("highlighted").toBool());

        QTest::mouseClick(window, Qt::LeftButton, {}, centre(commandTitle));
        QTRY_VERIFY(!command->property("opened").toBool());
        QVERIFY(!commandTitle->property("highlighted").toBool());
        // With none open, pointing at a title opens nothing.
        QTest::mouseMove(window, centre(fileTitle));
        QVERIFY(!file->property("opened").toBool());
        QVERIFY(!fileTitle->property("highlighted").toBool());
    }

    // The hairline between the sidebar and the page drags the sidebar wider or narrower, never
    // below its 210 nor the page below its 770.
    void sidebarHandleDragsWithinTheColumnsMinimums()
    {
        Scenes scenes;
        scenes.fixture.completeOnboardingBeforeStart();
        QVERIFY(scenes.launch());
        QQuickWindow *window = scenes.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *sidebar = nullptr;
        QTRY_VERIFY((sidebar = window->findChild<QQuickItem *>(QStringLiteral("sidebar"))));
        QQuickItem *handle = window->findChild<QQuickItem *>(QStringLiteral("sidebarHandle"));
        QVERIFY(handle);
        QCOMPARE(sidebar->width(), 210.0);
        const qreal columns = sidebar->parentItem()->width();
        QVERIFY(columns >= 210 + 1 + 770 + 100);

        const auto drag = [&](qreal by) {
            const QPoint from = handle->mapToScene(QPointF(handle->width() / 2, 100)).toPoint();
            QTest::mousePress(window, Qt::LeftButton, {}, from);
            for (int step = 1; step <= 5; ++step)
                QTest::mouseMove(window, from + QPoint(qRound(by * step / 5), 0));
            QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(qRound(by), 0));
        };
        drag(60);
        QCOMPARE(sidebar->width(), 270.0);
        drag(5000);
        QCOMPARE(sidebar->width(), columns - 770 - 1);
        drag(-5000);
        QCOMPARE(sidebar->width(), 210.0);
    }

    void hiddenSceneWindowsRestAndComeBackAsTheyWere_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::newRow("main window") << QStringLiteral("main");
        QTest::newRow("settings window") << QStringLiteral("settings");
        QTest::newRow("menu-bar panel") << QStringLiteral("panel");
    }

    void hiddenSceneWindowsRestAndComeBackAsTheyWere()
    {
        QFETCH(QString, scene);
        Scenes scenes;
        QVERIFY(scenes.launch());
        MenuBarExtraScene &extra = scenes.app->menuBarExtra();
        const auto show = [&]() -> QQuickWindow * {
            if (scene == QLatin1String("main"))
                return scenes.app->mainWindow().open() ? scenes.mainWindow() : nullptr;
            if (scene == QLatin1String("settings"))
                return scenes.app->settings().show() ? scenes.app->settings().window() : nullptr;
            extra.togglePanel(QPoint(400, 5));
            return extra.panel();
        };
        const auto hide = [&](QQuickWindow *window) {
            if (scene == QLatin1String("panel"))
                extra.togglePanel(QPoint(400, 5));
            else
                window->close();
        };
        QQuickWindow *window = show();
        QVERIFY(window && QTest::qWaitForWindowExposed(window));

        // Something of every kind that runs while shown, drawn invisibly, holding the focus.
        QQmlComponent component(&scenes.app->engine());
        component.setData(R"(
            import QtQuick
            import Tavikly.Core
            import Tavikly.Design
            Item {
                id: probe
                objectName: "restProbe"
                opacity: 0
                property real phase
                Timer { objectName: "probeTimer"; interval: 50; repeat: true; running: probe.visible }
                NumberAnimation on phase { objectName: "probeAnimation"; from: 0; to: 1; duration: 1000
                                           loops: Animation.Infinite; running: probe.visible }
                CoarseRelativeTimeText { date: new Date() }
            })", QUrl());
        auto *probe = qobject_cast<QQuickItem *>(component.create());
        QVERIFY2(probe, qPrintable(component.errorString()));
        probe->setParentItem(window->contentItem());
        probe->forceActiveFocus();
        QVERIFY(probe->hasActiveFocus());
        QCOMPARE(running(window->contentItem()).size(), 3);
        const QImage shown = window->grabWindow();

        hide(window);
        QVERIFY(!window->isVisible());
        QVERIFY(!window->contentItem()->isVisible());
        QCOMPARE(running(window->contentItem()), QStringList());

        // The same window, as it was.
        QCOMPARE(show(), window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->contentItem()->isVisible());
        QCOMPARE(running(window->contentItem()).size(), 3);
        QVERIFY(probe->hasActiveFocus());
        QCOMPARE(window->grabWindow(), shown);
        delete probe;
    }

    void aWindowKeptClosedIsLetGoOfAndMadeAnew_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::newRow("main window") << QStringLiteral("main");
        QTest::newRow("settings window") << QStringLiteral("settings");
    }

    void aWindowKeptClosedIsLetGoOfAndMadeAnew()
    {
        QFETCH(QString, scene);
        Scenes scenes;
        scenes.fixture.completeOnboardingBeforeStart();
        QVERIFY(scenes.launch());
        const bool main = scene == QLatin1String("main");
        const auto show = [&]() -> QQuickWindow * {
            if (main)
                return scenes.app->mainWindow().open() ? scenes.mainWindow() : nullptr;
            return scenes.app->settings().show() ? scenes.app->settings().window() : nullptr;
        };
        const QPointer<QQuickWindow> first = show();
        QVERIFY(first && QTest::qWaitForWindowExposed(first));
        scenes.environment().state().setSelectedSection(AppSection::permissions);

        // Opened again within the time, it is the same window, and the time starts again at the next close.
        first->close();
        scenes.fixture.scheduler.advance(SceneWindow::keptWhileClosed - std::chrono::seconds(1));
        QCOMPARE(show(), first.data());
        scenes.fixture.scheduler.advance(std::chrono::seconds(2));
        QVERIFY(first && first->isVisible());
        first->close();
        scenes.fixture.scheduler.advance(SceneWindow::keptWhileClosed - std::chrono::seconds(1));
        QVERIFY(first);

        // Kept closed, it goes; opening makes it anew, on the page the state names.
        scenes.fixture.scheduler.advance(std::chrono::seconds(2));
        QVERIFY(!first);
        QVERIFY(!(main ? scenes.mainWindow() : scenes.app->settings().window()));
        QQuickWindow *again = show();
        QVERIFY(again && QTest::qWaitForWindowExposed(again));
        QVERIFY(again->isVisible());
        QCOMPARE(scenes.environment().state().selectedSection(), AppSection::permissions);
    }

    // Let go of, the main window takes its fonts along: its headlines' face, which nothing else
    // shows, is no longer mapped, though Qt's font cache would keep it for good.
    void theMainWindowLetGoOfTakesItsFontsAlong()
    {
        const auto mapped = [](const QByteArray &file) {
            QFile maps(QStringLiteral("/proc/self/maps"));
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(file);
        };
        // The face of the dashboard's headlines, which only the main window shows.
        const QByteArray headlineFace = "Inter-Bold";
        // The wordmark's second face: its outlines are bundled, so drawing it loads no font.
        const QByteArray wordmarkFace = "Inter-MediumItalic";
        Scenes scenes;
        scenes.fixture.completeOnboardingBeforeStart();
        QVERIFY(scenes.launch());
        const QPointer<QQuickWindow> window = scenes.mainWindow();
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(mapped(headlineFace));
        QVERIFY(!mapped(wordmarkFace));

        window->close();
        scenes.fixture.scheduler.advance(SceneWindow::keptWhileClosed + std::chrono::seconds(1));
        QVERIFY(!window);
        QTRY_VERIFY(!mapped(headlineFace));
    }

    // Without a tray, the icon's menu is not made, nor anything else of Qt Widgets; an X tray
    // that starts later shows it at the icon's first context click, with its two commands.
    void theTrayMenuWaitsForATrayToShowIt()
    {
        Scenes scenes;
        QVERIFY(scenes.launch());
        QSystemTrayIcon &tray = scenes.app->menuBarExtra().trayIcon();
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        QVERIFY(!tray.contextMenu());
        QVERIFY(QApplication::allWidgets().isEmpty());

        Q_EMIT tray.activated(QSystemTrayIcon::Context);
        QMenu *menu = tray.contextMenu();
        QVERIFY(menu);
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QStringList texts;
        for (const QAction *action : menu->actions())
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(texts, (QStringList{QStringLiteral("Settings\u2026"), QStringLiteral("-"), QStringLiteral("Quit Tavikly")}));
        menu->actions().constFirst()->trigger();
        QTRY_VERIFY(scenes.app->settings().window() && scenes.app->settings().window()->isVisible());
        menu->close();

        // Later clicks are Qt's own: the same menu.
        Q_EMIT tray.activated(QSystemTrayIcon::Context);
        QCOMPARE(tray.contextMenu(), menu);
    }

    // On this desktop, activating the application is showing its main window: a link that
    // selects a page, or the shelf's, brings the window back however it was left.
    void aLinkBringsTheMainWindowBackOnItsPage_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QUrl>("link");
        QTest::addColumn<AppSection>("section");
        const QUrl command(QStringLiteral("tavikly://command/navigate.clipboard"));
        const QUrl shelf(QStringLiteral("tavikly://surface/shelf"));
        for (const char *left : {"closed", "closed and let go of", "minimised"}) {
            QTest::addRow("%s, a command", left) << QString::fromLatin1(left) << command << AppSection::clipboard;
            QTest::addRow("%s, the shelf", left) << QString::fromLatin1(left) << shelf << AppSection::shelf;
        }
    }

    void aLinkBringsTheMainWindowBackOnItsPage()
    {
        QFETCH(QString, left);
        QFETCH(QUrl, link);
        QFETCH(AppSection, section);
        Scenes scenes;
        scenes.fixture.completeOnboardingBeforeStart();
        QVERIFY(scenes.launch());
        scenes.environment().settings().setAllowExternalURLCommands(true);
        QQuickWindow *window = scenes.mainWindow();
        QVERIFY(window && QTest::qWaitForWindowExposed(window));

        if (left == QLatin1String("minimised")) {
            window->setWindowStates(Qt::WindowMinimized);
        } else {
            window->close();
            if (left == QLatin1String("closed and let go of")) {
                scenes.fixture.scheduler.advance(SceneWindow::keptWhileClosed + std::chrono::seconds(1));
                QVERIFY(!scenes.mainWindow());
            }
        }

        scenes.environment().handleURL(link);
        scenes.fixture.scheduler.runPending();
        QTRY_VERIFY(scenes.mainWindow() && scenes.mainWindow()->isVisible());
        QVERIFY(!scenes.mainWindow()->windowStates().testFlag(Qt::WindowMinimized));
        QCOMPARE(scenes.environment().state().selectedSection(), section);
    }

    void aSceneFileThatMakesNoWindowIsReportedAndGivesNone_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reported");
        QTest::newRow("missing") << QStringLiteral("MainWindow/views/NoSuchWindow.qml") << QStringLiteral("No such file");
        QTest::newRow("does not load") << QStringLiteral("tests/scenes/BrokenWindow.qml")
                                       << QStringLiteral("BrokenWindow.qml:7:5: Cannot assign to non-existent property \"noSuchProperty\"");
        QTest::newRow("a property not given") << QStringLiteral("tests/scenes/WindowNeedingMore.qml")
                                              << QStringLiteral("Required property openWindow was not initialized");
        QTest::newRow("not a window") << QStringLiteral("tests/scenes/NotAWindow.qml") << QStringLiteral("does not describe a window");
    }

    void aSceneFileThatMakesNoWindowIsReportedAndGivesNone()
    {
        QFETCH(QString, path);
        QFETCH(QString, reported);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QObject environment;
        s_appMessages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(recordAppMessages);
        const SceneWindow::Window window =
            SceneWindow::make(engine, path, {{QStringLiteral("environment"), QVariant::fromValue(&environment)}}, "main");
        qInstallMessageHandler(previous);
        QVERIFY(!window);
        QVERIFY2(s_appMessages.join(QLatin1Char('\n')).contains(reported), qPrintable(s_appMessages.join(QLatin1Char('\n'))));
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
        // The launch task waits for the main window's first frame; the links wait for it.
        scenes.fixture.scheduler.runPending();
        QVERIFY(asked.isEmpty());
        QSignalSpy drawn(scenes.mainWindow(), &QQuickWindow::frameSwapped);
        QVERIFY(drawn.wait());
        QTRY_VERIFY(scenes.app->isNotchStaged());
        scenes.fixture.scheduler.runPending();
        QCOMPARE(asked, (QStringList{QStringLiteral("move the focused window (Left Half)"), QStringLiteral("move the focused window (Center)")}));
        // After the launch task's module refresh.
        QVERIFY(tokensWhenAsked.first() != tokenAtLaunch);
    }
};

QStringList AppScenesTest::s_appMessages;

QTEST_MAIN(AppScenesTest)
#include "AppScenesTest.moc"
