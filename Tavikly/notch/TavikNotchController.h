// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NotchDragSession.h"
#include "NotchlessRestingStyle.h"
#include "PermissionKind.h"
#include "PermissionState.h"
#include "VeskPresentationMode.h"
#include "VeskPresentationState.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class AppServices;
class ScreenGeometryProviding;
struct MediaChangeEvent;
struct MediaSessionSnapshot;

/*!
 * \brief The notch surface: where it sits, what it shows and how it moves between states.
 *
 * Made with an environment provider (the services are always reached through it; it never
 * owns the environment), the display measurements, a provider of the presentation mode read at
 * every transition, no resting-style override, panel presentation on and a hover-exit delay of
 * 0.18 s. It starts hidden, with no drag, no permission states, no transient media and its
 * hover chrome settled.
 *
 * The surface, its placement, pages and transitions are not built yet: the state stays hidden,
 * and toggle() and the handlers change nothing and log that the notch is not available. They
 * join this class with the notch. Main thread only.
 */
class TavikNotchController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString presentationState READ presentationStateRawValue NOTIFY presentationStateChanged)

public:
    using EnvironmentProvider = std::function<AppServices *()>;
    using PresentationModeProvider = std::function<VeskPresentationMode()>;
    using RestingStyleProvider = std::function<NotchlessRestingStyle()>;

    static constexpr double defaultHoverExitDelay = 0.18;

    TavikNotchController(EnvironmentProvider environmentProvider, std::unique_ptr<ScreenGeometryProviding> screenGeometry,
                         PresentationModeProvider presentationMode,
                         std::optional<RestingStyleProvider> notchlessRestingStyleOverride = std::nullopt,
                         bool usesPanelPresentation = true, double hoverExitDelay = defaultHoverExitDelay,
                         QObject *parent = nullptr);
    ~TavikNotchController() override;

    [[nodiscard]] const EnvironmentProvider &environmentProvider() const { return m_environmentProvider; }
    [[nodiscard]] ScreenGeometryProviding &screenGeometry() const { return *m_screenGeometry; }
    [[nodiscard]] const PresentationModeProvider &presentationMode() const { return m_presentationMode; }
    [[nodiscard]] const std::optional<RestingStyleProvider> &notchlessRestingStyleOverride() const
    {
        return m_notchlessRestingStyleOverride;
    }
    [[nodiscard]] bool usesPanelPresentation() const { return m_usesPanelPresentation; }
    //! Seconds from the pointer leaving to the collapse.
    [[nodiscard]] double hoverExitDelay() const { return m_hoverExitDelay; }

    [[nodiscard]] VeskPresentationState presentationState() const { return m_presentationState; }
    [[nodiscard]] QString presentationStateRawValue() const { return rawValue(m_presentationState); }
    [[nodiscard]] NotchDragSession dragSession() const { return m_dragSession; }
    [[nodiscard]] const QHash<PermissionKind, PermissionState> &permissionStates() const { return m_permissionStates; }
    [[nodiscard]] bool hasTransientMediaSnapshot() const { return false; }
    [[nodiscard]] bool isHoverChromeSettled() const { return m_isHoverChromeSettled; }

    //! The owner's permission-refresh registration, kept with the controller.
    QMetaObject::Connection permissionRefreshObserver;
    //! The owner's screen-change registration, kept with the controller.
    QMetaObject::Connection screenParametersObserver;

    //! The displays offered for the notch: stable id and name ("Display" when it has none) of
    //! each display with a stable id, in the desktop's order.
    [[nodiscard]] static QList<std::pair<QString, QString>> availableDisplays(ScreenGeometryProviding &geometry);

    //! Collapses a pinned notch, else expands it on its page. Not available yet: logs so.
    void toggle();
    //! Re-reads \a kind for the notch's pages. Not available yet: logs so.
    void handlePermissionRefresh(PermissionKind kind);
    //! Recomputes the placement after the screens changed. Not available yet: logs so.
    void handleScreenParametersChange();
    //! The media service's new playing item. Not available yet: ignored.
    void handlePlayingItemChanged(const MediaChangeEvent &event);
    //! The media service's newest snapshot. Not available yet: ignored.
    void handleSnapshotUpdated(const MediaSessionSnapshot &snapshot);

Q_SIGNALS:
    void presentationStateChanged();

private:
    EnvironmentProvider m_environmentProvider;
    std::unique_ptr<ScreenGeometryProviding> m_screenGeometry;
    PresentationModeProvider m_presentationMode;
    std::optional<RestingStyleProvider> m_notchlessRestingStyleOverride;
    bool m_usesPanelPresentation;
    double m_hoverExitDelay;
    VeskPresentationState m_presentationState = VeskPresentationState::hidden;
    NotchDragSession m_dragSession = NotchDragSession::idle();
    QHash<PermissionKind, PermissionState> m_permissionStates;
    bool m_isHoverChromeSettled = true;
};
