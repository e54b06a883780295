// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RelativeTimeClock.h"
#include "scheduler/Scheduler.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QPointer>

#include <functional>
#include <memory>

namespace CoarseRelativeTimeText
{
/*!
 * \brief How long ago a moment was, coarsely: "Just now", whole minutes, hours or days, and a
 * short date in \a locale once it is a week old.
 *
 * Moments in the future read "Just now". The date leaves out the year when \a date falls in
 * the same year as \a now (both in local time).
 */
[[nodiscard]] QString coarseDescription(const QDateTime &date, const QDateTime &now, const QLocale &locale = QLocale());

/*!
 * \brief The locale's abbreviated month-and-day format, with or without the year.
 *
 * Derived from the locale's long date format: the weekday goes, a full month name is abbreviated, and
 * without \a withYear the year goes too, each with the separator or suffix that belongs to it
 * ("MMM d, yyyy" and "MMM d" in American English, "yyyy年M月d日" and "M月d日" in Japanese).
 */
[[nodiscard]] QString shortDateFormat(const QLocale &locale, bool withYear);
//! The same, derived from the long date format \a longFormat (QLocale's format syntax).
[[nodiscard]] QString shortDateFormat(const QString &longFormat, bool withYear);
} // namespace CoarseRelativeTimeText

/*!
 * \brief The text of a coarse relative time, kept current while it is shown.
 *
 * The text is told against a RelativeTimeClock's now: whenever the date is set or the timeline
 * becomes active, and at each of the clock's ticks (every 60 seconds); between ticks it does not
 * change. Timelines on one clock read the same moment, so two texts of one date agree, however
 * far apart they were shown. An inactive timeline does not watch its clock. The view's
 * "CoarseRelativeTimeText" is built on it, on the views' shared clock.
 */
class CoarseRelativeTimeTimeline : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY dateChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    using WallClock = std::function<QDateTime()>;
    static constexpr std::chrono::seconds refreshInterval = RelativeTimeClock::interval;

    //! As views make it: on the clock installed on its engine (DesignContext); without one the text stays empty.
    explicit CoarseRelativeTimeTimeline(QObject *parent = nullptr);
    //! On a clock of its own over \a scheduler (which must outlive it) and \a wallClock, in \a locale.
    CoarseRelativeTimeTimeline(Scheduler &scheduler, WallClock wallClock, QLocale locale = QLocale(), QObject *parent = nullptr);
    //! On \a clock, shared with other timelines, in \a locale.
    explicit CoarseRelativeTimeTimeline(RelativeTimeClock &clock, QLocale locale = QLocale(), QObject *parent = nullptr);
    ~CoarseRelativeTimeTimeline() override;

    [[nodiscard]] QDateTime date() const { return m_date; }
    void setDate(const QDateTime &date);
    [[nodiscard]] bool isActive() const { return m_active; }
    void setActive(bool active);
    [[nodiscard]] QString text() const { return m_text; }

    void classBegin() override;
    void componentComplete() override {}

Q_SIGNALS:
    void dateChanged();
    void activeChanged();
    void textChanged();

private:
    CoarseRelativeTimeTimeline(RelativeTimeClock *clock, QLocale locale, QObject *parent);
    void follow(RelativeTimeClock *clock);
    void restart();
    void stopWatching();
    void updateText();

    std::unique_ptr<RelativeTimeClock> m_ownClock;
    QPointer<RelativeTimeClock> m_clock;
    QLocale m_locale;
    QDateTime m_date;
    bool m_active = true;
    bool m_watching = false;
    QString m_text;
};
