// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppSection.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <optional>

/*!
 * \brief The command-line options that drive the main window shortly after it appears.
 *
 * Looked up among all arguments, the program's own included, by exact and case-sensitive
 * match. "--open-section=NAME" names the section by its raw value; only the first such argument
 * counts, and of it only the text after its last "=" (so "--open-section=" alone names
 * "--open-section", which is no section). "--open-clipboard-after-seed" selects the clipboard
 * when no valid section is named. "--show-switcher" opens the switcher panel after fronting.
 */
struct LaunchOptions {
    static constexpr QLatin1String openSectionPrefix{"--open-section="};
    static constexpr QLatin1String openClipboardAfterSeedOption{"--open-clipboard-after-seed"};
    static constexpr QLatin1String showSwitcherOption{"--show-switcher"};

    //! The text after the last "=" of the first "--open-section=" argument.
    std::optional<QString> sectionName;
    bool openClipboardAfterSeed = false;
    bool showSwitcher = false;

    [[nodiscard]] static LaunchOptions parse(const QStringList &arguments);

    //! True when none of the three options was given: then nothing is done at all.
    [[nodiscard]] bool isEmpty() const { return !sectionName && !openClipboardAfterSeed && !showSwitcher; }
    //! The section to select: the named one when it is a section, else the clipboard when asked, else none.
    [[nodiscard]] std::optional<AppSection> section() const;

    bool operator==(const LaunchOptions &) const = default;
};
