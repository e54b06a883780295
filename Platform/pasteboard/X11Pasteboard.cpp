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

#include <xcb/res.h>

#include <poll.h>
#include <unistd.h>

#include <deque>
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
    // Its own: after a write it asks who owns CLIPBOARD, never behind another layer's replies.
    std::shared_ptr<XcbConnection> display;
    xcb_connection_t *connection = nullptr;
    std::vector<xcb_atom_t> atoms;
    bool available = false;
    bool hasRes = false;

    qint64 changeCount = 0;
    //! Our own content, while we own the clipboard.
    std::optional<QList<Item>> own;
    //! Follows and reads, on a thread of its own; made once the display is known to be there.
    std::unique_ptr<X11PasteboardReader> reader;
    //! The follower's context, and its turn: reports of a follower replaced since are dropped.
    QPointer<QObject> followContext;
    quint64 followTurn = 0;
    //! The counts of changes seen whose readings are still to be reported, oldest first.
    std::deque<qint64> followedCounts;

    ~Private()
    {
        // The reader first: it posts to q, which must still be whole.
        reader.reset();
    }

    [[nodiscard]] static Xcb::Clock::time_point deadline() { return Xcb::Clock::now() + replyTimeout; }

    //! Whether \a owner is a window of this process (Qt's clipboard window after our own write).
    bool isOwnWindow(xcb_window_t owner)
    {
        // Our writes go through Qt, whose connection names its windows from its own id range:
        // telling them apart costs no round trip.
        if (const auto qt = qtWindows())
            return (owner & ~qt->mask) == qt->base;
        if (!hasRes)
            return false;
        const auto reply = Xcb::await<xcb_res_query_client_ids_reply_t>(connection, Xcb::requestClientPid(connection, owner), deadline());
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
            auto reply = Xcb::await<xcb_get_selection_owner_reply_t>(connection, xcb_get_selection_owner(connection, atoms[clipboardAtom]), until);
            if (!reply)
                return false;
            if (reply->owner != XCB_WINDOW_NONE && isOwnWindow(reply->owner))
                return true;
            if (Xcb::Clock::now() >= until)
                return false;
            ::poll(nullptr, 0, 5);
        }
    }

    //! A new owner the reader saw, on the main thread: the count moves for it.
    void ownerSeen(bool read)
    {
        ++changeCount;
        own.reset();
        if (read)
            followedCounts.push_back(changeCount);
        Q_EMIT q->changed();
    }

    //! The follower's reading of the oldest change seen and not reported yet, under its count.
    void changeRead(const Pasteboard::ReadDone &done, const X11PasteboardReader::Outcome &outcome)
    {
        if (followedCounts.empty())
            return;
        const qint64 count = followedCounts.front();
        followedCounts.pop_front();
        done({count, outcome.abandoned, outcome.owner, outcome.stalledBytes, outcome.superseded});
    }

    //! Which windows are Qt's, by its connection's id range; nothing off the xcb platform.
    static std::optional<X11PasteboardReader::OwnWindows> qtWindows()
    {
        auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        auto *x11 = application && QGuiApplication::platformName() == QLatin1String("xcb")
            ? application->nativeInterface<QNativeInterface::QX11Application>()
            : nullptr;
        xcb_connection_t *qtConnection = x11 ? x11->connection() : nullptr;
        if (!qtConnection)
            return std::nullopt;
        const xcb_setup_t *setup = xcb_get_setup(qtConnection);
        return X11PasteboardReader::OwnWindows{setup->resource_id_base, setup->resource_id_mask};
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
    d->atoms = Xcb::internAtoms(d->connection, atomNames);
    d->hasRes = Xcb::hasClientIds(d->connection, Xcb::requestResVersion(d->connection), Private::deadline());
    // New owners are seen on the reader's thread, which tells them here through the main loop,
    // so they arrive in the order told; this object outlives its reader's thread.
    X11PasteboardReader::Listener listener{
        [this](bool read) { QMetaObject::invokeMethod(this, [this, read] { d->ownerSeen(read); }, Qt::QueuedConnection); },
        [this](ReadDone done, const X11PasteboardReader::Outcome &outcome) {
            QMetaObject::invokeMethod(this, [this, done = std::move(done), outcome] { d->changeRead(done, outcome); }, Qt::QueuedConnection);
        }};
    d->reader = std::make_unique<X11PasteboardReader>(display, limits.bytes, limits.stall, Private::qtWindows(), std::move(listener));
    if (!d->reader->isAvailable()) {
        qCWarning(lcPasteboard, "The clipboard's reader has no X connection or no XFixes; the clipboard is not captured");
        d->reader.reset();
        return;
    }
    d->available = true;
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
        done({changeCount, std::nullopt, std::nullopt, std::nullopt, false});
        return;
    }
    // Made and checked on the main thread only; the reader's thread just carries it along.
    auto receiver = std::make_shared<QPointer<QObject>>(context);
    d->reader->post(d->own, std::move(reading), [this, receiver, changeCount, done = std::move(done)](const X11PasteboardReader::Outcome &outcome) {
        // This object outlives its reader's thread, so the report can go through it.
        QMetaObject::invokeMethod(
            this,
            [receiver, done, report = ReadReport{changeCount, outcome.abandoned, outcome.owner, outcome.stalledBytes, false}] {
                if (*receiver)
                    done(report);
            },
            Qt::QueuedConnection);
    });
}

bool X11Pasteboard::follow(QObject *context, Follower follower)
{
    if (!d->reader)
        return false;
    const quint64 turn = ++d->followTurn;
    d->followContext = follower ? context : nullptr;
    if (!follower) {
        d->reader->follow({});
        return true;
    }
    d->reader->follow([this, turn, follower = std::move(follower)] {
        ChangeReading change = follower();
        // Checked on the main thread, where the report runs: a follower stopped or replaced since hears nothing.
        change.done = [this, turn, done = std::move(change.done)](const ReadReport &report) {
            if (turn == d->followTurn && d->followContext)
                done(report);
        };
        return change;
    });
    return true;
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
