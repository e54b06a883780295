// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeskDragInterceptor.h"

#include <QMimeData>

namespace
{
// Turns drag events into calls of three closures and writes their answers back into the event.
// Entering and moving share one path that asks for an action; a drop asks for a yes or no and then
// calls the exit closure. Until the handlers are set, drags and drops are refused.
QList<QUrl> urlsOf(const QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    return data && data->hasUrls() ? data->urls() : QList<QUrl>();
}
} // namespace

VeskDragInterceptor::VeskDragInterceptor(QQuickItem *parent)
    : QQuickItem(parent)
{
    // A QQuickItem gets no drag events without this flag.
    setFlag(ItemAcceptsDrops);
    setAcceptedMouseButtons(Qt::NoButton);
    setObjectName(QStringLiteral("veskDragInterceptor"));
}

void VeskDragInterceptor::setHandlers(Over over, Exit exit, Drop drop)
{
    m_over = std::move(over);
    m_exit = std::move(exit);
    m_drop = std::move(drop);
}

void VeskDragInterceptor::answer(QDropEvent *event)
{
    // The rule is asked even when the drag carries no URLs: it then gets an empty list and decides
    // for itself.
    const Qt::DropAction action = m_over ? m_over(event->position(), urlsOf(event)) : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void VeskDragInterceptor::dragEnterEvent(QDragEnterEvent *event)
{
    answer(event);
    // Kept as the drag's target even where it is refused, so that moving on asks again.
    if (!event->isAccepted()) {
        event->setAccepted(true);
        event->setDropAction(Qt::IgnoreAction);
    }
}

void VeskDragInterceptor::dragMoveEvent(QDragMoveEvent *event)
{
    answer(event);
}

void VeskDragInterceptor::dragLeaveEvent(QDragLeaveEvent *)
{
    if (m_exit)
        m_exit();
}

void VeskDragInterceptor::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = urlsOf(event);
    // The checks run left to right, so the drop closure runs only for at least one URL, and its
    // result alone then decides acceptance.
    const bool accepted = !urls.isEmpty() && m_drop && m_drop(urls);
    event->setDropAction(accepted ? Qt::CopyAction : Qt::IgnoreAction);
    event->setAccepted(accepted);
    // Qt sends no leave after a drop: the drag has ended all the same.
    if (m_exit)
        m_exit();
}

#include "moc_VeskDragInterceptor.cpp"
