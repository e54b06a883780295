// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpringCurve.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

// Springs as a duration and an easing curve: when they settle, and that the curve is the spring.
class SpringCurveTest : public QObject
{
    Q_OBJECT

private:
    // The rows shared by two tests, each of which adds a spring of its own afterwards. The columns
    // are added here, so this has to be called before any further row.
    static void addSprings()
    {
        QTest::addColumn<double>("response");
        QTest::addColumn<double>("damping");
        QTest::newRow("command centre route 0.22/0.85") << 0.22 << 0.85;
        QTest::newRow("critically damped 0.22/1.0") << 0.22 << 1.0;
        QTest::newRow("slow rest 0.32/1.0") << 0.32 << 1.0;
        QTest::newRow("overdamped 0.3/1.6") << 0.3 << 1.6;
        // The surface's opening, conversion and closing springs.
        QTest::newRow("surface opening 0.4/0.7") << 0.4 << 0.7;
        QTest::newRow("surface conversion 0.4/0.85") << 0.4 << 0.85;
        QTest::newRow("surface closing 0.4/1.0") << 0.4 << 1.0;
    }

private Q_SLOTS:
    void settlesWithinTheTolerance_data()
    {
        addSprings();
        // At damping 0.3 the first overshoot is e^(-π·0.3/√(1-0.3²)), about 37 %, with smaller
        // swings after it. The settling time must therefore wait for the last swing out of
        // tolerance, not for the first arrival.
        QTest::newRow("lightly damped 0.5/0.3") << 0.5 << 0.3;
    }

    void settlesWithinTheTolerance()
    {
        QFETCH(double, response);
        QFETCH(double, damping);
        const double settled = SpringCurve::settlingTime(response, damping);
        QVERIFY(settled > 0);
        // Off target somewhere in its last 2 %, and never again after, for three times as long.
        bool offBefore = false;
        // Samples from 98 % of the settling time up to just before it: for 0.3 s, from 0.294 s on.
        // One sample out of tolerance proves that the time is not much longer than needed.
        for (int i = 0; i < 2000 && !offBefore; ++i)
            offBefore = std::abs(1 - SpringCurve::position(response, damping, settled * (0.98 + 0.02 * i / 2000))) > SpringCurve::settleTolerance;
        QVERIFY(offBefore);
        // Covers one to four times the settling time. The 1e-9 allows for rounding at the first
        // sample, which lies right on the boundary.
        for (int i = 0; i <= 3000; ++i) {
            const double t = settled + settled * 3 * i / 3000;
            QVERIFY2(std::abs(1 - SpringCurve::position(response, damping, t)) <= SpringCurve::settleTolerance + 1e-9,
                     qPrintable(QString::number(t)));
        }
        QCOMPARE(SpringCurve::position(response, damping, 0), 0.0);
        QCOMPARE(SpringCurve::velocity(response, damping, 0), 0.0);
    }

    void routeSpringOvershootsSlightlyAndCriticalNever()
    {
        double routePeak = 0;
        double criticalPeak = 0;
        // Half a second in steps of half a millisecond, fine enough to catch the small peak.
        for (int i = 0; i <= 1000; ++i) {
            const double t = 0.5 * i / 1000;
            routePeak = std::max(routePeak, SpringCurve::position(0.22, 0.85, t));
            criticalPeak = std::max(criticalPeak, SpringCurve::position(0.22, 1.0, t));
        }
        // e^(-πζ/√(1-ζ²)) for ζ = 0.85: about 0.6 %.
        QVERIFY(routePeak > 1.005 && routePeak < 1.007);
        // A critically damped spring nears its target from below, so not even rounding is allowed
        // for here.
        QVERIFY(criticalPeak <= 1.0);
        const SpringCurve route(0.22, 0.85);
        QVERIFY2(route.duration() >= 200 && route.duration() <= 260, qPrintable(QString::number(route.duration())));
    }

    void easingFollowsTheSpring_data()
    {
        addSprings();
        // Overshoots by about 16 %, so the easing curve has to pass well above 1 and come back.
        QTest::newRow("half damped 0.3/0.5") << 0.3 << 0.5;
    }

    void easingFollowsTheSpring()
    {
        QFETCH(double, response);
        QFETCH(double, damping);
        const QEasingCurve curve = SpringCurve::easing(response, damping);
        const double settled = SpringCurve::settlingTime(response, damping);
        for (int i = 0; i <= 200; ++i) {
            const double progress = i / 200.0;
            // Progress 1 stands for the settling time. There the spring is only within tolerance
            // of its target, while the curve must end exactly on it.
            const double expected = i == 200 ? 1.0 : SpringCurve::position(response, damping, progress * settled);
            // Within the settle tolerance and a little for the spline between its points.
            QVERIFY2(std::abs(curve.valueForProgress(progress) - expected) < 0.008,
                     qPrintable(QStringLiteral("%1: %2 against %3").arg(progress).arg(curve.valueForProgress(progress)).arg(expected)));
        }
    }

    void qmlCurveIsTheSplineEndingAtTheTarget()
    {
        SpringCurve spring;
        QSignalSpy changed(&spring, &SpringCurve::changed);
        spring.setResponse(0.22);
        spring.setDampingFraction(0.85);
        QCOMPARE(changed.count(), 2);
        // Setting the value it already has must not signal, or bindings in QML would be evaluated
        // again for nothing.
        spring.setDampingFraction(0.85);
        QCOMPARE(changed.count(), 2);

        const QVariantList points = spring.bezierCurve();
        // Ten cubic segments of six numbers each: two control points and an end point, as x and y.
        // The last pair is the end of the curve, which a QML bezier spline needs at (1, 1).
        QCOMPARE(points.size(), 6 * 10);

        QCOMPARE(points.at(points.size() - 2).toDouble(), 1.0);
        QCOMPARE(points.last().toDouble(), 1.0);
        // Rounded up to whole milliseconds, so the motion does not end before the spring has
        // settled: 230.1 ms would give 231.
        QCOMPARE(spring.duration(), int(std::ceil(SpringCurve::settlingTime(0.22, 0.85) * 1000)));
    }

    void withoutASpringThereIsNoMotion_data()
    {
        QTest::addColumn<double>("response");
        QTest::addColumn<double>("damping");
        // Each row spoils just one of the two values, so each is shown to be checked by itself.
        QTest::newRow("zero response") << 0.0 << 0.85;
        QTest::newRow("negative response") << -0.2 << 1.0;
        QTest::newRow("no number") << std::numeric_limits<double>::quiet_NaN() << 1.0;
        QTest::newRow("no damping") << 0.22 << 0.0;
        QTest::newRow("infinite damping") << 0.22 << std::numeric_limits<double>::infinity();
    }

    void withoutASpringThereIsNoMotion()
    {
        QFETCH(double, response);
        QFETCH(double, damping);
        // Has to come before the constructor that warns. It also makes the warning required: the
        // test fails if no such message arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("A spring needs a positive response")));
        const SpringCurve spring(response, damping);
        QCOMPARE(spring.duration(), 0);
        // The fallback curve is linear and lasts no time, and the position is at the target from
        // the start, so a bad spring jumps there instead of hanging.
        QCOMPARE(spring.easingCurve().valueForProgress(0.5), 0.5);
        QCOMPARE(SpringCurve::position(response, damping, 0.1), 1.0);
    }
};

// Only numbers and an easing curve are involved, so no display is needed.
QTEST_GUILESS_MAIN(SpringCurveTest)
#include "SpringCurveTest.moc"
