// SPDX-License-Identifier: GPL-3.0-or-later
#include "SwitcherViewServices.h"

// Holds the references and callbacks it is given and forwards refresh requests to them.
SwitcherViewServices::SwitcherViewServices(AppSettings &settings, AppState &state, WindowCatalogService &catalog, Actions actions,
                                           QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_state(state)
    , m_catalog(catalog)
    , m_actions(std::move(actions))
{
}

void SwitcherViewServices::refreshModules() const
{
    // Calling an empty std::function throws, so an unset action is skipped.
    if (m_actions.refreshModules)
        m_actions.refreshModules();
}
