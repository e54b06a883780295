// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarDayTexts.h"
#include "CalendarEventSummary.h"
#include "CalendarPageModel.h"
#include "CalendarPageServices.h"

#include <QTest>

Q_DECLARE_METATYPE(PermissionState)
Q_DECLARE_METATYPE(std::optional<PermissionState>)
Q_DECLARE_METATYPE(CalendarPageModel::Content)

// What the calendar page shows and says: which content it chooses, its dates and times in
// three locales, and its header launcher's spoken label.
class CalendarPageContentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void calendarPageChoice_data()
    {
        QTest::addColumn<bool>("beingRequested");
        QTest::addColumn<std::optional<PermissionState>>("recorded");
        QTest::addColumn<bool>("refreshed");
        QTest::addColumn<bool>("hasEvents");
        QTest::addColumn<CalendarPageModel::Content>("content");
        using C = CalendarPageModel::Content;
        const std::optional<PermissionState> none;
        const std::optional<PermissionState> granted = PermissionState::granted;
        const std::optional<PermissionState> denied = PermissionState::denied;
        // The waiting card wins over a recorded state and over a finished refresh.
        QTest::newRow("asking, denied, refreshed") << true << denied << true << true << C::waiting;
        QTest::newRow("asking, nothing recorded") << true << none << false << false << C::waiting;
        QTest::newRow("denied, refreshed with events") << false << denied << true << true << C::accessStatus;
        QTest::newRow("not requested") << false << std::optional(PermissionState::notRequested) << false << false << C::accessStatus;
        // No recorded state counts as granted.
        QTest::newRow("nothing recorded, not refreshed") << false << none << false << true << C::loading;
        QTest::newRow("nothing recorded, events") << false << none << true << true << C::events;
        QTest::newRow("granted, events") << false << granted << true << true << C::events;
        QTest::newRow("granted, no events") << false << granted << true << false << C::empty;
        QTest::newRow("granted, not refreshed") << false << granted << false << false << C::loading;
    }
    void calendarPageChoice()
    {
        QFETCH(bool, beingRequested);
        QFETCH(std::optional<PermissionState>, recorded);
        QFETCH(bool, refreshed);
        QFETCH(bool, hasEvents);
        QFETCH(CalendarPageModel::Content, content);
        QCOMPARE(CalendarPageModel::choose(beingRequested, recorded, refreshed, hasEvents), content);
    }

    void dateTitleLeavesTheYearOut_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("title");
        // The year at the end, with the quoted word before it or after it.
        QTest::newRow("es_ES") << "es_ES" << "lunes, 14 de diciembre";
        QTest::newRow("ru_RU") << "ru_RU" << QString::fromUtf8("понедельник, 14 декабря");
        // The year first, with what follows it up to the month: its sign, or a quoted word.
        QTest::newRow("ja_JP") << "ja_JP" << QString::fromUtf8("12月14日月曜日");
        QTest::newRow("lt_LT") << "lt_LT" << QString::fromUtf8("gruodžio 14 d., pirmadienis");
        QTest::newRow("lv_LV") << "lv_LV" << QString::fromUtf8("pirmdiena, 14. decembris");
    }
    void dateTitleLeavesTheYearOut()
    {
        QFETCH(QString, locale);
        QFETCH(QString, title);
        QCOMPARE(CalendarPageModel::dateTitle(QDate(2026, 12, 14), QLocale(locale)), title);
    }

    void calendarTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("weekday");
        QTest::addColumn<QString>("morning");
        QTest::addColumn<QString>("evening");
        QTest::newRow("en_US") << "en_US" << "Monday, December 14" << "MON" << "9:05 AM" << "9:30 PM";
        QTest::newRow("de_DE") << "de_DE" << "Montag, 14. Dezember" << "MO." << "09:05" << "21:30";
        // Its short form has seconds; the page leaves them out.
        QTest::newRow("C") << "C" << "Monday, 14 December" << "MON" << "09:05" << "21:30";
    }
    void calendarTexts()
    {
        QFETCH(QString, locale);
        QFETCH(QString, title);
        QFETCH(QString, weekday);
        QFETCH(QString, morning);
        QFETCH(QString, evening);
        const QLocale in(locale);
        const QDate day(2026, 12, 14);
        QCOMPARE(CalendarPageModel::dateTitle(day, in), title);
        QCOMPARE(CalendarDayTexts::weekdayShortText(day, in), weekday);
        // Events come in UTC; the page writes the local time.
        CalendarEventSummary event{QStringLiteral("e"), QStringLiteral("Stand-up"),
                                   QDateTime(day, QTime(9, 5)).toUTC(), QDateTime(day, QTime(9, 30)).toUTC(), false};
        QCOMPARE(CalendarPageModel::timeText(event, in), morning);
        event.startDate = QDateTime(day, QTime(21, 30)).toUTC();
        QCOMPARE(CalendarPageModel::timeText(event, in), evening);
        event.isAllDay = true;
        QCOMPARE(CalendarPageModel::timeText(event, in), QStringLiteral("All day"));
    }

    // Today as the locale writes a long date, without the year, whether the year ends the
    // format, opens it or has words of its own.
    void calendarLauncherLabel_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("hasNextEvent");
        QTest::addColumn<QString>("label");
        QTest::newRow("en_US") << "en_US" << false << "Open Calendar, Monday, December 14";
        QTest::newRow("en_US, an event coming") << "en_US" << true << "Open Calendar, Monday, December 14, upcoming event available";
        QTest::newRow("de_DE") << "de_DE" << false << "Open Calendar, Montag, 14. Dezember";
        QTest::newRow("pt_BR") << "pt_BR" << false << "Open Calendar, segunda-feira, 14 de dezembro";
        QTest::newRow("ru_RU") << "ru_RU" << false << "Open Calendar, понедельник, 14 декабря";
        QTest::newRow("ja_JP") << "ja_JP" << true << "Open Calendar, 12月14日月曜日, upcoming event available";
        QTest::newRow("hu_HU") << "hu_HU" << false << "Open Calendar, december 14., hétfő";
    }
    void calendarLauncherLabel()
    {
        QFETCH(QString, locale);
        QFETCH(bool, hasNextEvent);
        QFETCH(QString, label);
        QCOMPARE(CalendarPageServices::launcherLabel(QDate(2026, 12, 14), hasNextEvent, QLocale(locale)), label);
    }
};

QTEST_MAIN(CalendarPageContentTest)
#include "CalendarPageContentTest.moc"
