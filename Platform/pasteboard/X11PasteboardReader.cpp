// SPDX-License-Identifier: GPL-3.0-or-later
#include "pasteboard/X11PasteboardReader_p.h"

#include "xcb/XcbAtoms.h"
#include "xcb/XcbConnection.h"
#include "xcb/XcbDisplay.h"
#include "xcb/XcbExtensions.h"
#include "xcb/XcbProperties.h"
#include "xcb/XcbReply.h"
#include "xcb/XcbWindows.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcPasteboard)

namespace
{
// An owner that has not answered within this is not readable yet; the caller tries again later.
constexpr std::chrono::milliseconds replyTimeout{500};

enum AtomIndex { clipboardAtom, targetsAtom, incrAtom, atomAtom, propertyAtom, netWmPidAtom, atomCount };
const std::vector<const char *> atomNames{"CLIPBOARD", "TARGETS", "INCR", "ATOM", "_TAVIK_CLIPBOARD_READ", "_NET_WM_PID"};

struct Converted {
    xcb_atom_t type = XCB_ATOM_NONE;
    QByteArray bytes;
};

QString tooLarge(qint64 limit)
{
    return QStringLiteral("the content holds more than the %1 bytes read").arg(limit);
}

/*!
 * The name process \a pid was started under: its first argument without the folder (what a user
 * typed, "xclip"), else the kernel's short name; nothing once it has gone.
 */
std::optional<QString> programName(qint32 pid)
{
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (commandLine.open(QIODevice::ReadOnly)) {
        const QByteArray first = commandLine.read(4096).split('\0').value(0);
        if (const QString name = QFileInfo(QString::fromLocal8Bit(first)).fileName(); !name.isEmpty())
            return name;
    }
    QFile shortName(QStringLiteral("/proc/%1/comm").arg(pid));
    if (shortName.open(QIODevice::ReadOnly)) {
        if (const QString name = QString::fromLocal8Bit(shortName.readAll()).trimmed(); !name.isEmpty())
            return name;
    }
    return std::nullopt;
}
} // namespace

struct X11PasteboardReader::Private {
    qint64 byteLimit = 0;
    std::chrono::milliseconds transferTime{0};
    std::shared_ptr<XcbConnection> display;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_window_t window = XCB_WINDOW_NONE;
    std::vector<xcb_atom_t> atoms;
    //! Whether X-Resource names the process of a window; asked on the reader's thread at its first owner.
    std::optional<bool> hasRes;
    QHash<QString, xcb_atom_t> atomsByName;
    QHash<xcb_atom_t, QString> namesByAtom;
    bool available = false;

    //! Written to cut a wait short when the reader goes.
    int wake = -1;
    std::atomic<bool> stopping{false};
    struct Job {
        std::optional<QList<Pasteboard::Item>> own;
        Pasteboard::Reading reading;
        Finished finished;
    };
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<Job> jobs;
    std::thread thread;

    [[nodiscard]] static Xcb::Clock::time_point deadline() { return Xcb::Clock::now() + replyTimeout; }

    void createWindow()
    {
        // Its property changes carry INCR transfers.
        window = xcb_generate_id(connection);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }

    /*!
     * A window of its own again after a transfer that did not end: the owner may still write its
     * chunks to the old one, where no later read can take them for its own answer.
     */
    void renewWindow()
    {
        xcb_destroy_window(connection, window);
        createWindow();
    }

