// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeHotKeyRegistering.h"

#include "TavikError.h"

void FakeHotKeyRegistering::registerHotKey(const QString &identifier, const KeyChord &chord, Handler handler)
{
    calls.append(QStringLiteral("register ") + identifier + QLatin1Char(' ') + chord.displayText());
    if ((chord.modifiersRawValue & KeyChord::modifierMask) == 0)
        throw TavikError::invalidShortcut();
    if (taken.contains(chord))
        throw TavikError::shortcutConflict(chord.displayText());
    registered.insert(identifier, {chord, std::move(handler)});
}

void FakeHotKeyRegistering::unregisterHotKey(const QString &identifier)
{
    calls.append(QStringLiteral("unregister ") + identifier);
    registered.remove(identifier);
}

bool FakeHotKeyRegistering::press(const KeyChord &chord) const
{
    for (const Registration &registration : registered) {
        if (registration.chord == chord) {
            if (registration.handler)
                registration.handler();
            return true;
        }
    }
    return false;
}
