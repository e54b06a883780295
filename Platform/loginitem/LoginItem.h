// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "errors/DescribedError.h"

#include <QString>

//! A failed registration or removal of the login item, with a text to show the user.
class LoginItemError : public DescribedError
{
public:
    using DescribedError::DescribedError;

    //! The message the caller shows, for example in an error banner.
    [[nodiscard]] QString localizedDescription() const { return description(); }
};

/*!
 * \brief The application's own entry among the programs the desktop opens at login.
 *
 * The truth lives outside the application and is read afresh on every call. Main thread
 * only. Implementations: XdgAutostartLoginItem, FakeLoginItem in the tests.
 */
class LoginItem
{
public:
    /*!
     * Only \c enabled means the application opens at login. \c requiresApproval and
     * \c notFound exist for callers written against login items that need the user's consent
     * or can lose their program; the XDG backend never reports them.
     */
    enum class Status { notRegistered, enabled, requiresApproval, notFound };

    virtual ~LoginItem() = default;

    [[nodiscard]] virtual Status status() const = 0;
    //! Makes the application open at login; throws LoginItemError when that fails.
    virtual void registerItem() = 0;
    //! Stops the application from opening at login; throws LoginItemError when that fails.
    virtual void unregisterItem() = 0;
};
