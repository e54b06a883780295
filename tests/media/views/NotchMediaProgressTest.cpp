// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchMediaProgress.h"

#include <QTest>

#include <cmath>

using namespace std::chrono_literals;

// Table-driven checks of what the progress row shows at an instant and how long it may stand
// before a redraw. Each case builds a snapshot with song(), stamped at the fixed time observed,
// and asks about a moment at or after that stamp, so a playing track's position is its progress
// plus the time since then. No clock runs: the moment is passed in, which makes the expected
// texts, fractions and delays exact. Both tests compare has_value() first and stop there when
// nothing is expected.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(MediaPlaybackState)

// The home media card's progress row at a moment, and when it next looks different.
class NotchMediaProgressTest : public QObject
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
        // The stamp is the zero point for extrapolation: a playing track at 10 s asked about 5 s
        // later stands at 15 s, while a paused one stays at 10 s.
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
        // A typed empty value, because Qt Test checks the streamed type against the column's; a
        // bare std::nullopt would have another type.
        const std::optional<double> none;
        // With neither value there is no row, so the test returns before it reads the remaining
        // columns.
        QTest::newRow("neither") << MediaPlaybackState::playing << none << none << false << "" << "" << 0.0 << "";
        // 200 s is 3 × 60 + 20, hence 3:20; the unknown position reads as dashes, even though the
        // track is playing.
        QTest::newRow("length only") << MediaPlaybackState::playing << none << std::optional(200.0) << true << "--:--" << "empty" << 0.0
                                     << "3:20";
        // Paused, so the 5 s up to the redraw are not added and 30 stays 0:30.
        QTest::newRow("position only") << MediaPlaybackState::paused << std::optional(30.0) << none << true << "0:30" << "track" << 0.0
                                       << "--:--";
        // Observed 5 s before the redraw: 15, held at the length.
        QTest::newRow("playing past the end") << MediaPlaybackState::playing << std::optional(10.0) << std::optional(12.0) << true
                                              << "0:12" << "bar" << 1.0 << "0:12";
        // 10 + 5 = 15 s of 60 gives 0:15 and a fraction of 15 / 60 = 0.25.
        QTest::newRow("playing midway") << MediaPlaybackState::playing << std::optional(10.0) << std::optional(60.0) << true << "0:15"
                                        << "bar" << 0.25 << "1:00";
        // A negative position is held at zero.
        QTest::newRow("paused below zero") << MediaPlaybackState::paused << std::optional(-3.0) << none << true << "0:00" << "track"
                                           << 0.0 << "--:--";
        // A length of zero cannot be divided by, so the row has a plain track and fraction 0; the
        // elapsed 0:05 is not held down to that length.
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
        // An expected absence has passed by now, and going on would dereference an empty optional.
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
        // The expected wait; empty means that no redraw is due.
        QTest::addColumn<std::optional<double>>("milliseconds");
        const std::optional<double> none;
        const MediaPlaybackState playing = MediaPlaybackState::playing;
        // An hour over 300 pixels: one every 12 s.
        QTest::newRow("the elapsed text turns first") << playing << std::optional(10.25) << std::optional(3600.0) << 300.0 << 0.0
                                                      << std::optional(750.0);
        // A minute over 600 pixels: one every 0.1 s.
        QTest::newRow("the bar's next pixel comes first") << playing << std::optional(10.02) << std::optional(60.0) << 600.0 << 0.0
                                                          << std::optional(80.0);
        // 600 pixels in 2 s is one every 3.3 ms, so the wait is raised to a thirtieth of a second.
        QTest::newRow("30 a second at most") << playing << std::optional(1.0) << std::optional(2.0) << 600.0 << 0.0
                                             << std::optional(1000.0 / 30);
        QTest::newRow("no length: each second") << playing << std::optional(4.5) << none << 300.0 << 0.0 << std::optional(500.0);
        // The whole bar is half a pixel wide, so its growth sets no redraw and the text's turn at
        // 5 s does.
        QTest::newRow("a fraction of a pixel wide: each second") << playing << std::optional(4.5) << std::optional(60.0) << 0.5 << 0.0
                                                                 << std::optional(500.0);
        QTest::newRow("paused: stands") << MediaPlaybackState::paused << std::optional(10.25) << std::optional(60.0) << 300.0 << 0.0
                                        << none;
        QTest::newRow("no position: stands") << playing << none << std::optional(60.0) << 300.0 << 0.0 << none;
        // 59.5 + 5 = 64.5 is past the length of 60, so text and bar are both at their last look.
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
        // The tolerance covers rounding in the conversions between seconds and scheduler ticks;
        // 1000 / 30 has no exact value.
        QVERIFY2(std::abs(got - *milliseconds) < 0.01, qPrintable(QString::number(got)));
    }
};

QTEST_MAIN(NotchMediaProgressTest)
#include "NotchMediaProgressTest.moc"
