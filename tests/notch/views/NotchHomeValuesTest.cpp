// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchGeometry.h"
#include "NotchMediaProgress.h"
#include "NotchViewServices.h"

#include <QTest>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(MediaPlaybackState)

// The values the pinned notch's pages and header are drawn from: the media card's progress row
// at a moment, the home row's tiles and their widths, and the calendar launcher's spoken label.
class NotchHomeValuesTest : public QObject
{
    Q_OBJECT

    static constexpr Scheduler::TimePoint observed{std::chrono::hours(1)};

    //! A track whose position was read at \a observed.
    static MediaSessionSnapshot song(MediaPlaybackState state, std::optional<double> progress, std::optional<double> duration)
    {
        MediaSessionSnapshot snapshot;
        snapshot.title = QStringLiteral("Song");
        snapshot.playbackState = state;
        snapshot.progress = progress;
        snapshot.duration = duration;
        snapshot.lastObservedAt = observed;
        return snapshot;
    }

private Q_SLOTS:
    void progressRow_data()
    {
        QTest::addColumn<MediaPlaybackState>("state");
        QTest::addColumn<std::optional<double>>("progress");
        QTest::addColumn<std::optional<double>>("duration");
        QTest::addColumn<bool>("hasRow");
        QTest::addColumn<QString>("elapsed");
        QTest::addColumn<QString>("middle");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("length");
        const std::optional<double> none;
        QTest::newRow("neither") << MediaPlaybackState::playing << none << none << false << "" << "" << 0.0 << "";
        QTest::newRow("length only") << MediaPlaybackState::playing << none << std::optional(200.0) << true << "--:--" << "empty" << 0.0
                                     << "3:20";
        QTest::newRow("position only") << MediaPlaybackState::paused << std::optional(30.0) << none << true << "0:30" << "track" << 0.0
                                       << "--:--";
        // Observed 5 s before the redraw: 15, held at the length.
        QTest::newRow("playing past the end") << MediaPlaybackState::playing << std::optional(10.0) << std::optional(12.0) << true
                                              << "0:12" << "bar" << 1.0 << "0:12";
        QTest::newRow("playing midway") << MediaPlaybackState::playing << std::optional(10.0) << std::optional(60.0) << true << "0:15"
                                        << "bar" << 0.25 << "1:00";
        QTest::newRow("paused below zero") << MediaPlaybackState::paused << std::optional(-3.0) << none << true << "0:00" << "track"
                                           << 0.0 << "--:--";
        QTest::newRow("length zero") << MediaPlaybackState::paused << std::optional(5.0) << std::optional(0.0) << true << "0:05"
                                     << "track" << 0.0 << "0:00";
    }
    void progressRow()
    {
        QFETCH(MediaPlaybackState, state);
        QFETCH(std::optional<double>, progress);
        QFETCH(std::optional<double>, duration);
        QFETCH(bool, hasRow);
        QFETCH(QString, elapsed);
        QFETCH(QString, middle);
        QFETCH(double, fraction);
        QFETCH(QString, length);
        const MediaSessionSnapshot snapshot = song(state, progress, duration);
        const std::optional<NotchMediaProgress> row = NotchMediaProgress::at(snapshot, observed + 5s);
        QCOMPARE(row.has_value(), hasRow);
        if (!row)
            return;
        QCOMPARE(row->elapsedText, elapsed);
        QCOMPARE(row->middleName(), middle);
        QCOMPARE(row->fraction, fraction);
        QCOMPARE(row->durationText, length);
    }

    // When the row next looks different, so that it is redrawn then and only then.
    void progressRowChange_data()
    {
        QTest::addColumn<MediaPlaybackState>("state");
        QTest::addColumn<std::optional<double>>("progress");
        QTest::addColumn<std::optional<double>>("duration");
        QTest::addColumn<double>("barPixels");
        QTest::addColumn<double>("later");
        QTest::addColumn<std::optional<double>>("milliseconds");
        const std::optional<double> none;
        const MediaPlaybackState playing = MediaPlaybackState::playing;
        // An hour over 300 pixels: one every 12 s.
        QTest::newRow("the elapsed text turns first") << playing << std::optional(10.25) << std::optional(3600.0) << 300.0 << 0.0
                                                      << std::optional(750.0);
        // A minute over 600 pixels: one every 0.1 s.
        QTest::newRow("the bar's next pixel comes first") << playing << std::optional(10.02) << std::optional(60.0) << 600.0 << 0.0
                                                          << std::optional(80.0);
        QTest::newRow("30 a second at most") << playing << std::optional(1.0) << std::optional(2.0) << 600.0 << 0.0
                                             << std::optional(1000.0 / 30);
        QTest::newRow("no length: each second") << playing << std::optional(4.5) << none << 300.0 << 0.0 << std::optional(500.0);
        QTest::newRow("a fraction of a pixel wide: each second") << playing << std::optional(4.5) << std::optional(60.0) << 0.5 << 0.0
                                                                 << std::optional(500.0);
        QTest::newRow("paused: stands") << MediaPlaybackState::paused << std::optional(10.25) << std::optional(60.0) << 300.0 << 0.0
                                        << none;
        QTest::newRow("no position: stands") << playing << none << std::optional(60.0) << 300.0 << 0.0 << none;
        QTest::newRow("at the end: stands") << playing << std::optional(59.5) << std::optional(60.0) << 300.0 << 5.0 << none;
    }
    void progressRowChange()
    {
        QFETCH(MediaPlaybackState, state);
        QFETCH(std::optional<double>, progress);
        QFETCH(std::optional<double>, duration);
        QFETCH(double, barPixels);
        QFETCH(double, later);
        QFETCH(std::optional<double>, milliseconds);
        const MediaSessionSnapshot snapshot = song(state, progress, duration);
        const auto time = observed + std::chrono::duration_cast<Scheduler::Duration>(std::chrono::duration<double>(later));
        const std::optional<Scheduler::Duration> delay = NotchMediaProgress::untilChange(snapshot, time, barPixels);
        QCOMPARE(delay.has_value(), milliseconds.has_value());
        if (!delay)
            return;
        const double got = std::chrono::duration<double, std::milli>(*delay).count();
        QVERIFY2(std::abs(got - *milliseconds) < 0.01, qPrintable(QString::number(got)));
    }

