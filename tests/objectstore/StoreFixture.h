// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipboardRecord.h"
#include "WorkspaceRecord.h"

#include "objectstore/ModelContainer.h"
#include "objectstore/ModelContext.h"

#include <QFile>

#include <sys/stat.h>

namespace StoreFixture
{
// Both open functions pass this name, so their containers differ only in the in-memory flag and
// the path.
inline const QString configurationName = QStringLiteral("TavikSchemaV1");

//! The application's two stored records, in the order its packages contribute them.
inline const SchemaDescription &schema()
{
    // Built on the first call, not during static initialisation, so the two entity() calls don't
    // depend on the order in which translation units set up their statics. The reference handed
    // out stays valid for later calls.
    static const SchemaDescription schema{QVersionNumber(1, 0, 0), {&ClipboardRecord::entity(), &WorkspaceRecord::entity()}};
    return schema;
}

inline std::shared_ptr<ModelContainer> openFile(const QString &path)
{
    return ModelContainer::open(schema(), {configurationName, false, path});
}

inline std::shared_ptr<ModelContainer> openMemory()
{
    return ModelContainer::open(schema(), {configurationName, true, QString()});
}

// Fixed to UTC, so results don't depend on the machine's time zone: at(2, 250) is 2250 ms after
// the epoch.
inline QDateTime at(qint64 seconds, int milliseconds = 0)
{
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + milliseconds, Qt::UTC);
}

// Each call draws a new UUID, so two clips made with the same arguments are still distinct
// records. The 64-letter string is constant and doesn't follow the payload, while the size
// argument does.
inline std::shared_ptr<ClipboardRecord> clip(const QDateTime &createdAt, const QByteArray &payload = QByteArrayLiteral("sealed"),
                                             bool pinned = false)
{
    return std::make_shared<ClipboardRecord>(QUuid::createUuid(), createdAt, createdAt, QStringLiteral("text"),
                                             QStringLiteral("org.example.Editor"), pinned, payload,
                                             QString(64, QLatin1Char('a')), payload.size());
}

inline std::shared_ptr<WorkspaceRecord> workspace(const QString &name, const QDateTime &updatedAt)
{
    return std::make_shared<WorkspaceRecord>(QUuid::createUuid(), name, updatedAt, updatedAt, QByteArrayLiteral("[]"),
                                             QByteArrayLiteral("[]"));
}

// A file that can't be opened and an empty file both give an empty array.
inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mask drops the file type and keeps the permission, set-id and sticky bits. A failed stat
// gives -1, which no masked mode can equal.
inline int mode(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}
} // namespace StoreFixture
