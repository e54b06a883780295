// SPDX-License-Identifier: GPL-3.0-or-later
#include "ItemShownWatch.h"

#include <QEvent>
#include <QPointer>
#include <QQuickWindow>

namespace
{
//! The application's one occlusion watch.
QPointer<WindowOcclusion> s_occlusion;
} // namespace

bool windowIsSeen(const QWindow *window)
{
    if (!window || !window->isExposed())
        return false;
    const QWindow::Visibility visibility = window->visibility();
    return visibility != QWindow::Hidden && visibility != QWindow::Minimized
        && !(s_occlusion && s_occlusion->isCovered(window->winId()));
}

void ItemShownWatch::useOcclusion(WindowOcclusion *occlusion)
{
    s_occlusion = occlusion;
}

WindowOcclusion *ItemShownWatch::occlusion()
{
    return s_occlusion;
}

ItemShownWatch::ItemShownWatch(QObject *parent)
    : QObject(parent)
{
}

ItemShownWatch::~ItemShownWatch()
{
    if (m_window)
        m_window->removeEventFilter(this);
    followOcclusion(0);
}

void ItemShownWatch::followOcclusion(WId window)
{
    if (window == m_followedWindow)
        return;
    if (m_followedWindow && m_followedBy)
        m_followedBy->release(m_followedWindow);
    m_followedWindow = window;
    m_followedBy = window ? s_occlusion : nullptr;
    if (m_followedBy)
        m_followedBy->follow(window);
}

void ItemShownWatch::setItem(QQuickItem *item)
{
    if (m_item == item)
        return;
    m_item = item;
    rewatch();
    Q_EMIT itemChanged();
}

QQuickWindow *ItemShownWatch::window() const
{
    return m_item ? m_item->window() : nullptr;
}

void ItemShownWatch::rewatch()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    QWindow *window = this->window();
    const bool windowMoved = window != m_window;
    if (windowMoved && m_window)
        m_window->removeEventFilter(this);

    if (m_item) {
        m_connections << connect(m_item, &QQuickItem::visibleChanged, this, &ItemShownWatch::recheck)
                      << connect(m_item, &QQuickItem::windowChanged, this, &ItemShownWatch::rewatch)
                      << connect(m_item, &QObject::destroyed, this, &ItemShownWatch::rewatch);
        // An ancestor's visibility reaches the item's own visibleChanged; its opacity does not.
        for (QQuickItem *ancestor = m_item; ancestor; ancestor = ancestor->parentItem()) {
            m_connections << connect(ancestor, &QQuickItem::opacityChanged, this, &ItemShownWatch::recheck)
                          << connect(ancestor, &QQuickItem::parentChanged, this, &ItemShownWatch::rewatch);
        }
    }
    if (window) {
        m_connections << connect(window, &QWindow::visibilityChanged, this, &ItemShownWatch::recheck)
                      << connect(window, &QObject::destroyed, this, &ItemShownWatch::rewatch);
        if (s_occlusion) {
            m_connections << connect(s_occlusion, &WindowOcclusion::coveredChanged, this, [this](WId covered) {
                if (covered == m_followedWindow)
                    recheck();
            });
        }
        // Exposure has no signal of its own: its events are watched.
        if (windowMoved)
            window->installEventFilter(this);
    }
    m_window = window;
    if (windowMoved)
        Q_EMIT windowChanged();
    recheck();
}

bool ItemShownWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Expose) {
        // The window answers isExposed() for this event only once it has been handled.
        QMetaObject::invokeMethod(this, &ItemShownWatch::recheck, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void ItemShownWatch::recheck()
{
    // The native window is made when the window is first shown, after the item may have met it.
    QWindow *window = m_window;
    followOcclusion(window && window->handle() ? window->winId() : 0);
    bool shown = m_item && m_item->isVisible() && windowIsSeen(m_item->window());
    for (QQuickItem *ancestor = m_item; shown && ancestor; ancestor = ancestor->parentItem())
        shown = ancestor->opacity() > 0;
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
}

#include "moc_ItemShownWatch.cpp"
