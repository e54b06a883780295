// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

/*!
 * \brief The normalised identity of a track, by which a new track is told from the same one.
 *
 * The texts are trimmed and lower-cased and the length is in whole seconds, so pausing,
 * seeking, a new cover or a reading that differs by a fraction of a second keeps the identity;
 * the same title from another source is another identity. Made by MediaSessionSnapshot::identity().
 */
struct MediaSessionIdentity {
    QString sourceIdentifier;
    QString title;
    QString artist;
    std::optional<qint64> durationSeconds;

    bool operator==(const MediaSessionIdentity &) const = default;

    //! The identity as one text: equal for the same track, another for the next (what a view keys its content on).
    [[nodiscard]] QString key() const
    {
        const QChar separator(0x1f);
        return sourceIdentifier + separator + title + separator + artist + separator
            + (durationSeconds ? QString::number(*durationSeconds) : QString());
    }
};

inline size_t qHash(const MediaSessionIdentity &identity, size_t seed = 0) noexcept
{
    return qHashMulti(seed, identity.sourceIdentifier, identity.title, identity.artist, identity.durationSeconds.has_value(),
                      identity.durationSeconds.value_or(0));
}
