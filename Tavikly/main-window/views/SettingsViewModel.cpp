// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsViewModel.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "AppState.h"
#include "AppearancePreference.h"
#include "LaunchAtLoginService.h"
#include "ModuleRegistry.h"
#include "TavikModule.h"
#include "UpdateService.h"

#include "bundle/InstallIdentity.h"
#include "loginitem/LoginItem.h"
#include "scheduler/Scheduler.h"
#include "values/RawEnum.h"

#include <QQuickWindow>

// Feeds the settings page with the version, the appearance choices, the sections of the running
// modules and the launch-at-login switch, and carries out its actions. The environment, the view,
// its window and the completion of the component may arrive in any order; each path ends in
// appearIfReady(), which reads the login state once per showing when all are there. The switch
// shows a mirror of the login service, read back after each write. Without an environment the
// version and the sections are empty and the actions do nothing.
SettingsViewModel::SettingsViewModel(QObject *parent)
    : QObject(parent)
{
}

SettingsViewModel::~SettingsViewModel()
{
    // Cut here because QObject would drop the connections only after the members are gone, and a
    // late signal would reach a half-destroyed object.
    disconnect(m_registryConnection);
    m_viewConnections.clear();
    disconnect(m_windowVisibleConnection);
}

void SettingsViewModel::setEnvironment(AppServices *environment)
{
    if (m_environment == environment)
        return;
    // The old registry is let go before the swap, so only the current environment's modules can
    // rebuild the sections.
    disconnect(m_registryConnection);
    m_environment = environment;
    if (m_environment)
        m_registryConnection = connect(&m_environment->modules(), &ModuleRegistry::runningChanged, this,
                                       &SettingsViewModel::updateModuleSections);
    Q_EMIT environmentChanged();
    // Called for a null environment as well, which empties the sections.
    updateModuleSections();
    appearIfReady();
}

void SettingsViewModel::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_viewConnections.clear();
    m_view = view;
    if (m_view) {
        m_viewConnections << connect(m_view, &QQuickItem::windowChanged, this, &SettingsViewModel::followWindow);
        // A window at rest hides its content item, and a section switched away hides the view.
        m_viewConnections << connect(m_view, &QQuickItem::visibleChanged, this, &SettingsViewModel::updateShown);
    }
    Q_EMIT viewChanged();
    // Called by hand, since windowChanged reports later changes only and the view may already be
    // in a window.
    followWindow(m_view ? m_view->window() : nullptr);
}

void SettingsViewModel::followWindow(QWindow *window)
{
    disconnect(m_windowVisibleConnection);
    m_window = window;
    // Followed in C++: a binding on the window's visibility updates only after it has mapped.
    if (window)
        m_windowVisibleConnection = connect(window, &QWindow::visibleChanged, this, &SettingsViewModel::updateShown);
    updateShown();
}

void SettingsViewModel::updateShown()
{
    // Both must be visible: a visible view in a hidden window does not count as shown, nor does a
    // view without a window.
    const bool shown = m_view && m_view->isVisible() && m_window && m_window->isVisible();
    if (m_shown == shown)
        return;
    m_shown = shown;
    // Hidden, the view appears again when it is next shown.
    if (!shown)
        m_appeared = false;
    Q_EMIT shownChanged();
    appearIfReady();
}

void SettingsViewModel::componentComplete()
{
    m_complete = true;
    appearIfReady();
}

void SettingsViewModel::appearIfReady()
{
    if (m_appeared || !m_complete || !m_shown || !m_environment)
        return;
    // Set before posting, so further calls during the same showing do not queue a second read.
    m_appeared = true;
    QPointer<SettingsViewModel> self(this);
    m_environment->scheduler().post([self] {
        if (self)
            self->refreshLaunchAtLogin();
    });
}

QString SettingsViewModel::versionText() const
{
    if (!m_environment)
        return {};
    const InstallIdentity &identity = m_environment->installIdentity();
    return versionText(identity.shortVersion(), identity.buildNumber());
}

// A missing version reads as 1.0: with build 42 the text is "1.0 (42)", without a build just
// "1.0".
QString SettingsViewModel::versionText(const std::optional<QString> &shortVersion, const std::optional<QString> &build)
{
    QString text = shortVersion.value_or(QStringLiteral("1.0"));
    if (build)
        text += QStringLiteral(" (") + *build + QLatin1Char(')');
    return text;
}

QList<AppearanceChoice> SettingsViewModel::appearanceChoices()
{
    QList<AppearanceChoice> choices;
    for (const AppearancePreference preference : allCases<AppearancePreference>()) {
        const QString raw = rawValue(preference);
        // Only the first letter changes, so a raw value "dark" is labelled "Dark"; the raw value
        // itself stays the key.
        choices.append({raw, raw.left(1).toUpper() + raw.mid(1)});
    }
    return choices;
}

void SettingsViewModel::updateModuleSections()
{
    QList<ModuleSection> sections;
    if (m_environment) {
        for (TavikModule *module : m_environment->modules().runningModules()) {
            const std::optional<QUrl> source = module->settingsView();
            if (!source)
                continue;
            sections.append({module->descriptor().id.rawValue, *source, module->viewServices(*m_environment)});
        }
    }
    // A module without a settings view may start or stop without changing the list; the view is
    // then not told to rebuild.
    if (sections == m_moduleSections)
        return;
    m_moduleSections = sections;
    Q_EMIT moduleSectionsChanged();
}

void SettingsViewModel::setMirror(bool enabled)
{
    // Changes only what the switch shows; the login service is not touched.
    if (m_launchAtLogin == enabled)
        return;
    m_launchAtLogin = enabled;
    Q_EMIT launchAtLoginChanged();
}

void SettingsViewModel::refreshLaunchAtLogin()
{
    if (m_environment)
        setMirror(m_environment->launchAtLogin().isEnabled());
}

void SettingsViewModel::setLaunchAtLogin(bool enabled)
{
    if (!m_environment)
        return;
    // Kept outside the try block so that the switch is corrected first and the banner follows.
    std::optional<QString> failure;
    try {
        m_environment->launchAtLogin().setEnabled(enabled);
    } catch (const LoginItemError &error) {
        failure = error.localizedDescription();
    }
    // The switch shows the real state whatever happened.
    refreshLaunchAtLogin();
    if (failure)
        m_environment->state().showBanner(*failure, AppBanner::Style::error);
}

void SettingsViewModel::runSetupAgain()
{
    if (!m_environment)
        return;
    // The flag is cleared first, so that the next call finds the onboarding not completed.
    m_environment->settings().setDidCompleteOnboarding(false);
    m_environment->presentOnboardingIfNeeded();
}

void SettingsViewModel::checkForUpdates()
{
    if (m_environment)
        m_environment->updates().checkForUpdatesByUser();
}

#include "moc_SettingsViewModel.cpp"
