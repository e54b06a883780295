// SPDX-License-Identifier: GPL-3.0-or-later
#include "TavikApp.h"

#include "AppEnvironment.h"
#include "AppLog.h"
#include "ApplicationIcon.h"
#include "LinkArguments.h"
#include "MainWindowPresenter.h"
#include "MainWindowScene.h"
#include "MenuBarExtraScene.h"
#include "NotchStaging.h"
#include "OpenWindowAction.h"
#include "SceneEngine.h"
#include "SettingsScene.h"
#include "SurfacePresenter.h"
#include "TavikAppDelegate.h"

#include "panel/X11PanelWindowing.h"
#include "scheduler/Scheduler.h"
#include "urlscheme/SingleInstance.h"

#include <QGuiApplication>
#include <QPointer>
#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickWindow>

TavikApp::TavikApp(TavikAppDelegate &delegate, MainWindowState mainWindowState, QObject *parent)
    : TavikApp(delegate, std::make_unique<SceneEngine>(), std::move(mainWindowState), parent)
{
}

TavikApp::TavikApp(TavikAppDelegate &delegate, std::unique_ptr<SceneEngine> engine, MainWindowState mainWindowState, QObject *parent)
    : QObject(parent)
    , m_delegate(delegate)
    , m_mainWindowState(std::move(mainWindowState))
    , m_scenes(std::move(engine))
    , m_engine(m_scenes->engine())
{
    m_delegate.prepareEngine(m_engine);
    // Qt.quit() from a window's menu ends the application, after the current event.
    connect(&m_engine, &QQmlEngine::quit, QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    QPointer<TavikApp> self(this);
    m_openWindow = std::make_unique<OpenWindowAction>([self](const QString &id) {
        if (!self)
            return;
        if (id == QLatin1String("main"))
            self->m_mainWindow->open();
        else
            qCWarning(tavikAppLog).noquote() << "There is no window scene" << id;
    });
}

TavikApp::~TavikApp()
{
    // The main window hides as it goes: nothing is finished for it.
    stopWaitingForTheFirstFrame();
    // The notch's panel and views live in this engine: they go first.
    if (m_notchStaged)
        m_delegate.environment().packageServices().get<NotchStaging>().unstage();
}

bool TavikApp::launch(const QList<QUrl> &links)
{
    // The application lives on in the tray and the notch without windows.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    m_delegate.applicationWillFinishLaunching();

    AppEnvironment &environment = m_delegate.environment();
    for (const ImageProviders::Provider &provider : environment.packageServices().imageProviders().providers())
        m_engine.addImageProvider(provider.name, provider.make());
    m_mainWindow = std::make_unique<MainWindowScene>(m_engine, environment, *m_openWindow, m_mainWindowState);
    m_settings = std::make_unique<SettingsScene>(m_engine, environment);
    environment.mainWindowPresenter().setOpenWindow(m_openWindow->action(QStringLiteral("main")));
    // Read while the window's own file is, and made as the window is.
    m_scenes->readAhead(m_mainWindow->firstPageFile());
    const bool opened = m_mainWindow->open();
    m_scenes->release();
    if (!opened)
        return false;
    finishLaunchingAfterFirstFrame(links);
    return true;
}

void TavikApp::finishLaunchingAfterFirstFrame(const QList<QUrl> &links)
{
    // The launch task (the modules' start, the update check), the links, the tray icon and the
    // notch's panel and views (about as long to make as the main window) come once the window
    // shows, or as it hides before drawing, or after a grace when it never draws.
    QPointer<TavikApp> self(this);
    auto finish = [self, links] {
        if (self)
            self->finishLaunching(links);
    };
    // The notch asked for before then (a link, a chord) is staged at once, so that it opens.
    m_delegate.environment().surfaces().setHandler(AppSurface::vesk, [self] {
        if (!self)
            return;
        self->stageNotch();
        self->m_delegate.environment().packageServices().get<NotchStaging>().toggle();
    });
    QQuickWindow *window = m_mainWindow->window();
    if (!window || !window->isVisible()) {
        finishLaunching(links);
        return;
    }
    // frameSwapped may come from the render thread.
    m_launchWaits.push_back(connect(window, &QQuickWindow::frameSwapped, this, finish, Qt::QueuedConnection));
    m_launchWaits.push_back(connect(window, &QWindow::visibleChanged, this, finish));
    m_launchGrace = m_delegate.environment().scheduler().after(notchGrace, finish);
}

void TavikApp::finishLaunching(const QList<QUrl> &links)
{
    if (m_launchFinished)
        return;
    m_launchFinished = true;
    stopWaitingForTheFirstFrame();
    // The window manager's pictures of the icon (four PNGs read and handed to the X server):
    // not before the main window's first frame. Every window then takes it.
    if (QGuiApplication::windowIcon().isNull())
        QGuiApplication::setWindowIcon(ApplicationIcon::bundledIcon());
    m_delegate.applicationDidFinishLaunching();
    if (!links.isEmpty()) {
        QPointer<TavikAppDelegate> delegate(&m_delegate);
        m_delegate.environment().scheduler().post([delegate, links] {
            if (delegate)
                delegate->openURLs(links);
        });
    }
    menuBarExtra();
    stageNotch();
    Q_EMIT launchFinished();
}

MenuBarExtraScene &TavikApp::menuBarExtra()
{
    if (!m_menuBarExtra) {
        m_menuBarExtra = std::make_unique<MenuBarExtraScene>(m_engine, m_delegate.environment(), *m_openWindow);
        m_menuBarExtra->install();
    }
    return *m_menuBarExtra;
}

void TavikApp::stageNotch()
{
    if (m_notchStaged)
        return;
    AppEnvironment &environment = m_delegate.environment();
    environment.packageServices().get<NotchStaging>().stage(m_engine, &m_delegate.desktop(), &m_delegate.appearance(),
                                                            m_openWindow->action(QStringLiteral("main")),
                                                            std::make_unique<X11PanelWindowing>(environment.display()));
    m_notchStaged = true;
}

void TavikApp::stopWaitingForTheFirstFrame()
{
    for (const QMetaObject::Connection &wait : std::as_const(m_launchWaits))
        disconnect(wait);
    m_launchWaits.clear();
    m_launchGrace.cancel();
}

void TavikApp::openFromLaterStart(const QList<QUrl> &links)
{
    if (!links.isEmpty()) {
        m_delegate.openURLs(links);
        return;
    }
    m_delegate.environment().mainWindowPresenter().showMainWindow(m_openWindow->action(QStringLiteral("main")));
}

QList<QUrl> TavikApp::linksFromArguments(const QStringList &arguments, QStringList *ignored)
{
    QList<QUrl> links;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QByteArray argument = arguments.at(i).toUtf8();
        if (tavik_is_link_argument(argument.constData()))
            links.append(SingleInstance::linkFromText(arguments.at(i)));
        else if (!tavik_is_option_argument(argument.constData()) && ignored)
            ignored->append(arguments.at(i));
    }
    return links;
}

#include "moc_TavikApp.cpp"
