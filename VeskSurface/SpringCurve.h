// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief A spring motion (response and damping fraction) as an ordinary animation: a duration
 * and an easing curve that QML's animations take as they are.
 *
 * The spring starts at rest at 0 and is pulled to 1: its natural frequency is 2π / response
 * and its damping ratio the damping fraction (1 critically damped, below 1 it overshoots and
 * rings). The duration is the settling time, after which the motion stays within 0.5 % of the
 * target; the easing is a cubic spline through the spring's own positions and speeds at ten
 * evenly spaced moments of that time, ending exactly at 1 (close for damping fractions of 0.5
 * and more; lighter springs ring more than ten segments can follow). A response or damping fraction that is not
 * a positive number gives no motion: duration 0 and a straight line, with a warning.
 *
 * In QML: `SpringCurve { id: spring; response: 0.22; dampingFraction: 0.85 }` and an animation
 * with `duration: spring.duration`, `easing.type: Easing.BezierSpline` and
 * `easing.bezierCurve: spring.bezierCurve`.
 */
class SpringCurve : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal response READ response WRITE setResponse NOTIFY changed)
    Q_PROPERTY(qreal dampingFraction READ dampingFraction WRITE setDampingFraction NOTIFY changed)
    Q_PROPERTY(int duration READ duration NOTIFY changed)
    Q_PROPERTY(QVariantList bezierCurve READ bezierCurve NOTIFY changed)

public:
    //! How close to the target the motion stays once settled.
    static constexpr double settleTolerance = 0.005;

    explicit SpringCurve(QObject *parent = nullptr);
    SpringCurve(qreal response, qreal dampingFraction, QObject *parent = nullptr);

    [[nodiscard]] qreal response() const { return m_response; }
    void setResponse(qreal response);
    [[nodiscard]] qreal dampingFraction() const { return m_dampingFraction; }
    void setDampingFraction(qreal dampingFraction);

    //! The settling time in whole milliseconds (rounded up).
    [[nodiscard]] int duration() const { return m_duration; }
    //! The easing as QML's `easing.bezierCurve` takes it: control, control and end point of each segment.
    [[nodiscard]] QVariantList bezierCurve() const { return m_bezierCurve; }
    [[nodiscard]] QEasingCurve easingCurve() const { return m_easing; }

    //! Whether \a response and \a dampingFraction describe a spring.
    [[nodiscard]] static bool isValid(double response, double dampingFraction);
    //! The spring's position \a seconds after it started (0 at the start, 1 at rest).
    [[nodiscard]] static double position(double response, double dampingFraction, double seconds);
    //! The spring's speed in units per second \a seconds after it started.
    [[nodiscard]] static double velocity(double response, double dampingFraction, double seconds);
    //! The time after which the position stays within the tolerance of 1; 0 when invalid.
    [[nodiscard]] static double settlingTime(double response, double dampingFraction);
    //! The easing over the settling time; linear when invalid.
    [[nodiscard]] static QEasingCurve easing(double response, double dampingFraction);

Q_SIGNALS:
    void changed();

private:
    void recompute();
    //! easing() over \a total, the settling time already worked out.
    [[nodiscard]] static QEasingCurve easing(double response, double dampingFraction, double total);

    qreal m_response = 0.5;
    qreal m_dampingFraction = 1.0;
    int m_duration = 0;
    QEasingCurve m_easing;
    QVariantList m_bezierCurve;
};
