// SPDX-License-Identifier: GPL-3.0-or-later
#include "pasteboard/X11Pasteboard.h"

#include "xcb/XcbAtoms.h"
#include "xcb/XcbConnection.h"
#include "xcb/XcbExtensions.h"
#include "xcb/XcbReply.h"
#include "xcb/XcbWindows.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QHash>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>

#include <xcb/res.h>
#include <xcb/xfixes.h>

#include <poll.h>
#include <unistd.h>

#include <deque>

Q_LOGGING_CATEGORY(lcPasteboard, "tavikly.platform.pasteboard")

namespace
{
// An owner that has not answered within this is not readable yet; the caller tries again later.
constexpr std::chrono::milliseconds replyTimeout{500};
// Qt asks the server for the owner itself before setMimeData returns, so the first answer
// normally settles it; this only bounds a refused take-over.
constexpr std::chrono::milliseconds ownerCheckTimeout{200};

enum AtomIndex { clipboardAtom, targetsAtom, incrAtom, atomAtom, propertyAtom, atomCount };
const std::vector<const char *> atomNames{"CLIPBOARD", "TARGETS", "INCR", "ATOM", "_TAVIK_CLIPBOARD_READ"};

bool isTextType(const QString &type)
{
    return type == QLatin1String("text/plain") || type == QLatin1String("text/plain;charset=utf-8");
}
} // namespace

struct X11Pasteboard::Private {
    X11Pasteboard *q = nullptr;
    // Its own: owner notices and conversions come to the connection that asked for them.
    std::shared_ptr<XcbConnection> display;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_window_t window = XCB_WINDOW_NONE;
    std::vector<xcb_atom_t> atoms;
    uint8_t xfixesEventBase = 0;
    bool available = false;
    bool hasRes = false;
    std::unique_ptr<QSocketNotifier> notifier;
    //! Owner notices met while a read waited for its answer; handled from the loop afterwards.
    std::deque<xcb_window_t> deferredOwners;
    bool deferredPosted = false;

    qint64 changeCount = 0;
    //! What the current change offered, read once.
    std::optional<QStringList> types;
    QHash<QString, QByteArray> data;
    //! Our own content, while we own the clipboard.
    std::optional<QList<Item>> own;
    QHash<QString, xcb_atom_t> atomsByName;
    QHash<xcb_atom_t, QString> namesByAtom;
    //! Conversions the owner did not answer in time during this turn of the loop: one capture
    //! pass asks for many types, and each would wait the full time-out again.
    QSet<QString> unansweredThisTurn;
    bool unansweredResetPosted = false;

    ~Private() { notifier.reset(); }

    [[nodiscard]] static Xcb::Clock::time_point deadline() { return Xcb::Clock::now() + replyTimeout; }

    //! Xcb::await, and the events read meanwhile are read from the loop (postRead).
    template<typename R, typename Cookie>
    Xcb::Reply<R> awaitReply(Cookie cookie, Xcb::Clock::time_point until)
    {
        auto reply = Xcb::await<R>(connection, cookie, until);
        postRead();
        return reply;
    }

    [[nodiscard]] bool isOwnerNotice(const xcb_generic_event_t *event) const
    {
        return (event->response_type & 0x7f) == xfixesEventBase + XCB_XFIXES_SELECTION_NOTIFY;
    }

    //! Keeps an owner notice for later; every other event met during a read is of no use then.
    void deferIfOwnerNotice(xcb_generic_event_t *event)
    {
        if (isOwnerNotice(event))
            deferredOwners.push_back(reinterpret_cast<xcb_xfixes_selection_notify_event_t *>(event)->owner);
        std::free(event);
    }

    /*!
     * Reads, from the loop, the events xcb took off the socket while this connection waited for
     * a reply or for one event: the socket notifier will not signal those again, so an owner
     * notice among them would otherwise wait for the next, unrelated, one.
     */
    void postRead()
    {
        if (deferredPosted)
            return;
        deferredPosted = true;
        QMetaObject::invokeMethod(
            q,
            [self = QPointer<X11Pasteboard>(q)] {
                if (self)
                    self->d->readEvents();
            },
            Qt::QueuedConnection);
    }

