// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUuid>

#include <optional>

//! What the clipboard's small views and its module agree on: the count line and the item panels' keys.
namespace ClipboardMenuPanels
{
//! "<n> saved item", with an "s" unless n is 1.
[[nodiscard]] QString summary(qsizetype count);
//! The entry an item panel's \a key names: "item:" and UUID text; nothing for any other key.
[[nodiscard]] std::optional<QUuid> itemPanelID(const QString &key);
//! The item panel's key for \a id.
[[nodiscard]] QString itemPanelKey(const QUuid &id);
} // namespace ClipboardMenuPanels
