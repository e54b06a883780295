// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowGestureService.h"
#include "KeyChord.h"

#include <cmath>

namespace {

constexpr quint64 meaningfulModifierBits = 0xFFFF0000;
constexpr quint64 shiftFlag = 0x20000;

using Phase = GestureEvent::Phase;

} // namespace

WindowGestureService::WindowGestureService(GestureEventSource &source, Scheduler &scheduler,
                                           Scheduler::Duration debounceInterval, double scrollThreshold)
    : m_source(source)
    , m_scheduler(scheduler)
    , m_debounceInterval(debounceInterval)
    , m_scrollThreshold(scrollThreshold)
    , m_self(std::make_shared<WindowGestureService *>(this))
{
}

WindowGestureService::~WindowGestureService()
{
    stop();
}

void WindowGestureService::start(quint64 modifierFlags, const SwipeActionTable &actions,
                                 const SwipeActionTable &shiftActions, Handler handler)
{
    stop();
    m_requiredModifier = modifierFlags & meaningfulModifierBits;
    m_actions = actions;
    m_shiftActions = shiftActions;
    m_handler = std::move(handler);
    m_scrollAccumX = 0;
    m_scrollAccumY = 0;
    m_globalMonitor = m_source.addGlobalMonitor(monitorHandler());
    m_localMonitor = m_source.addLocalMonitor(monitorHandler());
}

void WindowGestureService::stop()
{
    if (m_globalMonitor != 0)
        m_source.removeMonitor(m_globalMonitor);
    if (m_localMonitor != 0)
        m_source.removeMonitor(m_localMonitor);
    m_globalMonitor = 0;
    m_localMonitor = 0;
    m_handler = nullptr;
    m_scrollAccumX = 0;
    m_scrollAccumY = 0;
}

GestureEventSource::Handler WindowGestureService::monitorHandler()
{
    // The monitor only forwards: the event is handled on a later turn of the main loop.
    return [this, self = std::weak_ptr<WindowGestureService *>(m_self)](const GestureEvent &event) {
        m_scheduler.post([self, event] {
            if (const auto service = self.lock())
                (*service)->handle(event);
        });
    };
}

void WindowGestureService::handle(const GestureEvent &event)
{
    if (m_lastTriggerTime && m_scheduler.now() - *m_lastTriggerTime < m_debounceInterval)
        return;
    switch (event.type) {
    case GestureEvent::Type::swipe: {
        if (!modifierGatePasses(event))
            return;
        const bool horizontal = std::abs(event.deltaX) > std::abs(event.deltaY);
        const SwipeDirection direction = horizontal ? (event.deltaX > 0 ? SwipeDirection::right : SwipeDirection::left)
                                                    : (event.deltaY > 0 ? SwipeDirection::up : SwipeDirection::down);
        fire(direction, event);
        return;
    }
    case GestureEvent::Type::scrollWheel:
        handleScroll(event);
        return;
    }
}

void WindowGestureService::handleScroll(const GestureEvent &event)
{
    if (event.phase == Phase::began || event.momentumPhase == Phase::began) {
        m_scrollAccumX = 0;
        m_scrollAccumY = 0;
    }
    if (event.phase == Phase::changed || event.phase == Phase::mayBegin) {
        if (!modifierGatePasses(event))
            return;
        m_scrollAccumX += event.deltaX;
        m_scrollAccumY += event.deltaY;
    }
    const auto finishes = [](Phase phase) { return phase == Phase::ended || phase == Phase::cancelled; };
    if (!finishes(event.phase) && !finishes(event.momentumPhase))
        return;
    const double x = m_scrollAccumX;
    const double y = m_scrollAccumY;
    m_scrollAccumX = 0;
    m_scrollAccumY = 0;
    if (!modifierGatePasses(event))
        return;
    if (std::abs(x) > m_scrollThreshold && std::abs(x) > std::abs(y))
        fire(x > 0 ? SwipeDirection::right : SwipeDirection::left, event);
    else if (std::abs(y) > m_scrollThreshold)
        fire(y > 0 ? SwipeDirection::up : SwipeDirection::down, event);
}

