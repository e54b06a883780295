// SPDX-License-Identifier: GPL-3.0-or-later
// Turning what is on screen now into workspace entries and placements.
#include "WorkspaceService.h"

#include "DisplayGeometry.h"
#include "TavikError.h"
#include "WindowControlling.h"
#include "WindowSnapshot.h"

#include "workspace/SystemWorkspace.h"

#include <QHash>
#include <QSet>

#include <algorithm>

std::optional<WindowPlacement> WorkspaceService::placementFor(const WindowSnapshot &snapshot, const QString &desktopId,
                                                              const QList<DisplayGeometry> &displays)
{
    const auto display = std::find_if(displays.cbegin(), displays.cend(),
                                      [&snapshot](const DisplayGeometry &candidate) { return candidate.id == snapshot.displayID; });
    if (display == displays.cend())
        return std::nullopt;
    return WindowPlacement{QUuid::createUuid(), desktopId, snapshot.title, snapshot.displayID,
                           NormalizedRect::fromFrame(snapshot.frame, display->visibleFrame)};
}

QList<WindowPlacement> WorkspaceService::currentPlacements(const QList<WorkspaceApplication> &running,
                                                          const std::function<bool(const QString &)> &keep)
{
    // Window management names a window's application by its class; the workspace by the desktop
    // id of the window's process. A process without a desktop entry gives its windows none.
    QHash<qint64, QString> desktopIds;
    for (const WorkspaceApplication &application : running) {
        if (application.bundleIdentifier)
            desktopIds.insert(application.processIdentifier, *application.bundleIdentifier);
    }
    const QList<DisplayGeometry> displays = m_windowManager.currentDisplays();
    QList<WindowPlacement> placements;
    for (const WindowSnapshot &snapshot : m_windowManager.windowSnapshots()) {
        const auto desktopId = desktopIds.constFind(snapshot.processIdentifier);
        if (desktopId == desktopIds.cend() || !keep(*desktopId))
            continue;
        if (auto placement = placementFor(snapshot, *desktopId, displays))
            placements.append(*placement);
    }
    return placements;
}

std::shared_ptr<WorkspaceRecord> WorkspaceService::captureCurrentLayout(const QString &name)
{
    const std::optional<QString> ownIdentifier = m_system.mainBundleIdentifier();
    QList<WorkspaceEntry> entries;
    QSet<QString> taken;
    // Read once, so the entries and the placements see the same processes.
    const QList<WorkspaceApplication> running = m_system.runningApplications();
    for (const WorkspaceApplication &application : running) {
        if (application.activationPolicy != WorkspaceApplication::ActivationPolicy::regular || !application.bundleIdentifier
            || application.bundleIdentifier == ownIdentifier || taken.contains(*application.bundleIdentifier))
            continue;
        const QString &identifier = *application.bundleIdentifier;
        taken.insert(identifier);
        entries.append({QUuid::createUuid(), WorkspaceEntryKind::application, application.localizedName.value_or(identifier),
                        identifier, std::nullopt});
    }
    // Every listed window, this application's own included: the entries do not filter them.
    const QList<WindowPlacement> placements = currentPlacements(running, [](const QString &) { return true; });
    return create(name, entries, placements);
}

void WorkspaceService::recaptureLayout(WorkspaceRecord &workspace)
{
    // An unreadable window list is not an empty desktop: the saved layout stays.
    if (m_windowsReadable && !m_windowsReadable())
        throw TavikError::workspaceFailure(QStringLiteral("Window positions could not be read."));
    QSet<QString> applications;
    for (const WorkspaceEntry &entry : workspace.entries()) {
        if (entry.kind == WorkspaceEntryKind::application)
            applications.insert(entry.value);
    }
    workspace.setPlacements(currentPlacements(m_system.runningApplications(), [&applications](const QString &desktopId) { return applications.contains(desktopId); }));
    saveIgnoringFailure();
    reload();
}
