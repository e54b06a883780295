// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MediaSessionSnapshot.h"

#include "scheduler/Scheduler.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

/*!
 * \brief The home media card's progress row at one moment: the elapsed and length texts and
 * what lies between them.
 *
 * Made from the snapshot and the time alone, so a redraw never reaches the media service.
 */
struct NotchMediaProgress {
    Q_GADGET
    QML_VALUE_TYPE(notchMediaProgress)
    Q_PROPERTY(QString elapsedText MEMBER elapsedText CONSTANT)
    Q_PROPERTY(QString durationText MEMBER durationText CONSTANT)
    //! "empty", "bar" or "track".
    Q_PROPERTY(QString middle READ middleName CONSTANT)
    Q_PROPERTY(double fraction MEMBER fraction CONSTANT)

public:
    //! Between the two texts: nothing, a bar filled to the fraction, or the bar's track alone.
    enum class Middle { empty, bar, track };

    QString elapsedText;
    QString durationText;
    Middle middle = Middle::empty;
    //! How far the bar is filled, from 0 to 1.
    double fraction = 0;

    //! The row for \a snapshot at \a time; none when it knows neither position nor length.
    [[nodiscard]] static std::optional<NotchMediaProgress> at(const MediaSessionSnapshot &snapshot, Scheduler::TimePoint time);
    //! At most this many redraws a second, however short the track and wide the bar.
    static constexpr int mostRedrawsPerSecond = 30;
    /*!
     * How long after \a time the row drawn from \a snapshot next looks different: the elapsed
     * text at its next whole second, the bar filled to its next whole pixel of \a barPixels; never
     * sooner than 1 / mostRedrawsPerSecond s. None while it stands: paused, no position, or at
     * the end.
     */
    [[nodiscard]] static std::optional<Scheduler::Duration> untilChange(const MediaSessionSnapshot &snapshot, Scheduler::TimePoint time,
                                                                        double barPixels);

    [[nodiscard]] QString middleName() const;

    bool operator==(const NotchMediaProgress &) const = default;
};