bool WindowGestureService::modifierGatePasses(const GestureEvent &event) const
{
    if (m_requiredModifier == 0)
        return true;
    // A modifier held on the keyboard counts even when the event itself does not carry it.
    const quint64 held = (event.modifierFlags | m_source.modifierFlags()) & 0xFFFFFFFF & meaningfulModifierBits;
    return (held & m_requiredModifier) == m_requiredModifier;
}

std::optional<WindowAction> WindowGestureService::actionFor(SwipeDirection direction, const GestureEvent &event) const
{
    const quint64 held = event.modifierFlags | m_source.modifierFlags();
    if (held & shiftFlag) {
        if (const auto shifted = m_shiftActions.constFind(direction); shifted != m_shiftActions.cend())
            return *shifted;
    }
    if (const auto plain = m_actions.constFind(direction); plain != m_actions.cend())
        return *plain;
    return std::nullopt;
}

void WindowGestureService::fire(SwipeDirection direction, const GestureEvent &event)
{
    const auto action = actionFor(direction, event);
    if (!action)
        return;
    m_lastTriggerTime = m_scheduler.now();
    // Copied, so a handler that restarts the service cannot pull the callback from under itself.
    if (const Handler handler = m_handler)
        handler(*action);
}

SwipeActionTable WindowGestureService::decodeSwipeActions(const QMap<QString, QString> &stored,
                                                          const SwipeActionTable &defaults)
{
    return decodeSwipeActionTable(stored, defaults);
}

namespace {

struct PresetRow {
    GestureModifierPreset preset;
    const char *title;
    quint64 flags;
    const char *symbol;
};

constexpr PresetRow presetRows[] = {
    {GestureModifierPreset::control, "Ctrl", KeyChord::control, "keyboard"},
    {GestureModifierPreset::option, "Alt", KeyChord::option, "keyboard"},
    {GestureModifierPreset::command, "Super", KeyChord::command, "command"},
    {GestureModifierPreset::controlOption, "Ctrl + Alt", KeyChord::control | KeyChord::option, "keyboard"},
    {GestureModifierPreset::controlCommand, "Ctrl + Super", KeyChord::control | KeyChord::command, "keyboard"},
};

const PresetRow &row(GestureModifierPreset preset)
{
    for (const PresetRow &candidate : presetRows) {
        if (candidate.preset == preset)
            return candidate;
    }
    return presetRows[0];
}

} // namespace

QString title(GestureModifierPreset preset)
{
    return QString::fromUtf8(row(preset).title);
}

quint64 flags(GestureModifierPreset preset)
{
    return row(preset).flags;
}

QString glyphs(GestureModifierPreset preset)
{
    return KeyChord::modifierText(row(preset).flags);
}

QString systemImage(GestureModifierPreset preset)
{
    return QString::fromUtf8(row(preset).symbol);
}

GestureModifierPreset matchingGestureModifierPreset(quint64 storedFlags)
{
    const quint64 meaningful = storedFlags & meaningfulModifierBits;
    for (const GestureModifierPreset candidate :
         {GestureModifierPreset::control, GestureModifierPreset::option, GestureModifierPreset::command}) {
        if (flags(candidate) == meaningful)
            return candidate;
    }
    return GestureModifierPreset::control;
}

QString swipeLabel(SwipeDirection direction, bool shifted, GestureModifierPreset preset)
{
    QString arrow;
    switch (direction) {
    case SwipeDirection::left:
        arrow = QStringLiteral("←");
        break;
    case SwipeDirection::right:
        arrow = QStringLiteral("→");
        break;
    case SwipeDirection::up:
        arrow = QStringLiteral("↑");
        break;
    case SwipeDirection::down:
        arrow = QStringLiteral("↓");
        break;
    }
    return KeyChord::modifierText(row(preset).flags | (shifted ? KeyChord::shift : 0)) + QLatin1Char(' ') + arrow
        + QStringLiteral(" swipe");
}
