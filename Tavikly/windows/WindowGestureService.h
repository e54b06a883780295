// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SwipeDirection.h"
#include "WindowAction.h"
#include "WindowGestureMonitoring.h"

#include "events/GestureEventSource.h"
#include "scheduler/Scheduler.h"
#include "values/RawEnum.h"

#include <QMap>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

/*!
 * \brief Trackpad swipes with a held modifier that snap the focused window.
 *
 * While started, a global and a local monitor of the gesture source feed every swipe and scroll-like
 * gesture to the service; it never consumes them. Each event is handled on a later turn of the
 * main loop (posted to the scheduler), in arrival order, and only while the service exists.
 *
 * - A swipe fires the action of its direction: horizontal when |deltaX| > |deltaY| (right for
 *   deltaX > 0), otherwise vertical (up for deltaY > 0).
 * - A scroll gesture sums its changed steps from began to ended or cancelled; at the end a
 *   horizontal sum beyond the scroll threshold that exceeds the vertical one fires left or
 *   right, else a vertical sum beyond the threshold fires up or down.
 * - Both pass only while the required modifier is held, in the event's own flags or in the
 *   session's modifier state. With Shift held the Shift table is consulted first.
 * - After an action fires, every event is ignored for the debounce interval, measured on the
 *   scheduler's monotonic clock, so setting the wall clock back never silences gestures.
 *
 * Main thread only. Nothing is reported or logged: monitors the source cannot install stay silent.
 */
class WindowGestureService final : public WindowGestureMonitoring
{
public:
    static constexpr std::chrono::milliseconds defaultDebounceInterval{300};
    static constexpr double defaultScrollThreshold = 24;
    //! Control, the modifier required before the first start.
    static constexpr quint64 defaultRequiredModifier = 0x40000;

    WindowGestureService(GestureEventSource &source, Scheduler &scheduler,
                         Scheduler::Duration debounceInterval = defaultDebounceInterval,
                         double scrollThreshold = defaultScrollThreshold);
    ~WindowGestureService() override;
    WindowGestureService(const WindowGestureService &) = delete;
    WindowGestureService &operator=(const WindowGestureService &) = delete;

    //! Only bits 16 to 31 of \a modifierFlags count; none at all lets every gesture through.
    void start(quint64 modifierFlags, const SwipeActionTable &actions, const SwipeActionTable &shiftActions,
               Handler handler) override;
    //! Removes both monitors, forgets the handler and clears the scroll sums; the rest stays.
    void stop() override;

    /*!
     * \brief The table \a stored describes, on top of \a defaults.
     *
     * For each direction (left, right, up, down) whose raw value is a member of \a stored and
     * whose member value is a window action's raw value, that direction gets that action; every
     * other direction keeps its entry of \a defaults, and every other member is ignored. Never fails.
     */
    [[nodiscard]] static SwipeActionTable decodeSwipeActions(const QMap<QString, QString> &stored,
                                                             const SwipeActionTable &defaults);

private:
    void handle(const GestureEvent &event);
    void handleScroll(const GestureEvent &event);
    [[nodiscard]] bool modifierGatePasses(const GestureEvent &event) const;
    [[nodiscard]] std::optional<WindowAction> actionFor(SwipeDirection direction, const GestureEvent &event) const;
    void fire(SwipeDirection direction, const GestureEvent &event);
    [[nodiscard]] GestureEventSource::Handler monitorHandler();

    GestureEventSource &m_source;
    Scheduler &m_scheduler;
    GestureEventSource::MonitorToken m_globalMonitor = 0;
    GestureEventSource::MonitorToken m_localMonitor = 0;
    //! When the last action fired; none until one has.
    std::optional<Scheduler::TimePoint> m_lastTriggerTime;
    const Scheduler::Duration m_debounceInterval;
    quint64 m_requiredModifier = defaultRequiredModifier;
    SwipeActionTable m_actions;
    SwipeActionTable m_shiftActions;
    Handler m_handler;
    double m_scrollAccumX = 0;
    double m_scrollAccumY = 0;
    const double m_scrollThreshold;
    //! Posted events hold this weakly and do nothing once the service is gone.
    std::shared_ptr<WindowGestureService *> m_self;
};

//! The modifier choices for trackpad gestures; the raw value is the case name.
enum class GestureModifierPreset { control, option, command, controlOption, controlCommand };

template<>
struct RawEnumTraits<GestureModifierPreset> {
    static constexpr std::array<std::pair<GestureModifierPreset, const char *>, 5> cases{{
        {GestureModifierPreset::control, "control"},
        {GestureModifierPreset::option, "option"},
        {GestureModifierPreset::command, "command"},
        {GestureModifierPreset::controlOption, "controlOption"},
        {GestureModifierPreset::controlCommand, "controlCommand"},
    }};
};

//! "Ctrl", "Alt", "Super", "Ctrl + Alt" or "Ctrl + Super".
[[nodiscard]] QString title(GestureModifierPreset preset);
//! The modifier flags the preset stores: 0x40000, 0x80000, 0x100000, 0xC0000 or 0x140000.
[[nodiscard]] quint64 flags(GestureModifierPreset preset);
//! The modifiers as a chord shows them: "Ctrl", "Alt", "Super", "Ctrl+Alt" or "Ctrl+Super".
[[nodiscard]] QString glyphs(GestureModifierPreset preset);
//! The symbol name drawn for the preset: "command" for Super, "keyboard" for the others.
[[nodiscard]] QString systemImage(GestureModifierPreset preset);

/*!
 * \brief The preset shown as selected for the stored modifier \a storedFlags.
 *
 * Bits 16 to 31 of \a storedFlags are compared with Control, Option and Command, in that order;
 * anything else, the two combined presets included, shows as Control.
 */
[[nodiscard]] GestureModifierPreset matchingGestureModifierPreset(quint64 storedFlags);

//! The caption of one gesture: the modifiers (Shift too when \a shifted, in chord order), the arrow, " swipe".
[[nodiscard]] QString swipeLabel(SwipeDirection direction, bool shifted, GestureModifierPreset preset);
