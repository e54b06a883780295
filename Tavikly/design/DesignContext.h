// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class AppearanceController;
class HotKeyChanges;
class KeySymbols;
class QQmlEngine;
class RelativeTimeClock;

/*!
 * \brief What the design's QML types on one engine resolve against: the appearance controller
 * (the "Appearance", "TToken", "THue" and "TColor" singletons, the window size limiter), the
 * clock relative times are told against, the keyboard shortcut recorders name keys by and the
 * hot-key changes the shortcut fields make.
 *
 * Whoever makes an engine installs them on it before it loads a view: the application on each
 * engine it makes, a test on its own. Nothing is made here; an engine without an appearance
 * draws light and never switches, one without a clock shows no relative times, one without key
 * symbols has recorders that know no key, one without hot-key changes has shortcut fields that
 * show no chord and change none. All must outlive the engine's views. Main thread only.
 */
namespace DesignContext
{
//! Installs \a appearance and \a clock (either may be null) on \a engine.
void install(QQmlEngine &engine, AppearanceController *appearance, RelativeTimeClock *clock);
//! Installs \a keys (or null) on \a engine, for the shortcut recorders it makes from now on.
void installKeySymbols(QQmlEngine &engine, KeySymbols *keys);
//! Installs \a changes (or null) on \a engine, for the shortcut fields it makes from now on.
void installHotKeyChanges(QQmlEngine &engine, HotKeyChanges *changes);
//! The appearance installed on \a engine, or null (also for a null engine).
[[nodiscard]] AppearanceController *appearance(const QQmlEngine *engine);
//! The clock installed on \a engine, or null (also for a null engine).
[[nodiscard]] RelativeTimeClock *clock(const QQmlEngine *engine);
//! The key symbols installed on \a engine, or null (also for a null engine).
[[nodiscard]] KeySymbols *keySymbols(const QQmlEngine *engine);
//! The hot-key changes installed on \a engine, or null (also for a null engine).
[[nodiscard]] HotKeyChanges *hotKeyChanges(const QQmlEngine *engine);
} // namespace DesignContext
