// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaScriptRunner.h"

std::optional<QStringList> MediaScriptRunner::stringList(const QString &source, int minimumCount)
{
    return listOf(execute(source), minimumCount);
}

std::optional<QStringList> MediaScriptRunner::listOf(const std::optional<MediaScriptResult> &result, int minimumCount)
{
    // An answer that is not a list counts as one without items.
    const qsizetype count = result && result->items ? result->items->size() : 0;
    if (!result || count < minimumCount)
        return std::nullopt;
    return result->items.value_or(QStringList());
}
