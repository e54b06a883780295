// SPDX-License-Identifier: GPL-3.0-or-later
#include "CoarseRelativeTime.h"
#include "ManualScheduler.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using CoarseRelativeTimeText::coarseDescription;
using CoarseRelativeTimeText::shortDateFormat;

namespace {

// Naming the locale outright keeps the expected month names and field order the same whatever
// locale the machine runs under.
const QLocale english(QLocale::English, QLocale::UnitedStates);

// Builds a local date-time, at noon unless told otherwise. Noon leaves hours to spare on both
// sides, so taking off whole days lands on the expected calendar day even if a clock change shifts
// the result by an hour.
QDateTime at(int year, int month, int day, int hour = 12, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

} // namespace

// Checks the wording of a date's age in two layers. The table-driven tests call coarseDescription
// and shortDateFormat directly, with the moment and the locale passed in, so they depend on no
// clock. The timeline tests add time: a ManualScheduler moves only when advance() is called, and
// the wall clock handed to the timeline is a fixed start plus what the scheduler has advanced, so
// ticks and ages move together. pendingCount() then shows whether a tick is still scheduled.
class CoarseRelativeTimeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boundaries_data();
    void boundaries();
    void dates_data();
    void dates();
    void shortDateFormatFollowsTheLocale_data();
    void shortDateFormatFollowsTheLocale();
    void shortDateFormatOfAnyLongFormat_data();
    void shortDateFormatOfAnyLongFormat();
    void timelineRefreshesEveryMinuteWhileActive();
    void timelineRestartsWhenTheDateChanges();
    void timelinesOnOneClockAgree();
};

// The rows sit on both sides of each change of unit. Counts are cut down to whole units, not
// rounded: 119.9 s is 1.998 minutes and reads "1 min ago".
void CoarseRelativeTimeTest::boundaries_data()
{
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("expected");
    QTest::newRow("59.9 s") << qint64(59'900) << QStringLiteral("Just now");
    QTest::newRow("0 s") << qint64(0) << QStringLiteral("Just now");
    // A negative age puts the date after now, here by an hour. It reads as just now instead of
    // giving a negative count.
    QTest::newRow("future") << qint64(-3'600'000) << QStringLiteral("Just now");
    // The LL suffix is needed: 30 days are 2 592 000 000 ms, more than a 32-bit int holds.
    QTest::newRow("far future") << qint64(-30LL * 86'400'000) << QStringLiteral("Just now");
    QTest::newRow("60 s") << qint64(60'000) << QStringLiteral("1 min ago");
    QTest::newRow("119.9 s") << qint64(119'900) << QStringLiteral("1 min ago");
    QTest::newRow("3599 s") << qint64(3'599'000) << QStringLiteral("59 min ago");
    QTest::newRow("3600 s") << qint64(3'600'000) << QStringLiteral("1 hr ago");
    QTest::newRow("5 h") << qint64(5 * 3'600'000) << QStringLiteral("5 hr ago");
    // 86 399 s are 23.9997 hours, so the hour count stays at 23 until the full day is reached.
    QTest::newRow("86399 s") << qint64(86'399'000) << QStringLiteral("23 hr ago");
    QTest::newRow("86400 s") << qint64(86'400'000) << QStringLiteral("1 d ago");
    QTest::newRow("7 d less 1 s") << qint64(7 * 86'400'000LL - 1000) << QStringLiteral("6 d ago");
    // At exactly seven days the count gives way to a date: 15 June less 7 days is 8 June, in the
    // same year, so no year is shown.
    QTest::newRow("7 d") << qint64(7 * 86'400'000LL) << QStringLiteral("Jun 8");
}

void CoarseRelativeTimeTest::boundaries()
{
    QFETCH(qint64, elapsedMs);
    QFETCH(QString, expected);
    const QDateTime now = at(2026, 6, 15);
    // The age is subtracted from now, so a positive elapsedMs lies in the past.
    QCOMPARE(coarseDescription(now.addMSecs(-elapsedMs), now, english), expected);
}

void CoarseRelativeTimeTest::dates_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("expected");
    QTest::newRow("8 days, same year") << at(2026, 3, 2) << at(2026, 3, 10) << QStringLiteral("Mar 2");
    // The calendar year decides whether the year is written, not the distance: these dates are
    // eight days apart and still need it.
    QTest::newRow("8 days, across New Year") << at(2025, 12, 28) << at(2026, 1, 5) << QStringLiteral("Dec 28, 2025");
    // The counterpart: 290 days apart, but within one year, so the year is left out.
    QTest::newRow("two-digit day") << at(2026, 1, 15) << at(2026, 11, 1) << QStringLiteral("Jan 15");
    QTest::newRow("years ago") << at(2019, 7, 4) << at(2026, 7, 4) << QStringLiteral("Jul 4, 2019");
}

void CoarseRelativeTimeTest::dates()
{
    QFETCH(QDateTime, date);
    QFETCH(QDateTime, now);
    QFETCH(QString, expected);
    QCOMPARE(coarseDescription(date, now, english), expected);
}

void CoarseRelativeTimeTest::shortDateFormatFollowsTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("withYear");
    QTest::addColumn<QString>("withoutYear");
    const QDate day(2025, 12, 4);
    QTest::newRow("en_US") << english << QStringLiteral("Dec 4, 2025") << QStringLiteral("Dec 4");
    QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << QStringLiteral("4 Dec 2025") << QStringLiteral("4 Dec");
    // The character after the year belongs to it and goes with it, while those after the month and
    // the day stay.
    QTest::newRow("ja_JP") << QLocale(QLocale::Japanese, QLocale::Japan) << QStringLiteral("2025年12月4日") << QStringLiteral("12月4日");
}

// The format is checked through the text it produces. The day has one digit, so a format that pads
// days to two would show "04" and fail.
void CoarseRelativeTimeTest::shortDateFormatFollowsTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, withYear);
    QFETCH(QString, withoutYear);
    const QDate day(2025, 12, 4);
    QCOMPARE(locale.toString(day, shortDateFormat(locale, true)), withYear);
    QCOMPARE(locale.toString(day, shortDateFormat(locale, false)), withoutYear);
    // No weekday and no full month name survive in any locale.
    QVERIFY(!shortDateFormat(locale, true).contains(QLatin1String("ddd")));
    QVERIFY(!shortDateFormat(locale, true).contains(QLatin1String("MMMM")));
}

