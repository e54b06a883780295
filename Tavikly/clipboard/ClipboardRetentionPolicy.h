// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QUuid>
#include <QtGlobal>

//! What retention needs to know of one stored record.
struct ClipboardRetentionCandidate {
    QUuid id;
    QDateTime createdAt;
    bool isPinned = false;
    //! The size of the record's sealed box.
    qint64 byteCount = 0;

    bool operator==(const ClipboardRetentionCandidate &) const = default;
};

/*!
 * \brief The limits of the clipboard history.
 *
 * Count, age and unpinned size bound the unpinned records only; the hard cap bounds the sealed
 * bytes of all records together, pinned ones included, and is enforced by the store's insert.
 */
struct ClipboardRetentionPolicy {
    qint64 maximumItemCount = 0;
    //! Seconds.
    double maximumAge = 0;
    qint64 maximumUnpinnedBytes = 0;
    qint64 hardMaximumBytes = 0;

    bool operator==(const ClipboardRetentionPolicy &) const = default;

    //! 500 items, 30 days, 250 MiB unpinned, 1 GiB over all records.
    [[nodiscard]] static constexpr ClipboardRetentionPolicy standard()
    {
        return {500, 2'592'000, 262'144'000, 1'073'741'824};
    }

    /*!
     * \brief The ids of the unpinned records to drop at \a now: older than the age limit, then
     * the oldest past the count limit, then the oldest while the rest is over the size limit.
     *
     * Pure. Candidates of equal createdAt keep their input order, so the later one counts as
     * older. A record created exactly at the age cut-off stays; one dated in the future sorts
     * as the newest and never expires by age. Pinned records are never named and count toward
     * no limit.
     */
    [[nodiscard]] QSet<QUuid> expiredIdentifiers(const QList<ClipboardRetentionCandidate> &candidates, const QDateTime &now) const;
};
