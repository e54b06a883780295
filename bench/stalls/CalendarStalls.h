// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/*!
 * The stall benchmark's calendar attacks: how long Tavikly's main thread leaves a ping
 * unanswered while its notch's calendar page is opened again and again over the session's
 * calendar server, against the bare Qt Quick window pinged over the same spans.
 */
namespace CalendarStalls
{
//! Runs a warm-up and \a samples rounds; false when a round measured nothing.
bool run(int samples, const QString &launcher, const QString &bareQuick);
} // namespace CalendarStalls
