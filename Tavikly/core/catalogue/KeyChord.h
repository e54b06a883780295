// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

class QJsonValue;

/*!
 * \brief One keyboard shortcut: a key code and the modifier flags held with it.
 *
 * Key codes are the other desktop's virtual key codes (ANSI layout positions: 0 is A, 123 the
 * left arrow) and the flags its device-independent modifier bits; the hot-key layer translates
 * both when it grabs a chord. Two chords are equal only when both numbers are equal: bits other
 * than the four modifiers are neither masked nor shown, but they do tell chords apart.
 */
struct KeyChord {
    Q_GADGET
    Q_PROPERTY(quint32 keyCode MEMBER keyCode)
    Q_PROPERTY(quint64 modifiersRawValue MEMBER modifiersRawValue)
    Q_PROPERTY(QString displayText READ displayText)

public:
    static constexpr quint64 shift = 0x20000;
    static constexpr quint64 control = 0x40000;
    static constexpr quint64 option = 0x80000;
    static constexpr quint64 command = 0x100000;
    //! The four bits that are shown and count as modifiers.
    static constexpr quint64 modifierMask = shift | control | option | command;

    quint32 keyCode = 0;
    quint64 modifiersRawValue = 0;

    bool operator==(const KeyChord &) const = default;

    //! The modifier bits of the four modifiers held in \a modifiers (Qt::KeyboardModifiers).
    [[nodiscard]] static quint64 modifierFlags(int modifiers);

    /*!
     * The names of the modifiers set in \a flags as this desktop writes them, always in the order
     * Ctrl, Alt, Shift, Super, joined by "+" ("Ctrl+Alt"); empty when none is set.
     */
    [[nodiscard]] static QString modifierText(quint64 flags);
    //! The modifiers' names and the key's name joined by "+": "Ctrl+Alt+Left", "Super+Z", "Key 83".
    [[nodiscard]] QString displayText() const;
    //! The name of one key, or "Key " and the code in decimal for a key without one.
    [[nodiscard]] static QString keyName(quint32 keyCode);

    //! {"keyCode": …, "modifiersRawValue": …}, both written for every chord.
    [[nodiscard]] QJsonObject toJson() const;
    /*!
     * Reads the form toJson() writes. Both keys are required and must hold whole numbers that fit
     * (32 bits for the key code, 64 for the flags); other keys are ignored. On failure returns
     * nothing and, when \a error is given, sets it to a short reason.
     */
    [[nodiscard]] static std::optional<KeyChord> fromJson(const QJsonValue &json, QString *error = nullptr);
};

size_t qHash(const KeyChord &chord, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(KeyChord)
