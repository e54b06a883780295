// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KeyChord.h"

#include <QString>

#include <functional>

/*!
 * \brief Registers system-wide hot keys under string identifiers.
 *
 * The hot-key coordinator is the only client; HotKeyService is the real implementation and
 * FakeHotKeyRegistering the tests' double. Main thread only; handlers run on the main thread.
 */
class HotKeyRegistering
{
public:
    using Handler = std::function<void()>;

    virtual ~HotKeyRegistering() = default;

    /*!
     * Registers \a chord under \a identifier, or changes the chord or handler of an existing
     * registration. Throws TavikError: invalidShortcut for a chord without shift, control,
     * option or command; shortcutConflict when the chord is taken. A failed change leaves the
     * identifier's previous chord working.
     */
    virtual void registerHotKey(const QString &identifier, const KeyChord &chord, Handler handler) = 0;

    //! Removes the registration under \a identifier; an identifier without one is ignored.
    virtual void unregisterHotKey(const QString &identifier) = 0;
};
