// SPDX-License-Identifier: GPL-3.0-or-later
#include "TavikNotchController.h"

#include "AppServices.h"
#include "PermissionService.h"
#include "ScreenGeometryProviding.h"

#include "scheduler/Scheduler.h"

#include <QLoggingCategory>
#include <QPointer>

namespace
{
Q_LOGGING_CATEGORY(lcNotch, "tavikly.notch")
}

TavikNotchController::TavikNotchController(EnvironmentProvider environmentProvider,
                                           std::unique_ptr<ScreenGeometryProviding> screenGeometry,
                                           PresentationModeProvider presentationMode,
                                           std::optional<RestingStyleProvider> notchlessRestingStyleOverride,
                                           bool usesPanelPresentation, double hoverExitDelay, QObject *parent)
    : QObject(parent)
    , m_environmentProvider(std::move(environmentProvider))
    , m_screenGeometry(std::move(screenGeometry))
    , m_presentationMode(std::move(presentationMode))
    , m_notchlessRestingStyleOverride(std::move(notchlessRestingStyleOverride))
    , m_usesPanelPresentation(usesPanelPresentation)
    , m_hoverExitDelay(hoverExitDelay)
{
}

TavikNotchController::~TavikNotchController() = default;

QList<std::pair<QString, QString>> TavikNotchController::availableDisplays(ScreenGeometryProviding &geometry)
{
    return ScreenGeometryProviding::pickerEntries(geometry.displays());
}

void TavikNotchController::toggle()
{
    qCWarning(lcNotch) << "The notch cannot be shown in this version; it stays" << rawValue(m_presentationState);
}

void TavikNotchController::handlePermissionRefresh(PermissionKind kind)
{
    AppServices *environment = m_environmentProvider ? m_environmentProvider() : nullptr;
    if (!environment)
        return;
    // Read on a later turn, after whatever changed the permission has finished.
    environment->scheduler().post([self = QPointer<TavikNotchController>(this), kind] {
        if (!self)
            return;
        if (AppServices *environment = self->m_environmentProvider())
            self->m_permissionStates.insert(kind, environment->permissions().state(kind));
    });
}

void TavikNotchController::handleScreenParametersChange()
{
    qCInfo(lcNotch) << "Screen change ignored: the notch's placement is not available in this version.";
}

void TavikNotchController::handlePlayingItemChanged(const MediaChangeEvent &event)
{
    Q_UNUSED(event)
}

void TavikNotchController::handleSnapshotUpdated(const MediaSessionSnapshot &snapshot)
{
    Q_UNUSED(snapshot)
}

#include "moc_TavikNotchController.cpp"
