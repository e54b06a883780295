// SPDX-License-Identifier: GPL-3.0-or-later
// Capture of one copy against the least work it physically needs and against CopyQ, in one run on
// the X display:
//  - ours: from a bare xcb owner taking CLIPBOARD with 1 KB of text (a child process of this
//    bench, so the owner is another client as any copying application is) to the end of the
//    capture by the clipboard service over X11Pasteboard and the Qt scheduler (owner notice,
//    TARGETS, the read, marker test, fingerprint, seal, save, list update, retention), with 0,
//    450 and 500 records stored before (at 500 retention drops one on every copy);
//  - bound: the bench's own xcb connection waiting for the same owner notice, asking for the
//    offered types (TARGETS: no copy may be read before its types are checked for the
//    password-manager markers), converting the selection to UTF8_STRING and reading it, plus a
//    plain SQLite insert of a sealed box of the same size with the same file settings (WAL,
//    full sync). The same without TARGETS is printed as well, for reference;
//  - CopyQ: its server runs beside, and its first read of each of our copies is timed by the
//    owner handing the text over, on the same monotonic clock;
//  - the running app: Tavikly started as a user starts it, each copy timed to its row in the
//    app's store, beside CopyQ's first read of the same copy (both take the same copy at once, so
//    neither goes first); then a burst of 500 copies 60 ms apart (--burst), each its own text:
//    the rows Tavikly committed against the copies CopyQ's monitor read (target: at least as many,
//    and all of them on a quiet machine).
// Both clocks start as the owner is told to take the selection. A warm-up round first, then
// samples with the order turning. Files go in a RAM-backed folder (/dev/shm) unless --dir.
//
// A large copy follows (100 MB of text unless --large says otherwise, 0 for none), with CopyQ
// stopped, handed over in INCR chunks of 256 KiB as applications do: its capture to the end (read,
// seal, store, list, retention) against the bound's read of the same transfer plus a plain SQLite
// insert of a box of its sealed size, and, what it is there for, the worst lateness of a 1 ms
// timer on the main thread during the capture (target: at most 50 ms), beside the same timer's
// lateness over the same span with nothing to capture, the busy machine's own share.
//
// Usage: tavik-clipboard-capture-bench [--samples N] [--records N,N,...] [--no-app] [--burst N] [--dir FOLDER] [--large MB]
//        [--large-samples N]
#include "../BenchGoals.h"
#include "../BenchStatistics.h"
#include "../LatenessProbe.h"
#include "ClipboardCryptoService.h"
#include "ClipboardService.h"

#include "objectstore/ModelContainer.h"
#include "objectstore/ModelContext.h"
#include "ModelContainerFactory.h"
#include "pasteboard/X11Pasteboard.h"
#include "scheduler/QtScheduler.h"
#include "xcb/XcbDisplay.h"
#include "xcb/XcbExtensions.h"
#include "xcb/XcbWindows.h"

#include "PrivateXdgFolders.h"

#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <sqlite3.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const char *what, sqlite3 *db = nullptr)
{
    std::fprintf(stderr, "tavik-clipboard-capture-bench: %s%s%s\n", what, db ? ": " : "", db ? sqlite3_errmsg(db) : "");
    std::exit(1);
}

constexpr size_t incrChunk = 256 * 1024;

//! The large copy's text: sentences, as a document would hold, \a bytes long.
std::string largeText(size_t bytes)
{
    static const std::string sentence = "Large copies are read, sealed and stored while the main loop keeps answering. ";
    std::string value;
    value.reserve(bytes);
    while (value.size() < bytes)
        value += sentence;
    value.resize(bytes);
    return value;
}

std::string textOf(int index)
{
    std::string value = std::to_string(index) + " ";
    while (value.size() < 1024)
        value += "The quick brown fox jumps over the lazy dog. ";
    value.resize(1024);
    return value;
}