// This overload takes the long format itself, so a row can put the weekday and the year anywhere
// without needing a locale that does so.
void CoarseRelativeTimeTest::shortDateFormatOfAnyLongFormat_data()
{
    // Long formats whose last field goes with the separator before it: the walk must not read
    // past the shortened list. Dates are written in English, a Thursday, 4 December 2025.
    QTest::addColumn<QString>("longFormat");
    QTest::addColumn<QString>("withYear");
    QTest::addColumn<QString>("withoutYear");
    QTest::newRow("year last (en_US)") << QStringLiteral("dddd, MMMM d, yyyy") << QStringLiteral("Dec 4, 2025") << QStringLiteral("Dec 4");
    QTest::newRow("year last, day first") << QStringLiteral("dddd d MMMM yyyy") << QStringLiteral("4 Dec 2025") << QStringLiteral("4 Dec");
    // The dot belongs to the day, so it stays when the year goes.
    QTest::newRow("year last after a dot") << QStringLiteral("dddd, d. MMMM yyyy") << QStringLiteral("4. Dec 2025") << QStringLiteral("4. Dec");
    QTest::newRow("weekday last") << QStringLiteral("d MMMM yyyy, dddd") << QStringLiteral("4 Dec 2025") << QStringLiteral("4 Dec");
    // Taking the weekday out of the middle must leave one separator, not two, between the day and
    // the year.
    QTest::newRow("weekday and year last") << QStringLiteral("MMMM d, dddd, yyyy") << QStringLiteral("Dec 4, 2025") << QStringLiteral("Dec 4");
    // With the year gone, the space after it must go too, or the text would begin with a blank.
    QTest::newRow("year first") << QStringLiteral("yyyy MMMM d, dddd") << QStringLiteral("2025 Dec 4") << QStringLiteral("Dec 4");
    QTest::newRow("year with a suffix") << QStringLiteral("yyyy'x' MMMM d") << QStringLiteral("2025x Dec 4") << QStringLiteral("Dec 4");
    // Nothing is left once the only field is dropped, so the format and the text made from it are
    // empty.
    QTest::newRow("year alone") << QStringLiteral("yyyy") << QStringLiteral("2025") << QString();
}

void CoarseRelativeTimeTest::shortDateFormatOfAnyLongFormat()
{
    QFETCH(QString, longFormat);
    QFETCH(QString, withYear);
    QFETCH(QString, withoutYear);
    const QDate day(2025, 12, 4);
    QCOMPARE(english.toString(day, shortDateFormat(longFormat, true)), withYear);
    QCOMPARE(english.toString(day, shortDateFormat(longFormat, false)), withoutYear);
}

