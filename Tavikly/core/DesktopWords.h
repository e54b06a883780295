// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <span>

/*!
 * \brief One word of the other desktop the texts were first written for, and what a Linux
 * desktop calls the same thing.
 *
 * Texts are written with the right-hand words; the left-hand ones never appear in a text a user
 * reads (a test walks the sources for them). A row matches whole words, as written: identifiers
 * and raw values in lower or camel case ("cmd-tab-panel", "airDrop", "com.apple.…") are no
 * texts. \c anyCase rows match in any case, for words that sentences also write in lower case
 * ("swipe on the trackpad").
 */
struct DesktopWord {
    QStringView other;
    QStringView here;
    bool anyCase = false;
};

namespace DesktopWords
{
//! Every row, the modifier glyphs and names first.
[[nodiscard]] std::span<const DesktopWord> table();
/*!
 * What this desktop calls \a other, from the row whose left side is exactly \a other; \a other
 * itself when no row has it.
 */
[[nodiscard]] QString here(QStringView other);
} // namespace DesktopWords
