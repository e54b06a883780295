// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MediaChangeEvent.h"
#include "MediaCommand.h"
#include "MediaObservationMode.h"
#include "MediaSessionSnapshot.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

/*!
 * \brief What other features may do with what plays now: read the published snapshot and status
 * line, send a transport command, say how closely to follow, and hear of a new track.
 *
 * The media package publishes its service under this type. Main thread only.
 */
class MediaControlling : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant snapshot READ snapshotValue NOTIFY snapshotChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

public:
    static inline const QString nothingPlayingStatus = QStringLiteral("Nothing playing");

    using QObject::QObject;
    ~MediaControlling() override;

    //! The published snapshot; none while nothing plays.
    [[nodiscard]] virtual const std::optional<MediaSessionSnapshot> &snapshot() const = 0;
    [[nodiscard]] QVariant snapshotValue() const;
    //! The status line ("Nothing playing", …).
    [[nodiscard]] virtual QString status() const = 0;
    //! Reads the sources again and publishes.
    virtual void refresh() = 0;
    //! Sends \a command to the source of the published snapshot.
    virtual void perform(MediaCommand command) = 0;
    //! How closely to follow what plays; the same mode again does nothing.
    virtual void setObservationMode(MediaObservationMode mode) = 0;

    //! Called when a different track starts playing; set by the one owner that follows it.
    std::function<void(const MediaChangeEvent &)> onPlayingItemChanged;
    //! Called after every publication, with the published snapshot or none; set by the same owner.
    std::function<void(const std::optional<MediaSessionSnapshot> &)> onSnapshotUpdated;

Q_SIGNALS:
    void snapshotChanged();
    void statusChanged();
};