    //! Whether \a owner is a window of this process (Qt's clipboard window after our own write).
    bool isOwnWindow(xcb_window_t owner)
    {
        // Our writes go through Qt, whose connection names its windows from its own id range:
        // telling them apart costs no round trip.
        // Only the xcb platform writes the X clipboard (offscreen may answer with no connection).
        auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        auto *x11 = application && QGuiApplication::platformName() == QLatin1String("xcb")
            ? application->nativeInterface<QNativeInterface::QX11Application>()
            : nullptr;
        if (xcb_connection_t *qtConnection = x11 ? x11->connection() : nullptr) {
            const xcb_setup_t *setup = xcb_get_setup(qtConnection);
            return (owner & ~setup->resource_id_mask) == setup->resource_id_base;
        }
        if (!hasRes)
            return false;
        const auto reply = awaitReply<xcb_res_query_client_ids_reply_t>(Xcb::requestClientPid(connection, owner), deadline());
        return Xcb::clientPid(reply.get()) == qint32(::getpid());
    }

    /*!
     * Whether one of Qt's windows owns CLIPBOARD, asked on this connection right after Qt's
     * take-over. Qt's request is flushed first; its answer may still be on the way, so a foreign
     * owner is asked again until ownerCheckTimeout has passed.
     */
    bool ownsClipboard()
    {
        auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        auto *x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (xcb_connection_t *qtConnection = x11 ? x11->connection() : nullptr)
            xcb_flush(qtConnection);
        const auto until = Xcb::Clock::now() + ownerCheckTimeout;
        for (;;) {
            auto reply = awaitReply<xcb_get_selection_owner_reply_t>(xcb_get_selection_owner(connection, atoms[clipboardAtom]), until);
            if (!reply)
                return false;
            if (reply->owner != XCB_WINDOW_NONE && isOwnWindow(reply->owner))
                return true;
            if (Xcb::Clock::now() >= until)
                return false;
            ::poll(nullptr, 0, 5);
        }
    }

    void noteUnanswered(const QString &target)
    {
        unansweredThisTurn.insert(target);
        if (unansweredResetPosted)
            return;
        unansweredResetPosted = true;
        QMetaObject::invokeMethod(
            q,
            [self = QPointer<X11Pasteboard>(q)] {
                if (!self)
                    return;
                self->d->unansweredThisTurn.clear();
                self->d->unansweredResetPosted = false;
            },
            Qt::QueuedConnection);
    }

    void ownerChanged(xcb_window_t owner)
    {
        // No owner: the copying application quit (or gave it up); nothing new was copied.
        if (owner == XCB_WINDOW_NONE || isOwnWindow(owner))
            return;
        ++changeCount;
        types.reset();
        data.clear();
        own.reset();
        unansweredThisTurn.clear();
        Q_EMIT q->changed();
    }

