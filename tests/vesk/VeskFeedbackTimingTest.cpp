// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeskFeedbackTiming.h"

#include <QTest>

#include <cmath>

// Checks what a feedback frame looks like at chosen moments of an event. The time is passed in as
// an argument, so nothing here waits or reads a clock: each test builds an event with a fixed
// start, asks for the frame at start plus an offset, and compares the result. QTest runs each
// _data function before the test of the same name and calls that test once per row. The
// declaration lets the variant enum travel through those rows.
Q_DECLARE_METATYPE(VeskFeedbackFrame::Variant)

namespace
{
using Variant = VeskFeedbackFrame::Variant;

const QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);

VeskFeedbackEvent makeEvent(double duration, bool repeats = false, bool respectsReduceMotion = true)
{
    VeskFeedbackEvent event;
    event.id = QUuid::createUuid();
    event.startedAt = start;
    event.effect = VeskFeedback::shimmer;
    event.duration = duration;
    event.tint = QColor(Qt::cyan);
    event.respectsReduceMotion = respectsReduceMotion;
    event.repeats = repeats;
    return event;
}

// Negative seconds give a moment before the start. Rounding keeps a product such as 249.999… from
// being cut to 249 ms.
QDateTime after(double seconds)
{
    return start.addMSecs(qint64(std::llround(seconds * 1000)));
}
} // namespace

class VeskFeedbackTimingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Brightness follows sin(π × progress): 0.25 gives √0.5, 0.5 gives 1. The glow and sweep
    // opacities have no columns, as the test derives them from brightness.
    void timing_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("repeats");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("brightness");
        QTest::addColumn<bool>("running");

        QTest::newRow("1 s at 0.25 s") << 1.0 << false << 0.25 << Variant::shimmer << 0.25 << std::sqrt(0.5) << true;
        QTest::newRow("1 s at 0.5 s: brightest") << 1.0 << false << 0.5 << Variant::shimmer << 0.5 << 1.0 << true;
        // The end is exclusive: elapsed equal to the duration already yields no variant and stops
        // the frames.
        QTest::newRow("1 s at 1 s: ended") << 1.0 << false << 1.0 << Variant::none << 0.0 << 0.0 << false;
        QTest::newRow("1 s long after") << 1.0 << false << 30.0 << Variant::none << 0.0 << 0.0 << false;
        // Progress is held at 0, not −2, and running stays true so that frames continue until the
        // start arrives.
        QTest::newRow("start in the future: drawn clear") << 1.0 << false << -2.0 << Variant::shimmer << 0.0 << 0.0 << true;
        QTest::newRow("at the start") << 1.0 << false << 0.0 << Variant::shimmer << 0.0 << 0.0 << true;
        // Elapsed time wraps by the duration: 4 mod 2 is 0, so the boundary belongs to the new
        // run. At 5 s the remainder 1 gives 1 / 2 = 0.5.
        QTest::newRow("repeating 2 s at 4 s: a run begins") << 2.0 << true << 4.0 << Variant::shimmer << 0.0 << 0.0 << true;
        QTest::newRow("repeating 2 s at 5 s") << 2.0 << true << 5.0 << Variant::shimmer << 0.5 << 1.0 << true;
        QTest::newRow("repeating before its start") << 2.0 << true << -1.0 << Variant::shimmer << 0.0 << 0.0 << true;
        QTest::newRow("duration 0") << 0.0 << false << 0.5 << Variant::none << 0.0 << 0.0 << false;
        QTest::newRow("duration 0, repeating") << 0.0 << true << 0.5 << Variant::none << 0.0 << 0.0 << false;
        QTest::newRow("negative duration") << -1.0 << false << 0.5 << Variant::none << 0.0 << 0.0 << false;
        // NaN fails every ordered comparison, so a plain "duration <= 0" check would let it
        // through.
        QTest::newRow("duration not a number") << std::nan("") << true << 0.5 << Variant::none << 0.0 << 0.0 << false;
    }

    // p, s, the layers' opacities and whether frames still change, at moments of a run.
    void timing()
    {
        QFETCH(double, duration);
        QFETCH(bool, repeats);
        QFETCH(double, elapsed);
        QFETCH(Variant, variant);
        QFETCH(double, progress);
        QFETCH(double, brightness);
        QFETCH(bool, running);

        const VeskFeedbackFrame frame = VeskFeedbackFrame::at(makeEvent(duration, repeats), after(elapsed), false);
        QCOMPARE(frame.variant, variant);
        // QCOMPARE's tolerance for doubles is relative, so an expected 0 must match exactly.
        // Brightness gets an absolute tolerance instead.
        QCOMPARE(frame.progress, progress);
        QVERIFY2(std::abs(frame.brightness - brightness) < 1e-9, qPrintable(QString::number(frame.brightness)));
        QCOMPARE(frame.running, running);
        QVERIFY(std::abs(frame.glowOpacity() - 0.9 * brightness) < 1e-9);
        QVERIFY(std::abs(frame.sweepOpacity() - brightness) < 1e-9);
        QCOMPARE(frame.pulseOpacity(), 0.0);
    }

    // The band is 0.5 wide in units of the outline's width, and its left end moves from −0.5 to 1:
    // at 0.5 it is −0.5 + 1.5 × 0.5 = 0.25.
    void sweepPoints_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("end");
        QTest::newRow("start of a run: the band left of the outline") << 0.0 << QPointF(-0.5, 0.5) << QPointF(0, 0.5);
        QTest::newRow("mid-run: the white core on the middle") << 0.5 << QPointF(0.25, 0.5) << QPointF(0.75, 0.5);
        QTest::newRow("end of a run: right of the outline") << 1.0 << QPointF(1, 0.5) << QPointF(1.5, 0.5);
    }

    void sweepPoints()
    {
        QFETCH(double, progress);
        // Hides the file-level start time inside this function; QFETCH needs the column's name.
        QFETCH(QPointF, start);
        QFETCH(QPointF, end);
        QCOMPARE(VeskFeedbackFrame::sweepStart(progress), start);
        QCOMPARE(VeskFeedbackFrame::sweepEnd(progress), end);
    }

    // The pulse needs both flags; either one alone leaves the shimmer.
    void variant_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<bool>("respectsReduceMotion");
        QTest::addColumn<Variant>("variant");
        QTest::newRow("motion reduced, respected: the pulse") << true << true << Variant::reduced;
        QTest::newRow("motion reduced, not respected: the shimmer") << true << false << Variant::shimmer;
        QTest::newRow("full motion") << false << true << Variant::shimmer;
        QTest::newRow("full motion, not respected") << false << false << Variant::shimmer;
    }

    // At mid-run: the pulse shows only its one outline at 0.7, the shimmer its glow and sweep.
    void variant()
    {
        QFETCH(bool, reduceMotion);
        QFETCH(bool, respectsReduceMotion);
        QFETCH(Variant, variant);
        // Half of a 1 s run is where brightness peaks at 1, so the shimmer's glow is 0.9 × 1.
        const VeskFeedbackFrame frame = VeskFeedbackFrame::at(makeEvent(1, false, respectsReduceMotion), after(0.5), reduceMotion);
        QCOMPARE(frame.variant, variant);
        const bool reduced = variant == Variant::reduced;
        QCOMPARE(frame.pulseOpacity(), reduced ? 0.7 : 0.0);
        QCOMPARE(frame.glowOpacity(), reduced ? 0.0 : 0.9);
        QCOMPARE(frame.sweepOpacity(), reduced ? 0.0 : 1.0);
    }
};

// No GUI application is needed, since QColor and QPointF are plain values.
QTEST_GUILESS_MAIN(VeskFeedbackTimingTest)

#include "VeskFeedbackTimingTest.moc"
