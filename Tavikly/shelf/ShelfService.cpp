// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShelfService.h"

#include "ClipboardItem.h"

#include <QLoggingCategory>

namespace
{
Q_LOGGING_CATEGORY(lcShelf, "tavikly.shelf")
}

ShelfService::ShelfService(UserDefaults &defaults, ClipboardService &clipboard, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_clipboard(clipboard)
{
}

QList<QUrl> ShelfService::add(const QList<QUrl> &urls)
{
    if (!urls.isEmpty())
        qCWarning(lcShelf) << "The shelf cannot keep files in this version;" << urls.size() << "item(s) not added.";
    return {};
}

bool ShelfService::add(const ClipboardItem &)
{
    qCWarning(lcShelf) << "The shelf cannot keep clipboard entries in this version; the entry was not added.";
    return false;
}

#include "moc_ShelfService.cpp"