    void readEvents()
    {
        deferredPosted = false;
        // A handler may read the clipboard, which defers notices again: take them one at a time.
        while (!deferredOwners.empty()) {
            const xcb_window_t owner = deferredOwners.front();
            deferredOwners.pop_front();
            ownerChanged(owner);
        }
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            const bool notice = isOwnerNotice(event);
            const xcb_window_t owner = notice ? reinterpret_cast<xcb_xfixes_selection_notify_event_t *>(event)->owner : xcb_window_t(XCB_WINDOW_NONE);
            std::free(event);
            if (notice)
                ownerChanged(owner);
        }
    }

    xcb_atom_t atom(const QString &name)
    {
        if (const auto found = atomsByName.constFind(name); found != atomsByName.constEnd())
            return *found;
        const QByteArray bytes = name.toUtf8();
        auto reply = awaitReply<xcb_intern_atom_reply_t>(xcb_intern_atom(connection, 0, bytes.size(), bytes.constData()), deadline());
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
            if (auto reply = awaitReply<xcb_get_atom_name_reply_t>(cookie, until)) {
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

    //! Waits for the first event \a wanted accepts; owner notices met meanwhile are kept.
    template<typename Wanted>
    Xcb::Reply<xcb_generic_event_t> waitForEvent(Wanted wanted)
    {
        const auto until = deadline();
        xcb_flush(connection);
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
                if (wanted(event))
                    return Xcb::adopt(event);
                deferIfOwnerNotice(event);
            }
            if (xcb_connection_has_error(connection) || Xcb::Clock::now() >= until)
                return Xcb::adopt<xcb_generic_event_t>(nullptr);
            Xcb::waitReadable(connection, until);
        }
    }

    //! Reads and deletes our property: its type and bytes; nothing when unreadable or too large.
    std::optional<std::pair<xcb_atom_t, QByteArray>> takeProperty()
    {
        constexpr uint32_t longLength = uint32_t(readLimit / 4 + 1);
        auto reply = awaitReply<xcb_get_property_reply_t>(
            xcb_get_property(connection, 1, window, atoms[propertyAtom], XCB_GET_PROPERTY_TYPE_ANY, 0, longLength), deadline());
        if (!reply || reply->bytes_after > 0)
            return std::nullopt;
        const int length = xcb_get_property_value_length(reply.get());
        if (length > readLimit)
            return std::nullopt;
        return std::pair{reply->type, QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())), length)};
    }

    //! The rest of an INCR transfer: chunks until an empty one, each waited for at most 0.5 s.
    std::optional<QByteArray> incremental()
    {
        QByteArray content;
        for (;;) {
            auto event = waitForEvent([this](const xcb_generic_event_t *event) {
                if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
                return notify->window == window && notify->atom == atoms[propertyAtom] && notify->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!event)
                return std::nullopt;
            const auto chunk = takeProperty();
            if (!chunk)
                return std::nullopt;
            if (chunk->second.isEmpty())
                return content;
            if (content.size() + chunk->second.size() > readLimit)
                return std::nullopt;
            content += chunk->second;
        }
    }

    //! The selection converted to \a target: the type the owner gave and the bytes.
    std::optional<std::pair<xcb_atom_t, QByteArray>> convert(xcb_atom_t target)
    {
        if (!available || target == XCB_ATOM_NONE)
            return std::nullopt;
        xcb_delete_property(connection, window, atoms[propertyAtom]);
        xcb_convert_selection(connection, window, atoms[clipboardAtom], target, atoms[propertyAtom], XCB_CURRENT_TIME);
        auto event = waitForEvent([this, target](const xcb_generic_event_t *event) {
            if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                return false;
            const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event);
            return notify->requestor == window && notify->selection == atoms[clipboardAtom] && notify->target == target;
        });
        postRead();
        // A refusal names no property.
        if (!event || reinterpret_cast<const xcb_selection_notify_event_t *>(event.get())->property == XCB_ATOM_NONE)
            return std::nullopt;
        auto property = takeProperty();
        if (property && property->first == atoms[incrAtom]) {
            // The owner announces at least this many bytes; more than the limit is not read.
            if (property->second.size() >= 4 && *reinterpret_cast<const quint32 *>(property->second.constData()) > quint32(readLimit))
                return std::nullopt;
            auto content = incremental();
            postRead();
            if (!content)
                return std::nullopt;
            property->second = *content;
        }
        return property;
    }
};

