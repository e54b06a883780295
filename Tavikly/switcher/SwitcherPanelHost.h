// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KeyChord.h"
#include "SwitcherKeyAction.h"

#include <optional>

class AppearanceController;
class KeySymbols;
class QObject;
class WindowSwitcherItemModel;

/*!
 * \brief What the switcher's panel asks of the session that shows it. The controller implements
 * it, so the panel and its key translation know this and nothing of the controller.
 */
class SwitcherPanelHost
{
public:
    virtual ~SwitcherPanelHost() = default;

    //! The object the panel's view binds to: selection, grid layout, error line, the listed items, commit and dismiss.
    [[nodiscard]] virtual QObject *panelViewSource() = 0;
    //! The listed items, whose pictures the panel's image provider serves.
    [[nodiscard]] virtual WindowSwitcherItemModel *itemModel() const = 0;
    //! The keyboard whose keys the panel names, to tell the switcher chord pressed again.
    [[nodiscard]] virtual KeySymbols &keySymbols() = 0;
    //! The appearance the panel's view draws in; light when null.
    [[nodiscard]] virtual AppearanceController *appearance() const = 0;
    //! The switcher chord as the settings hold it now; pressed again in the panel, it cycles.
    [[nodiscard]] virtual KeyChord switcherChord() const = 0;
    //! The reverse chord the user chose, if any; else the switcher chord with Shift reverses.
    [[nodiscard]] virtual std::optional<KeyChord> reverseChord() const = 0;
    //! A key pressed in the panel, translated.
    virtual void performKeyAction(SwitcherKeyAction action) = 0;
    //! A press outside the panel.
    virtual void dismiss() = 0;
};
