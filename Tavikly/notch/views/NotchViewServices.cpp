// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchViewServices.h"

#include "MediaService.h"
#include "ModuleRegistry.h"
#include "TavikNotchController.h"

namespace
{
QSizeF sizeOf(const Rect &rect)
{
    return {rect.width(), rect.height()};
}
} // namespace

NotchViewServices::NotchViewServices(TavikNotchController &controller, ModuleRegistry &modules, MediaService *media, QObject *parent)
    : QObject(parent)
    , m_controller(&controller)
    , m_modules(modules)
    , m_media(media)
{
    connect(&controller, &TavikNotchController::presentationStateChanged, this, &NotchViewServices::presentationStateChanged);
    connect(&controller, &TavikNotchController::isExpandedContentDismissingChanged, this,
            &NotchViewServices::isExpandedContentDismissingChanged);
    connect(&controller, &TavikNotchController::isMediaTransientDismissingChanged, this,
            &NotchViewServices::isMediaTransientDismissingChanged);
    connect(&controller, &TavikNotchController::dragSessionChanged, this, &NotchViewServices::dragSessionChanged);
    connect(&controller, &TavikNotchController::transitionAnimationChanged, this, &NotchViewServices::transitionAnimationChanged);
    connect(&controller, &TavikNotchController::currentPlacementChanged, this, &NotchViewServices::sizesChanged);
    connect(&controller, &TavikNotchController::transientMediaSnapshotChanged, this, &NotchViewServices::transientMediaSnapshotChanged);
    connect(&modules, &ModuleRegistry::runningChanged, this, &NotchViewServices::updateVisibleMedia);
    if (media)
        connect(media, &MediaService::snapshotChanged, this, &NotchViewServices::updateVisibleMedia);
    updateVisibleMedia();
}

TavikNotchController *NotchViewServices::controller() const
{
    return m_controller;
}

QString NotchViewServices::presentationState() const
{
    return m_controller ? m_controller->presentationStateRawValue() : rawValue(VeskPresentationState::hidden);
}

bool NotchViewServices::isExpandedContentDismissing() const
{
    return m_controller && m_controller->isExpandedContentDismissing();
}

bool NotchViewServices::isMediaTransientDismissing() const
{
    return m_controller && m_controller->isMediaTransientDismissing();
}

bool NotchViewServices::isDragSessionActive() const
{
    return m_controller && m_controller->dragSession().kind() != NotchDragSession::Case::idle;
}

QString NotchViewServices::transitionAnimation() const
{
    return m_controller ? m_controller->transitionAnimationRawValue() : rawValue(NotchTransitionAnimation::none);
}

QSizeF NotchViewServices::expandedSize() const
{
    const auto &placement = m_controller ? m_controller->currentPlacement() : std::nullopt;
    return placement ? sizeOf(placement->pinnedExpandedFrame) : fallbackExpandedSize;
}

QSizeF NotchViewServices::transientSize() const
{
    const auto &placement = m_controller ? m_controller->currentPlacement() : std::nullopt;
    return placement ? sizeOf(placement->mediaTransientFrame) : TavikNotchController::fallbackMediaSize;
}

QSizeF NotchViewServices::hoverSize() const
{
    const auto &placement = m_controller ? m_controller->currentPlacement() : std::nullopt;
    if (m_visibleMedia)
        return placement ? sizeOf(placement->mediaHoverFrame) : TavikNotchController::fallbackMediaSize;
    return placement ? sizeOf(placement->hoverPreviewFrame) : TavikNotchController::fallbackHoverSize;
}

QVariant NotchViewServices::visibleMediaSnapshotValue() const
{
    return m_visibleMedia ? QVariant::fromValue(*m_visibleMedia) : QVariant();
}

bool NotchViewServices::isVisibleMediaPlaying() const
{
    return m_visibleMedia && m_visibleMedia->playbackState == MediaPlaybackState::playing;
}

QString NotchViewServices::visibleMediaIdentity() const
{
    if (!m_visibleMedia)
        return {};
    const MediaSessionIdentity identity = m_visibleMedia->identity();
    const QChar separator(0x1f);
    return identity.sourceIdentifier + separator + identity.title + separator + identity.artist + separator
        + (identity.durationSeconds ? QString::number(*identity.durationSeconds) : QString());
}

QVariant NotchViewServices::transientMediaSnapshot() const
{
    if (!m_controller || !m_controller->transientMediaSnapshot())
        return {};
    return QVariant::fromValue(*m_controller->transientMediaSnapshot());
}

void NotchViewServices::collapse()
{
    if (m_controller)
        m_controller->collapse();
}

void NotchViewServices::activate()
{
    if (m_controller)
        m_controller->activateFromClick();
}

void NotchViewServices::updateVisibleMedia()
{
    std::optional<MediaSessionSnapshot> visible;
    if (m_media && m_modules.running().contains(ModuleID(QStringLiteral("media")))) {
        const std::optional<MediaSessionSnapshot> &snapshot = m_media->snapshot();
        if (snapshot && snapshot->playbackState != MediaPlaybackState::stopped)
            visible = snapshot;
    }
    if (visible == m_visibleMedia)
        return;
    const bool sizeChanges = visible.has_value() != m_visibleMedia.has_value();
    m_visibleMedia = std::move(visible);
    Q_EMIT visibleMediaChanged();
    if (sizeChanges)
        Q_EMIT sizesChanged();
}

#include "moc_NotchViewServices.cpp"
