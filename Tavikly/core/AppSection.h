// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

//! The sections of the main window, in sidebar order.
enum class AppSection { dashboard, windows, clipboard, workspaces, shelf, permissions, settings };

template<>
struct RawEnumTraits<AppSection> {
    static constexpr std::array<std::pair<AppSection, const char *>, 7> cases{{
        {AppSection::dashboard, "dashboard"},
        {AppSection::windows, "windows"},
        {AppSection::clipboard, "clipboard"},
        {AppSection::workspaces, "workspaces"},
        {AppSection::shelf, "shelf"},
        {AppSection::permissions, "permissions"},
        {AppSection::settings, "settings"},
    }};
};

//! What the sidebar and the navigation commands show of a section.
struct AppSectionPage {
    const char *title;
    const char *systemImage;
};

constexpr AppSectionPage appSectionPage(AppSection section)
{
    switch (section) {
    case AppSection::dashboard:
        return {"Dashboard", "square.grid.2x2"};
    case AppSection::windows:
        return {"Window Manager", "rectangle.3.group"};
    case AppSection::clipboard:
        return {"Clipboard", "clipboard"};
    case AppSection::workspaces:
        return {"Workspaces", "square.stack.3d.up"};
    case AppSection::shelf:
        return {"Shelf", "tray.full"};
    case AppSection::permissions:
        return {"Permissions", "hand.raised"};
    case AppSection::settings:
        return {"Settings", "gearshape"};
    }
    return {"", ""};
}
