// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <array>

class AppearanceController;
class QJSEngine;
class QQmlEngine;

/*!
 * \brief One of the notch's motions as QML's animations take it: a duration in milliseconds and
 * an easing curve.
 *
 * A spring's duration is its settling time and its easing the spring's own path (SpringCurve);
 * an ease keeps its duration and a cubic Bézier curve. The duration is 0 under reduced motion.
 */
struct NotchCurve {
    Q_GADGET
    QML_VALUE_TYPE(notchCurve)
    Q_PROPERTY(int duration MEMBER duration)
    Q_PROPERTY(QEasingCurve easing MEMBER easing)

public:
    int duration = 0;
    QEasingCurve easing;

    friend bool operator==(const NotchCurve &, const NotchCurve &) = default;
};

/*!
 * \brief The notch's ten motions: every state change of the notch, its pages and widgets moves
 * with one of them.
 *
 * The curves are worked out once, on first use (from any thread), and shared; each object hands
 * them out with the durations at 0 while reduced motion is on, following the appearance
 * controller. Views reach it as the QML singleton "NotchMotion" (`duration:
 * NotchMotion.route.duration; easing: NotchMotion.route.easing`).
 */
class NotchMotion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(NotchCurve surfaceOpen READ surfaceOpen NOTIFY changed)
    Q_PROPERTY(NotchCurve surfaceClose READ surfaceClose NOTIFY changed)
    Q_PROPERTY(NotchCurve pin READ pin NOTIFY changed)
    Q_PROPERTY(NotchCurve rest READ rest NOTIFY changed)
    Q_PROPERTY(NotchCurve transientIn READ transientIn NOTIFY changed)
    Q_PROPERTY(NotchCurve transientOut READ transientOut NOTIFY changed)
    Q_PROPERTY(NotchCurve trackSwap READ trackSwap NOTIFY changed)
    Q_PROPERTY(NotchCurve route READ route NOTIFY changed)
    Q_PROPERTY(NotchCurve hover READ hover NOTIFY changed)
    Q_PROPERTY(NotchCurve fade READ fade NOTIFY changed)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY changed)

public:
    enum class Motion { surfaceOpen, surfaceClose, pin, rest, transientIn, transientOut, trackSwap, route, hover, fade };
    static constexpr int motionCount = 10;

    //! How one motion is defined: a spring (response in seconds, damping fraction) or an ease.
    struct Definition {
        enum class Kind { spring, easeOut, easeInOut } kind;
        double seconds; // the spring's response, or the ease's duration
        double dampingFraction = 1;
    };
    [[nodiscard]] static Definition definition(Motion motion);
    //! The motion at full speed, made once for the whole process.
    [[nodiscard]] static const NotchCurve &curve(Motion motion);
    //! The motion as shown: no duration under reduced motion.
    [[nodiscard]] static NotchCurve curve(Motion motion, bool reduceMotion);

    //! Follows \a appearance's reduced motion (none when null).
    explicit NotchMotion(AppearanceController *appearance, QObject *parent = nullptr);

    [[nodiscard]] bool reduceMotion() const;
    [[nodiscard]] NotchCurve surfaceOpen() const { return curve(Motion::surfaceOpen, reduceMotion()); }
    [[nodiscard]] NotchCurve surfaceClose() const { return curve(Motion::surfaceClose, reduceMotion()); }
    [[nodiscard]] NotchCurve pin() const { return curve(Motion::pin, reduceMotion()); }
    [[nodiscard]] NotchCurve rest() const { return curve(Motion::rest, reduceMotion()); }
    [[nodiscard]] NotchCurve transientIn() const { return curve(Motion::transientIn, reduceMotion()); }
    [[nodiscard]] NotchCurve transientOut() const { return curve(Motion::transientOut, reduceMotion()); }
    [[nodiscard]] NotchCurve trackSwap() const { return curve(Motion::trackSwap, reduceMotion()); }
    [[nodiscard]] NotchCurve route() const { return curve(Motion::route, reduceMotion()); }
    [[nodiscard]] NotchCurve hover() const { return curve(Motion::hover, reduceMotion()); }
    [[nodiscard]] NotchCurve fade() const { return curve(Motion::fade, reduceMotion()); }

    //! For QML: follows the appearance installed on \a engine (DesignContext).
    static NotchMotion *create(QQmlEngine *engine, QJSEngine *);

Q_SIGNALS:
    void changed();

private:
    QPointer<AppearanceController> m_appearance;
};