    void run()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                posted.wait(lock, [this] { return stopping.load() || !jobs.empty(); });
                if (stopping)
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // Our own content has no other owner to name. The owner is asked for beside the
            // reading, whose first answer brings it along: naming it costs no round trip of its own.
            std::optional<OwnerQuery> ownerQuery = job.own ? std::nullopt : std::optional(askOwner());
            Session session(*this, std::move(job.own), ownerQuery ? &*ownerQuery : nullptr);
            try {
                job.reading(session);
            } catch (const std::exception &error) {
                // Memory for a huge content, say: the reading gives up, the reader goes on.
                session.abandoned = QStringLiteral("the content could not be taken in: %1").arg(QString::fromUtf8(error.what()));
            }
            const std::optional<PasteboardOwner> owner = ownerQuery ? answerOwner(*ownerQuery) : std::nullopt;
            // A reading cut short by the reader going reports nothing.
            if (!stopping)
                job.finished({session.abandoned, owner});
        }
    }

    //! The questions that name the owner of CLIPBOARD, asked in two rounds without waiting.
    struct OwnerQuery {
        xcb_get_selection_owner_cookie_t owner;
        bool named = false;
        xcb_window_t window = XCB_WINDOW_NONE;
        std::optional<xcb_res_query_client_ids_cookie_t> clientIds;
        xcb_get_property_cookie_t netWmPid{};
        xcb_get_property_cookie_t wmClass{};
    };

    //! The content of the change as the reader sees it, for one reading.
    class Session final : public PasteboardContent
    {
    public:
        Session(Private &reader, std::optional<QList<Pasteboard::Item>> own, OwnerQuery *owner)
            : m_reader(reader)
            , m_own(std::move(own))
            , m_owner(owner)
        {
        }

        [[nodiscard]] QStringList types() const override
        {
            if (m_own) {
                QStringList names;
                for (const Pasteboard::Item &item : *m_own)
                    names.append(item.first);
                return names;
            }
            if (!m_types) {
                m_types = m_reader.types(abandoned);
                // The owner's answer came before the list: its names go out with the next question.
                if (m_owner)
                    m_reader.nameOwner(*m_owner);
            }
            return *m_types;
        }

        [[nodiscard]] std::optional<QByteArray> data(const QString &type) const override
        {
            if (m_own) {
                for (const Pasteboard::Item &item : *m_own) {
                    if (item.first == type)
                        return item.second;
                }
                return std::nullopt;
            }
            // Each type is asked for once: an owner that did not answer is not waited for again.
            if (const auto found = m_data.constFind(type); found != m_data.constEnd())
                return *found;
            // Only what the owner offers is asked for: every question costs it a round trip.
            std::optional<QByteArray> bytes;
            if (!abandoned && types().contains(type)) {
                if (auto converted = m_reader.convert(m_reader.atom(type), abandoned))
                    bytes = std::move(converted->bytes);
            }
            m_data.insert(type, bytes);
            return bytes;
        }

        mutable std::optional<QString> abandoned;

    private:
        Private &m_reader;
        std::optional<QList<Pasteboard::Item>> m_own;
        OwnerQuery *m_owner;
        mutable std::optional<QStringList> m_types;
        mutable QHash<QString, std::optional<QByteArray>> m_data;
    };

    //! Asks who owns CLIPBOARD now; the answer is taken by nameOwner().
    OwnerQuery askOwner()
    {
        if (!hasRes)
            hasRes = Xcb::hasClientIds(connection, Xcb::requestResVersion(connection), deadline());
        return {xcb_get_selection_owner(connection, atoms[clipboardAtom])};
    }

    //! Takes the owner's answer and asks for what names it: its process and its class, all at once.
    void nameOwner(OwnerQuery &query)
    {
        if (std::exchange(query.named, true))
            return;
        auto owner = Xcb::await<xcb_get_selection_owner_reply_t>(connection, query.owner, deadline());
        if (!owner || owner->owner == XCB_WINDOW_NONE)
            return;
        query.window = owner->owner;
        if (*hasRes)
            query.clientIds = Xcb::requestClientPid(connection, query.window);
        query.netWmPid = Xcb::getProperty(connection, query.window, atoms[netWmPidAtom], XCB_ATOM_CARDINAL, 1);
        query.wmClass = Xcb::getProperty(connection, query.window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256);
        xcb_flush(connection);
    }

    /*!
     * Who owned CLIPBOARD when \a query was asked: the process of the owning window and what
     * names it. Nothing when no process is known, there was no owner, or the owner is a window of
     * this process.
     */
    std::optional<PasteboardOwner> answerOwner(OwnerQuery &query)
    {
        nameOwner(query);
        if (query.window == XCB_WINDOW_NONE)
            return std::nullopt;
        const auto until = deadline();
        auto clientIds = query.clientIds ? Xcb::await<xcb_res_query_client_ids_reply_t>(connection, *query.clientIds, until)
                                         : Xcb::adopt<xcb_res_query_client_ids_reply_t>(nullptr);
        auto netWmPid = Xcb::await<xcb_get_property_reply_t>(connection, query.netWmPid, until);
        auto wmClass = Xcb::await<xcb_get_property_reply_t>(connection, query.wmClass, until);
        const qint32 pid = Xcb::ownerPid(clientIds.get(), netWmPid.get());
        if (pid <= 0 || pid == qint32(::getpid()))
            return std::nullopt;
        PasteboardOwner named{pid, std::nullopt, std::nullopt};
        if (const auto className = Xcb::wmClassName(wmClass.get()); className && !className->isEmpty())
            named.windowClass = QString::fromUtf8(*className);
        else
            named.programName = programName(pid);
        return named;
    }

    QStringList types(std::optional<QString> &abandoned)
    {
        if (abandoned)
            return {};
        const auto targets = convert(atoms[targetsAtom], abandoned);
        if (!targets || targets->type != atoms[atomAtom])
            return {};
        const auto *values = reinterpret_cast<const xcb_atom_t *>(targets->bytes.constData());
        return names(std::vector<xcb_atom_t>(values, values + targets->bytes.size() / sizeof(xcb_atom_t)));
    }

    xcb_atom_t atom(const QString &name)
    {
        if (const auto found = atomsByName.constFind(name); found != atomsByName.constEnd())
            return *found;
        const QByteArray bytes = name.toUtf8();
        auto reply = Xcb::await<xcb_intern_atom_reply_t>(connection, xcb_intern_atom(connection, 0, bytes.size(), bytes.constData()), deadline());
        if (!reply)
            return XCB_ATOM_NONE;
        atomsByName.insert(name, reply->atom);
        namesByAtom.insert(reply->atom, name);
        return reply->atom;
    }

    //! The names of \a list, asked in one round trip for those not known yet.
    QStringList names(const std::vector<xcb_atom_t> &list)
    {
        std::vector<std::pair<xcb_atom_t, xcb_get_atom_name_cookie_t>> asked;
        for (xcb_atom_t each : list) {
            if (each != XCB_ATOM_NONE && !namesByAtom.contains(each))
                asked.emplace_back(each, xcb_get_atom_name(connection, each));
        }
        const auto until = deadline();
        for (const auto &[each, cookie] : asked) {
            if (auto reply = Xcb::await<xcb_get_atom_name_reply_t>(connection, cookie, until)) {
                const QString name = QString::fromUtf8(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
                namesByAtom.insert(each, name);
                atomsByName.insert(name, each);
            }
        }
        QStringList result;
        for (xcb_atom_t each : list) {
            if (const auto found = namesByAtom.constFind(each); found != namesByAtom.constEnd() && !result.contains(*found))
                result.append(*found);
        }
        return result;
    }

    //! Waits until \a until for the first event \a wanted accepts; nothing when the reader goes.
    template<typename Wanted>
    Xcb::Reply<xcb_generic_event_t> waitForEvent(Xcb::Clock::time_point until, Wanted wanted)
    {
        xcb_flush(connection);
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
                if (wanted(event))
                    return Xcb::adopt(event);
                // Answers to conversions given up on, chunks of transfers left: of no use now.
                std::free(event);
            }
            const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(until - Xcb::Clock::now()).count();
            if (stopping || xcb_connection_has_error(connection) || remaining <= 0)
                return Xcb::adopt<xcb_generic_event_t>(nullptr);
            pollfd descriptors[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {wake, POLLIN, 0}};
            ::poll(descriptors, 2, int(std::min<long long>(remaining, 1000)));
        }
    }

    //! Reads and deletes our property: its type and bytes; nothing when unreadable, or too large (abandoned).
    std::optional<Converted> takeProperty(std::optional<QString> &abandoned)
    {
        const auto longLength = uint32_t(std::min<qint64>(byteLimit / 4 + 1, UINT32_MAX));
        auto reply = Xcb::await<xcb_get_property_reply_t>(
            connection, xcb_get_property(connection, 1, window, atoms[propertyAtom], XCB_GET_PROPERTY_TYPE_ANY, 0, longLength), deadline());
        if (!reply)
            return std::nullopt;
        const int length = xcb_get_property_value_length(reply.get());
        if (reply->bytes_after > 0 || length > byteLimit) {
            abandoned = tooLarge(byteLimit);
            return std::nullopt;
        }
        return Converted{reply->type, QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())), length)};
    }

    //! The rest of an INCR transfer: chunks until an empty one, each within 0.5 s, all within the transfer's bounds.
    std::optional<QByteArray> incremental(std::optional<QString> &abandoned)
    {
        const auto until = Xcb::Clock::now() + transferTime;
        QByteArray content;
        for (;;) {
            auto event = waitForEvent(std::min(deadline(), until), [this](const xcb_generic_event_t *event) {
                if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
                return notify->window == window && notify->atom == atoms[propertyAtom] && notify->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!event) {
                // A pause longer than a chunk's wait leaves the change to a later read; a transfer
                // that goes on past its time is given up.
                if (!stopping && Xcb::Clock::now() >= until)
                    abandoned = QStringLiteral("the transfer took longer than %1 s").arg(double(transferTime.count()) / 1000.0);
                return std::nullopt;
            }
            const auto chunk = takeProperty(abandoned);
            if (!chunk)
                return std::nullopt;
            if (chunk->bytes.isEmpty())
                return content;
            if (content.size() + chunk->bytes.size() > byteLimit) {
                abandoned = tooLarge(byteLimit);
                return std::nullopt;
            }
            content += chunk->bytes;
        }
    }

    //! The selection converted to \a target: the type the owner gave and the bytes.
    std::optional<Converted> convert(xcb_atom_t target, std::optional<QString> &abandoned)
    {
        if (target == XCB_ATOM_NONE || stopping)
            return std::nullopt;
        xcb_delete_property(connection, window, atoms[propertyAtom]);
        xcb_convert_selection(connection, window, atoms[clipboardAtom], target, atoms[propertyAtom], XCB_CURRENT_TIME);
        auto event = waitForEvent(deadline(), [this, target](const xcb_generic_event_t *event) {
            if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                return false;
            const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event);
            return notify->requestor == window && notify->selection == atoms[clipboardAtom] && notify->target == target;
        });
        // A refusal names no property.
        if (!event || reinterpret_cast<const xcb_selection_notify_event_t *>(event.get())->property == XCB_ATOM_NONE)
            return std::nullopt;
        auto property = takeProperty(abandoned);
        if (!property || property->type != atoms[incrAtom])
            return property;
        // The owner announces at least this many bytes; more than the limit is not read.
        if (property->bytes.size() >= 4 && *reinterpret_cast<const quint32 *>(property->bytes.constData()) > quint64(byteLimit)) {
            abandoned = tooLarge(byteLimit);
            renewWindow();
            return std::nullopt;
        }
        auto content = incremental(abandoned);
        if (!content) {
            renewWindow();
            return std::nullopt;
        }
        property->bytes = std::move(*content);
        return property;
    }
};

