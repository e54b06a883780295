// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MediaCommand.h"
#include "MediaSessionSnapshot.h"

#include <QString>

#include <functional>
#include <optional>

/*!
 * \brief One now-playing source, as the media service reads it.
 *
 * The system source (the MPRIS players, as the now-playing layer keeps them), Spotify and Music through the script runner,
 * and four browsers' tabs. Main thread only; a slow source does its work elsewhere and answers
 * back on the main thread.
 */
class MediaSessionProviding
{
public:
    using SnapshotHandler = std::function<void(std::optional<MediaSessionSnapshot>)>;

    virtual ~MediaSessionProviding() = default;

    //! Stable id of the source; the snapshot's sourceIdentifier.
    [[nodiscard]] virtual QString identifier() const = 0;
    [[nodiscard]] virtual QString sourceName() const = 0;
    //! The source may be read only while enhanced media detection is on.
    [[nodiscard]] virtual bool requiresEnhancedDetection() const = 0;
    //! A diagnostic line for the settings.
    [[nodiscard]] virtual QString status() const = 0;
    //! The source can answer now (its application runs).
    [[nodiscard]] virtual bool isAvailable() const = 0;
    //! Reading it is slow: the media service reads it apart from the others.
    [[nodiscard]] virtual bool isSlow() const = 0;
    //! What the source plays now, or nothing to show.
    [[nodiscard]] virtual std::optional<MediaSessionSnapshot> snapshot() = 0;
    //! The same reading, answered later on the main thread through \a done, exactly once.
    virtual void slowSnapshot(SnapshotHandler done) = 0;
    //! Performs \a command; true when the source took it.
    virtual bool send(MediaCommand command) = 0;

    /*!
     * \brief Set by the reader: called on the main thread when the source has more to show than
     * its last reading gave (a cover read after the track was reported). The source is read anew.
     */
    std::function<void()> onChanged;
};
