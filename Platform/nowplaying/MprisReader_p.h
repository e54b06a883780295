// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Not part of the layer's interface: the MPRIS layer's side on the bus, on a thread of its own.

#include "nowplaying/MprisProperties_p.h"

#include <QDBusConnection>
#include <QObject>

class QDBusMessage;

/*!
 * \brief Hears the bus's and the players' signals and sends the layer's calls, on the thread it
 * lives on, and reads there what comes back, so that what a player sends, however large, is read
 * and cut to bounds (MprisProperties::read) before the main thread sees it.
 *
 * Knows nothing of the layer's players: it says who sent what (a signal's sender by its unique
 * name, an answer by the id of its call) and the layer matches it to a player on its own thread.
 * Everything passes this one thread, so the layer hears it in the order the bus delivered it.
 */
class MprisReader final : public QObject
{
    Q_OBJECT

public:
    //! Calls \a bus; a player answering none within \a callTimeoutMs counts as not answering.
    MprisReader(QDBusConnection bus, int callTimeoutMs);

    //! Follows NameOwnerChanged of players' names, PropertiesChanged and Seeked; any thread.
    void follow();
    //! Sends \a call and says answered() or failed() with \a id; on the reader's thread.
    void ask(quint64 id, const QDBusMessage &call);

Q_SIGNALS:
    //! A player's name changed owner; an empty owner is none.
    void nameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);
    //! PropertiesChanged of one of MPRIS's interfaces; \a invalidates: some came without their value.
    void propertiesChanged(const QString &sender, const MprisProperties::Values &values, bool invalidates);
    //! Seeked, as the value of Position.
    void seeked(const QString &sender, const MprisProperties::Values &values);
    //! Call \a id answered: a GetAll's or Get's properties as \a values, nothing of another call.
    void answered(quint64 id, const MprisProperties::Values &values);
    //! Call \a id failed or timed out; \a error cleaned and cut.
    void failed(quint64 id, const QString &error);

private Q_SLOTS:
    void readNameOwnerChanged(const QDBusMessage &message);
    void readPropertiesChanged(const QDBusMessage &message);
    void readSeeked(const QDBusMessage &message);

private:
    QDBusConnection m_bus;
    int m_callTimeoutMs;
};
