// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipboardPackage.h"
#include "ClipboardRetentionPolicy.h"
#include "ClipboardService.h"
#include "FakeSystemWorkspace.h"
#include "MemoryPasteboard.h"
#include "PackageStore.h"

#include "defaults/MemoryDefaults.h"
#include "objectstore/ModelContext.h"

#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QUrl>

//! What a shelf stands on in the shelf's tests: memory defaults, a clipboard on a store of its own, a workspace and a pasteboard in memory, and a folder for files.
struct ShelfParts {
    MemoryDefaults defaults;
    ClipboardService clipboard{std::make_unique<ModelContext>(packageStore<ClipboardPackage>(true)), nullptr,
                               ClipboardRetentionPolicy::standard()};
    FakeSystemWorkspace workspace;
    MemoryPasteboard pasteboard;
    QTemporaryDir folder;

    //! A file made in the folder, as a URL.
    [[nodiscard]] QUrl file(const QString &name) const
    {
        QFile made(folder.filePath(name));
        if (!made.open(QIODevice::WriteOnly))
            qFatal("cannot make %s", qPrintable(made.fileName()));
        return QUrl::fromLocalFile(made.fileName());
    }
};

//! The texts of \a menu's entries, in order.
inline QStringList menuTitles(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->text());
    return texts;
}
