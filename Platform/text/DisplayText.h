// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/*!
 * \brief Text from other programs (players, calendars, window titles, copies) made fit to show.
 *
 * Control characters go (an escape or a bell has no glyph, and a terminal's colour codes are
 * not text); the direction embeddings, overrides and isolates go, so "\u202Egnp.exe" cannot show
 * as "exe.png"; broken surrogates go; the length is capped at whole characters. The joiners and
 * direction marks that scripts and emoji need stay.
 */
namespace DisplayText
{
enum class Lines {
    //! New lines and tabs become spaces: for titles and labels of one line.
    one,
    //! New lines and tabs stay: for previews of several lines.
    several,
};

//! \a text as it may be shown, at most \a maxLength UTF-16 units long.
[[nodiscard]] QString clean(const QString &text, qsizetype maxLength, Lines lines = Lines::one);

/*!
 * \brief \a text put in a question the user must judge (what a link asks for): every control,
 * format and direction character shows as U+FFFD instead of vanishing, so nothing hides in it,
 * and past \a maxCharacters characters it is cut and ends in "…".
 */
[[nodiscard]] QString marked(const QString &text, qsizetype maxCharacters);
} // namespace DisplayText
