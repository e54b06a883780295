// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QFile>
#include <QTest>

#include "CommandDescriptor.h"

// Writes one file into a test's application folder; subfolders are made on the way.
inline void writeFile(const QString &folder, const QString &name, const QByteArray &contents)
{
    const QString path = QDir(folder).filePath(name);
    // A name may contain subfolders, so the parent is taken from the full path and not from the
    // folder argument.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failure returns from this helper alone; the calling slot carries on, with the failure
    // recorded.
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(contents);
}

// A launchable application entry; "true" is on every PATH.
inline QByteArray applicationEntry(const QByteArray &name, const QByteArray &extra = {})
{
    QByteArray text = "[Desktop Entry]\nType=Application\nExec=true\n";
    // A null name leaves the Name line out, while an empty one that isn't null writes "Name=".
    if (!name.isNull())
        text += "Name=" + name + "\n";
    // The extra text lands in the same group and has to bring its own line breaks.
    return text + extra;
}

inline QStringList ids(const QList<CommandDescriptor> &commands)
{
    QStringList result;
    for (const CommandDescriptor &command : commands)
        result.append(command.id);
    return result;
}

inline QStringList applicationIds(const QList<CommandDescriptor> &commands)
{
    QStringList result;
    for (const CommandDescriptor &command : commands) {
        if (command.category == CommandCategory::application)
            result.append(command.id);
    }
    return result;
}

// Points into the given list, or is null if no id matches. With a temporary list it may be used
// only within the same expression.
inline const CommandDescriptor *findCommand(const QList<CommandDescriptor> &commands, const QString &id)
{
    for (const CommandDescriptor &command : commands) {
        if (command.id == id)
            return &command;
    }
    return nullptr;
}
