// SPDX-License-Identifier: GPL-3.0-or-later
#include "TavikNotchController.h"

#include "ScreenGeometryProviding.h"

#include <QLoggingCategory>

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

void TavikNotchController::toggle()
{
    qCWarning(lcNotch) << "The notch cannot be shown in this version; it stays" << rawValue(m_presentationState);
}

void TavikNotchController::handlePermissionRefresh(PermissionKind kind)
{
    qCInfo(lcNotch) << "Permission refresh for" << rawValue(kind) << "ignored: the notch's pages are not available in this version.";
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
