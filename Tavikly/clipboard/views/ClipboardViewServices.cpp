// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardViewServices.h"

#include "ClipboardActions.h"

// Bundles references to the clipboard service, settings and application state with two callbacks,
// so views need only one object. Its methods hold no logic of their own: they fill in these
// references and forward to ClipboardActions or a callback.
ClipboardViewServices::ClipboardViewServices(ClipboardService &clipboard, AppSettings &settings, AppState &state,
                                             Actions actions, QObject *parent)
    : QObject(parent)
    , m_clipboard(clipboard)
    , m_settings(settings)
    , m_state(state)
    , m_actions(std::move(actions))
{
}

std::optional<bool> ClipboardViewServices::copyBack(const QUuid &id, bool paste) const
{
    return ClipboardActions::copyBack(m_clipboard, m_state, id, paste);
}

void ClipboardViewServices::setMonitoring(bool enabled) const
{
    ClipboardActions::setMonitoring(m_settings, enabled, m_actions.startRunningModules);
}

bool ClipboardViewServices::clearHistory() const
{
    return ClipboardActions::clearHistory(m_clipboard, m_state);
}

bool ClipboardViewServices::addToShelf(const ClipboardItem &item) const
{
    // The callback is tested first because calling an empty std::function throws.
    return m_actions.addToShelf && m_actions.addToShelf(item);
}

#include "moc_ClipboardViewServices.cpp"
