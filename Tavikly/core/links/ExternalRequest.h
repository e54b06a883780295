// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TavikRoute.h"

#include <QString>

#include <optional>

//! What the user answered to a link from another program.
enum class ExternalRequestDecision { allowOnce, alwaysAllow, deny };

/*!
 * \brief The words that put a link's request to the user.
 *
 * Link values come from any program or web page, so they are shown as plain text with control
 * and direction-changing characters replaced and their length capped; otherwise a link could
 * lay out a misleading question ("Left Half). This link is safe (").
 */
namespace ExternalRequest
{
//! Longest link value shown, in characters; a longer one is cut and ends in "…".
inline constexpr int maximumShownValueLength = 80;

/*!
 * The phrase that follows "… asked Tavikly to ". A command link names the command by \a
 * commandTitle when the caller gives one, else by
 * its id; either is shown marked (DisplayText::marked()).
 */
[[nodiscard]] QString describe(const TavikRoute &route, const std::optional<QString> &commandTitle = std::nullopt);

//! The alert's informative text for \a description.
[[nodiscard]] QString informativeText(const QString &description);

/*!
 * \brief Asks the user in a modal alert: "Cancel" (the default), "Allow Once", "Always Allow".
 *
 * The alert is a window of its own, with no parent, and only it comes forward: raising the
 * main window with it would leave that window over the one the link then acts on. Anything but
 * the two allow buttons denies.
 */
ExternalRequestDecision presentAlert(const QString &description);
} // namespace ExternalRequest
