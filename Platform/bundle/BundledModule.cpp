// SPDX-License-Identifier: GPL-3.0-or-later
#include "bundle/BundledModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

QString BundledModule::applicationFolder()
{
    return QCoreApplication::applicationDirPath();
}

std::variant<void (*)(), QString> BundledModule::entryPoint(const QString &folder, const QString &fileName, const char *symbol)
{
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return QStringLiteral("no folder to look for %1 in").arg(fileName);
    const QString path = QDir(folder).filePath(fileName);
    if (!QFileInfo(path).isFile())
        return QStringLiteral("%1 is missing").arg(path);
    // A QLibrary only holds a handle: dropping it leaves the module loaded, and the hint keeps it
    // so even when another holder unloads.
    QLibrary library(path);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load())
        return library.errorString();
    if (const QFunctionPointer function = library.resolve(symbol))
        return function;
    return QStringLiteral("%1 has no entry point %2").arg(path, QString::fromLatin1(symbol));
}
