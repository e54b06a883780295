// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appwindows/WindowOcclusion.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;
class QWindow;

//! Whether \a window can be seen: exposed, neither hidden nor minimised, nor wholly covered by other windows (WindowOcclusion).
[[nodiscard]] bool windowIsSeen(const QWindow *window);

/*!
 * \brief Whether an item can be seen: visible with all its ancestors, none of them at zero
 * opacity, in a window that windowIsSeen().
 *
 * Followed as the item, its ancestors and its window change; `shownChanged` comes only when the
 * answer does. A window wholly covered by others counts as unseen where the X server tells it
 * (without a compositing manager) through the one occlusion watch the application hands in
 * (useOcclusion); without one no window counts as covered. Partly covered, it is seen. Main
 * thread only.
 */
class ItemShownWatch : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)

public:
    explicit ItemShownWatch(QObject *parent = nullptr);
    ~ItemShownWatch() override;

    [[nodiscard]] QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);
    [[nodiscard]] bool isShown() const { return m_shown; }
    //! The item's window, or null.
    [[nodiscard]] QQuickWindow *window() const;

    /*!
     * The occlusion watch every item watch and windowIsSeen() read (null: none); handed in by
     * the application before any view is made, and taken back before it goes.
     */
    static void useOcclusion(WindowOcclusion *occlusion);
    [[nodiscard]] static WindowOcclusion *occlusion();

Q_SIGNALS:
    void itemChanged();
    void shownChanged();
    //! The item moved to another window (or out of any).
    void windowChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    //! Follows the item's present ancestors and window afresh.
    void rewatch();
    void recheck();
    //! Follows the occlusion of native window \a window (0: none) in place of the one followed so far.
    void followOcclusion(WId window);

    QPointer<QQuickItem> m_item;
    QPointer<QWindow> m_window;
    QList<QMetaObject::Connection> m_connections;
    WId m_followedWindow = 0;
    //! The watch that follows it, so that it is released where it was followed.
    QPointer<WindowOcclusion> m_followedBy;
    bool m_shown = false;
};
