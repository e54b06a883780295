// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <memory>

class XcbDisplay;

/*!
 * \brief Which modifier keys the keyboard holds right now, asked of the display server rather
 * than taken from the last event, so a release that reached no window of ours still counts.
 */
class ModifierState
{
public:
    //! Modifier keys, combinable.
    enum Modifier : quint32 { control = 1, alt = 2, super = 4 };

    virtual ~ModifierState() = default;
    //! Whether at least one of \a modifiers is held; false for none.
    [[nodiscard]] virtual bool isAnyHeld(quint32 modifiers) = 0;
};

/*!
 * \brief The X server's modifier state, asked on the display's shared request connection.
 *
 * Each modifier key is looked up in the modifier map (Alt may sit on Mod1 or elsewhere) and its
 * bit tested in the core state of the pointer query. The maps are read once and again after a
 * mapping change, which the query's reply brings in first. Without a display nothing is held.
 * Main thread only.
 */
class X11ModifierState final : public ModifierState
{
public:
    explicit X11ModifierState(const XcbDisplay &display);
    ~X11ModifierState() override;
    X11ModifierState(const X11ModifierState &) = delete;
    X11ModifierState &operator=(const X11ModifierState &) = delete;

    [[nodiscard]] bool isAnyHeld(quint32 modifiers) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
