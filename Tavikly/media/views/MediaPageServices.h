// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class MediaControlling;
class Scheduler;

/*!
 * \brief What the notch's media page, its home card and their transport buttons reach: the media
 * service the package publishes (absent: nothing to show, a press does nothing) and the clock
 * the progress row reads.
 *
 * Made for the notch's views, which own it. Main thread only.
 */
class MediaPageServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The media package makes the media page's services.")

public:
    MediaPageServices(MediaControlling *media, Scheduler &scheduler, QObject *parent = nullptr);

    [[nodiscard]] MediaControlling *media() const { return m_media; }

    //! Names \a snapshot's track (a MediaSessionSnapshot): equal for the same track, another for the next; empty for anything else.
    Q_INVOKABLE QString identityOf(const QVariant &snapshot) const;
    //! The progress row of \a snapshot (a MediaSessionSnapshot) now (NotchMediaProgress), or undefined.
    Q_INVOKABLE QVariant progressNow(const QVariant &snapshot) const;
    //! Milliseconds until that row next looks different with its bar \a barPixels wide (NotchMediaProgress::untilChange), or -1 while it stands.
    Q_INVOKABLE int progressChangeDelay(const QVariant &snapshot, qreal barPixels) const;

private:
    QPointer<MediaControlling> m_media;
    Scheduler &m_scheduler;
};
