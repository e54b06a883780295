// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "loginitem/LoginItem.h"


/*!
 * \brief Opens the application at login, or stops doing so, as the user chooses.
 *
 * Keeps nothing of its own: the login item's status is read afresh on every call. Main
 * thread only.
 */
class LaunchAtLoginService
{
public:
    //! Over \a loginItem, which outlives the service.
    explicit LaunchAtLoginService(LoginItem &loginItem);

    /*!
     * \brief Registers the login item when \a enabled and it is not enabled yet, or removes it
     * when not \a enabled and it is enabled.
     *
     * Switching on also retries an item that is not enabled for any other reason; switching off
     * leaves an item that is not enabled alone. Throws the login item's LoginItemError unchanged
     * when registering or removing fails.
     */
    void setEnabled(bool enabled);

    //! Whether the application opens at login now, for the switch that shows it.
    [[nodiscard]] bool isEnabled() const;

private:
    LoginItem &m_loginItem;
};
