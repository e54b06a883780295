// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <functional>

/*!
 * \brief One trackpad event as the gesture service reads it.
 *
 * Kinds, phases, units and modifier bits are those of the other desktop's event records, so the
 * gesture logic reads them as it would there:
 * - `swipe`: one finished swipe; `deltaX` > 0 is a swipe to the right, `deltaY` > 0 a swipe up.
 * - `scrollWheel`: one step of a scroll-like gesture, with its `phase` (began, changed, ended,
 *   cancelled) and `momentumPhase`; `deltaX`/`deltaY` are the step's movement in points, x
 *   positive to the right and y positive upward (the finger's direction, never "natural").
 * - `modifierFlags`: the keys held, in the other desktop's bits: Caps Lock 0x10000, Shift
 *   0x20000, Control 0x40000, Option 0x80000 (Alt), Command 0x100000 (Super).
 */
struct GestureEvent {
    enum class Type { swipe, scrollWheel };
    enum class Phase { none, began, stationary, changed, ended, cancelled, mayBegin };

    Type type = Type::scrollWheel;
    double deltaX = 0;
    double deltaY = 0;
    Phase phase = Phase::none;
    Phase momentumPhase = Phase::none;
    quint64 modifierFlags = 0;

    bool operator==(const GestureEvent &) const = default;
};

/*!
 * \brief Where trackpad gestures come from: monitors that watch them without consuming them.
 *
 * A global monitor sees gestures made over other applications' windows, a local monitor those
 * made over this application's own windows. Handlers run on the main thread, from the main loop,
 * never inside addGlobalMonitor() or addLocalMonitor(). Main thread only.
 */
class GestureEventSource
{
public:
    using Handler = std::function<void(const GestureEvent &)>;
    //! Names an installed monitor; 0 names none.
    using MonitorToken = quint64;

    virtual ~GestureEventSource() = default;

    //! Installs a monitor of gestures over other applications; 0 when it cannot be installed.
    virtual MonitorToken addGlobalMonitor(Handler handler) = 0;
    //! Installs a monitor of gestures over this application's windows; 0 when it cannot be installed.
    virtual MonitorToken addLocalMonitor(Handler handler) = 0;
    //! Removes the monitor \a token names; unknown tokens and 0 are ignored.
    virtual void removeMonitor(MonitorToken token) = 0;
    //! The modifier keys held right now on any keyboard of the session, in the bits above.
    [[nodiscard]] virtual quint64 modifierFlags() const = 0;
};
