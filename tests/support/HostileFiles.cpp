// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostileFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
using HostileFiles::Kind;

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::deviceLink:
        return "link to /dev/zero";
    case Kind::fifo:
        return "FIFO";
    case Kind::socket:
        return "socket";
    case Kind::fifoLink:
        return "link to a FIFO";
    case Kind::sparse:
        return "1 GiB sparse file";
    case Kind::regularLink:
        return "link to a regular file (read)";
    }
    return "?";
}

QString targetFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.targets-") + info.fileName();
}

bool makeSocket(const QByteArray &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    // The name stays in the folder after the socket is closed; nobody ever listens on it.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

QString describe(const QByteArray &name, bool follow)
{
    struct stat info {};
    if ((follow ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0)
        return QStringLiteral("absent");
    QString text = QStringLiteral("mode %1 inode %2 size %3 mtime %4.%5")
                       .arg(info.st_mode, 0, 8)
                       .arg(info.st_ino)
                       .arg(info.st_size)
                       .arg(info.st_mtim.tv_sec)
                       .arg(info.st_mtim.tv_nsec);
    if (S_ISLNK(info.st_mode)) {
        char target[4096] = {};
        const ssize_t length = ::readlink(name.constData(), target, sizeof target - 1);
        text += QStringLiteral(" -> %1 (%2)").arg(QString::fromLocal8Bit(target, int(std::max<ssize_t>(length, 0))), describe(name, true));
    } else if (S_ISREG(info.st_mode) && info.st_size <= 65536) {
        QFile file(QFile::decodeName(name));
        if (file.open(QIODevice::ReadOnly))
            text += QStringLiteral(" contents ") + QString::fromLatin1(file.readAll().toHex());
    }
    return text;
}
} // namespace

void HostileFiles::addColumn()
{
    QTest::addColumn<Kind>("hostile");
}

void HostileFiles::addRow(Kind kind, const char *prefix)
{
    QTest::addRow("%s%s", prefix, kindName(kind)) << kind;
}

void HostileFiles::addRows(const char *prefix)
{
    addColumn();
    for (const Kind kind : {Kind::deviceLink, Kind::fifo, Kind::socket, Kind::fifoLink, Kind::sparse, Kind::regularLink})
        addRow(kind, prefix);
}

bool HostileFiles::make(Kind kind, const QString &path, const QByteArray &contents)
{
    const QByteArray name = QFile::encodeName(path);
    const QString targets = targetFolder(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !QDir().mkpath(targets))
        return false;
    switch (kind) {
    case Kind::deviceLink:
        return ::symlink("/dev/zero", name.constData()) == 0;
    case Kind::fifo:
        return ::mkfifo(name.constData(), 0600) == 0;
    case Kind::socket:
        return makeSocket(name);
    case Kind::fifoLink: {
        const QByteArray fifo = QFile::encodeName(targets + QStringLiteral("/fifo"));
        return ::mkfifo(fifo.constData(), 0600) == 0 && ::symlink(fifo.constData(), name.constData()) == 0;
    }
    case Kind::sparse: {
        // Holes only: a gigabyte that takes no disk.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const bool made = fd >= 0 && ::ftruncate(fd, off_t(1) << 30) == 0;
        if (fd >= 0)
            ::close(fd);
        return made;
    }
    case Kind::regularLink: {
        const QString target = targets + QStringLiteral("/regular");
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
            return false;
        file.close();
        return ::symlink(QFile::encodeName(target).constData(), name.constData()) == 0;
    }
    }
    return false;
}

QString HostileFiles::snapshot(const QString &path)
{
    const QDir folder = QFileInfo(path).absoluteDir();
    return describe(QFile::encodeName(path), false) + QStringLiteral("; folder: ")
        + folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name).join(u' ');
}

HostileFiles::HangGuard::HangGuard(QString what, int seconds)
{
    m_thread = std::thread([this, what = std::move(what), seconds] {
        std::unique_lock lock(m_mutex);
        if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_finished; })) {
            std::fprintf(stderr, "FAIL: still blocked after %d s: %s\n", seconds, qPrintable(what));
            std::fflush(stderr);
            std::_Exit(3);
        }
    });
}

HostileFiles::HangGuard::~HangGuard()
{
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_done.notify_all();
    m_thread.join();
}
