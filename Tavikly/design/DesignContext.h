// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class AppearanceController;
class QQmlEngine;
class RelativeTimeClock;

/*!
 * \brief What the design's QML types on one engine resolve against: the appearance controller
 * (the "Appearance", "TToken", "THue" and "TColor" singletons, the window size limiter) and the
 * clock relative times are told against.
 *
 * Whoever makes an engine installs them on it before it loads a view: the application on each
 * engine it makes, a test on its own. Nothing is made here; an engine without an appearance
 * draws light and never switches, one without a clock shows no relative times. Both must
 * outlive the engine's views. Main thread only.
 */
namespace DesignContext
{
//! Installs \a appearance and \a clock (either may be null) on \a engine.
void install(QQmlEngine &engine, AppearanceController *appearance, RelativeTimeClock *clock);
//! The appearance installed on \a engine, or null (also for a null engine).
[[nodiscard]] AppearanceController *appearance(const QQmlEngine *engine);
//! The clock installed on \a engine, or null (also for a null engine).
[[nodiscard]] RelativeTimeClock *clock(const QQmlEngine *engine);
} // namespace DesignContext
