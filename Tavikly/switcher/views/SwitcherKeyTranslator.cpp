// SPDX-License-Identifier: GPL-3.0-or-later
#include "SwitcherKeyTranslator.h"

#include "SwitcherPanelHost.h"

#include "hotkeys/KeyCodeTable.h"
#include "hotkeys/KeySymbols.h"

#include <QKeyEvent>

// Turns key presses in a watched window into switcher actions. The event filter builds a chord
// from the native scan code and modifiers, passes it with the host's two chords to the static
// decision method, and hands the result to the host. The chord tests run before the plain key
// table, so a configured chord overrides a key's usual meaning. The static helpers keep no state;
// only the host reference is stored, so the host must outlive this object.
SwitcherKeyTranslator::SwitcherKeyTranslator(SwitcherPanelHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
}

std::optional<SwitcherKeyAction> SwitcherKeyTranslator::action(int qtKey, const std::optional<KeyChord> &pressed,
                                                               const KeyChord &switcherChord, const std::optional<KeyChord> &reverseChord)
{
    // Only an exact match counts: an empty result does not equal false, and the reverse chord with
    // Shift added gives true, so both fall through.
    if (pressed && reverseChord && repeatedDirection(*reverseChord, *pressed) == false)
        return SwitcherKeyAction::previous;
    if (pressed) {
        // The condition tests whether a value is present, so a contained false still enters and
        // gives next.
        if (const std::optional<bool> reverse = repeatedDirection(switcherChord, *pressed))
            return *reverse ? SwitcherKeyAction::previous : SwitcherKeyAction::next;
    }
    switch (qtKey) {
    case Qt::Key_Tab:
        return SwitcherKeyAction::next;
    case Qt::Key_Backtab:
        return SwitcherKeyAction::previous;
    case Qt::Key_Right:
        return SwitcherKeyAction::right;
    case Qt::Key_Left:
        return SwitcherKeyAction::left;
    case Qt::Key_Down:
        return SwitcherKeyAction::down;
    case Qt::Key_Up:
        return SwitcherKeyAction::up;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return SwitcherKeyAction::commit;
    case Qt::Key_Escape:
        return SwitcherKeyAction::dismiss;
    default:
        return std::nullopt;
    }
}

std::optional<bool> SwitcherKeyTranslator::repeatedDirection(const KeyChord &chord, const KeyChord &pressed)
{
    if (pressed.keyCode != chord.keyCode)
        return std::nullopt;
    const quint64 held = pressed.modifiersRawValue & KeyChord::modifierMask;
    const quint64 forward = chord.modifiersRawValue & KeyChord::modifierMask;
    if (held == forward)
        return false;
    // A chord holding Shift already has no reverse companion.
    if (!(forward & KeyChord::shift) && held == (forward | KeyChord::shift))
        return true;
    return std::nullopt;
}

std::optional<KeyChord> SwitcherKeyTranslator::pressedChord(KeySymbols &keys, quint32 nativeScanCode, int modifiers)
{
    // The first level ignores Shift, so a shifted press keeps the chord's key code and can match
    // its companion.
    const std::optional<quint32> keysym = keys.firstLevelKeysym(nativeScanCode);
    const std::optional<quint32> keyCode = keysym ? KeyCodeTable::keyCode(*keysym) : std::nullopt;
    if (!keyCode)
        return std::nullopt;
    return KeyChord{*keyCode, KeyChord::modifierFlags(modifiers)};
}

bool SwitcherKeyTranslator::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const std::optional<SwitcherKeyAction> action =
        SwitcherKeyTranslator::action(key->key(), pressedChord(m_host.keySymbols(), key->nativeScanCode(), int(key->modifiers())), m_host.switcherChord(),
                                      m_host.reverseChord());
    if (!action)
        return QObject::eventFilter(watched, event);
    m_host.performKeyAction(*action);
    // Returning true stops the event here, so the watched object never receives a key that was
    // acted on.
    return true;
}

#include "moc_SwitcherKeyTranslator.cpp"
