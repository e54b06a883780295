// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NotchSurfaceHosting.h"

#include "scheduler/Scheduler.h"

#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

class AppServices;
class DesktopAppearance;
class HoverStrip;
class NotchHoverStrip;
class NotchViewServices;
class QQmlEngine;
class QQuickWindow;
class QWindow;
class TavikNotchController;
class Vesk;
class VeskHaptics;
class VeskPanelBackend;
struct RunningApplication;

//! What the notch's surface stands on besides the environment: the QML engine its views are
//! made in, the panel, the haptics and the desktop's appearance (none: motion never reduced).
struct NotchSurfaceStage {
    QQmlEngine &engine;
    VeskPanelBackend &panel;
    VeskHaptics &haptics;
    DesktopAppearance *appearance = nullptr;
    //! The panel's window, null while there is none (or when the panel draws no window).
    std::function<QQuickWindow *()> panelWindow;
    //! Where the pointer is, in the desktop's coordinates (QCursor::pos() when not set).
    std::function<QPointF()> pointer;
    //! Opens the application's main window when there is none (none: the dashboard button only fronts one).
    std::function<void()> openMainWindow;
    //! Where the pointer brings out the notch the placement hides at rest (none: only a click or a key does).
    HoverStrip *hoverStrip = nullptr;
};

/*!
 * \brief The notch on the surface framework: builds the surface with the notch's shape, motions
 * and views, turns the controller's states into the surface's commands, and hands the surface's
 * hover, drags, drops and taps, primary clicks on the panel and other applications coming to the
 * front back to the controller.
 *
 * The only code that touches the surface. It holds the controller weakly: once the controller is
 * gone, events are dropped, drops refused and states synced as resting. Transitions it starts run
 * on their own; none is awaited. Main thread only.
 */
class OpenVeskSurfaceHost final : public QObject, public NotchSurfaceHosting
{
    Q_OBJECT

public:
    static constexpr QSizeF initialHoverSize{240, 52};
    static constexpr QSizeF initialTransientSize{320, 72};
    static constexpr QSizeF initialPinnedSize{500, 160};
    //! How often the drop target follows the pointer while a file drag is over the notch.
    static constexpr std::chrono::milliseconds dropTargetInterval{40};
    static constexpr int panelLevel = 25;
    static inline const QString panelIdentifier = QStringLiteral("tavik-notch-shell");

    OpenVeskSurfaceHost(TavikNotchController &controller, AppServices &environment, const NotchSurfaceStage &stage);
    ~OpenVeskSurfaceHost() override;

    void expand() override;
    void showPinnedExpanded() override;
    void pinFromPreview() override;
    void showMediaTransient(QSizeF size) override;
    void showHoverPreview() override;
    void compact() override;
    void showResting() override;
    void hide() override;
    void apply(VeskPresentationState state) override;
    void updateSizes(QSizeF hover, QSizeF mediaTransient, QSizeF pinned) override;

    [[nodiscard]] Vesk &surface() const { return *m_surface; }
    [[nodiscard]] NotchViewServices &viewServices() const { return *m_viewServices; }
    [[nodiscard]] QSizeF configuredHoverSize() const { return m_configuredHoverSize; }
    [[nodiscard]] QSizeF configuredTransientSize() const { return m_configuredTransientSize; }
    [[nodiscard]] QSizeF configuredPinnedSize() const { return m_configuredPinnedSize; }
    [[nodiscard]] bool isCompactInFlight() const { return m_compactInFlight; }
    //! Whether the drop target is being followed (a file drag is over the notch).
    [[nodiscard]] bool isTrackingDropTarget() const { return m_dragTargetTask.isPending(); }
    //! Compares the pointer with the panel's centre and writes the controller's drop target on a change.
    void updateDropTarget();
    //! What brings out the notch hidden at rest; null without a hover strip.
    [[nodiscard]] NotchHoverStrip *hoverStrip() const { return m_hoverStrip.get(); }

protected:
    //! The primary-click monitor (left presses on the panel's window), the panel coming on screen,
    //! and the windows shown for the panel.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void syncState();
    //! The hover preview brought out of a hidden rest: opens the panel and names it.
    void revealPanel();
    void configurePanel(bool front);
    void startCompaction();
    void trackDropTarget(bool dragging);
    void scheduleDropTargetUpdate();
    void forwardHover(bool hovering);
    void forwardDrag(bool inFlight);
    void handleApplicationActivated(const RunningApplication &application);
    //! Tells the hover strip once the panel's window is on the screen.
    void notePanelShown();
    //! Follows \a window, \a shown or hidden, when it is transient for the panel: a menu or dialog the notch opened.
    void followOpenedWindow(QWindow *window, bool shown);
    void forgetOpenedWindow(QObject *window);
    [[nodiscard]] QPointF pointer() const;
    [[nodiscard]] QQuickWindow *panelWindow() const;
    //! Whether the panel is on the placement's display (or either is not known yet).
    [[nodiscard]] bool isOnPlacedDisplay() const;

    QPointer<TavikNotchController> m_controller;
    AppServices &m_environment;
    NotchSurfaceStage m_stage;
    std::unique_ptr<NotchViewServices> m_viewServices;
    //! The QML object whose three components make the surface's contents.
    std::unique_ptr<QObject> m_contents;
    std::unique_ptr<Vesk> m_surface;
    QSizeF m_configuredHoverSize = initialHoverSize;
    QSizeF m_configuredTransientSize = initialTransientSize;
    QSizeF m_configuredPinnedSize = initialPinnedSize;
    bool m_compactInFlight = false;
    Scheduler::Handle m_dragTargetTask;
    //! The flags last forwarded: repeats of a value are dropped.
    std::optional<bool> m_lastHovering;
    std::optional<bool> m_lastDragInFlight;
    QMetaObject::Connection m_workspaceObserver;
    std::unique_ptr<NotchHoverStrip> m_hoverStrip;
    //! The windows opened for the panel that show now.
    QSet<QObject *> m_openedWindows;
};
