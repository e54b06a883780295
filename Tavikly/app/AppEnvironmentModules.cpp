// SPDX-License-Identifier: GPL-3.0-or-later
// Switching modules on and off, the module refresh and the end of onboarding.
#include "AppEnvironment.h"

#include "AppSettings.h"
#include "AppState.h"
#include "CalendarEventsReading.h"
#include "CommandRegistry.h"
#include "HotKeyCoordinator.h"
#include "LaunchAtLoginService.h"
#include "ModuleCatalog.h"
#include "ModuleRegistry.h"
#include "PermissionService.h"
#include "SurfacePresenter.h"
#include "TavikError.h"

#include "keychain/HeldSecretStore.h"
#include "scheduler/Scheduler.h"

#include <QPointer>

namespace
{
const ModuleID calendarID(QStringLiteral("calendar"));
const ModuleID veskID(QStringLiteral("vesk"));

/*!
 * Asks for \a kinds from \a index on, one at a time: the next is asked only once the current
 * request has answered, so at most one system prompt is open. A kind is asked only while it
 * was never requested; each answer becomes a banner and a fresh permission-refresh token.
 */
void requestInTurn(QPointer<AppEnvironment> environment, QList<PermissionKind> kinds, qsizetype index)
{
    for (; index < kinds.size(); ++index) {
        if (!environment)
            return;
        const PermissionKind kind = kinds.at(index);
        if (environment->permissions().state(kind) != PermissionState::notRequested)
            continue;
        environment->permissions().request(kind, [environment, kinds, index](const PermissionRequestResult &result) {
            if (environment) {
                environment->state().showBanner(result.message, result.style);
                environment->state().renewPermissionRefreshToken();
            }
            requestInTurn(environment, kinds, index + 1);
        });
        return;
    }
}
} // namespace

void AppEnvironment::setModuleEnabled(const ModuleID &id, bool enabled)
{
    const QSet<ModuleID> old = m_settings->enabledModules();
    m_settings->setEnabledModules(enabled ? ModuleCatalog::enabling(id, old) : ModuleCatalog::disabling(id, old));
    // Only the switch of the clipboard module itself turns monitoring on or off, not a
    // dependency that came along with another module.
    if (id == clipboardHistoryModule)
        m_settings->setClipboardMonitoringEnabled(enabled);
    refreshModules();
    requestPermissionsForNewModules(m_settings->enabledModules() - old);
}

void AppEnvironment::setEnabledModules(const QSet<ModuleID> &modules)
{
    const QSet<ModuleID> old = m_settings->enabledModules();
    const bool hadClipboard = old.contains(clipboardHistoryModule);
    m_settings->setEnabledModules(modules);
    if (modules.contains(clipboardHistoryModule) != hadClipboard)
        m_settings->setClipboardMonitoringEnabled(!hadClipboard);
    refreshModules();
    requestPermissionsForNewModules(modules - old);
}

void AppEnvironment::startModules()
{
    m_modulesStarted = true;
    // The clipboard's key, asked for as capture started, is looked up now.
    if (m_heldKeyring)
        m_heldKeyring->release();
    refreshModules();
}

void AppEnvironment::refreshModules()
{
    // Their start refreshes them: one asked before (the main window's first showing) waits for it.
    if (!m_modulesStarted)
        return;
    m_modules->refresh();
    m_state->renewPermissionRefreshToken();
    m_hotKeyCoordinator->apply();
    reportShortcutConflicts();
    m_modules->startRunningModules(m_startedEarly);
    m_startedEarly.clear();
    releaseHeldChords();
    m_commands->rebuild();

    // The main window never stays on the page of a module that no longer runs.
    const std::optional<ModuleID> owner = ModuleCatalog::moduleID(m_state->selectedSection());
    if (owner && !m_modules->running().contains(*owner))
        m_state->setSelectedSection(AppSection::dashboard);
}

void AppEnvironment::requestPermissionsForNewModules(const QSet<ModuleID> &ids)
{
    if (!m_settings->didCompleteOnboarding() || ids.isEmpty())
        return;

    const ModulePermissionContext context{m_settings->windowPreviewKind(), m_settings->gestureEnabled()};
    QSet<PermissionKind> required;
    for (const ModuleDescriptor *descriptor : ModuleCatalog::descriptors()) {
        if (!ids.contains(descriptor->id) || !m_modules->running().contains(descriptor->id))
            continue;
        for (const PermissionRequirement &requirement : descriptor->permissions(context)) {
            // The calendar and the camera are asked for on their own pages, when first used.
            if (requirement.usage == PermissionUsage::required && requirement.permission != PermissionKind::calendar
                && requirement.permission != PermissionKind::camera)
                required.insert(requirement.permission);
        }
    }
    if (required.isEmpty())
        return;

    QList<PermissionKind> kinds;
    for (PermissionKind kind : permissionSetupOrder()) {
        if (required.contains(kind))
            kinds.append(kind);
    }
    QPointer<AppEnvironment> self(this);
    m_scheduler->post([self, kinds] { requestInTurn(self, kinds, 0); });
}

void AppEnvironment::completeOnboarding(const QSet<ModuleID> &modules, bool launchAtLogin)
{
    m_settings->setEnabledModules(modules);
    m_settings->setClipboardMonitoringEnabled(modules.contains(clipboardHistoryModule));
    refreshModules();
    try {
        m_launchAtLogin->setEnabled(launchAtLogin);
    } catch (const LoginItemError &error) {
        // The rest of the user's choices still hold; only this one is reported.
        m_state->showBanner(error.localizedDescription(), AppBanner::Style::error);
    }
    m_settings->setDidCompleteOnboarding(true);
    m_modules->startRunningModules();

    QPointer<AppEnvironment> self(this);
    m_scheduler->post([self] {
        if (self && self->modules().running().contains(calendarID)
            && self->permissions().state(PermissionKind::calendar) == PermissionState::granted)
            self->packageServices().get<CalendarEventsReading>().refresh();
    });
}

void AppEnvironment::showNotch()
{
    if (m_modules->running().contains(veskID)) {
        if (const SurfacePresenter::Action show = m_surfaces->handlers().value(AppSurface::vesk))
            show();
        return;
    }
    const ModuleDescriptor *vesk = ModuleCatalog::descriptor(veskID);
    const QString title = vesk ? vesk->title : QStringLiteral("Tavikly Notch");
    m_state->showBanner(TavikError::featureDisabled(title).message(), AppBanner::Style::error);
}
