// SPDX-License-Identifier: GPL-3.0-or-later
#include "LaunchOptions.h"

// Reads the arguments in a single pass and stores the section name unchecked; section() judges it
// later, so a name that is no section still makes isEmpty() false.
LaunchOptions LaunchOptions::parse(const QStringList &arguments)
{
    LaunchOptions options;
    for (const QString &argument : arguments) {
        if (!options.sectionName && argument.startsWith(openSectionPrefix)) {
            // At least the option's own name is left, so there is always a last piece.
            options.sectionName = argument.split(QLatin1Char('='), Qt::SkipEmptyParts).constLast();
        } else if (argument == openClipboardAfterSeedOption) {
            options.openClipboardAfterSeed = true;
        } else if (argument == showSwitcherOption) {
            options.showSwitcher = true;
        }
    }
    return options;
}

std::optional<AppSection> LaunchOptions::section() const
{
    if (sectionName) {
        if (const auto named = fromRawValue<AppSection>(*sectionName))
            return named;
    }
    // Also reached when a name was given but is no section: "--open-section=nowhere" together with
    // the clipboard option selects the clipboard.
    if (openClipboardAfterSeed)
        return AppSection::clipboard;
    return std::nullopt;
}