void CoarseRelativeTimeTest::timelineRefreshesEveryMinuteWhileActive()
{
    ManualScheduler scheduler;
    const QDateTime start = at(2026, 6, 15);
    // The lambda holds the scheduler and the start by reference, so both are declared before the
    // timeline that calls it.
    auto wallClock = [&] { return start.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(scheduler.elapsed()).count()); };
    CoarseRelativeTimeTimeline timeline(scheduler, wallClock, english);
    // The spy is connected before setDate so that the first text is counted as well.
    QSignalSpy texts(&timeline, &CoarseRelativeTimeTimeline::textChanged);

    // 30 s old when shown: "Just now", and it stays so until the next tick, a minute later,
    // although the date turns 60 s old on the way.
    timeline.setDate(start.addSecs(-30));
    QCOMPARE(timeline.text(), QStringLiteral("Just now"));
    // The date is now 89 s old, but no tick has come since it was set.
    scheduler.advance(59s);
    QCOMPARE(timeline.text(), QStringLiteral("Just now"));
    scheduler.advance(1s);
    QCOMPARE(timeline.text(), QStringLiteral("1 min ago"));
    // 59 more ticks bring the age to 3630 s, which reads as one hour.
    scheduler.advance(60s * 59);
    QCOMPARE(timeline.text(), QStringLiteral("1 hr ago"));
    // One change at setDate and one for each of the 60 ticks: 1 to 59 minutes, then the hour, each
    // a new text.
    QCOMPARE(texts.count(), 61); // once a minute, the first text included
    QCOMPARE(scheduler.pendingCount(), 1);

    // Hidden, it schedules nothing; shown again, it starts afresh at once.
    timeline.setActive(false);
    QCOMPARE(scheduler.pendingCount(), 0);
    // A day passes while hidden and the text stands still. On return the age is 90 030 s, hence "1
    // d ago" at once.
    scheduler.advance(60s * 60 * 24);
    QCOMPARE(timeline.text(), QStringLiteral("1 hr ago"));
    timeline.setActive(true);
    QCOMPARE(timeline.text(), QStringLiteral("1 d ago"));
    QCOMPARE(scheduler.pendingCount(), 1);
}

void CoarseRelativeTimeTest::timelineRestartsWhenTheDateChanges()
{
    ManualScheduler scheduler;
    const QDateTime start = at(2026, 6, 15);
    auto wallClock = [&] { return start.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(scheduler.elapsed()).count()); };
    CoarseRelativeTimeTimeline timeline(scheduler, wallClock, english);
    QVERIFY(timeline.text().isEmpty());
    QCOMPARE(scheduler.pendingCount(), 0); // nothing to show without a date

    timeline.setDate(start.addSecs(-120));
    scheduler.advance(30s);
    // Only 30 s have passed, so no tick has come and this is still the text set at the start.
    QCOMPARE(timeline.text(), QStringLiteral("2 min ago"));
    timeline.setDate(start.addDays(-10));
    // The new date shows at once, without waiting for the tick that was due in 30 s.
    QCOMPARE(timeline.text(), QStringLiteral("Jun 5"));
    // One timeline only: the earlier one was cancelled.
    QCOMPARE(scheduler.pendingCount(), 1);
}

// A row shown before its detail: both read the clock's one moment, so a date 50 s old reads
// "Just now" in both until the next tick, however late the detail came.
void CoarseRelativeTimeTest::timelinesOnOneClockAgree()
{
    ManualScheduler scheduler;
    const QDateTime start = at(2026, 6, 15);
    // The clock is declared before the timelines that use it, so it is destroyed after them.
    RelativeTimeClock clock(scheduler, [&] {
        return start.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(scheduler.elapsed()).count());
    });
    const QDateTime copied = start.addSecs(-50);
    CoarseRelativeTimeTimeline row(clock, english);
    row.setDate(copied);
    QCOMPARE(row.text(), QStringLiteral("Just now"));

    scheduler.advance(30s);
    CoarseRelativeTimeTimeline detail(clock, english);
    detail.setDate(copied);
    // By the wall clock the date is 80 s old by now, which would read "1 min ago". The detail
    // takes the moment the clock read when the row was shown, at which the date was 50 s old.
    QCOMPARE(detail.text(), QStringLiteral("Just now"));
    QCOMPARE(scheduler.pendingCount(), 1); // one clock ticks for both

    scheduler.advance(30s);
    QCOMPARE(row.text(), QStringLiteral("1 min ago"));
    QCOMPARE(detail.text(), QStringLiteral("1 min ago"));

    // The row hidden, the detail still ticks; both hidden, nothing ticks, and the next one shown
    // reads the wall clock afresh.
    row.setActive(false);
    // The tick at 120 s makes the age 170 s for the detail. The hidden row keeps the text of the
    // tick before.
    scheduler.advance(60s);
    QCOMPARE(detail.text(), QStringLiteral("2 min ago"));
    QCOMPARE(row.text(), QStringLiteral("1 min ago"));
    detail.setActive(false);
    QCOMPARE(scheduler.pendingCount(), 0);
    scheduler.advance(60s * 60);
    row.setActive(true);
    // 3720 s after the start the date is 3770 s old. The row reads this without waiting for a
    // tick, because the clock had stopped and starts again here.
    QCOMPARE(row.text(), QStringLiteral("1 hr ago"));
    detail.setActive(true);
    QCOMPARE(detail.text(), QStringLiteral("1 hr ago"));
    QCOMPARE(scheduler.pendingCount(), 1);
}

// No window is needed here, so the tests run on a QCoreApplication.
QTEST_GUILESS_MAIN(CoarseRelativeTimeTest)
#include "CoarseRelativeTimeTest.moc"
