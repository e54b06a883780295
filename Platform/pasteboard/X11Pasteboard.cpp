// SPDX-License-Identifier: GPL-3.0-or-later
#include "pasteboard/X11Pasteboard.h"

#include "pasteboard/X11PasteboardReader_p.h"

#include "xcb/XcbAtoms.h"
#include "xcb/XcbConnection.h"
#include "xcb/XcbDisplay.h"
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
#include <QSocketNotifier>

#include <xcb/res.h>
#include <xcb/xfixes.h>

#include <poll.h>
#include <unistd.h>

#include <future>

Q_LOGGING_CATEGORY(lcPasteboard, "tavikly.platform.pasteboard")

namespace
{
// An owner that has not answered within this is not readable yet; the caller tries again later.
constexpr std::chrono::milliseconds replyTimeout{500};
// Qt asks the server for the owner itself before setMimeData returns, so the first answer
// normally settles it; this only bounds a refused take-over.
constexpr std::chrono::milliseconds ownerCheckTimeout{200};

enum AtomIndex { clipboardAtom, atomCount };
const std::vector<const char *> atomNames{"CLIPBOARD"};

bool isTextType(const QString &type)
{
    return type == QLatin1String("text/plain") || type == QLatin1String("text/plain;charset=utf-8");
}

//! What there is to read without a display: nothing.
class NoContent final : public PasteboardContent
{
public:
    [[nodiscard]] QStringList types() const override { return {}; }
    [[nodiscard]] std::optional<QByteArray> data(const QString &) const override { return std::nullopt; }
};
} // namespace

struct X11Pasteboard::Private {
    X11Pasteboard *q = nullptr;
    // Its own: owner notices come to the connection that asked for them.
    std::shared_ptr<XcbConnection> display;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_window_t window = XCB_WINDOW_NONE;
    std::vector<xcb_atom_t> atoms;
    uint8_t xfixesEventBase = 0;
    bool available = false;
    bool hasRes = false;
    std::unique_ptr<QSocketNotifier> notifier;
    bool deferredPosted = false;

    qint64 changeCount = 0;
    //! Our own content, while we own the clipboard.
    std::optional<QList<Item>> own;
    //! Reads, on a thread of their own; made once the display is known to be there.
    std::unique_ptr<X11PasteboardReader> reader;

    ~Private()
    {
        // The reader first: it posts to q, which must still be whole.
        reader.reset();
        notifier.reset();
    }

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

    void ownerChanged(xcb_window_t owner)
    {
        // No owner: the copying application quit (or gave it up); nothing new was copied.
        if (owner == XCB_WINDOW_NONE || isOwnWindow(owner))
            return;
        ++changeCount;
        own.reset();
        Q_EMIT q->changed();
    }

    //! Runs \a reading on the reader's thread while the caller waits.
    void readNow(const Reading &reading)
    {
        if (!reader) {
            reading(NoContent());
            return;
        }
        std::promise<void> finished;
        reader->post(own, reading, [&finished](const X11PasteboardReader::Outcome &) { finished.set_value(); });
        finished.get_future().wait();
    }

    void readEvents()
    {
        deferredPosted = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            const bool notice = isOwnerNotice(event);
            const xcb_window_t owner = notice ? reinterpret_cast<xcb_xfixes_selection_notify_event_t *>(event)->owner : xcb_window_t(XCB_WINDOW_NONE);
            std::free(event);
            if (notice)
                ownerChanged(owner);
        }
    }
};

X11Pasteboard::X11Pasteboard(const XcbDisplay &display, QObject *parent)
    : X11Pasteboard(display, Limits(), parent)
{
}

X11Pasteboard::X11Pasteboard(const XcbDisplay &display, const Limits &limits, QObject *parent)
    : Pasteboard(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
    d->display = display.openConnection();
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
    // The window owner notices are selected on.
    d->window = xcb_generate_id(d->connection);
    xcb_create_window(d->connection, XCB_COPY_FROM_PARENT, d->window, d->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // Only new owners: a quitting owner (window destroyed, client gone) is no copy.
    xcb_xfixes_select_selection_input(d->connection, d->window, d->atoms[clipboardAtom], XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    xcb_flush(d->connection);
    d->reader = std::make_unique<X11PasteboardReader>(display, limits.bytes, limits.transferTime);
    if (!d->reader->isAvailable()) {
        qCWarning(lcPasteboard, "The clipboard's reader has no X connection; the clipboard is not captured");
        d->reader.reset();
        return;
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

void X11Pasteboard::read(QObject *context, Reading reading, ReadDone done)
{
    const qint64 changeCount = d->changeCount;
    if (!d->reader) {
        reading(NoContent());
        done({changeCount, std::nullopt, std::nullopt});
        return;
    }
    // Made and checked on the main thread only; the reader's thread just carries it along.
    auto receiver = std::make_shared<QPointer<QObject>>(context);
    d->reader->post(d->own, std::move(reading), [this, receiver, changeCount, done = std::move(done)](const X11PasteboardReader::Outcome &outcome) {
        // This object outlives its reader's thread, so the report can go through it.
        QMetaObject::invokeMethod(
            this,
            [receiver, done, report = ReadReport{changeCount, outcome.abandoned, outcome.owner}] {
                if (*receiver)
                    done(report);
            },
            Qt::QueuedConnection);
    });
}

QStringList X11Pasteboard::blockingTypes() const
{
    QStringList types;
    d->readNow([&types](const PasteboardContent &content) { types = content.types(); });
    return types;
}

std::optional<QByteArray> X11Pasteboard::blockingData(const QString &type) const
{
    std::optional<QByteArray> bytes;
    d->readNow([&bytes, &type](const PasteboardContent &content) { bytes = content.data(type); });
    return bytes;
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
    d->own = items;
    Q_EMIT changed();
    return true;
}

#include "moc_X11Pasteboard.cpp"
