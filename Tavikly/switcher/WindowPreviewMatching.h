// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/Rect.h"

#include <QList>
#include <QString>

#include <optional>

/*!
 * \brief Which window of the capture layer's list a catalogued window is, when the capture
 * layer does not list the catalogue's window number.
 *
 * A pure computation: candidates are related by bundle identifier (equal, or one continuing the
 * other after a dot) or process; each related one scores 4 × the overlap of the frames plus a
 * title bonus (1.5 for the trimmed title exactly, 0.6 for one containing the other in any
 * letter case); the best, first listed among equals, wins when it scores at least 0.45.
 */
namespace WindowPreviewMatching
{
struct Candidate {
    qint64 windowID = 0;
    std::optional<QString> bundleIdentifier;
    //! 0 when the window has no owning application.
    qint32 processIdentifier = 0;
    //! Used as given, never trimmed.
    QString title;
    //! In the catalogued frame's coordinates.
    Rect frame;

    bool operator==(const Candidate &) const = default;
};

inline constexpr double acceptedScore = 0.45;

//! Intersection over union of \a a and \a b; 0 when they do not meet or the union is at most 1.
[[nodiscard]] double overlapRatio(const Rect &a, const Rect &b);

//! The windowID of the candidate that is the catalogued window, or nothing.
[[nodiscard]] std::optional<qint64> bestMatch(qint64 windowID, const std::optional<QString> &bundleIdentifier, qint32 processIdentifier,
                                              const QString &title, const Rect &frame, const QList<Candidate> &candidates);
} // namespace WindowPreviewMatching
