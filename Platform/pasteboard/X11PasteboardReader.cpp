// SPDX-License-Identifier: GPL-3.0-or-later
#include "pasteboard/X11PasteboardReader_p.h"

#include "pasteboard/X11ClipboardOwner_p.h"

#include "xcb/XcbAtoms.h"
#include "xcb/XcbConnection.h"
#include "xcb/XcbDisplay.h"
#include "xcb/XcbExtensions.h"
#include "xcb/XcbProperties.h"
#include "xcb/XcbReply.h"
#include "xcb/XcbWindows.h"

#include <QHash>
#include <QLoggingCategory>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <xcb/xfixes.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcPasteboard)

namespace
{
// An owner that has not answered within this is not readable yet; the caller tries again later.
constexpr std::chrono::milliseconds replyTimeout{500};

enum AtomIndex { clipboardAtom, targetsAtom, incrAtom, atomAtom, propertyAtom, netWmPidAtom, clientLeaderAtom, atomCount };
const std::vector<const char *> atomNames{"CLIPBOARD", "TARGETS", "INCR", "ATOM", "_TAVIK_CLIPBOARD_READ", "_NET_WM_PID", "WM_CLIENT_LEADER"};

struct Converted {
    xcb_atom_t type = XCB_ATOM_NONE;
    QByteArray bytes;
};

//! Why a reading's transfer was given up, once it was.
struct Abandoned {
    std::optional<QString> reason;
    std::optional<qint64> stalledBytes;
};

QString tooLarge(qint64 limit)
{
    return QStringLiteral("the content holds more than the %1 bytes read").arg(limit);
}
} // namespace

struct X11PasteboardReader::Private {
    qint64 byteLimit = 0;
    std::chrono::milliseconds stall{0};
    std::optional<OwnWindows> ownWindows;
    Listener listener;
    std::shared_ptr<XcbConnection> display;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_window_t window = XCB_WINDOW_NONE;
    //! Where owner notices are selected: never renewed, so none is lost with a window.
    xcb_window_t noticeWindow = XCB_WINDOW_NONE;
    uint8_t xfixesEventBase = 0;
    std::vector<xcb_atom_t> atoms;
    bool hasRes = false;
    QHash<QString, xcb_atom_t> atomsByName;
    QHash<xcb_atom_t, QString> namesByAtom;
    bool available = false;
    //! Owner notices taken off the connection and not handled yet, oldest first.
    std::deque<xcb_xfixes_selection_notify_event_t> notices;

    //! Written to wake the thread: a read posted, a follower set, the reader going.
    int wake = -1;
    std::atomic<bool> stopping{false};
    struct Job {
        std::optional<QList<Pasteboard::Item>> own;
        Pasteboard::Reading reading;
        Finished finished;
    };
    std::mutex mutex;
    std::deque<Job> jobs;
    Pasteboard::Follower follower;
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

    //! Selects owner notices on a window of their own; false without XFixes.
    bool followOwners()
    {
        const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
        auto version = xfixes && xfixes->present
            ? Xcb::await<xcb_xfixes_query_version_reply_t>(connection, xcb_xfixes_query_version(connection, 1, 0), deadline())
            : Xcb::adopt<xcb_xfixes_query_version_reply_t>(nullptr);
        if (!version)
            return false;
        xfixesEventBase = xfixes->first_event;
        noticeWindow = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, noticeWindow, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        // Only new owners: a quitting owner (window destroyed, client gone) is no copy.
        xcb_xfixes_select_selection_input(connection, noticeWindow, atoms[clipboardAtom], XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
        xcb_flush(connection);
        return true;
    }

    [[nodiscard]] bool isOwnerNotice(const xcb_generic_event_t *event) const
    {
        return (event->response_type & 0x7f) == xfixesEventBase + XCB_XFIXES_SELECTION_NOTIFY;
    }

    //! Keeps \a event when it is an owner notice (true), for its turn.
    bool keepNotice(const xcb_generic_event_t *event)
    {
        if (!isOwnerNotice(event))
            return false;
        notices.push_back(*reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event));
        return true;
    }

