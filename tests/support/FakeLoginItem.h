// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "loginitem/LoginItem.h"

#include <optional>

/*!
 * \brief A login item whose status a test sets, counting registrations and removals.
 *
 * A successful registration makes the status enabled and a successful removal makes it not
 * registered; a set failure is thrown instead and leaves the status as it was.
 */
class FakeLoginItem final : public LoginItem
{
public:
    [[nodiscard]] Status status() const override { return currentStatus; }

    void registerItem() override
    {
        ++registerCalls;
        if (registerFailure)
            throw LoginItemError(*registerFailure);
        currentStatus = Status::enabled;
    }

    void unregisterItem() override
    {
        ++unregisterCalls;
        if (unregisterFailure)
            throw LoginItemError(*unregisterFailure);
        currentStatus = Status::notRegistered;
    }

    Status currentStatus = Status::notRegistered;
    std::optional<QString> registerFailure;
    std::optional<QString> unregisterFailure;
    int registerCalls = 0;
    int unregisterCalls = 0;
};
