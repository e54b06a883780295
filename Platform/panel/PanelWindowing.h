// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QRegion>
#include <QWindow>

#include <memory>
#include <optional>

class HoverStrip;

/*!
 * \brief What the desktop does for a floating, click-through panel beyond what Qt's window does:
 * the window manager's states that keep it above everything on every desktop, the parts of it
 * that take the pointer and that are drawn, the focus hand-over, and the news a panel follows
 * (a compositing manager starting or stopping, a file drag starting, the screens changing).
 *
 * Windows are named by their native id (QWindow::winId()); rectangles and regions are in that
 * window's own native pixels, origin top left. Main thread only.
 */
class PanelWindowing : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    //! Whether there is a display to work with; without one every call does nothing.
    [[nodiscard]] virtual bool isAvailable() const = 0;
    /*!
     * \brief Asks for the panel states: above other windows, on every desktop, kept out of
     * taskbars and pagers. Works before the window is mapped (the states are then read at
     * mapping) and after (the window manager is asked).
     */
    virtual void setPanelStates(WId window) = 0;
    //! Only \a rects take the pointer (and file drags); with none, the window takes no input.
    virtual void setInputShape(WId window, const QList<QRect> &rects) = 0;
    //! Only \a region is drawn; nothing: all of the window is.
    virtual void setBoundingShape(WId window, const std::optional<QRegion> &region) = 0;
    //! Whether a compositing manager runs, so that clear pixels show what lies beneath.
    [[nodiscard]] virtual bool isCompositorRunning() const = 0;
    //! The window that has the focus (_NET_ACTIVE_WINDOW); 0 when none.
    [[nodiscard]] virtual WId activeWindow() const = 0;
    //! Asks the window manager to give \a window the focus, as a pager does.
    virtual void activate(WId window) = 0;
    //! Whether a pointer button is held down now.
    [[nodiscard]] virtual bool isPointerButtonHeld() const = 0;
    //! A strip that tells when the pointer comes where a hidden panel would be; none without a display.
    [[nodiscard]] virtual std::unique_ptr<HoverStrip> makeHoverStrip() = 0;

Q_SIGNALS:
    //! A compositing manager started or stopped.
    void compositorChanged(bool running);
    //! Some client started a file drag (it took the drag-and-drop selection).
    void dragStarted();
    //! Monitors were added, removed or changed.
    void screensChanged();
};
