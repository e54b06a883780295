// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

/*!
 * \brief XDG folders of their own under \a home for an application a test or benchmark starts.
 *
 * The started Tavikly (or its peer) keeps its settings, state and caches there, apart from every
 * other test's and from the user's. With no \a environment the variables are set in this process,
 * so children started later inherit them; with one, only that environment gets them.
 */
namespace PrivateXdgFolders
{
inline bool use(const QTemporaryDir &home, QProcessEnvironment *environment = nullptr)
{
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = home.filePath(QString::fromLatin1(variable).toLower());
        if (!QDir().mkpath(folder))
            return false;
        if (environment)
            environment->insert(QString::fromLatin1(variable), folder);
        else
            qputenv(variable, folder.toUtf8());
    }
    return true;
}
} // namespace PrivateXdgFolders
