// SPDX-License-Identifier: GPL-3.0-or-later
#include "pasteboard/X11ClipboardOwner_p.h"

#include "xcb/XcbProperties.h"
#include "xcb/XcbWindows.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace
{
/*!
 * The name process \a pid was started under: its first argument without the folder (what a user
 * typed, "xclip"), else the kernel's short name (kept while a process that quit waits to be
 * reaped); nothing once it has gone.
 */
std::optional<QString> programName(qint32 pid)
{
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (commandLine.open(QIODevice::ReadOnly)) {
        // Arguments are separated by NUL bytes, so the part before the first one is the program:
        // "/usr/bin/xclip" followed by "-l" and "1" ends as "xclip". The read limit bounds the
        // work for very long command lines.
        const QByteArray first = commandLine.read(4096).split('\0').value(0);
        if (const QString name = QFileInfo(QString::fromLocal8Bit(first)).fileName(); !name.isEmpty())
            return name;
    }
    QFile shortName(QStringLiteral("/proc/%1/comm").arg(pid));
    if (shortName.open(QIODevice::ReadOnly)) {
        // The kernel ends this name with a newline, which trimming removes.
        if (const QString name = QString::fromLocal8Bit(shortName.readAll()).trimmed(); !name.isEmpty())
            return name;
    }
    return std::nullopt;
}

std::optional<QString> classOf(const xcb_get_property_reply_t *wmClass)
{
    // An empty class counts as none, so that name() goes on to the client leader and then to the
    // program's name.
    if (const auto className = Xcb::wmClassName(wmClass); className && !className->isEmpty())
        return QString::fromUtf8(*className);
    return std::nullopt;
}
} // namespace

namespace X11ClipboardOwner
{
std::optional<PasteboardOwner> name(xcb_connection_t *connection, xcb_window_t window, bool hasRes, const Atoms &atoms,
                                    Xcb::Clock::time_point deadline)
{
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;
    // Stays empty without X-Resource; the reply below is then null and the process has to come
    // from _NET_WM_PID.
    std::optional<xcb_res_query_client_ids_cookie_t> clientIdsCookie;
    if (hasRes)
        clientIdsCookie = Xcb::requestClientPid(connection, window);
    const auto netWmPidCookie = Xcb::getProperty(connection, window, atoms.netWmPid, XCB_ATOM_CARDINAL, 1);
    const auto wmClassCookie = Xcb::getProperty(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256);
    const auto leaderCookie = Xcb::getProperty(connection, window, atoms.clientLeader, XCB_ATOM_WINDOW, 1);
    // The waiting starts only once all requests are out; a wait moved up between them would add a
    // round trip. The deadline is a fixed point in time, so slow replies share it instead of
    // adding up.
    auto clientIds = clientIdsCookie ? Xcb::await<xcb_res_query_client_ids_reply_t>(connection, *clientIdsCookie, deadline)
                                     : Xcb::adopt<xcb_res_query_client_ids_reply_t>(nullptr);
    auto netWmPid = Xcb::await<xcb_get_property_reply_t>(connection, netWmPidCookie, deadline);
    auto wmClass = Xcb::await<xcb_get_property_reply_t>(connection, wmClassCookie, deadline);
    auto leaderReply = Xcb::await<xcb_get_property_reply_t>(connection, leaderCookie, deadline);
    qint32 pid = Xcb::ownerPid(clientIds.get(), netWmPid.get());
    std::optional<QString> windowClass = classOf(wmClass.get());
    const auto leader = Xcb::cardinals(leaderReply.get(), XCB_ATOM_WINDOW);
    // The leader is asked only when something is lacking, and not when it is the window itself,
    // which would repeat the same questions.
    if ((!windowClass || pid <= 0) && leader && !leader->empty() && leader->front() != XCB_WINDOW_NONE && leader->front() != window) {
        const auto leaderPid = Xcb::getProperty(connection, leader->front(), atoms.netWmPid, XCB_ATOM_CARDINAL, 1);
        const auto leaderClass = Xcb::getProperty(connection, leader->front(), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256);
        auto leaderPidReply = Xcb::await<xcb_get_property_reply_t>(connection, leaderPid, deadline);
        auto leaderClassReply = Xcb::await<xcb_get_property_reply_t>(connection, leaderClass, deadline);
        // Each gap is filled separately: a hidden window with process 812 but no class keeps 812
        // and takes just the leader's class.
        if (pid <= 0)
            pid = Xcb::ownerPid(nullptr, leaderPidReply.get());
        if (!windowClass)
            windowClass = classOf(leaderClassReply.get());
    }
    // Without a process there is nothing to name, even if a class was found.
    if (pid <= 0 || pid == qint32(::getpid()))
        return std::nullopt;
    PasteboardOwner owner{pid, windowClass, std::nullopt};
    // Looked up right here because the entries under /proc vanish once the process is gone.
    if (!owner.windowClass)
        owner.programName = programName(pid);
    return owner;
}
} // namespace X11ClipboardOwner