    //! Takes what the connection holds now, keeping the owner notices.
    void takeEvents()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            keepNotice(event);
            std::free(event);
        }
    }

    //! Whether \a owner is a window of this process (Qt's clipboard window after our own write).
    bool isOwnWindow(xcb_window_t owner)
    {
        if (ownWindows)
            return (owner & ~ownWindows->mask) == ownWindows->base;
        if (!hasRes)
            return false;
        const auto reply = Xcb::await<xcb_res_query_client_ids_reply_t>(connection, Xcb::requestClientPid(connection, owner), deadline());
        return Xcb::clientPid(reply.get()) == qint32(::getpid());
    }

    void run()
    {
        while (!stopping) {
            takeEvents();
            if (!notices.empty()) {
                const xcb_xfixes_selection_notify_event_t notice = notices.front();
                notices.pop_front();
                ownerSeen(notice.owner);
                continue;
            }
            std::optional<Job> job;
            {
                std::lock_guard lock(mutex);
                if (!jobs.empty()) {
                    job = std::move(jobs.front());
                    jobs.pop_front();
                }
            }
            if (job) {
                runJob(*job);
                continue;
            }
            if (xcb_connection_has_error(connection))
                return;
            pollfd descriptors[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {wake, POLLIN, 0}};
            ::poll(descriptors, 2, -1);
            takeWake();
        }
    }

    //! A new owner: named at once, and read with the follower's reading unless a newer one came first.
    void ownerSeen(xcb_window_t owner)
    {
        // No owner: the copying application quit (or gave it up); nothing new was copied.
        if (owner == XCB_WINDOW_NONE || isOwnWindow(owner))
            return;
        Pasteboard::Follower make;
        {
            std::lock_guard lock(mutex);
            make = follower;
        }
        listener.ownerSeen(bool(make));
        if (!make)
            return;
        Outcome outcome;
        outcome.owner = X11ClipboardOwner::name(connection, owner, hasRes, {atoms[netWmPidAtom], atoms[clientLeaderAtom]}, deadline());
        Pasteboard::ChangeReading change = make();
        // A newer owner already took over: what this one held can no longer be read.
        takeEvents();
        outcome.superseded = !notices.empty();
        if (!outcome.superseded) {
            const Abandoned abandoned = runReading(change.reading, std::nullopt);
            outcome.abandoned = abandoned.reason;
            outcome.stalledBytes = abandoned.stalledBytes;
        }
        if (!stopping)
            listener.changeRead(std::move(change.done), outcome);
    }

    void runJob(Job &job)
    {
        Outcome outcome;
        // Our own content has no other owner to name.
        if (!job.own) {
            auto owner = Xcb::await<xcb_get_selection_owner_reply_t>(connection, xcb_get_selection_owner(connection, atoms[clipboardAtom]),
                                                                      deadline());
            if (owner && owner->owner != XCB_WINDOW_NONE)
                outcome.owner = X11ClipboardOwner::name(connection, owner->owner, hasRes, {atoms[netWmPidAtom], atoms[clientLeaderAtom]},
                                                        deadline());
        }
        const Abandoned abandoned = runReading(job.reading, std::move(job.own));
        outcome.abandoned = abandoned.reason;
        outcome.stalledBytes = abandoned.stalledBytes;
        // A reading cut short by the reader going reports nothing.
        if (!stopping)
            job.finished(outcome);
    }

    Abandoned runReading(const Pasteboard::Reading &reading, std::optional<QList<Pasteboard::Item>> own)
    {
        Session session(*this, std::move(own));
        try {
            reading(session);
        } catch (const std::exception &error) {
            // Memory for a huge content, say: the reading gives up, the reader goes on.
            session.abandoned.reason = QStringLiteral("the content could not be taken in: %1").arg(QString::fromUtf8(error.what()));
        }
        return session.abandoned;
    }

    //! The content of the change as the reader sees it, for one reading.
    class Session final : public PasteboardContent
    {
    public:
        Session(Private &reader, std::optional<QList<Pasteboard::Item>> own)
            : m_reader(reader)
            , m_own(std::move(own))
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
            if (!m_types)
                m_types = m_reader.types(abandoned);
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
            if (!abandoned.reason && types().contains(type)) {
                if (auto converted = m_reader.convert(m_reader.atom(type), abandoned))
                    bytes = std::move(converted->bytes);
            }
            m_data.insert(type, bytes);
            return bytes;
        }

        mutable Abandoned abandoned;

    private:
        Private &m_reader;
        std::optional<QList<Pasteboard::Item>> m_own;
        mutable std::optional<QStringList> m_types;
        mutable QHash<QString, std::optional<QByteArray>> m_data;
    };

    QStringList types(Abandoned &abandoned)
    {
        if (abandoned.reason)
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

    /*!
     * Waits until \a until for the first event \a wanted accepts; nothing when the reader goes.
     * Owner notices met meanwhile wait for their turn; other events are of no use now (answers to
     * conversions given up on, chunks of transfers left).
     */
    template<typename Wanted>
    Xcb::Reply<xcb_generic_event_t> waitForEvent(Xcb::Clock::time_point until, Wanted wanted)
    {
        xcb_flush(connection);
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
                if (wanted(event))
                    return Xcb::adopt(event);
                keepNotice(event);
                std::free(event);
            }
            const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(until - Xcb::Clock::now()).count();
            if (stopping || xcb_connection_has_error(connection) || remaining <= 0)
                return Xcb::adopt<xcb_generic_event_t>(nullptr);
            pollfd descriptors[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {wake, POLLIN, 0}};
            ::poll(descriptors, 2, int(std::min<long long>(remaining, 1000)));
            // A read posted meanwhile is found in the queue after this one: the wake is only
            // taken here so that it does not spin this wait.
            if (descriptors[1].revents & POLLIN)
                takeWake();
        }
    }

    //! Reads and deletes our property: its type and bytes; nothing when unreadable, or too large (abandoned).
    std::optional<Converted> takeProperty(Abandoned &abandoned)
    {
        const auto longLength = uint32_t(std::min<qint64>(byteLimit / 4 + 1, UINT32_MAX));
        auto reply = Xcb::await<xcb_get_property_reply_t>(
            connection, xcb_get_property(connection, 1, window, atoms[propertyAtom], XCB_GET_PROPERTY_TYPE_ANY, 0, longLength), deadline());
        if (!reply)
            return std::nullopt;
        const int length = xcb_get_property_value_length(reply.get());
        if (reply->bytes_after > 0 || length > byteLimit) {
            abandoned.reason = tooLarge(byteLimit);
            return std::nullopt;
        }
        return Converted{reply->type, QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())), length)};
    }

    /*!
     * The rest of an INCR transfer of \a announced bytes: chunks until an empty one. It goes on
     * as long as chunks keep coming, however long that takes (a large copy on a loaded machine),
     * and is given up once none came for the stall bound or the bytes pass the limit.
     */
    std::optional<QByteArray> incremental(qint64 announced, Abandoned &abandoned)
    {
        QByteArray content;
        for (;;) {
            auto event = waitForEvent(Xcb::Clock::now() + stall, [this](const xcb_generic_event_t *event) {
                if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
                return notify->window == window && notify->atom == atoms[propertyAtom] && notify->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!event) {
                if (!stopping) {
                    abandoned.reason = QStringLiteral("the owner handed nothing over for %1 s").arg(double(stall.count()) / 1000.0);
                    abandoned.stalledBytes = std::max<qint64>(announced, content.size());
                }
                return std::nullopt;
            }
            const auto chunk = takeProperty(abandoned);
            if (!chunk)
                return std::nullopt;
            if (chunk->bytes.isEmpty())
                return content;
            if (content.size() + chunk->bytes.size() > byteLimit) {
                abandoned.reason = tooLarge(byteLimit);
                return std::nullopt;
            }
            content += chunk->bytes;
        }
    }

    //! The selection converted to \a target: the type the owner gave and the bytes.
    std::optional<Converted> convert(xcb_atom_t target, Abandoned &abandoned)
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
        const qint64 announced = property->bytes.size() >= 4 ? qint64(*reinterpret_cast<const quint32 *>(property->bytes.constData())) : 0;
        if (announced > byteLimit) {
            abandoned.reason = tooLarge(byteLimit);
            renewWindow();
            return std::nullopt;
        }
        auto content = incremental(announced, abandoned);
        if (!content) {
            renewWindow();
            return std::nullopt;
        }
        property->bytes = std::move(*content);
        return property;
    }

    void takeWake() const
    {
        uint64_t woken = 0;
        [[maybe_unused]] const auto taken = ::read(wake, &woken, sizeof woken);
    }

    void wakeThread() const
    {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake, &one, sizeof one);
    }
};

X11PasteboardReader::X11PasteboardReader(const XcbDisplay &display, qint64 bytes, std::chrono::milliseconds stall,
                                         std::optional<OwnWindows> ownWindows, Listener listener)
    : d(std::make_unique<Private>())
{
    d->byteLimit = bytes;
    d->stall = stall;
    d->ownWindows = ownWindows;
    d->listener = std::move(listener);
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
    d->hasRes = Xcb::hasClientIds(d->connection, Xcb::requestResVersion(d->connection), Private::deadline());
    if (!d->followOwners()) {
        qCWarning(lcPasteboard, "The X server has no XFixes; the clipboard is not captured");
        return;
    }
    d->createWindow();
    d->available = true;
    d->thread = std::thread([this] { d->run(); });
}

X11PasteboardReader::~X11PasteboardReader()
{
    d->stopping = true;
    if (d->wake >= 0)
        d->wakeThread();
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
    d->wakeThread();
}

void X11PasteboardReader::follow(Pasteboard::Follower follower)
{
    std::lock_guard lock(d->mutex);
    d->follower = std::move(follower);
}
