// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyChord.h"
#include "DesktopWords.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QStringList>

#include <cmath>
#include <limits>

namespace
{
struct NamedKey {
    quint32 keyCode;
    const char16_t *name;
};

constexpr NamedKey namedKeys[] = {
    // Letters
    {0, u"A"}, {1, u"S"}, {2, u"D"}, {3, u"F"}, {4, u"H"}, {5, u"G"}, {6, u"Z"}, {7, u"X"}, {8, u"C"}, {9, u"V"},
    {11, u"B"}, {12, u"Q"}, {13, u"W"}, {14, u"E"}, {15, u"R"}, {16, u"Y"}, {17, u"T"}, {31, u"O"}, {32, u"U"},
    {34, u"I"}, {35, u"P"}, {37, u"L"}, {38, u"J"}, {40, u"K"}, {45, u"N"}, {46, u"M"},
    // Digits
    {18, u"1"}, {19, u"2"}, {20, u"3"}, {21, u"4"}, {22, u"6"}, {23, u"5"}, {25, u"9"}, {26, u"7"}, {28, u"8"}, {29, u"0"},
    // Punctuation
    {24, u"="}, {27, u"-"}, {30, u"]"}, {33, u"["}, {39, u"'"}, {41, u";"}, {42, u"\\"}, {43, u","}, {44, u"/"},
    {47, u"."}, {50, u"`"},
    // Named keys: 51 is the delete key of the main block, 117 the forward delete
    {36, u"Return"}, {48, u"Tab"}, {49, u"Space"}, {51, u"Backspace"}, {53, u"Escape"}, {117, u"Delete"},
    {123, u"Left"}, {124, u"Right"}, {125, u"Down"}, {126, u"Up"},
    // Function keys
    {122, u"F1"}, {120, u"F2"}, {99, u"F3"}, {118, u"F4"}, {96, u"F5"}, {97, u"F6"},
    {98, u"F7"}, {100, u"F8"}, {101, u"F9"}, {109, u"F10"}, {103, u"F11"}, {111, u"F12"},
};
static_assert(std::size(namedKeys) == 69);

// JSON numbers are doubles unless the parser kept an exact integer; accept whole, non-negative
// values up to \a maximum and read integers exactly where Qt kept them.
std::optional<quint64> unsignedValue(const QJsonValue &value, quint64 maximum)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d) || d < 0 || d != std::floor(d))
        return std::nullopt;
    quint64 result = 0;
    if (const qint64 exact = value.toInteger(-1); exact >= 0)
        result = quint64(exact);
    else if (d < 18446744073709551616.0) // 2^64
        result = quint64(d);
    else
        return std::nullopt;
    if (result > maximum)
        return std::nullopt;
    return result;
}
} // namespace

quint64 KeyChord::modifierFlags(int modifiers)
{
    const auto held = Qt::KeyboardModifiers(modifiers);
    quint64 flags = 0;
    if (held & Qt::ShiftModifier)
        flags |= shift;
    if (held & Qt::ControlModifier)
        flags |= control;
    if (held & Qt::AltModifier)
        flags |= option;
    if (held & Qt::MetaModifier)
        flags |= command;
    return flags;
}

QString KeyChord::modifierText(quint64 flags)
{
    QStringList names;
    if (flags & control)
        names.append(DesktopWords::here(u"⌃"));
    if (flags & option)
        names.append(DesktopWords::here(u"⌥"));
    if (flags & shift)
        names.append(DesktopWords::here(u"⇧"));
    if (flags & command)
        names.append(DesktopWords::here(u"⌘"));
    return names.join(QLatin1Char('+'));
}

QString KeyChord::displayText() const
{
    const QString modifiers = modifierText(modifiersRawValue);
    return modifiers.isEmpty() ? keyName(keyCode) : modifiers + QLatin1Char('+') + keyName(keyCode);
}

QString KeyChord::keyName(quint32 keyCode)
{
    for (const NamedKey &key : namedKeys) {
        if (key.keyCode == keyCode)
            return QString::fromUtf16(key.name);
    }
    return QStringLiteral("Key ") + QString::number(keyCode);
}

QJsonObject KeyChord::toJson() const
{
    // Qt keeps integers up to 2^63 - 1 exact; flags above that (never produced by any keyboard
    // event) would be written as the nearest double.
    const QJsonValue modifiers = modifiersRawValue <= quint64(std::numeric_limits<qint64>::max())
        ? QJsonValue(qint64(modifiersRawValue))
        : QJsonValue(double(modifiersRawValue));
    return QJsonObject{{QStringLiteral("keyCode"), qint64(keyCode)}, {QStringLiteral("modifiersRawValue"), modifiers}};
}

std::optional<KeyChord> KeyChord::fromJson(const QJsonValue &json, QString *error)
{
    const auto fail = [error](const QString &reason) -> std::optional<KeyChord> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (!json.isObject())
        return fail(QStringLiteral("a key chord must be a JSON object"));
    const QJsonObject object = json.toObject();

    const QJsonValue keyCode = object.value(QLatin1String("keyCode"));
    if (keyCode.isUndefined())
        return fail(QStringLiteral("the key \"keyCode\" is missing"));
    const auto code = unsignedValue(keyCode, std::numeric_limits<quint32>::max());
    if (!code)
        return fail(QStringLiteral("\"keyCode\" is not an unsigned 32-bit integer"));

    const QJsonValue modifiers = object.value(QLatin1String("modifiersRawValue"));
    if (modifiers.isUndefined())
        return fail(QStringLiteral("the key \"modifiersRawValue\" is missing"));
    const auto flags = unsignedValue(modifiers, std::numeric_limits<quint64>::max());
    if (!flags)
        return fail(QStringLiteral("\"modifiersRawValue\" is not an unsigned 64-bit integer"));

    return KeyChord{quint32(*code), *flags};
}

size_t qHash(const KeyChord &chord, size_t seed) noexcept
{
    return qHashMulti(seed, chord.keyCode, chord.modifiersRawValue);
}

#include "moc_KeyChord.cpp"
