// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KeyChord.h"
#include "PermissionAccess.h"
#include "WindowAction.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class AppSettings;
class AppState;
class Scheduler;

//! The window-management views ask the permission service what every view asks.
using WindowPermissionAccess = PermissionAccess;

/*!
 * \brief Everything the window-management views read and call, handed to them as one object.
 *
 * The environment makes one and gives it to each view as its `services` property; the views'
 * models take it from there. All references must outlive it. Main thread only.
 */
class WindowViewServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the environment")

public:
    struct Actions {
        //! Queues a window action, as its hot key would.
        std::function<void(WindowAction)> performWindowAction;
        //! Recomputes and restarts the running modules.
        std::function<void()> refreshModules;
    };

    WindowViewServices(AppSettings &settings, AppState &state, WindowPermissionAccess &permissions, Scheduler &scheduler,
                       Actions actions, QObject *parent = nullptr);

    [[nodiscard]] AppSettings &settings() const { return m_settings; }
    [[nodiscard]] AppState &state() const { return m_state; }
    [[nodiscard]] WindowPermissionAccess &permissions() const { return m_permissions; }
    [[nodiscard]] Scheduler &scheduler() const { return m_scheduler; }

    void performWindowAction(WindowAction action) const;
    //! For QML; a name that is no action does nothing.
    Q_INVOKABLE void performWindowAction(const QString &action) const;
    void refreshModules() const;

private:
    AppSettings &m_settings;
    AppState &m_state;
    WindowPermissionAccess &m_permissions;
    Scheduler &m_scheduler;
    Actions m_actions;
};

/*!
 * \brief The text of an action's shortcuts: its stored chord, and " or " with the alternate chord
 * when the action has one (the user's, kept under alternateIdentifier(), else the fixed one).
 *
 * \a missing when no chord is stored under the action's raw value; the alternate alone never shows.
 */
[[nodiscard]] QString windowShortcutText(WindowAction action, const QMap<QString, KeyChord> &shortcuts,
                                         const QString &missing);

//! The identifier of \a action's alternate chord ("nextDisplay.alternate"), or empty when it has none.
[[nodiscard]] QString alternateIdentifier(WindowAction action);
