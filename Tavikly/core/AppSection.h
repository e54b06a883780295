// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RawEnum.h"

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