xcb_atom_t intern(xcb_connection_t *connection, const char *name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

/*!
 * The bare owner (this program with --owner): each line N on standard input takes CLIPBOARD with
 * the 1 KB text N (and tells each read of it as "R WINDOW NANOSECONDS N"), each line LBYTES with a large text of BYTES; conversion requests for TARGETS and
 * UTF8_STRING are answered at once, content over 256 KiB in INCR chunks of that size, each written
 * as soon as the requestor has taken the one before.
 */
int runOwner()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t clipboard = intern(connection, "CLIPBOARD");
    const xcb_atom_t targets = intern(connection, "TARGETS");
    const xcb_atom_t utf8 = intern(connection, "UTF8_STRING");
    const xcb_atom_t incr = intern(connection, "INCR");
    struct Transfer {
        xcb_window_t requestor;
        xcb_atom_t property;
        size_t offset;
        bool done;
    };
    std::vector<Transfer> transfers;
    std::string content;
    int copy = 0;
    std::string line;
    pollfd descriptors[2] = {{STDIN_FILENO, POLLIN, 0}, {xcb_get_file_descriptor(connection), POLLIN, 0}};
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                const auto *request = reinterpret_cast<xcb_selection_request_event_t *>(event);
                xcb_selection_notify_event_t notify{};
                notify.response_type = XCB_SELECTION_NOTIFY;
                notify.time = request->time;
                notify.requestor = request->requestor;
                notify.selection = request->selection;
                notify.target = request->target;
                notify.property = request->property;
                if (request->target == targets) {
                    const xcb_atom_t list[] = {targets, utf8};
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, request->property, XCB_ATOM_ATOM, 32, 2, list);
                } else if (request->target == utf8 && content.size() > incrChunk) {
                    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(connection, request->requestor, XCB_CW_EVENT_MASK, &mask);
                    const auto size = uint32_t(content.size());
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, request->property, incr, 32, 1, &size);
                    transfers.push_back({request->requestor, request->property, 0, false});
                } else if (request->target == utf8) {
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, request->property, utf8, 8, content.size(),
                                        content.data());
                } else {
                    notify.property = XCB_ATOM_NONE;
                }
                xcb_send_event(connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
                xcb_flush(connection);
                // Each text handed over whole, by whom and when: the bench times CopyQ's read by it.
                if (request->target == utf8 && content.size() <= incrChunk)
                    dprintf(STDOUT_FILENO, "R %u %lld %d\n", unsigned(request->requestor),
                            static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count()),
                            copy);
            } else if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                // The requestor took a chunk: the next one goes at once, an empty one ends the transfer.
                const auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event);
                for (auto it = transfers.begin(); notify->state == XCB_PROPERTY_DELETE && it != transfers.end(); ++it) {
                    if (it->requestor != notify->window || it->property != notify->atom)
                        continue;
                    if (it->done) {
                        transfers.erase(it);
                        break;
                    }
                    const size_t length = std::min(incrChunk, content.size() - it->offset);
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, it->requestor, it->property, utf8, 8, uint32_t(length),
                                        content.data() + it->offset);
                    it->offset += length;
                    it->done = length == 0;
                    xcb_flush(connection);
                    break;
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(connection))
            return 1;
        ::poll(descriptors, 2, -1);
        if (descriptors[0].revents & (POLLIN | POLLHUP)) {
            char buffer[64];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0)
                return 0;
            for (ssize_t i = 0; i < got; ++i) {
                if (buffer[i] != '\n') {
                    line += buffer[i];
                    continue;
                }
                if (line.starts_with('L')) {
                    // Each large copy differs from the one before in its first bytes, as a new copy would.
                    static int largeCopies = 0;
                    content = largeText(size_t(std::atoll(line.c_str() + 1)));
                    const std::string number = std::to_string(++largeCopies) + ' ';
                    content.replace(0, std::min(number.size(), content.size()), number.substr(0, content.size()));
                } else {
                    copy = std::atoi(line.c_str());
                    content = textOf(copy);
                }
                transfers.clear();
                line.clear();
                xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
                xcb_flush(connection);
            }
        }
    }
}

struct Figure {
    std::vector<double> ours;
    std::vector<double> bound;
    std::vector<double> dataOnly;
};

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

//! The bound's reader: its own connection, the owner notices and one conversion.
class BoundReader
{
public:
    BoundReader()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            fail("connecting to the X display");
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        // Its property changes carry INCR transfers.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        m_clipboard = intern(m_connection, "CLIPBOARD");
        m_incr = intern(m_connection, "INCR");
        m_utf8 = intern(m_connection, "UTF8_STRING");
        m_targets = intern(m_connection, "TARGETS");
        m_property = intern(m_connection, "TAVIK_BENCH_READ");
        const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(m_connection, &xcb_xfixes_id);
        if (!xfixes || !xfixes->present)
            fail("the X server has no XFixes");
        m_xfixesBase = xfixes->first_event;
        std::free(xcb_xfixes_query_version_reply(m_connection, xcb_xfixes_query_version(m_connection, 1, 0), nullptr));
        xcb_xfixes_select_selection_input(m_connection, m_window, m_clipboard, XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    ~BoundReader() { xcb_disconnect(m_connection); }

    void drain()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            std::free(event);
    }

