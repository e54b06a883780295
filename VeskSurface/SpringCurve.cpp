// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpringCurve.h"

#include <QLoggingCategory>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
Q_LOGGING_CATEGORY(lcSpring, "vesk.spring")

struct Terms {
    double omega; // natural frequency
    double zeta;  // damping ratio
};

Terms termsOf(double response, double dampingFraction)
{
    return {2 * std::numbers::pi / response, dampingFraction};
}

// Close enough to 1 that the critically damped forms are the exact ones.
bool isCritical(double zeta)
{
    return std::abs(zeta - 1) < 1e-9;
}
} // namespace

SpringCurve::SpringCurve(QObject *parent)
    : QObject(parent)
{
    recompute();
}

SpringCurve::SpringCurve(qreal response, qreal dampingFraction, QObject *parent)
    : QObject(parent)
    , m_response(response)
    , m_dampingFraction(dampingFraction)
{
    recompute();
}

void SpringCurve::setResponse(qreal response)
{
    if (m_response == response)
        return;
    m_response = response;
    recompute();
    Q_EMIT changed();
}

void SpringCurve::setDampingFraction(qreal dampingFraction)
{
    if (m_dampingFraction == dampingFraction)
        return;
    m_dampingFraction = dampingFraction;
    recompute();
    Q_EMIT changed();
}

void SpringCurve::recompute()
{
    if (!isValid(m_response, m_dampingFraction))
        qCWarning(lcSpring) << "A spring needs a positive response and damping fraction, not" << m_response << "and"
                            << m_dampingFraction << "; it runs as no motion.";
    const double total = settlingTime(m_response, m_dampingFraction);
    m_duration = int(std::ceil(total * 1000));
    m_easing = easing(m_response, m_dampingFraction, total);
    m_bezierCurve.clear();
    for (const QPointF &point : m_easing.toCubicSpline()) {
        m_bezierCurve.append(point.x());
        m_bezierCurve.append(point.y());
    }
}

bool SpringCurve::isValid(double response, double dampingFraction)
{
    return std::isfinite(response) && std::isfinite(dampingFraction) && response > 0 && dampingFraction > 0;
}

double SpringCurve::position(double response, double dampingFraction, double seconds)
{
    if (!isValid(response, dampingFraction))
        return 1;
    const auto [omega, zeta] = termsOf(response, dampingFraction);
    const double t = std::max(0.0, seconds);
    const double decay = std::exp(-zeta * omega * t);
    if (isCritical(zeta))
        return 1 - decay * (1 + omega * t);
    if (zeta < 1) {
        const double damped = omega * std::sqrt(1 - zeta * zeta);
        return 1 - decay * (std::cos(damped * t) + zeta * omega / damped * std::sin(damped * t));
    }
    const double damped = omega * std::sqrt(zeta * zeta - 1);
    // cosh and sinh written with the decay folded in, so large times do not overflow.
    const double slow = std::exp((-zeta * omega + damped) * t);
    const double fast = std::exp((-zeta * omega - damped) * t);
    return 1 - ((slow + fast) / 2 + zeta * omega / damped * (slow - fast) / 2);
}

double SpringCurve::velocity(double response, double dampingFraction, double seconds)
{
    if (!isValid(response, dampingFraction))
        return 0;
    const auto [omega, zeta] = termsOf(response, dampingFraction);
    const double t = std::max(0.0, seconds);
    if (isCritical(zeta))
        return omega * omega * t * std::exp(-omega * t);
    if (zeta < 1) {
        const double damped = omega * std::sqrt(1 - zeta * zeta);
        return std::exp(-zeta * omega * t) * omega * omega / damped * std::sin(damped * t);
    }
    const double damped = omega * std::sqrt(zeta * zeta - 1);
    const double slow = std::exp((-zeta * omega + damped) * t);
    const double fast = std::exp((-zeta * omega - damped) * t);
    return omega * omega / damped * (slow - fast) / 2;
}

double SpringCurve::settlingTime(double response, double dampingFraction)
{
    if (!isValid(response, dampingFraction))
        return 0;
    const auto [omega, zeta] = termsOf(response, dampingFraction);
    const auto offTarget = [&](double t) { return std::abs(1 - position(response, dampingFraction, t)) > settleTolerance; };

    if (zeta < 1 && !isCritical(zeta)) {
        // Past this time the decaying envelope alone keeps the motion within the tolerance;
        // before it, the last sample still off target ends the motion.
        const double envelopeEnd = std::log(1 / (settleTolerance * std::sqrt(1 - zeta * zeta))) / (zeta * omega);
        constexpr int samples = 4000;
        const double step = envelopeEnd / samples;
        for (int i = samples; i >= 0; --i) {
            if (offTarget(i * step))
                return std::min(envelopeEnd, (i + 1) * step);
        }
        return 0;
    }
    // Without overshoot the approach is monotonic: find where it enters the tolerance.
    double high = response;
    while (offTarget(high))
        high *= 2;
    double low = 0;
    for (int i = 0; i < 60; ++i) {
        const double middle = (low + high) / 2;
        (offTarget(middle) ? low : high) = middle;
    }
    return high;
}

QEasingCurve SpringCurve::easing(double response, double dampingFraction)
{
    return easing(response, dampingFraction, settlingTime(response, dampingFraction));
}

QEasingCurve SpringCurve::easing(double response, double dampingFraction, double total)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    if (total <= 0) {
        curve.addCubicBezierSegment(QPointF(1.0 / 3, 1.0 / 3), QPointF(2.0 / 3, 2.0 / 3), QPointF(1, 1));
        return curve;
    }
    // Qt 6.4's spline easing holds at most ten segments (more overrun its fixed tables), which
    // follows springs damped 0.5 and more to well within the settle tolerance.
    constexpr int segments = 10;

    // Hermite segments through the spring's positions with its speeds (per unit of progress),
    // written as Bézier control points; the last point is the target itself. The moments
    // crowd towards the start, where the spring bends most.
    const auto progressAt = [](int i) { return std::pow(double(i) / segments, 1.5); };
    const auto point = [&](int i) {
        const double p = progressAt(i);
        return QPointF(p, i == segments ? 1.0 : position(response, dampingFraction, p * total));
    };
    const auto slope = [&](int i) { return velocity(response, dampingFraction, progressAt(i) * total) * total; };
    for (int i = 0; i < segments; ++i) {
        const QPointF from = point(i);
        const QPointF to = point(i + 1);
        const double h = to.x() - from.x();
        curve.addCubicBezierSegment(QPointF(from.x() + h / 3, from.y() + slope(i) * h / 3),
                                    QPointF(to.x() - h / 3, to.y() - slope(i + 1) * h / 3), to);
    }
    return curve;
}

#include "moc_SpringCurve.cpp"
