// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleID.h"

#include <QObject>
#include <QSet>

#include <functional>
#include <memory>

class AppServices;

/*!
 * \brief Tells a view of the modules' statuses when what they read may have changed.
 *
 * watch() has every running module observe what its status, primary action and menu sections
 * read (TavikModule::observe); its changes reach the callback once, after the current event,
 * however many arrive meanwhile. The observations are made anew only when the running set
 * changed. Main thread only.
 */
class ModuleStatusWatch final
{
public:
    explicit ModuleStatusWatch(std::function<void()> changed);
    ~ModuleStatusWatch();

    void watch(AppServices *environment);

private:
    std::function<void()> m_changed;
    //! Holds the observations, so they end with it.
    std::unique_ptr<QObject> m_context;
    QSet<ModuleID> m_watched;
    bool m_posted = false;
};