X11PasteboardReader::X11PasteboardReader(const XcbDisplay &display, qint64 bytes, std::chrono::milliseconds transferTime)
    : d(std::make_unique<Private>())
{
    d->byteLimit = bytes;
    d->transferTime = transferTime;
    d->display = display.openConnection();
    d->connection = d->display->get();
    if (!d->display->isConnected())
        return;
    d->root = d->display->root();
    d->atoms = Xcb::internAtoms(d->connection, atomNames);
    for (int i = 0; i < atomCount; ++i) {
        d->atomsByName.insert(QString::fromLatin1(atomNames[i]), d->atoms[i]);
        d->namesByAtom.insert(d->atoms[i], QString::fromLatin1(atomNames[i]));
    }
    d->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (d->wake < 0) {
        qCWarning(lcPasteboard, "No event descriptor for the clipboard's reader; the clipboard is not read");
        return;
    }
    d->createWindow();
    d->available = true;
    d->thread = std::thread([this] { d->run(); });
}

X11PasteboardReader::~X11PasteboardReader()
{
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->posted.notify_all();
    if (d->wake >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(d->wake, &one, sizeof one);
    }
    if (d->thread.joinable())
        d->thread.join();
    if (d->wake >= 0)
        ::close(d->wake);
}

bool X11PasteboardReader::isAvailable() const
{
    return d->available;
}

void X11PasteboardReader::post(std::optional<QList<Pasteboard::Item>> own, Pasteboard::Reading reading, Finished finished)
{
    {
        std::lock_guard lock(d->mutex);
        d->jobs.push_back({std::move(own), std::move(reading), std::move(finished)});
    }
    d->posted.notify_one();
}
