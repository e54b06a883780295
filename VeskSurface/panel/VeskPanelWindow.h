// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QQuickWindow>

#include <functional>

/*!
 * \brief The surface's window: frameless, above other windows, without focus until the surface
 * asks for it. It routes the pointer: a press outside the interactive rectangle is dropped (it
 * only arrives while a drag widens the window's input shape), a primary press the surface
 * captures goes to its click closure and never to the content, and anything else reaches the
 * content.
 */
class VeskPanelWindow final : public QQuickWindow
{
    Q_OBJECT

public:
    //! Answers whether \a point (window coordinates) lies where the surface takes clicks.
    using Inside = std::function<bool(const QPointF &point)>;
    using Captures = std::function<bool()>;
    using Click = std::function<void()>;

    explicit VeskPanelWindow(QWindow *parent = nullptr);

    void setRouting(Inside inside, Captures captures, Click click);

Q_SIGNALS:
    //! A native window was made for this one (the first, or again after it was destroyed).
    void nativeWindowMade();
    //! The window system reported a move or a resize of the window (done, not only asked for).
    void placed();

protected:
    bool event(QEvent *event) override;

private:
    Inside m_inside;
    Captures m_captures;
    Click m_click;
    //! The primary press was captured: its release and double click are the surface's too.
    bool m_capturing = false;
};