    void homeRow_data()
    {
        QTest::addColumn<QString>("main");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<bool>("clipboard");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("mainWidth");
        QTest::addColumn<double>("clipboardWidth");
        QTest::addColumn<QList<qreal>>("otherWidths");
        QTest::addColumn<double>("slack");
        const QStringList camera{QStringLiteral("cameraMirror")};
        QTest::newRow("600, clipboard, camera beside") << "media" << camera << true << 600.0 << 245.0 << 299.0 << QList<qreal>{42} << 134.0;
        QTest::newRow("600, media alone") << "media" << QStringList() << false << 600.0 << 600.0 << 0.0 << QList<qreal>() << 355.0;
        QTest::newRow("400 overflows") << "media" << camera << true << 400.0 << 190.0 << 165.0 << QList<qreal>{42} << 0.0;
        QTest::newRow("camera main") << "cameraMirror" << QStringList() << false << 600.0 << 397.0 << 0.0 << QList<qreal>() << 355.0;
        QTest::newRow("no main") << "" << QStringList() << true << 600.0 << 0.0 << 600.0 - 7 - 245 << QList<qreal>() << 600.0 - 7 - 245 - 165;
    }
    void homeRow()
    {
        QFETCH(QString, main);
        QFETCH(QStringList, others);
        QFETCH(bool, clipboard);
        QFETCH(double, width);
        QFETCH(double, mainWidth);
        QFETCH(double, clipboardWidth);
        QFETCH(QList<qreal>, otherWidths);
        QFETCH(double, slack);
        const NotchHomeRow row(main, others, clipboard, width);
        QCOMPARE(row.mainWidth, mainWidth);
        QCOMPARE(row.clipboardWidth, clipboardWidth);
        QCOMPARE(row.otherWidths, otherWidths);
        QCOMPARE(row.slack, slack);
    }

    void homeModules_data()
    {
        QTest::addColumn<QStringList>("contents");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QStringList>("others");
        QTest::newRow("only the calendar") << QStringList{"calendar"} << QString() << QStringList{};
        QTest::newRow("media is main wherever it stands")
            << QStringList{"cameraMirror", "media"} << QStringLiteral("media") << QStringList{"cameraMirror"};
        QTest::newRow("without media, the first") << QStringList{"cameraMirror", "calendar"} << QStringLiteral("cameraMirror")
                                                  << QStringList{};
        QTest::newRow("the calendar left out, order kept") << QStringList{"calendar", "shelf", "media", "cameraMirror"}
                                                           << QStringLiteral("media") << QStringList{"shelf", "cameraMirror"};
        QTest::newRow("nothing") << QStringList{} << QString() << QStringList{};
    }
    void homeModules()
    {
        QFETCH(QStringList, contents);
        QFETCH(QString, main);
        QFETCH(QStringList, others);
        QList<ModuleID> ids;
        for (const QString &id : contents)
            ids << ModuleID(id);
        const NotchViewServices::HomeModules home = NotchViewServices::homeModules(ids);
        QCOMPARE(home.main, main);
        QCOMPARE(home.others, others);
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
        QCOMPARE(NotchViewServices::calendarLauncherLabel(QDate(2026, 12, 14), hasNextEvent, QLocale(locale)), label);
    }

    void tileBaseWidths()
    {
        const NotchHomeLayout layout(1, true, 600);
        QCOMPARE(layout.width(QStringLiteral("media")), 245.0);
        QCOMPARE(layout.width(QStringLiteral("calendar")), 42.0);
        QCOMPARE(layout.width(QStringLiteral("cameraMirror")), 42.0);
        QCOMPARE(layout.width(QStringLiteral("clipboardHistory")), 0.0);
    }
};

QTEST_MAIN(NotchHomeValuesTest)
#include "NotchHomeValuesTest.moc"
