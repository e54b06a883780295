// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VeskPanelBackend.h"
#include "VeskShape.h"
#include "VeskViewOutline.h"

#include "scheduler/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRegion>
#include <QWindow>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PanelWindowing;
class QQmlEngine;
class QQuickWindow;
class QVariantAnimation;
class Screens;
class VeskDragInterceptor;
class VeskPanelWindow;

/*!
 * \brief The surface's panel as a Qt Quick window over part of a screen's top half, frameless,
 * above every window on every desktop, taking the pointer only where the surface says.
 *
 * The root view (VeskView, made in \a engine) lays out over the top half of the screen (the
 * container), under a root item whose opacity fades, with a clear drag-receiving item over it.
 * The window covers only the part of that half the surface can show now: the chrome as drawn,
 * where it is going, the rectangles that take the pointer (and, while a file drag runs, the one
 * that takes drops), with a margin for the spring's overshoot. It grows as soon as the surface
 * heads for a larger chrome and shrinks once the chrome has settled smaller, so its backing store
 * never holds a half screen for a notch that shows a strip; the root item is offset so that the
 * view keeps its place on screen wherever the window stands. What Qt's window cannot do, PanelWindowing
 * does: the panel states, the input shape (the interactive rectangle; widened to the
 * drag-reception one while a file drag runs; empty while the surface is hidden, so a panel a
 * superseded hide left open swallows no click), the focus hand-over and, without a compositing
 * manager, the bounding shape: the chrome's outline, followed as it moves, so the rest of the
 * half screen is never painted (during a file drag with the reception area in that outline's
 * form, so what shows stays rounded). The window is translucent only with a compositing manager.
 *
 * A change of the screens or of the compositing manager asks the surface to rebuild its panel,
 * once per turn of the loop, however many arrive. Main thread only.
 */
class VeskQuickPanel final : public QObject, public VeskPanelBackend
{
    Q_OBJECT

public:
    static constexpr int fadeMs = 150;
    //! How often a drag's end is looked for, while one runs.
    static constexpr std::chrono::milliseconds dragPoll{100};
    //! Polls after the release that a drag over the panel may take to drop or leave.
    static constexpr int dropWaitPolls = 20;

    VeskQuickPanel(QQmlEngine &engine, Screens &screens, PanelWindowing &windowing, Scheduler &scheduler,
                   QObject *parent = nullptr);
    ~VeskQuickPanel() override;

    void setUp(Vesk &surface, const ScreenInfo &screen) override;
    [[nodiscard]] bool hasWindow() const override;
    [[nodiscard]] std::optional<ScreenInfo> screen() const override;
    void fadeIn() override;
    void fadeOut(std::function<void()> completion) override;
    void close() override;
    [[nodiscard]] QSizeF containerSize() const override;
    void setInteractiveBounds(const QRectF &bounds) override;
    void setDragReceptionBounds(const QRectF &bounds) override;
    void setClickHandlers(std::function<bool()> capturesPrimaryClick, std::function<void()> onPrimaryClick) override;
    void setInteractionMode(VeskPanelInteractionMode mode) override;

    //! The current window; null without a panel.
    [[nodiscard]] QQuickWindow *window() const;
    //! The item that fades: the root view and the drag item are its children.
    [[nodiscard]] QQuickItem *rootItem() const { return m_root; }
    //! The root view; null without a panel or when it could not be made.
    [[nodiscard]] QQuickItem *view() const { return m_view; }
    //! The rectangles the surface handed over last.
    [[nodiscard]] QRectF interactiveBounds() const { return m_interactive; }
    [[nodiscard]] QRectF dragReceptionBounds() const { return m_dragReception; }
    //! Where the window stands in the container (the view's coordinates); empty without a panel.
    [[nodiscard]] QRectF windowBounds() const;
    //! What the window's input shape holds now, in window coordinates.
    [[nodiscard]] QList<QRect> inputShape() const;
    //! Whether a file drag has widened the input shape.
    [[nodiscard]] bool isDragWidened() const { return m_dragWidened; }
    //! Whether the window is drawn translucent (a compositing manager ran when it was made).
    [[nodiscard]] bool isTranslucent() const { return m_translucent; }

Q_SIGNALS:
    //! A panel was set up in \a window (not yet shown).
    void windowMade(QQuickWindow *window);

private:
    void applyWindowState();
    void applyInputShape();
    void applyBoundingShape();
    void applyFocus(bool changed);
    void finishFadeOut();
    void dropFade();
    void startFade(double to, bool out);
    void beginDrag();
    void endDrag();
    void pollDrag();
    void requestRebuild();
    //! Sizes the window to what the surface can show now and where it is heading.
    void fitWindow();
    //! Places the root item so that the view keeps its place in the window as last asked for.
    void followWindowMove();
    //! The chrome as drawn now (between the springs' ends), in the container.
    [[nodiscard]] QRectF shownFrame() const;
    //! The window's position in the container, in logical pixels.
    [[nodiscard]] QPointF windowOffset() const;
    [[nodiscard]] QRectF receptionRect() const;
    //! What the bounding shape takes in for a drag: the reception area in the outline's form.
    [[nodiscard]] QRegion receptionRegion();
    Qt::DropAction dragOver(const QPointF &point, const QList<QUrl> &urls);
    void dragExit();
    bool drop(const QList<QUrl> &urls);

    QQmlEngine &m_engine;
    Screens &m_screens;
    PanelWindowing &m_windowing;
    Scheduler &m_scheduler;
    QPointer<Vesk> m_surface;
    QMetaObject::Connection m_stateConnection;
    std::unique_ptr<VeskPanelWindow> m_window;
    QPointer<QQuickItem> m_root;
    QPointer<QQuickItem> m_view;
    std::optional<ScreenInfo> m_screen;
    QSize m_size;
    //! The container (the screen's top half) in native pixels.
    QRect m_container;
    //! The window's geometry last asked for, in native pixels.
    QRect m_windowGeometry;
    //! The chrome's frame item in the view, whose animated geometry is what is drawn.
    QPointer<QQuickItem> m_frame;
    bool m_translucent = false;
    QRectF m_interactive;
    QRectF m_dragReception;
    std::function<bool()> m_captures;
    std::function<void()> m_onClick;
    VeskPanelInteractionMode m_mode = VeskPanelInteractionMode::passive;
    //! The window that had the focus before an interactive panel took it.
    WId m_previousActive = 0;
    std::unique_ptr<QVariantAnimation> m_fade;
    std::function<void()> m_fadeOutCompletion;
    bool m_dragWidened = false;
    //! The drag is over the panel (entered, not yet left or dropped).
    bool m_dragOver = false;
    int m_releasedPolls = 0;
    Scheduler::Handle m_dragPollTask;
    std::optional<QRegion> m_boundingShape;
    /*!
     * \brief A shape's region over a rectangle, in native pixels, with what it was made from: asked
     * every frame, it is made anew only when one of them changes.
     */
    struct ShapeRegion {
        VeskShape shape;
        QRectF rect;
        qreal scale = 1;
        QRegion region;
        bool made = false;
        const QRegion &over(const VeskShape &shape, const QRectF &rect, qreal scale);
    };
    //! The view's outline, found once rather than every frame.
    QPointer<VeskViewOutline> m_outline;
    ShapeRegion m_outlineRegion;
    ShapeRegion m_receptionRegion;
    //! What was last set; nothing until it is set on the current native window.
    std::optional<QList<QRect>> m_inputShape;
    bool m_rebuildPosted = false;
};
