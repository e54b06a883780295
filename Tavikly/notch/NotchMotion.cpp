// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchMotion.h"

#include "AppearanceController.h"
#include "DesignContext.h"
#include "SpringCurve.h"

#include <QPointF>

#include <cmath>

namespace
{
// The ease curves are the cubic Béziers the design's own motions use (TMotion's ease-out).
QEasingCurve bezier(QPointF first, QPointF second)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The curve starts at (0, 0) by itself; ending at (1, 1) makes the motion land exactly on its
    // target.
    curve.addCubicBezierSegment(first, second, QPointF(1, 1));
    return curve;
}

NotchCurve make(const NotchMotion::Definition &definition)
{
    using Kind = NotchMotion::Definition::Kind;
    switch (definition.kind) {
    case Kind::spring: {
        const double seconds = SpringCurve::settlingTime(definition.seconds, definition.dampingFraction);
        // Rounded up, so that the animation is not cut short of the settling time.
        return {int(std::ceil(seconds * 1000)), SpringCurve::easing(definition.seconds, definition.dampingFraction)};
    }
    case Kind::easeOut:
        // Rounded to the nearest millisecond, since a product such as 0.28 * 1000 need not come
        // out as exactly 280 and a plain cast would cut it down.
        return {int(std::lround(definition.seconds * 1000)), bezier({0, 0}, {0.58, 1})};
    case Kind::easeInOut:
        return {int(std::lround(definition.seconds * 1000)), bezier({0.42, 0}, {0.58, 1})};
    }
    return {};
}
} // namespace

// Holds the numbers of every motion. A spring with damping 1.0 reaches its target without
// overshoot; the 0.88 of surfaceOpen and pin runs slightly past it before settling.
NotchMotion::Definition NotchMotion::definition(Motion motion)
{
    using Kind = Definition::Kind;
    switch (motion) {
    case Motion::surfaceOpen:
        return {Kind::spring, 0.22, 0.88};
    case Motion::surfaceClose:
        return {Kind::spring, 0.22, 1.0};
    case Motion::pin:
        return {Kind::spring, 0.22, 0.88};
    case Motion::rest:
        return {Kind::spring, 0.32, 1.0};
    case Motion::transientIn:
        return {Kind::spring, 0.28, 1.0};
    case Motion::transientOut:
        return {Kind::easeOut, 0.18};
    case Motion::trackSwap:
        return {Kind::easeInOut, 0.28};
    case Motion::route:
        return {Kind::spring, 0.28, 1.0};
    case Motion::hover:
        return {Kind::easeOut, 0.15};
    case Motion::fade:
        return {Kind::easeOut, 0.18};
    }
    // Reached only by a value outside the enum, which gets a motion of no length.
    return {Kind::easeOut, 0};
}

const NotchCurve &NotchMotion::curve(Motion motion)
{
    // A static local: made once, on first use, safely from any thread.
    static const std::array<NotchCurve, motionCount> curves = [] {
        std::array<NotchCurve, motionCount> made;
        // The index is cast to the enum, so Motion has to count up from 0 without gaps and
        // motionCount has to match it. A new motion needs a higher count and its own case in
        // definition().
        for (int i = 0; i < motionCount; ++i)
            made[size_t(i)] = make(definition(Motion(i)));
        return made;
    }();
    return curves[size_t(motion)];
}

NotchCurve NotchMotion::curve(Motion motion, bool reduceMotion)
{
    NotchCurve shown = curve(motion);
    // Changes the copy only: the shared curve keeps its length for when reduced motion is turned
    // off.
    if (reduceMotion)
        shown.duration = 0;
    return shown;
}

NotchMotion::NotchMotion(AppearanceController *appearance, QObject *parent)
    : QObject(parent)
    , m_appearance(appearance)
{
    // One signal serves all the properties, so bindings read every curve again when the setting
    // changes.
    if (appearance)
        connect(appearance, &AppearanceController::reduceMotionChanged, this, &NotchMotion::changed);
}

bool NotchMotion::reduceMotion() const
{
    // The QPointer turns null when the controller is destroyed, and the motions then run at full
    // length.
    return m_appearance && m_appearance->reduceMotion();
}

NotchMotion *NotchMotion::create(QQmlEngine *engine, QJSEngine *)
{
    // Made without a parent, as the QML engine takes ownership of the singleton that create()
    // returns.
    return new NotchMotion(DesignContext::appearance(engine));
}

#include "moc_NotchMotion.cpp"
