// SPDX-License-Identifier: GPL-3.0-or-later
#include "UntrustedFile.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace
{
std::atomic<quint64> s_openCount{0};
std::atomic<quint64> s_bytesRead{0};

class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    [[nodiscard]] int get() const { return m_fd; }
    //! Closes now, so a failing close can be reported.
    int close() { return ::close(std::exchange(m_fd, -1)); }

private:
    int m_fd;
};

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Empty for a regular file.
QString notRegularReason(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    const char *kind = S_ISFIFO(mode) ? "a FIFO"
        : S_ISSOCK(mode)              ? "a socket"
        : S_ISCHR(mode)               ? "a character device"
        : S_ISBLK(mode)               ? "a block device"
        : S_ISDIR(mode)               ? "a folder"
                                      : "something other";
    return QStringLiteral("it is %1, not a regular file").arg(QLatin1String(kind));
}

QString tooLargeReason(qint64 size, qint64 maxBytes)
{
    return QStringLiteral("it holds %1 bytes, more than the %2 read").arg(size).arg(maxBytes);
}

UntrustedFile::Contents outcome(UntrustedFile::Contents::Status status, const QString &reason)
{
    UntrustedFile::Contents contents;
    contents.status = status;
    contents.reason = reason;
    return contents;
}

bool isMissing(int error)
{
    // A path through a regular file (ENOTDIR) holds nothing either.
    return error == ENOENT || error == ENOTDIR;
}
} // namespace

namespace
{
using HeadEnd = std::function<std::optional<qsizetype>(const QByteArray &bytes, qsizetype from)>;

UntrustedFile::Contents readBounded(const QString &path, qint64 maxBytes, qint64 chunk, const HeadEnd &headEnd)
{
    using Status = UntrustedFile::Contents::Status;
    const QByteArray name = QFile::encodeName(path);

    // Examined before it is opened: opening a device can already do something.
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        return outcome(isMissing(errno) ? Status::missing : Status::failed, errorText(errno));
    if (const QString reason = notRegularReason(info.st_mode); !reason.isEmpty())
        return outcome(Status::refused, reason);
    if (info.st_size > maxBytes)
        return outcome(Status::refused, tooLargeReason(info.st_size, maxBytes));

    // Without blocking: a FIFO swapped in since the look above still opens at once, and is then refused.
    Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        return outcome(isMissing(errno) ? Status::missing : errno == ENXIO ? Status::refused : Status::failed, errorText(errno));
    s_openCount.fetch_add(1, std::memory_order_relaxed);
    if (::fstat(file.get(), &info) != 0)
        return outcome(Status::failed, errorText(errno));
    if (const QString reason = notRegularReason(info.st_mode); !reason.isEmpty())
        return outcome(Status::refused, reason);
    if (info.st_size > maxBytes)
        return outcome(Status::refused, tooLargeReason(info.st_size, maxBytes));

    // The size is only a hint (a file in /proc says 0, a growing file says less): read until the
    // end, and one byte past the bound at most.
    UntrustedFile::Contents contents;
    contents.status = Status::read;
    QByteArray &bytes = contents.bytes;
    if (!headEnd)
        bytes.reserve(qsizetype(info.st_size) + 1);
    qint64 total = 0;
    for (;;) {
        const qint64 want = std::min(chunk, maxBytes + 1 - total);
        if (want <= 0)
            return outcome(Status::refused, QStringLiteral("it holds more than the %1 bytes read").arg(maxBytes));
        bytes.resize(total + want);
        const ssize_t got = ::read(file.get(), bytes.data() + total, size_t(want));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return outcome(Status::failed, errorText(errno));
        }
        if (got == 0)
            break;
        s_bytesRead.fetch_add(quint64(got), std::memory_order_relaxed);
        const qint64 from = total;
        total += got;
        if (headEnd) {
            bytes.resize(total);
            if (const std::optional<qsizetype> end = headEnd(bytes, from)) {
                bytes.truncate(std::clamp<qsizetype>(*end, 0, total));
                return contents;
            }
        }
    }
    bytes.resize(total);
    return contents;
}
} // namespace

UntrustedFile::Contents UntrustedFile::read(const QString &path, qint64 maxBytes)
{
    return readBounded(path, maxBytes, 64 * 1024, {});
}

UntrustedFile::Contents UntrustedFile::readHead(const QString &path, qint64 maxBytes, const HeadEnd &headEnd)
{
    // Small pieces: what is read past the head is wasted.
    return readBounded(path, maxBytes, 8 * 1024, headEnd);
}

quint64 UntrustedFile::openCount()
{
    return s_openCount.load(std::memory_order_relaxed);
}

quint64 UntrustedFile::bytesRead()
{
    return s_bytesRead.load(std::memory_order_relaxed);
}

bool UntrustedFile::writeNamedOutput(const QString &path, const QByteArray &data, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QByteArray name = QFile::encodeName(path);

    struct stat info {};
    if (::stat(name.constData(), &info) == 0) {
        if (const QString reason = notRegularReason(info.st_mode); !reason.isEmpty())
            return fail(reason);
    }
    // Not truncated on opening: only once it is known to be a regular file. Without blocking, a
    // FIFO swapped in meanwhile fails with ENXIO instead of waiting for a reader.
    Descriptor file(::open(name.constData(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666));
    if (file.get() < 0)
        return fail(errno == ENXIO ? QStringLiteral("it is a FIFO or socket, not a regular file") : errorText(errno));
    if (::fstat(file.get(), &info) != 0)
        return fail(errorText(errno));
    if (const QString reason = notRegularReason(info.st_mode); !reason.isEmpty())
        return fail(reason);
    if (::ftruncate(file.get(), 0) != 0)
        return fail(errorText(errno));

    qint64 written = 0;
    while (written < data.size()) {
        const ssize_t put = ::write(file.get(), data.constData() + written, size_t(data.size() - written));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return fail(errorText(errno));
        }
        written += put;
    }
    if (file.close() != 0)
        return fail(errorText(errno));
    return true;
}
