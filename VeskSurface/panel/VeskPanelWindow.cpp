// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeskPanelWindow.h"

#include <QMouseEvent>
#include <QPlatformSurfaceEvent>

// Sorts the window's events before Qt Quick sees them. Surface creation, moves and resizes are
// announced and still passed on, while presses are either swallowed here or delivered to the
// content. One flag links a captured press to the events that follow it.
VeskPanelWindow::VeskPanelWindow(QWindow *parent)
    : QQuickWindow(parent)
{
}

void VeskPanelWindow::setRouting(Inside inside, Captures captures, Click click)
{
    m_inside = std::move(inside);
    m_captures = std::move(captures);
    m_click = std::move(click);
}

bool VeskPanelWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::PlatformSurface:
        if (static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated)
            Q_EMIT nativeWindowMade();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        Q_EMIT placed();
        break;
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // With no routing set, every press counts as outside and is swallowed.
        if (!m_inside || !m_inside(mouse->position())) {
            event->accept();
            return true;
        }
        if (mouse->button() == Qt::LeftButton && m_captures && m_captures()) {
            m_capturing = true;
            event->accept();
            // The closure may close this window: nothing of it is touched afterwards.
            if (m_click) {
                // The copy keeps the closure alive while it runs, even if it leads to setRouting
                // replacing the member.
                const Click click = m_click;
                click();
            }
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        // A captured double click leaves the flag set because its release is still to come; only
        // that release clears it.
        if (m_capturing && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            if (event->type() == QEvent::MouseButtonRelease)
                m_capturing = false;
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QQuickWindow::event(event);
}

#include "moc_VeskPanelWindow.cpp"
