// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

/*!
 * \brief Files the application did not write itself: read within a bound, never blocking.
 *
 * Settings, window state, desktop entries and whatever else comes from a path anyone could
 * have put something at. A FIFO, socket or device there, or a file of absurd size, must not
 * stop the application: the path is examined first and only a regular file is opened, without
 * blocking, and checked again once open, so a file swapped in between is refused too. A symbolic
 * link to a regular file is read as that file (people keep dotfiles in version control).
 */
namespace UntrustedFile
{
//! The bound for settings and other stored JSON.
inline constexpr qint64 settingsLimit = 4 * 1024 * 1024;
//! The bound for one desktop entry.
inline constexpr qint64 desktopEntryLimit = 1024 * 1024;

struct Contents {
    enum class Status {
        //! The file was read whole: bytes holds it.
        read,
        //! Nothing is at the path.
        missing,
        //! Not a regular file, or larger than the bound: it was not read and should be left as it is.
        refused,
        //! A regular file that could not be opened or read.
        failed,
    };
    Status status = Status::missing;
    QByteArray bytes;
    //! Why the file was not read, for a log line ("it is a FIFO, not a regular file").
    QString reason;

    [[nodiscard]] bool isRead() const { return status == Status::read; }
};

//! Reads the regular file at \a path if it holds at most \a maxBytes.
[[nodiscard]] Contents read(const QString &path, qint64 maxBytes);

/*!
 * \brief Reads the regular file at \a path, as read() does, only as far as its head is wanted.
 *
 * The file is read piece by piece; after each piece \a headEnd is handed everything read so far
 * and the offset the new piece starts at, and answers how many leading bytes hold what is wanted
 * (the read stops and keeps those), or nothing to read on. The bound counts the bytes read, so a
 * head found early makes a large file cheap; the file's size is checked against \a maxBytes
 * before it is opened all the same.
 */
[[nodiscard]] Contents readHead(const QString &path, qint64 maxBytes,
                                const std::function<std::optional<qsizetype>(const QByteArray &bytes, qsizetype from)> &headEnd);

//! How many files read() and readHead() have opened in this process; a test reads it to prove a cache works.
[[nodiscard]] quint64 openCount();
//! How many bytes read() and readHead() have taken from files in this process; a test reads it to prove a read stops early.
[[nodiscard]] quint64 bytesRead();

/*!
 * \brief Writes \a data to the file at \a path that the user named, replacing its contents.
 *
 * A new file is created (0666 less the umask); an existing path must be a regular file, or a
 * link to one. A FIFO, socket, device or folder is refused at once, with the reason in \a error,
 * instead of blocking until some reader appears.
 */
bool writeNamedOutput(const QString &path, const QByteArray &data, QString *error);
} // namespace UntrustedFile
