// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class Scheduler;
class ShelfManaging;

/*!
 * \brief What the notch's files page reads and does: the shelf, the scheduler its notices expire
 * on, the drop-target card its host lights during a file drag, and its arrival.
 *
 * Made by the shelf's package for the notch that hosts the page, as its \a host's child. The
 * lit card is the host's `highlightedDropTarget` property ("tray", "airDrop" or empty), followed
 * through that property's notification; a host without one lights none. Main thread only.
 */
class TrayPageServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shelf's package makes the files page's services.")
    Q_PROPERTY(QString highlightedDropTarget READ highlightedDropTarget NOTIFY highlightedDropTargetChanged)

public:
    //! \a shelf may be null (no shelf: an empty page); \a scheduler outlives this object.
    TrayPageServices(ShelfManaging *shelf, Scheduler &scheduler, QObject *host);

    [[nodiscard]] ShelfManaging *shelf() const { return m_shelf; }
    [[nodiscard]] Scheduler &scheduler() const { return m_scheduler; }
    [[nodiscard]] QString highlightedDropTarget() const;

    //! The page has come into view: shelf items whose files are gone leave the shelf.
    Q_INVOKABLE void pageArrived();

Q_SIGNALS:
    void highlightedDropTargetChanged();

private:
    QPointer<ShelfManaging> m_shelf;
    Scheduler &m_scheduler;
    QPointer<QObject> m_host;
    QMetaProperty m_highlight;
};
