// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShortcutConflictReport.h"

#include "AppSection.h"
#include "AppState.h"
#include "HotKeyCoordinator.h"
#include "WindowAction.h"

#include <QStringList>

#include <algorithm>

namespace ShortcutConflictReport
{
namespace
{
//! How many chords the message names before it counts the rest.
constexpr qsizetype namedAtMost = 3;

//! "A", "A and B", "A, B and C", or "A, B and 3 more".
QString listed(const QStringList &names)
{
    if (names.size() == 1)
        return names.first();
    // For five names this takes the first two and counts the other three: "A, B and 3 more". Four
    // give "A, B and 2 more", so the count is never 1.
    if (names.size() > namedAtMost)
        return names.mid(0, namedAtMost - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ")
            + QString::number(names.size() - (namedAtMost - 1)) + QStringLiteral(" more");
    // Needs at least one name, since last() on an empty list is invalid; message() calls this only
    // after testing for an empty list.
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}
} // namespace

// Starts from the fixed table and overlays the user's choices. These are stored under the move's
// identifier plus ".alternate", but the result is keyed by the plain identifier, so message() can
// look it up with the identifier found in the conflicts.
ShortcutTable displayAlternates(const ShortcutTable &shortcuts)
{
    ShortcutTable alternates = AppSettings::alternateShortcuts();
    for (const WindowAction action : {WindowAction::previousDisplay, WindowAction::nextDisplay}) {
        const QString identifier = rawValue(action);
        const auto chosen = shortcuts.constFind(identifier + QStringLiteral(".alternate"));
        if (chosen == shortcuts.cend())
            continue;
        // A cleared chord is a stored entry, unlike a missing one: missing keeps the fixed chord,
        // cleared has to take it out.
        if (HotKeyCoordinator::isCleared(*chosen))
            alternates.remove(identifier);
        else
            alternates.insert(identifier, *chosen);
    }
    return alternates;
}

// Walks a fixed order and picks out what conflicts, then appends identifiers that order does not
// know, so no conflict is dropped. report() relies on the first entry to choose the banner's
// section.
QStringList ordered(const QSet<QString> &conflicts)
{
    QStringList order;
    for (const WindowAction action : allCases<WindowAction>())
        order << rawValue(action);
    order << QStringLiteral("switcher") << QStringLiteral("vesk") << QStringLiteral("shelf");

    QStringList known;
    QStringList others;
    for (const QString &identifier : order) {
        if (conflicts.contains(identifier))
            known << identifier;
    }
    for (const QString &identifier : conflicts) {
        if (!order.contains(identifier))
            others << identifier;
    }
    // QSet iterates in no defined order; sorting keeps the message the same from one run to the
    // next.
    std::sort(others.begin(), others.end());
    return known + others;
}

QString sectionHolding(const QString &identifier)
{
    return rawValue(fromRawValue<WindowAction>(identifier) ? AppSection::windows : AppSection::settings);
}

std::optional<QString> message(const QSet<QString> &conflicts, const ShortcutTable &shortcuts, const ShortcutTable &alternates)
{
    if (conflicts.isEmpty())
        return std::nullopt;

    // Identifiers without a stored chord are skipped, so this list can be shorter than the
    // conflicts, or empty while there are some.
    QStringList taken;
    for (const QString &identifier : ordered(conflicts)) {
        if (const auto chord = shortcuts.constFind(identifier); chord != shortcuts.cend())
            taken << chord->displayText();
    }
    QStringList stillWorking;
    for (const WindowAction action : {WindowAction::previousDisplay, WindowAction::nextDisplay}) {
        const QString identifier = rawValue(action);
        // A second chord is worth mentioning only when the move's main chord is among the
        // conflicts.
        if (!conflicts.contains(identifier))
            continue;
        if (const auto alternate = alternates.constFind(identifier); alternate != alternates.cend())
            stillWorking << alternate->displayText();
    }

    // A conflict is only ever recorded for a stored chord; without one there is nothing to name.
    QString text = taken.isEmpty()
        ? QStringLiteral("Some shortcuts could not be registered because another app is using them.")
        : listed(taken) + (taken.size() == 1 ? QStringLiteral(" is") : QStringLiteral(" are"))
            + QStringLiteral(" used by another app.");
    if (!stillWorking.isEmpty())
        text += QLatin1Char(' ') + stillWorking.join(QStringLiteral(" and ")) + QStringLiteral(" still moves between screens.");
    return text;
}

// The caller keeps the returned id and hands it to clearWhenResolved(), which uses it to recognise
// this banner later.
QUuid report(const AppSettings &settings, AppState &state, const std::function<void(const QString &)> &showErrorNotice)
{
    const QSet<QString> &conflicts = settings.shortcutConflicts();
    const auto text = message(conflicts, settings.shortcuts(), displayAlternates(settings.shortcuts()));
    if (!text)
        return {};
    AppBanner banner;
    banner.message = *text;
    banner.style = AppBanner::Style::error;
    banner.actionTitle = changeShortcutsTitle;
    // first() is valid here: message() returned text, which it does only for a non-empty set, and
    // ordered() keeps every conflict.
    banner.actionSection = sectionHolding(ordered(conflicts).first());
    const QUuid id = state.showLastingBanner(banner);
    // Calling an empty std::function throws, so a caller without a notice may pass none.
    if (showErrorNotice)
        showErrorNotice(*text);
    return id;
}

void clearWhenResolved(const AppSettings &settings, AppState &state, const QUuid &reported)
{
    // Comparing ids leaves a different banner shown since then alone. The null id report() returns
    // when it showed nothing ends the test at once, and banner() is tested before it is
    // dereferenced.
    if (!reported.isNull() && settings.shortcutConflicts().isEmpty() && state.banner() && state.banner()->id == reported)
        state.dismissBanner();
}
} // namespace ShortcutConflictReport
