// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KeyChord.h"
#include "SwitcherKeyAction.h"

#include <QObject>

#include <optional>

class KeySymbols;
class SwitcherPanelHost;

/*!
 * \brief The panel's keyboard edge: a key pressed in the window it watches becomes one
 * SwitcherKeyAction for the host, or passes on untouched.
 *
 * The panel holds the keyboard during a session, so the switcher chord pressed again arrives as
 * a key, not as a hot key: the chord set in the settings, read from the host at each key, or its
 * Shift companion moves the selection as the hot key does. It is decided first, from the key's
 * X keycode (its first-level keysym through KeyCodeTable) and modifiers; then Tab and Shift-Tab,
 * the arrows, Return and Enter, and Escape. Auto-repeated presses count as presses.
 */
class SwitcherKeyTranslator : public QObject
{
    Q_OBJECT

public:
    explicit SwitcherKeyTranslator(SwitcherPanelHost &host, QObject *parent = nullptr);

    /*!
     * The action of a key: \a pressed (the key as a chord, nothing when the table does not know
     * it) repeating \a reverseChord (the one the user chose, if any), \a switcherChord or its
     * Shift companion, else \a qtKey's own; nothing for any other key.
     */
    [[nodiscard]] static std::optional<SwitcherKeyAction> action(int qtKey, const std::optional<KeyChord> &pressed,
                                                                 const KeyChord &switcherChord,
                                                                 const std::optional<KeyChord> &reverseChord = std::nullopt);
    /*!
     * Whether \a pressed repeats \a chord: false for the chord itself, true for its reverse
     * companion (the chord's modifiers plus Shift), nothing for any other key. Only the four
     * modifiers count, so Caps Lock held or not changes nothing.
     */
    [[nodiscard]] static std::optional<bool> repeatedDirection(const KeyChord &chord, const KeyChord &pressed);
    /*!
     * The key with X keycode \a nativeScanCode, named by \a keys, and \a modifiers
     * (Qt::KeyboardModifiers) as a chord; nothing for a key the table lacks.
     */
    [[nodiscard]] static std::optional<KeyChord> pressedChord(KeySymbols &keys, quint32 nativeScanCode, int modifiers);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SwitcherPanelHost &m_host;
};
