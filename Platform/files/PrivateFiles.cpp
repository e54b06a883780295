// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}
} // namespace

// Works in three steps: collect the missing levels, create them from the top down, then check that
// the result is a folder. A folder that already exists is accepted with its permissions unchanged.
bool PrivateFiles::ensureDirectory(const QString &path, QString *error)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (QFileInfo(absolute).isDir())
        return true;
    // Create each missing level ourselves so every folder we add is private from the start.
    QStringList missing;
    QString probe = absolute;
    // Climbs from the target to the nearest existing ancestor. Prepending puts parents first: with
    // only /a present, /a/b/c gives /a/b, then /a/b/c, the order mkdir needs.
    while (!probe.isEmpty() && !QFileInfo::exists(probe)) {
        missing.prepend(probe);
        const QString parent = QFileInfo(probe).path();
        if (parent == probe)
            break;
        probe = parent;
    }
    for (const QString &dir : std::as_const(missing)) {
        // EEXIST is tolerated because another process may create the same level after the probe.
        // If what appeared is not a folder, a later mkdir or the check after the loop reports it.
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && errno != EEXIST) {
            setError(error, QStringLiteral("cannot create %1: %2").arg(dir, QString::fromLocal8Bit(std::strerror(errno))));
            return false;
        }
    }
    if (!QFileInfo(absolute).isDir()) {
        setError(error, QStringLiteral("%1 is not a folder").arg(absolute));
        return false;
    }
    return true;
}

bool PrivateFiles::writeAtomically(const QString &path, const QByteArray &contents, QString *error)
{
    const QFileInfo info(path);
    if (!ensureDirectory(info.absolutePath(), error))
        return false;
    // QTemporaryFile creates its file 0600 in the target's folder, so the rename stays on one
    // file system and the file is never visible with wider permissions.
    QTemporaryFile temporary(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    if (!temporary.open()) {
        setError(error, QStringLiteral("cannot create a file in %1: %2").arg(info.absolutePath(), temporary.errorString()));
        return false;
    }
    // The order matters: flush hands Qt's buffer to the kernel, and fsync then forces it to disk
    // before the rename exposes the new contents.
    if (temporary.write(contents) != contents.size() || !temporary.flush() || ::fsync(temporary.handle()) != 0) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(path, temporary.errorString()));
        return false;
    }
    temporary.close();
    // The POSIX call replaces an existing target in one step, whereas QFile::rename refuses to
    // overwrite.
    if (::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        setError(error, QStringLiteral("cannot replace %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    // Until here, each early return lets the destructor delete the temporary file. Now its old
    // name is gone, so there is nothing left to remove.
    temporary.setAutoRemove(false);
    return true;
}

bool PrivateFiles::writeAtomicallyThroughLink(const QString &path, const QByteArray &contents, QString *error)
{
    if (const QFileInfo info(path); info.isSymLink()) {
        const QString linked = info.canonicalFilePath();
        // A dangling link has an empty canonical path, so it falls through and is itself replaced
        // by a regular file.
        if (!linked.isEmpty() && QFileInfo(linked).isFile())
            return writeAtomically(linked, contents, error);
    }
    return writeAtomically(path, contents, error);
}

QString PrivateFiles::moveAside(const QString &path, const QString &tag)
{
    for (int n = 1; n < 1000; ++n) {
        // With tag "bad", "x.json" becomes "x.json.bad-1", or "x.json.bad-2" if that is taken, up
        // to 999.
        const QString candidate = QStringLiteral("%1.%2-%3").arg(path, tag).arg(n);
        if (QFileInfo::exists(candidate))
            continue;
        // link + unlink never replaces an existing file, unlike rename.
        const QByteArray from = QFile::encodeName(path);
        const QByteArray to = QFile::encodeName(candidate);
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return candidate;
        }
        // EEXIST means the name was taken after the check, or is a dangling link, which exists()
        // reports as absent; the next number is tried. Other errors end the search with the
        // original still in place.
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}
