// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MediaSessionSnapshot.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class MediaControlling;
class MediaPageServices;

/*!
 * \brief What the notch's media page and its transport buttons read and do: the media service's
 * snapshot and status as it publishes them, and its transport commands.
 *
 * The service is the one the page's services hold; without one there is nothing to show and a
 * press does nothing. Main thread only.
 */
class NotchMediaModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(MediaPageServices *services READ services WRITE setServices NOTIFY servicesChanged)
    //! The published snapshot (MediaSessionSnapshot), or undefined when nothing plays.
    Q_PROPERTY(QVariant snapshot READ snapshotValue NOTIFY snapshotChanged)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY snapshotChanged)
    //! Names the track: equal for the same track, another for the next; empty without one.
    Q_PROPERTY(QString identity READ identity NOTIFY snapshotChanged)
    //! "pause.fill" while the snapshot plays, else "play.fill".
    Q_PROPERTY(QString playPauseSymbol READ playPauseSymbol NOTIFY snapshotChanged)
    //! The media service's status line ("Nothing playing" at first and without a service).
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

public:
    explicit NotchMediaModel(QObject *parent = nullptr);

    [[nodiscard]] static QString playPauseSymbolOf(const std::optional<MediaSessionSnapshot> &snapshot);

    [[nodiscard]] MediaPageServices *services() const;
    void setServices(MediaPageServices *services);

    [[nodiscard]] QVariant snapshotValue() const;
    [[nodiscard]] bool hasSnapshot() const;
    [[nodiscard]] QString identity() const;
    [[nodiscard]] QString playPauseSymbol() const;
    [[nodiscard]] QString status() const;

    //! Sends "previous", "playPause" or "next" to the playing source; anything else does nothing.
    Q_INVOKABLE void perform(const QString &command);

Q_SIGNALS:
    void servicesChanged();
    void snapshotChanged();
    void statusChanged();

private:
    [[nodiscard]] const std::optional<MediaSessionSnapshot> &current() const;

    QPointer<MediaPageServices> m_services;
    QPointer<MediaControlling> m_media;
    QMetaObject::Connection m_snapshotConnection;
    QMetaObject::Connection m_statusConnection;
};
