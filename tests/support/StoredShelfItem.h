// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ShelfItem.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUuid>

//! A shelf entry for the file at \a path, titled with its name, as the shelf keeps one it was given.
inline ShelfItem storedShelfFile(const QString &path)
{
    ShelfItem item;
    item.id = QUuid::createUuid();
    item.kind = ShelfItemKind::file;
    item.title = QFileInfo(path).fileName();
    item.value = path;
    item.createdAt = QDateTime::currentDateTimeUtc();
    return item;
}
