// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HotKeyRegistering.h"

#include <QHash>
#include <QSet>
#include <QStringList>

/*!
 * \brief A hot-key registrar that records every call and lets a test press registered chords.
 *
 * Like the real service it refuses a chord without a modifier (invalidShortcut) and, as a
 * conflict, every chord the test marks as taken; an accepted registration replaces whatever
 * the identifier held.
 */
class FakeHotKeyRegistering final : public HotKeyRegistering
{
public:
    struct Registration {
        KeyChord chord;
        Handler handler;
    };

    void registerHotKey(const QString &identifier, const KeyChord &chord, Handler handler) override;
    void unregisterHotKey(const QString &identifier) override;

    //! Calls the handler registered for \a chord; false when no identifier holds it.
    bool press(const KeyChord &chord) const;

    //! Chords refused with the conflict error.
    QSet<KeyChord> taken;
    //! The identifiers registered now.
    QHash<QString, Registration> registered;
    //! Every call in order: "register <identifier> <chord display text>" or "unregister <identifier>".
    QStringList calls;
};
