// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSnapResult.h"

// Joins the action's title and a subject into one line; the placeholder is matched exactly and
// case-sensitively after trimming, so a window titled "untitled window" still shows its title.
QString WindowSnapResult::noticeMessage(WindowAction action) const
{
    static const QString separator = QStringLiteral(" \u00b7 ");
    const QString trimmedTitle = windowTitle.trimmed();
    QString subject = applicationName;
    if (!trimmedTitle.isEmpty() && trimmedTitle != QLatin1String("Untitled Window"))
        subject += separator + trimmedTitle;
    const QString head = outcome == Outcome::alreadyAtTarget ? QStringLiteral("Already ") + title(action) : title(action);
    return head + separator + subject;
}