    //! Waits for the next owner notice, then reads the selection as UTF8_STRING (after its TARGETS).
    QByteArray readNextCopy(bool withTargets)
    {
        waitFor([this](const xcb_generic_event_t *event) { return (event->response_type & 0x7f) == m_xfixesBase + XCB_XFIXES_SELECTION_NOTIFY; });
        if (withTargets && convert(m_targets).size() < 8)
            fail("the bound's TARGETS");
        return convert(m_utf8);
    }

private:
    QByteArray convert(xcb_atom_t target)
    {
        xcb_convert_selection(m_connection, m_window, m_clipboard, target, m_property, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        waitFor([](const xcb_generic_event_t *event) { return (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY; });
        xcb_atom_t type = XCB_ATOM_NONE;
        QByteArray bytes = takeProperty(&type);
        if (type != m_incr)
            return bytes;
        // The rest comes in chunks, each written once the one before is taken, until an empty one.
        QByteArray content;
        content.reserve(bytes.size() >= 4 ? qsizetype(*reinterpret_cast<const quint32 *>(bytes.constData())) : 0);
        for (;;) {
            waitFor([this](const xcb_generic_event_t *event) {
                const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
                return (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && notify->atom == m_property
                    && notify->state == XCB_PROPERTY_NEW_VALUE;
            });
            const QByteArray chunk = takeProperty(&type);
            if (chunk.isEmpty())
                return content;
            content += chunk;
        }
    }

    QByteArray takeProperty(xcb_atom_t *type)
    {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(m_connection, xcb_get_property(m_connection, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
                                   nullptr),
            &std::free);
        if (!reply)
            fail("the bound's read");
        *type = reply->type;
        return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
    }

    template<typename Wanted>
    void waitFor(Wanted wanted)
    {
        for (;;) {
            xcb_generic_event_t *event = xcb_wait_for_event(m_connection);
            if (!event)
                fail("the X connection broke");
            const bool found = wanted(event);
            std::free(event);
            if (found)
                return;
        }
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE;
    xcb_atom_t m_utf8 = XCB_ATOM_NONE;
    xcb_atom_t m_targets = XCB_ATOM_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
    xcb_atom_t m_incr = XCB_ATOM_NONE;
    uint8_t m_xfixesBase = 0;
};

void removeStore(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

struct LargeFigure {
    std::vector<double> ours;
    std::vector<double> bound;
    std::vector<double> oursLateness;
    std::vector<double> idleLateness;
};

/*!
 * The owner's account of who took each 1 KB copy and when (its "R WINDOW NANOSECONDS" lines), so
 * another client's first read of a copy, CopyQ's, is timed on the same clock as ours. Clients are
 * told apart by their process (X-Resource).
 */
class OwnerReads
{
public:
    explicit OwnerReads(QProcess &owner)
        : m_owner(owner)
        , m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection)
            || !Xcb::hasClientIds(m_connection, Xcb::requestResVersion(m_connection), Clock::now() + std::chrono::seconds(5)))
            fail("the X server does not name the clients of windows (X-Resource)");
    }
    ~OwnerReads() { xcb_disconnect(m_connection); }

    //! Forgets every read so far.
    void drain()
    {
        m_owner.waitForReadyRead(0);
        m_owner.readAllStandardOutput();
        m_pending.clear();
    }

    /*!
     * The time from \a start to the first read after it by a client of none of \a ownProcesses,
     * in ms; nothing when none came within \a timeout.
     */
    std::optional<double> firstOtherRead(Clock::time_point start, const QList<qint64> &ownProcesses, std::chrono::milliseconds timeout)
    {
        const auto until = Clock::now() + timeout;
        for (;;) {
            for (const Read &read : takeReads()) {
                if (read.at >= start && !ownProcesses.contains(read.process))
                    return std::chrono::duration<double, std::milli>(read.at - start).count();
            }
            const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (remaining <= 0)
                return std::nullopt;
            m_owner.waitForReadyRead(int(remaining));
        }
    }

    /*!
     * The copies numbered \a first to \a last that a client of none of \a ownProcesses read,
     * from the reads told until \a settle has passed with none.
     */
    int copiesReadByOthers(int first, int last, const QList<qint64> &ownProcesses, std::chrono::milliseconds settle)
    {
        QSet<int> copies;
        for (;;) {
            for (const Read &read : takeReads()) {
                if (read.copy >= first && read.copy <= last && !ownProcesses.contains(read.process))
                    copies.insert(read.copy);
            }
            if (!m_owner.waitForReadyRead(int(settle.count())))
                return int(copies.size());
        }
    }

private:
    //! One copy handed over whole: to which process, when, and which copy.
    struct Read {
        qint64 process = 0;
        Clock::time_point at;
        int copy = 0;
    };

    //! The reads told since the last call.
    std::vector<Read> takeReads()
    {
        std::vector<Read> reads;
        m_pending += m_owner.readAllStandardOutput();
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> fields = m_pending.left(end).split(' ');
            m_pending.remove(0, end + 1);
            if (fields.size() == 4 && fields.at(0) == "R")
                reads.push_back({processOf(xcb_window_t(fields.at(1).toUInt())), Clock::time_point{std::chrono::nanoseconds(fields.at(2).toLongLong())},
                                 fields.at(3).toInt()});
        }
        return reads;
    }

    qint64 processOf(xcb_window_t window)
    {
        if (const auto known = m_processes.constFind(window); known != m_processes.constEnd())
            return *known;
        auto reply = Xcb::await<xcb_res_query_client_ids_reply_t>(m_connection, Xcb::requestClientPid(m_connection, window),
                                                                 Clock::now() + std::chrono::seconds(1));
        const qint64 pid = Xcb::ownerPid(reply.get(), nullptr);
        m_processes.insert(window, pid);
        return pid;
    }

    QProcess &m_owner;
    xcb_connection_t *m_connection;
    QByteArray m_pending;
    QHash<xcb_window_t, qint64> m_processes;
};

//! A program of the session started in folders of its own, stopped when it goes.
class Started
{
public:
    Started(const QString &program, const QStringList &arguments, const std::function<void(QProcessEnvironment &, const QTemporaryDir &)> &setUp)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!PrivateXdgFolders::use(m_home, &environment))
            fail("making private folders");
        setUp(environment, m_home);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(program, arguments);
        m_started = m_process.waitForStarted(10000);
    }
    ~Started()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        for (const qint64 helper : m_helpers)
            ::kill(pid_t(helper), SIGTERM);
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }

    [[nodiscard]] bool isRunning() const { return m_started && m_process.state() == QProcess::Running; }
    [[nodiscard]] qint64 processId() const { return m_process.processId(); }
    [[nodiscard]] const QTemporaryDir &home() const { return m_home; }
    //! Processes it started that its ending does not end (CopyQ's clipboard monitor).
    void stopAlso(QList<qint64> helpers) { m_helpers = std::move(helpers); }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    QList<qint64> m_helpers;
    bool m_started = false;
};

QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The parent is the second field after the command's closing parenthesis.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == pid)
            children.append(entry.toLongLong());
    }
    return children;
}

//! \a count records of 1 KB texts, the oldest first, a minute apart up to now, as a used history holds.
void fillStore(const std::shared_ptr<ModelContainer> &container, const ClipboardCryptoService &sealer, int count)
{
    ModelContext context(container);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < count; ++i) {
        const ClipboardPayload payload{ClipboardKind::text, QStringLiteral("stored %1 ").arg(i) + QString::fromStdString(textOf(i)).left(1000), std::nullopt, {}};
        const QDateTime at = now.addSecs(-60 * (count - i));
        const QByteArray box = sealer.seal(payload);
        context.insert(std::make_shared<ClipboardRecord>(QUuid::createUuid(), at, at, QStringLiteral("text"), std::nullopt, false, box,
                                                         sealer.fingerprint(payload), box.size()));
    }
    context.save();
}

struct CountFigure {
    int records = 0;
    Figure figure;
    std::vector<double> copyq;
    int copies = 0;
};

void printAgainstCopyq(const QString &what, const std::vector<double> &ours, const std::vector<double> &copyq, int copies)
{
    if (copyq.empty()) {
        std::printf("    CopyQ read none of the %d copies within 3 s\n", copies);
        return;
    }
    std::printf("    CopyQ's first read        median %9.3f ms   p95 %9.3f ms   (%zu of %d copies read)\n", median(copyq), percentile(copyq, 0.95),
                copyq.size(), copies);
    const double ratio = median(ours) / median(copyq);
    std::printf("    ratio Tavikly / CopyQ: median %.2f   p95 %.2f   (target: at most 1, committed before CopyQ's first read completes) %s\n",
                ratio, percentile(ours, 0.95) / percentile(copyq, 0.95), ratio <= 1.0 ? "MET" : "MISSED");
    BenchGoals::record(QStringLiteral("clipboard capture, %1 ≤ 1× CopyQ's first read").arg(what), BenchGoals::ratio(ratio), ratio <= 1.0);
}

