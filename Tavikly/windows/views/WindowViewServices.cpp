// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowViewServices.h"

#include "AppSettings.h"

// Carries the settings, state, permissions and scheduler as references, and the window actions as
// optional callbacks, so views need only this one object. The free functions below turn an action
// and the shortcut table into display text, pairing each main chord with its alternate through a
// derived identifier.
WindowViewServices::WindowViewServices(AppSettings &settings, AppState &state, WindowPermissionAccess &permissions,
                                       Scheduler &scheduler, Actions actions, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_state(state)
    , m_permissions(permissions)
    , m_scheduler(scheduler)
    , m_actions(std::move(actions))
{
}

void WindowViewServices::performWindowAction(WindowAction action) const
{
    // Calling an empty std::function throws, so a callback that was not supplied makes the request
    // a no-op.
    if (m_actions.performWindowAction)
        m_actions.performWindowAction(action);
}

void WindowViewServices::performWindowAction(const QString &action) const
{
    // The parsed value selects the enum overload, so both forms share the one callback check.
    if (const auto known = fromRawValue<WindowAction>(action))
        performWindowAction(*known);
}

void WindowViewServices::refreshModules() const
{
    if (m_actions.refreshModules)
        m_actions.refreshModules();
}

QString windowShortcutText(WindowAction action, const ShortcutTable &shortcuts, const QString &missing)
{
    const QString identifier = rawValue(action);
    const auto chord = shortcuts.constFind(identifier);
    // Returning here keeps an alternate from being shown when the main chord is absent.
    if (chord == shortcuts.cend())
        return missing;
    QString text = chord->displayText();
    const auto alternate = AppSettings::alternateShortcuts().constFind(identifier);
    if (alternate == AppSettings::alternateShortcuts().cend())
        return text;
    // The user's own alternate where there is one; a cleared one (no modifier) shows nothing.
    const KeyChord second = shortcuts.value(alternateIdentifier(action), *alternate);
    // Tests only the bits within modifierMask; other bits set in the raw value do not make the
    // alternate count as assigned.
    if (second.modifiersRawValue & KeyChord::modifierMask)
        text += QStringLiteral(" or ") + second.displayText();
    return text;
}

QString alternateIdentifier(WindowAction action)
{
    const QString identifier = rawValue(action);
    // The fixed alternates table decides which actions have a second chord; a user's stored entry
    // alone does not create one.
    return AppSettings::alternateShortcuts().contains(identifier) ? identifier + QStringLiteral(".alternate") : QString();
}
