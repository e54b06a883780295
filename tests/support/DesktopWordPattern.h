// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DesktopWords.h"

#include <QRegularExpression>

/*!
 * The pattern that finds a row's other-desktop word in a text: a whole word, in the row's case
 * (any case for \c anyCase rows); glyphs match wherever they stand.
 */
inline QRegularExpression desktopWordPattern(const DesktopWord &row)
{
    const QString word = QRegularExpression::escape(row.other.toString());
    const QChar first = row.other.front();
    // Glyphs are not word characters, so a word boundary would never match around them.
    const bool isWord = first.isLetterOrNumber() || first == QLatin1Char('_');
    const QString expression = isWord ? QStringLiteral("(?<![\\w])") + word + QStringLiteral("(?![\\w])") : word;
    return QRegularExpression(expression, row.anyCase ? QRegularExpression::CaseInsensitiveOption
                                                          | QRegularExpression::UseUnicodePropertiesOption
                                                    : QRegularExpression::UseUnicodePropertiesOption);
}
