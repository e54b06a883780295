// SPDX-License-Identifier: GPL-3.0-or-later
#include "LaunchAtLoginService.h"

// Switches the login item on or off, comparing its current status with the wanted one first, so
// that asking for what already holds neither registers nor removes anything.
LaunchAtLoginService::LaunchAtLoginService(LoginItem &loginItem)
    : m_loginItem(loginItem)
{
}

void LaunchAtLoginService::setEnabled(bool enabled)
{
    const LoginItem::Status status = m_loginItem.status();
    if (enabled) {
        if (status == LoginItem::Status::enabled)
            return;
        m_loginItem.registerItem();
    } else {
        if (status != LoginItem::Status::enabled)
            return;
        m_loginItem.unregisterItem();
    }
}

bool LaunchAtLoginService::isEnabled() const
{
    return m_loginItem.status() == LoginItem::Status::enabled;
}
