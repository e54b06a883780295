// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppearanceController.h"
#include "FakeDesktopAppearance.h"
#include "NotchMotion.h"
#include "SpringCurve.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(NotchMotion::Motion)

using Motion = NotchMotion::Motion;
using Kind = NotchMotion::Definition::Kind;

// The notch's ten motions: what each is, that the springs land where they should, and that
// reduced motion takes every duration away.
class NotchMotionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void motions_data()
    {
        QTest::addColumn<Motion>("motion");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("damping");
        const auto spring = int(Kind::spring);
        QTest::newRow("surfaceOpen") << Motion::surfaceOpen << spring << 0.22 << 0.88;
        QTest::newRow("surfaceClose") << Motion::surfaceClose << spring << 0.22 << 1.0;
        QTest::newRow("pin") << Motion::pin << spring << 0.22 << 0.88;
        QTest::newRow("rest") << Motion::rest << spring << 0.32 << 1.0;
        QTest::newRow("transientIn") << Motion::transientIn << spring << 0.28 << 1.0;
        QTest::newRow("transientOut") << Motion::transientOut << int(Kind::easeOut) << 0.18 << 1.0;
        QTest::newRow("trackSwap") << Motion::trackSwap << int(Kind::easeInOut) << 0.28 << 1.0;
        QTest::newRow("route") << Motion::route << spring << 0.28 << 1.0;
        QTest::newRow("hover") << Motion::hover << int(Kind::easeOut) << 0.15 << 1.0;
        QTest::newRow("fade") << Motion::fade << int(Kind::easeOut) << 0.18 << 1.0;
    }

    // Each motion starts at 0 and ends exactly at 1 when its duration is up; a spring's
    // duration is its settling time and its curve the spring's own path, an ease keeps its
    // duration. Springs damped 0.88 and more overshoot by at most 0.3 %.
    void motions()
    {
        QFETCH(Motion, motion);
        QFETCH(int, kind);
        QFETCH(double, seconds);
        QFETCH(double, damping);
        const NotchMotion::Definition definition = NotchMotion::definition(motion);
        QCOMPARE(int(definition.kind), kind);
        QCOMPARE(definition.seconds, seconds);
        const NotchCurve &curve = NotchMotion::curve(motion);
        QCOMPARE(curve.easing.valueForProgress(0), 0.0);
        QCOMPARE(curve.easing.valueForProgress(1), 1.0);

        if (definition.kind != Kind::spring) {
            QCOMPARE(curve.duration, int(std::lround(seconds * 1000)));
            for (int i = 1; i < 100; ++i)
                QVERIFY(curve.easing.valueForProgress(i / 100.0) >= curve.easing.valueForProgress((i - 1) / 100.0));
            return;
        }
        QCOMPARE(definition.dampingFraction, damping);
        const double settled = SpringCurve::settlingTime(seconds, damping);
        QCOMPARE(curve.duration, int(std::ceil(settled * 1000)));
        double peak = 0;
        for (int i = 0; i <= 1000; ++i) {
            const double progress = i / 1000.0;
            const double value = curve.easing.valueForProgress(progress);
            peak = std::max(peak, value);
            // The curve follows the spring (within the settle tolerance and the spline's slack).
            const double spring = i == 1000 ? 1.0 : SpringCurve::position(seconds, damping, progress * settled);
            QVERIFY2(std::abs(value - spring) < 0.008, qPrintable(QStringLiteral("%1: %2 against %3").arg(progress).arg(value).arg(spring)));
        }
        QVERIFY2(peak <= 1.003, qPrintable(QString::number(peak)));
    }

    void springsOfTheSameDefinitionAreTheSameCurve()
    {
        QCOMPARE(NotchMotion::curve(Motion::surfaceOpen), NotchMotion::curve(Motion::pin));
        QCOMPARE(&NotchMotion::curve(Motion::route), &NotchMotion::curve(Motion::route));
        QVERIFY(NotchMotion::curve(Motion::surfaceOpen).duration > 0);
        QVERIFY(NotchMotion::curve(Motion::surfaceOpen).duration < NotchMotion::curve(Motion::rest).duration);
    }

    // Every duration is 0 while the desktop asks for reduced motion, and comes back with it off;
    // QML hears of each change.
    void reducedMotionTakesEveryDurationAway()
    {
        FakeDesktopAppearance desktop;
        AppearanceController appearance(desktop);
        NotchMotion motion(&appearance);
        QSignalSpy changed(&motion, &NotchMotion::changed);
        const char *names[] = {"surfaceOpen", "surfaceClose", "pin", "rest", "transientIn",
                               "transientOut", "trackSwap", "route", "hover", "fade"};
        for (const char *name : names)
            QVERIFY2(motion.property(name).value<NotchCurve>().duration > 0, name);

        desktop.setAnimationsEnabled(false);
        QCOMPARE(changed.count(), 1);
        QVERIFY(motion.reduceMotion());
        for (const char *name : names) {
            const NotchCurve curve = motion.property(name).value<NotchCurve>();
            QVERIFY2(curve.duration == 0, name);
            QCOMPARE(curve.easing.valueForProgress(1), 1.0);
        }
        QCOMPARE(NotchMotion::curve(Motion::hover, true).duration, 0);
        QCOMPARE(NotchMotion::curve(Motion::hover).duration, 150);

        desktop.setAnimationsEnabled(true);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(motion.route(), NotchMotion::curve(Motion::route));
    }
};

QTEST_GUILESS_MAIN(NotchMotionTest)
#include "NotchMotionTest.moc"
