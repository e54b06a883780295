// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <thread>

/*!
 * \brief Things that can sit where the application expects a file it reads: a link to
 * /dev/zero, a FIFO, a socket, a link to a FIFO, a 1 GiB sparse file (no disk used), and the
 * one that must keep working, a link to a regular file.
 *
 * Tests put one at a path with make(), run the reader, and compare snapshot() before and after
 * to prove the thing was left exactly as it was.
 */
namespace HostileFiles
{
enum class Kind { deviceLink, fifo, socket, fifoLink, sparse, regularLink };

//! Adds the column "hostile" and one row per kind, each row name prefixed by \a prefix.
void addRows(const char *prefix = "");
//! Adds the column "hostile" only, for tests that add their own rows.
void addColumn();
//! Adds one row of \a kind.
void addRow(Kind kind, const char *prefix = "");

/*!
 * \brief Puts \a kind at \a path (its folder is made); false when it could not.
 *
 * The targets of links are kept beside it in a hidden folder ".targets-<name>"; a link to a
 * regular file points at a file holding \a contents.
 */
[[nodiscard]] bool make(Kind kind, const QString &path, const QByteArray &contents = {});

//! Whether a reader should read \a kind (only a link to a regular file).
[[nodiscard]] constexpr bool isReadable(Kind kind) { return kind == Kind::regularLink; }

/*!
 * \brief What \a path is now, in text: its type, inode, size and times, a link's target and the
 * same of what it points at, a small regular file's contents, and the names in its folder.
 */
[[nodiscard]] QString snapshot(const QString &path);

/*!
 * \brief Ends the process with \a what when it is still alive after \a seconds.
 *
 * Not a timing check: it turns a hang (a reader blocked on a FIFO) into a clear failure instead
 * of the test's time-out.
 */
class HangGuard
{
public:
    HangGuard(QString what, int seconds = 60);
    ~HangGuard();
    HangGuard(const HangGuard &) = delete;
    HangGuard &operator=(const HangGuard &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};
} // namespace HostileFiles

Q_DECLARE_METATYPE(HostileFiles::Kind)
