// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayText.h"

#include <QList>

#include <algorithm>

namespace DisplayText
{
namespace
{
//! LRE, RLE, PDF, LRO, RLO, and LRI, RLI, FSI, PDI: they reorder what follows them.
bool reorders(char16_t u)
{
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}
} // namespace

QString clean(const QString &text, qsizetype maxLength, Lines lines)
{
    QString result;
    result.reserve(std::min(text.size(), maxLength));
    for (qsizetype i = 0; i < text.size() && result.size() < maxLength; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                if (result.size() + 2 > maxLength)
                    break;
                result.append(c);
                result.append(text.at(++i));
            }
            continue;
        }
        if (c.isLowSurrogate() || reorders(u))
            continue;
        if (u == u'\n' || u == u'\r' || u == u'\t') {
            if (lines == Lines::one)
                result.append(QLatin1Char(' '));
            else if (u != u'\r')
                result.append(c);
            continue;
        }
        // C0 and C1 controls, and the line and paragraph separators that would break a label.
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029)
            continue;
        result.append(c);
    }
    return result;
}

QString marked(const QString &text, qsizetype maxCharacters)
{
    QString shown;
    const QList<uint> codePoints = text.toUcs4();
    for (uint codePoint : codePoints) {
        const QChar::Category category = QChar::category(char32_t(codePoint));
        // Cc: controls (new lines, escapes); Cf: format characters, among them the direction
        // marks, embeddings, overrides and isolates; Cs/Cn: broken or unassigned text.
        const bool hiding = category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Other_Surrogate
            || category == QChar::Other_NotAssigned || codePoint == 0x2028 || codePoint == 0x2029;
        if (shown.size() >= maxCharacters) {
            shown.append(QChar(0x2026));
            break;
        }
        if (hiding)
            shown.append(QChar(QChar::ReplacementCharacter));
        else
            shown.append(QString::fromUcs4(reinterpret_cast<const char32_t *>(&codePoint), 1));
    }
    return shown;
}
} // namespace DisplayText
