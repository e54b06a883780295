// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppSurface.h"

#include <QHash>

#include <functional>

class AppState;
class MainWindowPresenting;

//! Opens the notch surface or the shelf on request.
class SurfacePresenting
{
public:
    virtual ~SurfacePresenting() = default;
    virtual void present(AppSurface surface) = 0;
};

/*!
 * \brief The one place every part of the application opens a surface through.
 *
 * Holds one action per surface, installed by the environment once the services behind the
 * surfaces exist; a surface without an action opens nothing. Main thread only.
 */
class SurfacePresenter final : public SurfacePresenting
{
public:
    using Action = std::function<void()>;

    //! Runs the action installed for \a surface; nothing, and no report, when there is none.
    void present(AppSurface surface) override;

    void setHandler(AppSurface surface, Action handler);
    [[nodiscard]] const QHash<AppSurface, Action> &handlers() const { return m_handlers; }

    /*!
     * \brief The shelf's action: the main window's shelf section, and the application forward.
     *
     * Selects the shelf section unless it is selected, then activates the application, which on
     * this desktop is showing its main window: opened when closed, restored when minimised,
     * raised. Works whether the shelf module runs or not. Once \a state is gone the action does
     * nothing; \a mainWindow must live as long as \a state.
     */
    [[nodiscard]] static Action shelfHandler(AppState &state, MainWindowPresenting &mainWindow);

private:
    QHash<AppSurface, Action> m_handlers;
};
