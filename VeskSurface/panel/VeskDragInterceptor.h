// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QQuickItem>
#include <QUrl>

#include <functional>

/*!
 * \brief A clear item over the whole panel that receives file drags (text/uri-list) and hands
 * them on; it takes no clicks, which reach the content beneath.
 *
 * Every URL of a drag is handed on, file or not. Entering and moving ask the drag-over rule
 * for the action to offer (none refuses the drag there); leaving, and the end of a drop, call
 * the exit.
 */
class VeskDragInterceptor final : public QQuickItem
{
    Q_OBJECT

public:
    using Over = std::function<Qt::DropAction(const QPointF &point, const QList<QUrl> &urls)>;
    using Exit = std::function<void()>;
    using Drop = std::function<bool(const QList<QUrl> &urls)>;

    explicit VeskDragInterceptor(QQuickItem *parent = nullptr);
    void setHandlers(Over over, Exit exit, Drop drop);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void answer(QDropEvent *event);

    Over m_over;
    Exit m_exit;
    Drop m_drop;
};
