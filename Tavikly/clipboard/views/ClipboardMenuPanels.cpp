// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardMenuPanels.h"

#include "text/Uuid.h"

namespace
{
// Builds the count line and turns entry ids into panel keys and back; both directions share this
// prefix, so they must change together.
const QLatin1String itemKeyPrefix("item:");
} // namespace

QString ClipboardMenuPanels::summary(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" saved item") : QStringLiteral(" saved items"));
}

std::optional<QUuid> ClipboardMenuPanels::itemPanelID(const QString &key)
{
    if (!key.startsWith(itemKeyPrefix))
        return std::nullopt;
    // Text after the prefix that does not parse as a UUID also gives nothing.
    return parseUuid(key.mid(itemKeyPrefix.size()));
}

QString ClipboardMenuPanels::itemPanelKey(const QUuid &id)
{
    return itemKeyPrefix + uuidText(id);
}
