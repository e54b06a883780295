// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchViewServices.h"

#include "AppSettings.h"
#include "MediaService.h"
#include "ModuleRegistry.h"
#include "NotchGeometry.h"
#include "NotchMediaProgress.h"
#include "TavikNotchController.h"

namespace
{

QString identityKey(const MediaSessionSnapshot &snapshot)
{
    const MediaSessionIdentity identity = snapshot.identity();
    const QChar separator(0x1f);
    return identity.sourceIdentifier + separator + identity.title + separator + identity.artist + separator
        + (identity.durationSeconds ? QString::number(*identity.durationSeconds) : QString());
}
} // namespace

NotchViewServices::NotchViewServices(TavikNotchController &controller, AppSettings &settings, ModuleRegistry &modules,
                                     MediaService *media, Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_controller(&controller)
    , m_settings(settings)
    , m_modules(modules)
    , m_media(media)
    , m_scheduler(scheduler)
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
    connect(&controller, &TavikNotchController::hoverChromeSettledChanged, this, &NotchViewServices::hoverChromeSettledChanged);
    connect(&controller, &TavikNotchController::contentRouteChanged, this, &NotchViewServices::contentRouteChanged);
    connect(&settings, &AppSettings::notchContentsChanged, this, &NotchViewServices::homeContentsChanged);
    connect(&modules, &ModuleRegistry::runningChanged, this, &NotchViewServices::updateVisibleMedia);
    connect(&modules, &ModuleRegistry::runningChanged, this, &NotchViewServices::runningModulesChanged);
    if (media) {
        connect(media, &MediaService::snapshotChanged, this, &NotchViewServices::updateVisibleMedia);
        connect(media, &MediaService::snapshotChanged, this, &NotchViewServices::publishedMediaChanged);
    }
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
    return m_visibleMedia ? identityKey(*m_visibleMedia) : QString();
}

QString NotchViewServices::identityOf(const QVariant &snapshot) const
{
    return snapshot.canConvert<MediaSessionSnapshot>() ? identityKey(snapshot.value<MediaSessionSnapshot>()) : QString();
}

QVariant NotchViewServices::transientMediaSnapshot() const
{
    if (!m_controller || !m_controller->transientMediaSnapshot())
        return {};
    return QVariant::fromValue(*m_controller->transientMediaSnapshot());
}

QVariant NotchViewServices::publishedMediaSnapshot() const
{
    if (!m_media || !m_media->snapshot())
        return {};
    return QVariant::fromValue(*m_media->snapshot());
}

bool NotchViewServices::hoverChromeSettled() const
{
    return !m_controller || m_controller->isHoverChromeSettled();
}

QString NotchViewServices::contentRoute() const
{
    return m_controller ? m_controller->contentRouteRawValue() : rawValue(NotchContentRoute::home);
}

bool NotchViewServices::includesClipboard() const
{
    return m_modules.running().contains(ModuleID(QStringLiteral("clipboardHistory")));
}

QString NotchViewServices::homeMain() const
{
    QStringList modules;
    for (const ModuleID &id : m_settings.notchContents()) {
        // The calendar opens from the header instead.
        if (id.rawValue != QLatin1String("calendar"))
            modules << id.rawValue;
    }
    if (modules.contains(QStringLiteral("media")))
        return QStringLiteral("media");
    return modules.isEmpty() ? QString() : modules.constFirst();
}

QStringList NotchViewServices::homeOthers() const
{
    const QString main = homeMain();
    QStringList others;
    for (const ModuleID &id : m_settings.notchContents()) {
        if (id.rawValue != QLatin1String("calendar") && id.rawValue != main)
            others << id.rawValue;
    }
    return others;
}

QVariant NotchViewServices::progressNow(const QVariant &snapshot) const
{
    if (!snapshot.canConvert<MediaSessionSnapshot>())
        return {};
    const std::optional<NotchMediaProgress> row = NotchMediaProgress::at(snapshot.value<MediaSessionSnapshot>(), m_scheduler.now());
    return row ? QVariant::fromValue(*row) : QVariant();
}

QVariant NotchViewServices::homeRow(const QString &main, const QStringList &others, qreal width) const
{
    return QVariant::fromValue(NotchHomeRow(main, others, includesClipboard(), width));
}

void NotchViewServices::selectRoute(const QString &route)
{
    if (const std::optional<NotchContentRoute> known = fromRawValue<NotchContentRoute>(route); known && m_controller)
        m_controller->selectRoute(*known);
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
