// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContentViewModel.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "AppState.h"
#include "AppearanceController.h"
#include "DesignContext.h"
#include "LaunchOptionRunner.h"
#include "MainWindowContent.h"
#include "MainWindowPresenter.h"
#include "OpenWindowAction.h"
#include "PermissionService.h"

#include "scheduler/Scheduler.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

// Collects the conditions under which the main window counts as having appeared and runs the work
// for it once they all hold. The environment, the shown flag and completion can arrive in any
// order, because each of their setters ends in appearIfReady(), which returns until all are
// present. m_appeared then blocks further runs until setShown(false) clears it. The view is
// followed to its window and the window to its visibility, which feeds setShown(); setting and
// permission signals of the environment come in through watch().
ContentViewModel::ContentViewModel(QObject *parent)
    : QObject(parent)
{
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                applicationBecameActive();
        });
    }
}

ContentViewModel::~ContentViewModel()
{
    m_connections.clear();
    disconnect(m_viewWindowConnection);
    disconnect(m_windowVisibleConnection);
}

void ContentViewModel::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    disconnect(m_viewWindowConnection);
    m_view = view;
    // Followed in C++: the window's visibility reaches a binding only some time after it changed.
    if (m_view)
        m_viewWindowConnection = connect(m_view, &QQuickItem::windowChanged, this, &ContentViewModel::followWindow);
    Q_EMIT viewChanged();
    // windowChanged tells only of later changes, so the window the view already has is taken up
    // here. Without a view this passes null, which counts as hidden.
    followWindow(m_view ? m_view->window() : nullptr);
}

void ContentViewModel::followWindow(QWindow *window)
{
    disconnect(m_windowVisibleConnection);
    if (window)
        m_windowVisibleConnection = connect(window, &QWindow::visibleChanged, this, &ContentViewModel::setShown);
    setShown(window && window->isVisible());
}

void ContentViewModel::setEnvironment(AppServices *environment)
{
    if (m_environment == environment)
        return;
    // m_appeared is left as it is, so an environment replaced after the view appeared is watched
    // but does not run the appearance work until the view has been hidden and shown again.
    m_environment = environment;
    watch();
    Q_EMIT environmentChanged();
    Q_EMIT minimumSizeChanged();
    appearIfReady();
}

void ContentViewModel::setOpenWindow(OpenWindowAction *openWindow)
{
    if (m_openWindow == openWindow)
        return;
    // Does not call appearIfReady(): the action is read at the moment of appearing, so it has to
    // be set before the last condition holds to be used for that appearance.
    m_openWindow = openWindow;
    Q_EMIT openWindowChanged();
}

void ContentViewModel::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    // Hidden, the view appears again when it is next shown.
    if (!shown)
        m_appeared = false;
    Q_EMIT shownChanged();
    appearIfReady();
}

QSizeF ContentViewModel::minimumSize() const
{
    return isOnboardingComplete() ? minimumSizeAfterOnboarding : minimumSizeDuringOnboarding;
}

bool ContentViewModel::isOnboardingComplete() const
{
    // False without an environment, so until one is set the size is 760 by 640 and the page is the
    // onboarding one.
    return m_environment && m_environment->settings().didCompleteOnboarding();
}

QString ContentViewModel::page() const
{
    return MainWindowContent::pageFile(isOnboardingComplete());
}

void ContentViewModel::classBegin()
{
    if (!m_appearance)
        m_appearance = DesignContext::appearance(qmlEngine(this));
}

void ContentViewModel::componentComplete()
{
    m_complete = true;
    appearIfReady();
}

void ContentViewModel::watch()
{
    m_connections.clear();
    if (!m_environment)
        return;
    AppSettings *settings = &m_environment->settings();
    AppState *state = &m_environment->state();
    m_connections << connect(settings, &AppSettings::didCompleteOnboardingChanged, this, &ContentViewModel::minimumSizeChanged);
    m_connections << connect(settings, &AppSettings::appearanceChanged, this,
                             [this] { applyAppearance(); });
    // The state is the receiver here, so destroying this model would not end the connection by
    // itself; that is why it has to be kept in m_connections.
    m_connections << connect(&m_environment->permissions(), &PermissionService::permissionRefreshRequested, state,
                             [state] { state->renewPermissionRefreshToken(); });
}

void ContentViewModel::applyAppearance()
{
    if (m_appearance)
        m_appearance->applyPreference();
}

void ContentViewModel::appearIfReady()
{
    if (m_appeared || !m_complete || !m_shown || !m_environment)
        return;
    // Set before the work starts, so a nested call that arrives while onboarding is being
    // presented returns at the top.
    m_appeared = true;
    applyAppearance();
    const std::function<void()> openMain = m_openWindow ? m_openWindow->action(QStringLiteral("main")) : std::function<void()>();
    m_environment->presentOnboardingIfNeeded(openMain);

    // Not tied to the view: it runs even when the window closes in the meantime.
    const WeakAppServices environment(*m_environment);
    QPointer<ContentViewModel> self(this);
    m_environment->scheduler().post([environment, self] {
        if (!environment)
            return;
        environment->refreshModules();
        // The model and the environment are checked separately: with the model gone the size
        // request is skipped, but duplicate windows are still closed.
        environment->scheduler().post([environment, self] {
            if (self)
                Q_EMIT self->minimumSizeRequested();
            if (environment && QCoreApplication::instance()) {
                MainWindowPresenter &presenter = environment->mainWindowPresenter();
                presenter.closeDuplicateWindows(presenter.existingDashboardWindow());
            }
        });
    });

    LaunchOptionRunner(m_environment->scheduler(), LaunchOptionRunner::outlets(*m_environment, openMain))
        .run(LaunchOptions::parse(m_environment->arguments()));
}

void ContentViewModel::applicationBecameActive()
{
    if (!m_environment)
        return;
    m_environment->state().renewPermissionRefreshToken();
    m_environment->refreshMediaIfNeeded();
}

#include "moc_ContentViewModel.cpp"