X11Pasteboard::X11Pasteboard(QObject *parent)
    : Pasteboard(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
    d->display = XcbConnection::open();
    d->connection = d->display->get();
    if (d->display->hasError()) {
        qCWarning(lcPasteboard, "No X display; the clipboard is not captured");
        return;
    }
    d->root = d->display->root();
    d->atoms = Xcb::internAtoms(d->connection, atomNames);
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(d->connection, &xcb_xfixes_id);
    auto version = xfixes && xfixes->present ? Xcb::await<xcb_xfixes_query_version_reply_t>(
                                                   d->connection, xcb_xfixes_query_version(d->connection, 1, 0), Private::deadline())
                                             : Xcb::adopt<xcb_xfixes_query_version_reply_t>(nullptr);
    if (!version || d->root == XCB_WINDOW_NONE) {
        qCWarning(lcPasteboard, "The X server has no XFixes; the clipboard is not captured");
        return;
    }
    d->xfixesEventBase = xfixes->first_event;
    d->hasRes = Xcb::hasClientIds(d->connection, Xcb::requestResVersion(d->connection), Private::deadline());
    // The window conversions are delivered to; its property changes carry INCR transfers.
    d->window = xcb_generate_id(d->connection);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(d->connection, XCB_COPY_FROM_PARENT, d->window, d->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    // Only new owners: a quitting owner (window destroyed, client gone) is no copy.
    xcb_xfixes_select_selection_input(d->connection, d->window, d->atoms[clipboardAtom], XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    xcb_flush(d->connection);
    for (int i = 0; i < atomCount; ++i) {
        d->atomsByName.insert(QString::fromLatin1(atomNames[i]), d->atoms[i]);
        d->namesByAtom.insert(d->atoms[i], QString::fromLatin1(atomNames[i]));
    }
    d->available = true;
    d->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(d->connection), QSocketNotifier::Read);
    connect(d->notifier.get(), &QSocketNotifier::activated, this, [this] { d->readEvents(); });
}

X11Pasteboard::~X11Pasteboard() = default;

bool X11Pasteboard::isAvailable() const
{
    return d->available;
}

qint64 X11Pasteboard::changeCount() const
{
    return d->changeCount;
}

QStringList X11Pasteboard::types() const
{
    if (d->own) {
        QStringList names;
        for (const Item &item : *d->own)
            names.append(item.first);
        return names;
    }
    if (d->types)
        return *d->types;
    const QString targetsName = QString::fromLatin1(atomNames[targetsAtom]);
    if (d->unansweredThisTurn.contains(targetsName))
        return {};
    const auto targets = d->convert(d->atoms[targetsAtom]);
    if (!targets || targets->first != d->atoms[atomAtom]) {
        d->noteUnanswered(targetsName);
        return {};
    }
    const auto *values = reinterpret_cast<const xcb_atom_t *>(targets->second.constData());
    std::vector<xcb_atom_t> list(values, values + targets->second.size() / sizeof(xcb_atom_t));
    d->types = d->names(list);
    return *d->types;
}

std::optional<QByteArray> X11Pasteboard::data(const QString &type) const
{
    if (d->own) {
        for (const Item &item : *d->own) {
            if (item.first == type)
                return item.second;
        }
        return std::nullopt;
    }
    if (const auto found = d->data.constFind(type); found != d->data.constEnd())
        return *found;
    // Only what the owner offers is asked for: every question costs it a round trip.
    if (d->unansweredThisTurn.contains(type) || !types().contains(type))
        return std::nullopt;
    const auto converted = d->convert(d->atom(type));
    if (!converted) {
        d->noteUnanswered(type);
        return std::nullopt;
    }
    d->data.insert(type, converted->second);
    return converted->second;
}

bool X11Pasteboard::write(const QList<Item> &items)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Nothing was written, so nothing counts as ours.
        qCWarning(lcPasteboard, "No GUI application; the clipboard is not written");
        return false;
    }
    auto *mime = new QMimeData;
    for (const Item &item : items) {
        // Qt offers plain text under the X11 names as well (UTF8_STRING, STRING, TEXT).
        if (isTextType(item.first) && !mime->hasText())
            mime->setText(QString::fromUtf8(item.second));
        mime->setData(item.first, item.second);
    }
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    if (d->available && !d->ownsClipboard()) {
        // Qt keeps the content and would serve it if it became the owner later: it must not.
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        qCWarning(lcPasteboard, "Another application kept the clipboard; nothing was written");
        return false;
    }
    // The notice of Qt's ownership comes later and names our own window, so it is not counted.
    ++d->changeCount;
    d->types.reset();
    d->data.clear();
    d->own = items;
    Q_EMIT changed();
    return true;
}

#include "moc_X11Pasteboard.cpp"
