// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowScene.h"

#include "AppEnvironment.h"
#include "AppLog.h"
#include "AppSettings.h"
#include "MainWindowContent.h"
#include "OpenWindowAction.h"
#include "SceneWindow.h"
#include "ScreenPlacement.h"

#include "appwindows/QtWindowRegistry.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickWindow>

MainWindowScene::MainWindowScene(QQmlEngine &engine, AppEnvironment &environment, OpenWindowAction &openWindow,
                                 MainWindowState state, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_environment(environment)
    , m_openWindow(openWindow)
    , m_state(std::move(state))
    , m_release(m_window, environment.scheduler(), engine)
{
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        if (m_pendingSave.isPending())
            saveNow();
    });
}

MainWindowScene::~MainWindowScene()
{
    m_pendingSave.cancel();
    // A window being destroyed hides: by then the members its handlers use are gone.
    if (m_window)
        m_window->disconnect(this);
}

bool MainWindowScene::open()
{
    if (!m_window) {
        if (!make())
            return false;
    }
    QtWindowRegistry::front(m_window.get());
    return true;
}

QString MainWindowScene::firstPageFile() const
{
    return QStringLiteral("MainWindow/views/") + MainWindowContent::pageFile(m_environment.settings().didCompleteOnboarding());
}

bool MainWindowScene::make()
{
    m_window = SceneWindow::make(m_engine, file,
                                 {{QStringLiteral("environment"), QVariant::fromValue(&m_environment)},
                                  {QStringLiteral("openWindow"), QVariant::fromValue(&m_openWindow)}},
                                 "main");
    if (!m_window)
        return false;
    if (keepsPlace()) {
        m_place = m_state.load();
        m_kept = m_place;
        if (m_place)
            applyPlace(*m_place);
    }
    // Wholly on one screen whenever it opens: where it was kept, else centred where the pointer is.
    ScreenPlacement::keepOnScreen(m_environment.screens(), m_window.get(), m_place.has_value());
    for (auto changed : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(m_window.get(), changed, this, &MainWindowScene::noteChange);
    connect(m_window.get(), &QWindow::windowStateChanged, this, &MainWindowScene::noteChange);
    connect(m_window.get(), &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible || !keepsPlace() || !m_place)
            return;
        saveNow();
        // Stated again, so the window manager puts the window back there when it is shown again,
        // whoever shows it, rather than placing it anew.
        applyPlace(*m_place);
    });
    // Made anew, it takes the place it was closed at, kept above, and the page from the state.
    m_release.watch();
    return true;
}

bool MainWindowScene::keepsPlace() const
{
    return m_environment.settings().didCompleteOnboarding();
}

void MainWindowScene::applyPlace(const MainWindowFrame &place)
{
    // Fitted onto the screens there are now as the window opens (ScreenPlacement).
    m_window->resize(place.contentSize);
    m_window->setFramePosition(place.framePosition);
    m_window->setWindowStates(place.maximized ? Qt::WindowMaximized : Qt::WindowNoState);
}

void MainWindowScene::noteChange()
{
    if (!m_window->isVisible() || !keepsPlace())
        return;
    const Qt::WindowStates states = m_window->windowStates();
    if (states & Qt::WindowMinimized)
        return;
    MainWindowFrame place = m_place.value_or(MainWindowFrame{});
    place.maximized = states & (Qt::WindowMaximized | Qt::WindowFullScreen);
    // A maximised window keeps the place it returns to.
    if (!place.maximized || !m_place) {
        place.framePosition = m_window->framePosition();
        place.contentSize = m_window->size();
    }
    m_place = place;
    m_pendingSave.cancel();
    QPointer<MainWindowScene> self(this);
    m_pendingSave = m_environment.scheduler().after(saveDelay, [self] {
        if (self)
            self->saveNow();
    });
}

void MainWindowScene::saveNow()
{
    m_pendingSave.cancel();
    if (!m_place || !keepsPlace() || m_place == m_kept)
        return;
    QString error;
    if (m_state.save(*m_place, &error))
        m_kept = m_place;
    else
        qCWarning(tavikAppLog).noquote() << "The main window's place could not be kept:" << error;
}

#include "moc_MainWindowScene.cpp"