int run(int samples, const QString &folder, qint64 largeBytes, int largeSamples, const QList<int> &recordCounts, bool withApp, int burstCopies)
{
    const QDir dir(folder);
    const QByteArray key(32, '\x42');
    QProcess owner;
    owner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    owner.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--owner")});
    if (!owner.waitForStarted())
        fail("starting the owner");
    int copyNumber = 0;
    const auto takeSelection = [&] {
        owner.write(QByteArray::number(++copyNumber) + '\n');
        owner.waitForBytesWritten();
    };
    OwnerReads reads(owner);

    // The peer reads every copy as it comes, as a user's clipboard manager would; its own
    // settings and session name, so it never touches a real CopyQ.
    auto copyq = std::make_unique<Started>(QStringLiteral("copyq"), QStringList{QStringLiteral("--session=tavikcapture")},
                                           [](QProcessEnvironment &environment, const QTemporaryDir &home) {
                                               environment.insert(QStringLiteral("COPYQ_SETTINGS_PATH"), home.filePath(QStringLiteral("copyq")));
                                           });
    if (!copyq->isRunning())
        fail("CopyQ did not start (is copyq installed? scripts/install-deps.sh)");

    X11Pasteboard pasteboard{XcbDisplay()};
    if (!pasteboard.isAvailable())
        fail("the clipboard layer has no display or XFixes");
    QtScheduler scheduler;
    const ClipboardCryptoService sealer(key);

    // The bound: the same sealed size, plain SQLite with the same file settings.
    const QString peerPath = dir.filePath(QStringLiteral("capture-peer.sqlite"));
    removeStore(peerPath);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(peerPath).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK)
        fail("opening the plain SQLite file", db);
    const auto exec = [db](const char *sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail("plain SQLite", db);
    };
    exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
    exec("CREATE TABLE clipboard_record (id TEXT PRIMARY KEY NOT NULL, created_at REAL NOT NULL, last_used_at REAL NOT NULL, "
         "kind_raw_value TEXT NOT NULL, source_bundle_identifier TEXT, is_pinned INTEGER NOT NULL, encrypted_payload BLOB NOT NULL, "
         "fingerprint TEXT NOT NULL, byte_count INTEGER NOT NULL);"
         "CREATE INDEX clipboard_record_created_at ON clipboard_record (created_at);"
         "CREATE INDEX clipboard_record_last_used_at ON clipboard_record (last_used_at);");
    sqlite3_stmt *insert = nullptr;
    if (sqlite3_prepare_v3(db, "INSERT INTO clipboard_record VALUES (?, ?, ?, 'text', NULL, 0, ?, ?, ?)", -1, SQLITE_PREPARE_PERSISTENT, &insert,
                           nullptr)
        != SQLITE_OK)
        fail("preparing the plain insert", db);
    const ClipboardPayload sample{ClipboardKind::text, QString::fromStdString(textOf(1)), std::nullopt, {}};
    const QByteArray box = sealer.seal(sample);
    const QByteArray fingerprint = sealer.fingerprint(sample).toLatin1();
    BoundReader reader;
    const auto bound = [&](bool withTargets) {
        reader.drain();
        const auto start = Clock::now();
        takeSelection();
        const QByteArray text = reader.readNextCopy(withTargets);
        if (text.size() != 1024)
            fail("the bound read the wrong content");
        const QByteArray id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
        const double seconds = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 2, seconds);
        sqlite3_bind_double(insert, 3, seconds);
        sqlite3_bind_blob(insert, 4, box.constData(), int(box.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 5, fingerprint.constData(), int(fingerprint.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 6, box.size());
        if (sqlite3_step(insert) != SQLITE_DONE)
            fail("plain SQLite insert", db);
        sqlite3_reset(insert);
        return msSince(start);
    };
    const QList<qint64> benchProcess{qint64(::getpid())};

    // Ours: the clipboard service as the application runs it, on a history of each size; at 500
    // records every copy has retention drop the oldest.
    std::vector<CountFigure> counts;
    const QString ourPath = dir.filePath(QStringLiteral("capture.sqlite"));
    std::unique_ptr<ClipboardService> kept;
    for (const int recordCount : recordCounts) {
        removeStore(ourPath);
        auto container = ModelContainer::open(ModelContainerFactory::schema(), {ModelContainerFactory::configurationName, false, ourPath});
        fillStore(container, sealer, recordCount);
        auto service = std::make_unique<ClipboardService>(std::make_unique<ModelContext>(container), std::make_shared<ClipboardCryptoService>(key),
                                                          ClipboardRetentionPolicy::standard());
        service->setPasteboard(&pasteboard, &scheduler);
        service->reload();
        CountFigure count;
        count.records = recordCount;
        const auto ours = [&] {
            QCoreApplication::processEvents(); // earlier notices are no part of this copy
            reads.drain();
            const QUuid before = service->records().isEmpty() ? QUuid() : service->records().constFirst()->id();
            service->startMonitoring();
            QEventLoop loop;
            Clock::time_point start;
            double ms = 0;
            // Committed, listed, and retention done: the capture's end.
            const auto connection = QObject::connect(service.get(), &ClipboardService::captureFinished, &loop, [&] {
                ms = msSince(start);
                loop.quit();
            });
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            start = Clock::now();
            takeSelection();
            loop.exec();
            QObject::disconnect(connection);
            service->stopMonitoring();
            if (service->records().isEmpty() || service->records().constFirst()->id() == before)
                fail("the copy was not captured within 5 s");
            if (service->records().size() > qsizetype(ClipboardRetentionPolicy::standard().maximumItemCount))
                fail("retention kept more than its count");
            // The same copy, as CopyQ read it.
            ++count.copies;
            if (const auto peer = reads.firstOtherRead(start, benchProcess, std::chrono::seconds(3)))
                count.copyq.push_back(*peer);
            return ms;
        };
        ours();
        bound(true);
        bound(false);
        count.copies = 0;
        count.copyq.clear();
        for (int i = 0; i < samples; ++i) {
            // The order turns each sample, so no side always follows the same one.
            for (int step = 0; step < 3; ++step) {
                switch ((i + step) % 3) {
                case 0:
                    count.figure.ours.push_back(ours());
                    break;
                case 1:
                    count.figure.bound.push_back(bound(true));
                    break;
                default:
                    count.figure.dataOnly.push_back(bound(false));
                }
            }
        }
        counts.push_back(std::move(count));
        kept = std::move(service);
    }

    // Tavikly itself, as a user runs it: from the owner change to the row in its store, beside
    // CopyQ's first read of the same copy.
    std::vector<double> app;
    std::vector<double> appCopyq;
    int appCopies = 0;
    struct {
        int tavikly = 0;
        int copyq = 0;
    } burst;
    if (withApp) {
        Started tavikly(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}, [](QProcessEnvironment &environment, const QTemporaryDir &) {
            environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
        });
        if (!tavikly.isRunning())
            fail("Tavikly did not start");
        const QString store = tavikly.home().filePath(QStringLiteral("xdg_data_home/com.zelmor.Tavik/") + ModelContainerFactory::configurationName
                                                      + QStringLiteral(".sqlite"));
        sqlite3 *appDb = nullptr;
        sqlite3_stmt *newest = nullptr;
        const auto newestRow = [&]() -> qint64 {
            if (!appDb) {
                if (!QFile::exists(store) || sqlite3_open_v2(QFile::encodeName(store).constData(), &appDb, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
                    || sqlite3_prepare_v2(appDb, "SELECT max(rowid) FROM clipboard_record", -1, &newest, nullptr) != SQLITE_OK) {
                    sqlite3_finalize(newest);
                    sqlite3_close_v2(appDb);
                    appDb = nullptr;
                    newest = nullptr;
                    return -1;
                }
            }
            const qint64 row = sqlite3_step(newest) == SQLITE_ROW ? sqlite3_column_int64(newest, 0) : -1;
            sqlite3_reset(newest);
            return row;
        };
        // The store is made and the key fetched as it starts: copies until one is stored.
        const auto startedAt = Clock::now();
        bool capturing = false;
        while (!capturing && Clock::now() - startedAt < std::chrono::seconds(60)) {
            const qint64 before = newestRow();
            takeSelection();
            const auto tried = Clock::now();
            while (!capturing && Clock::now() - tried < std::chrono::seconds(2)) {
                ::usleep(10000);
                capturing = before >= 0 && newestRow() > before;
                if (!capturing && before < 0)
                    capturing = newestRow() > 0;
            }
        }
        if (!capturing)
            fail("Tavikly stored no copy within 60 s");
        const QList<qint64> appProcesses{qint64(::getpid()), tavikly.processId()};
        const auto appCopy = [&] {
            reads.drain();
            const qint64 before = newestRow();
            const auto start = Clock::now();
            takeSelection();
            double ms = -1;
            while (Clock::now() - start < std::chrono::seconds(5)) {
                if (newestRow() > before) {
                    ms = msSince(start);
                    break;
                }
                ::usleep(200);
            }
            if (ms < 0)
                fail("Tavikly did not store a copy within 5 s");
            ++appCopies;
            if (const auto peer = reads.firstOtherRead(start, appProcesses, std::chrono::seconds(3)))
                appCopyq.push_back(*peer);
            // The app's list and retention follow the commit; the next copy waits for them.
            ::usleep(20000);
            return ms;
        };
        appCopy();
        appCopies = 0;
        appCopyq.clear();
        for (int i = 0; i < samples; ++i)
            app.push_back(appCopy());
        if (burstCopies > 0) {
            // A burst as a script or quick hands make one: copies 60 ms apart, each its own text.
            // What each side kept: the rows Tavikly committed, the copies CopyQ's monitor read.
            reads.drain();
            const qint64 beforeBurst = newestRow();
            const int firstCopy = copyNumber + 1;
            const auto burstStart = Clock::now();
            for (int i = 0; i < burstCopies; ++i) {
                std::this_thread::sleep_until(burstStart + i * std::chrono::milliseconds(60));
                takeSelection();
            }
            // The last captures come after the last take-over: until no row has come for 2 s.
            qint64 rows = newestRow();
            for (auto quietSince = Clock::now(); Clock::now() - quietSince < std::chrono::seconds(2);) {
                ::usleep(50000);
                if (const qint64 now = newestRow(); now != rows) {
                    rows = now;
                    quietSince = Clock::now();
                }
            }
            burst.tavikly = int(rows - beforeBurst);
            burst.copyq = reads.copiesReadByOthers(firstCopy, copyNumber, appProcesses, std::chrono::seconds(2));
        }
        sqlite3_finalize(newest);
        sqlite3_close_v2(appDb);
    }

    // The large copy: its capture to the end, the bound's read and insert, and the main loop
    // meanwhile. CopyQ is stopped first: its own reads of 100 MB would be no part of either side.
    copyq->stopAlso(childrenOf(copyq->processId()));
    copyq.reset();
    LargeFigure large;
    if (largeBytes > 0) {
        ClipboardService &service = *kept;
        const QByteArray largeBox = sealer.seal(
            {ClipboardKind::text, QString::fromStdString(largeText(size_t(largeBytes))), std::nullopt, {}});
        const QByteArray largeFingerprint(64, 'f');
        const auto takeLarge = [&] {
            owner.write("L" + QByteArray::number(largeBytes) + '\n');
            owner.waitForBytesWritten();
        };
        LatenessProbe probe;
        const auto oursLarge = [&] {
            QCoreApplication::processEvents();
            const QUuid before = service.records().isEmpty() ? QUuid() : service.records().constFirst()->id();
            service.startMonitoring();
            QEventLoop loop;
            double ms = 0;
            Clock::time_point start;
            const auto connection = QObject::connect(&service, &ClipboardService::captureFinished, &loop, [&] {
                ms = msSince(start);
                loop.quit();
            });
            QTimer::singleShot(300'000, &loop, &QEventLoop::quit);
            probe.start();
            start = Clock::now();
            takeLarge();
            loop.exec();
            const double lateness = probe.stop();
            QObject::disconnect(connection);
            service.stopMonitoring();
            if (service.records().isEmpty() || service.records().constFirst()->id() == before
                || service.records().constFirst()->byteCount() != largeBox.size())
                fail("the large copy was not captured within 300 s");
            large.oursLateness.push_back(lateness);
            // The same timer over the same span with nothing to do: what the machine itself adds.
            probe.start();
            QEventLoop idle;
            QTimer::singleShot(int(std::min(ms, 3000.0)), &idle, &QEventLoop::quit);
            idle.exec();
            large.idleLateness.push_back(probe.stop());
            return ms;
        };
        const auto boundLarge = [&] {
            reader.drain();
            const auto start = Clock::now();
            takeLarge();
            if (reader.readNextCopy(true).size() != largeBytes)
                fail("the bound read the wrong large content");
            const QByteArray id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
            const double seconds = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
            sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 2, seconds);
            sqlite3_bind_double(insert, 3, seconds);
            sqlite3_bind_blob(insert, 4, largeBox.constData(), int(largeBox.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 5, largeFingerprint.constData(), int(largeFingerprint.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 6, largeBox.size());
            if (sqlite3_step(insert) != SQLITE_DONE)
                fail("plain SQLite insert of the large box", db);
            sqlite3_reset(insert);
            sqlite3_clear_bindings(insert);
            return msSince(start);
        };
        const PairedSamples paired = measureAlternating(largeSamples, oursLarge, boundLarge);
        large.ours = paired.ours;
        large.bound = paired.peer;
        // The warm-up round's lateness is no sample.
        large.oursLateness.erase(large.oursLateness.begin());
        large.idleLateness.erase(large.idleLateness.begin());
    }

    sqlite3_finalize(insert);
    sqlite3_close_v2(db);
    owner.closeWriteChannel();
    owner.waitForFinished();

    constexpr double ratioTarget = 1.3;
    constexpr double msTarget = 2.0;
    std::printf("clipboard capture against its bound (SQLite %s) and CopyQ, files in %s: %d samples after a warm-up, order turning\n",
                sqlite3_libversion(), qPrintable(folder), samples);
    for (const CountFigure &count : counts) {
        const Figure &figure = count.figure;
        const double oursMedian = median(figure.ours);
        const double boundMedian = median(figure.bound);
        const double oursP95 = percentile(figure.ours, 0.95);
        const double boundP95 = percentile(figure.bound, 0.95);
        const bool met = oursMedian <= ratioTarget * boundMedian && oursMedian <= msTarget;
        std::printf("  %d stored records: owner notice to the end of the capture (committed, listed, retention done), 1 KB of text from a bare xcb owner\n",
                    count.records);
        std::printf("    Tavikly                   median %9.3f ms   p95 %9.3f ms\n", oursMedian, oursP95);
        std::printf("    TARGETS + read + insert   median %9.3f ms   p95 %9.3f ms\n", boundMedian, boundP95);
        std::printf("    (read + insert alone      median %9.3f ms   p95 %9.3f ms)\n", median(figure.dataOnly), percentile(figure.dataOnly, 0.95));
        std::printf("    ratio Tavikly / bound: median %.2f   p95 %.2f   (target: median at most %.1f and at most %.0f ms) %s\n",
                    oursMedian / boundMedian, oursP95 / boundP95, ratioTarget, msTarget, met ? "met" : "MISSED");
        BenchGoals::record(QStringLiteral("clipboard capture, %1 stored records ≤ %2× its bound and ≤ %3 ms").arg(count.records).arg(ratioTarget).arg(msTarget),
                           BenchGoals::ratio(oursMedian / boundMedian) + QStringLiteral(", %1 ms").arg(oursMedian, 0, 'f', 2), met);
        printAgainstCopyq(QStringLiteral("%1 stored records").arg(count.records), figure.ours, count.copyq, count.copies);
    }
    if (withApp) {
        std::printf("  the running app: owner notice to the copy's row in its store, 1 KB of text\n");
        std::printf("    Tavikly                   median %9.3f ms   p95 %9.3f ms\n", median(app), percentile(app, 0.95));
        printAgainstCopyq(QStringLiteral("the running app"), app, appCopyq, appCopies);
        if (burstCopies > 0) {
            std::printf("  the running app: a burst of %d copies 60 ms apart, each its own 1 KB text\n", burstCopies);
            std::printf("    Tavikly kept %d, CopyQ read %d\n", burst.tavikly, burst.copyq);
            std::printf("    (target: Tavikly keeps at least as many as CopyQ) %s\n", burst.tavikly >= burst.copyq ? "MET" : "MISSED");
            std::printf("    (target: all %d on a quiet machine) %s\n", burstCopies, burst.tavikly >= burstCopies ? "MET" : "MISSED");
            const QString kept = QStringLiteral("%1 kept, CopyQ read %2").arg(burst.tavikly).arg(burst.copyq);
            BenchGoals::record(QStringLiteral("clipboard burst of %1 copies: the app keeps ≥ CopyQ's reads").arg(burstCopies), kept,
                               burst.tavikly >= burst.copyq);
            BenchGoals::record(QStringLiteral("clipboard burst of %1 copies: the app keeps all (quiet machine)").arg(burstCopies), kept,
                               burst.tavikly >= burstCopies);
        }
    }
    if (largeBytes > 0) {
        constexpr double latenessTarget = 50.0;
        const double worst = *std::max_element(large.oursLateness.begin(), large.oursLateness.end());
        std::printf("  owner notice to the end of the capture (read, seal, store, list, retention), %.0f MB of text in INCR chunks of 256 KiB,\n"
                    "  %d samples after a warm-up, order turning\n",
                    double(largeBytes) / 1e6, largeSamples);
        std::printf("    Tavikly                   median %9.1f ms   p95 %9.1f ms\n", median(large.ours), percentile(large.ours, 0.95));
        std::printf("    TARGETS + read + insert   median %9.1f ms   p95 %9.1f ms\n", median(large.bound), percentile(large.bound, 0.95));
        std::printf("    ratio Tavikly / bound: median %.2f\n", median(large.ours) / median(large.bound));
        std::printf("  worst lateness of a 1 ms main-thread timer\n");
        std::printf("    during the capture        median %9.1f ms   worst %9.1f ms\n", median(large.oursLateness), worst);
        std::printf("    idle, the same span       median %9.1f ms   worst %9.1f ms\n", median(large.idleLateness),
                    *std::max_element(large.idleLateness.begin(), large.idleLateness.end()));
        std::printf("    (target: at most %.0f ms during the capture) %s\n", latenessTarget, worst <= latenessTarget ? "met" : "MISSED");
        BenchGoals::record(QStringLiteral("clipboard capture of %1 MB: main-thread lateness ≤ %2 ms").arg(double(largeBytes) / 1e6, 0, 'f', 0).arg(latenessTarget),
                           QStringLiteral("%1 ms").arg(worst, 0, 'f', 1), worst <= latenessTarget);
    }
    kept.reset();
    removeStore(ourPath);
    removeStore(peerPath);
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--owner") == 0)
        return runOwner();
    // On the xcb platform, as the application runs: our own writes are told apart by Qt's connection.
    QGuiApplication application(argc, argv);
    int samples = 31;
    qint64 largeMegabytes = 100;
    int largeSamples = 5;
    QList<int> recordCounts{0, 450, 500};
    bool withApp = true;
    int burstCopies = 500;
    QString parent = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    const QStringList arguments = application.arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        bool ok = false;
        if (arguments.at(i) == QLatin1String("--samples") && i + 1 < arguments.size())
            samples = arguments.at(++i).toInt(&ok);
        else if (arguments.at(i) == QLatin1String("--dir") && i + 1 < arguments.size())
            ok = !(parent = arguments.at(++i)).isEmpty();
        else if (arguments.at(i) == QLatin1String("--large") && i + 1 < arguments.size()) {
            // Within what the clipboard reads (250 MiB) and what INCR can announce.
            largeMegabytes = arguments.at(++i).toLongLong(&ok);
            ok = ok && largeMegabytes >= 0 && largeMegabytes <= 250;
        } else if (arguments.at(i) == QLatin1String("--large-samples") && i + 1 < arguments.size()) {
            largeSamples = arguments.at(++i).toInt(&ok);
            ok = ok && largeSamples >= 1;
        } else if (arguments.at(i) == QLatin1String("--records") && i + 1 < arguments.size()) {
            recordCounts.clear();
            ok = true;
            for (const QString &each : arguments.at(++i).split(QLatin1Char(','))) {
                bool number = false;
                const int count = each.toInt(&number);
                ok = ok && number && count >= 0 && count <= 500;
                recordCounts.append(count);
            }
        } else if (arguments.at(i) == QLatin1String("--burst") && i + 1 < arguments.size()) {
            burstCopies = arguments.at(++i).toInt(&ok);
            ok = ok && burstCopies >= 0;
        } else if (arguments.at(i) == QLatin1String("--no-app")) {
            withApp = false;
            ok = true;
        }
        if (!ok || samples < 1) {
            std::fprintf(stderr, "usage: tavik-clipboard-capture-bench [--samples N] [--dir FOLDER] [--records N,N,...] [--no-app] [--burst N] "
                                 "[--large MB] [--large-samples N]\n");
            return 2;
        }
    }
    QTemporaryDir dir(QDir(parent).filePath(QStringLiteral("tavik-clipboard-capture-bench-XXXXXX")));
    if (!dir.isValid())
        fail("making a folder for the store's files");
    return run(samples, dir.path(), largeMegabytes * 1'000'000, largeSamples, recordCounts, withApp, burstCopies);
}
