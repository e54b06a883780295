// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/X11WindowCapture.h"

#include "xcb/RandrPrimaryOrigin.h"
#include "xcb/XcbAtoms.h"
#include "xcb/XcbConnection.h"
#include "xcb/XcbDisplay.h"
#include "xcb/XcbExtensions.h"
#include "xcb/XcbProperties.h"
#include "xcb/XcbReply.h"
#include "xcb/XcbWindows.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QThreadPool>

#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/shm.h>
#include <xcb/xcbext.h>

#include <pthread.h>
#include <sched.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <optional>

namespace
{
using Clock = Xcb::Clock;

using Timeouts = X11WindowCapture::Timeouts;

Clock::time_point after(Clock::duration span)
{
    return Clock::now() + span;
}

//! \a source scaled to fit \a width × \a height, centred on a transparent picture of that size.
QImage fitted(const QImage &source, int width, int height)
{
    const QSize size = source.size().scaled(width, height, Qt::KeepAspectRatio);
    const QRect target(QPoint((width - size.width()) / 2, (height - size.height()) / 2), size);
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    // Only the bands beside the picture are cleared: the picture covers the rest, and clearing
    // all of it cost as much as the scaling.
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRegion bands = QRegion(result.rect()).subtracted(target);
    for (const QRect &band : bands)
        painter.fillRect(band, Qt::transparent);
    if (size.width() * 2 >= source.width() && size.height() * 2 >= source.height()) {
        // Down to half the size, bilinear filtering is smooth, and it costs half an area average.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, source);
    } else {
        // Further down it would skip pixels: an area average does the scaling.
        painter.drawImage(target.topLeft(), source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return result;
}

/*!
 * A worker thread's own connection to the server: what it waits for never holds up the main
 * thread, and no two threads read one socket. Its shared-memory segment grows as needed.
 */
struct WorkerConnection {
    std::shared_ptr<XcbConnection> own;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    std::vector<xcb_atom_t> atoms; // _NET_CLIENT_LIST, _NET_WM_PID, _NET_WM_NAME, UTF8_STRING, _NET_FRAME_EXTENTS
    bool hasRes = false;
    bool hasRandr = false;
    bool sharedMemory = false;
    xcb_shm_seg_t segment = 0;
    void *address = nullptr;
    size_t size = 0;

    WorkerConnection(const XcbDisplay &display, const Timeouts &timeouts)
    {
        // Pictures are background work: the scheduler's idle class lets the main thread (which
        // draws the panel meanwhile) run the moment it wakes, while the workers still get a small
        // share of a busy machine.
        const sched_param parameters{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameters);
        own = display.openConnection();
        connection = own->get();
        if (own->hasError())
            return;
        root = own->root();
        // Asked before the atoms are waited for, so that both share one round trip.
        Xcb::askAboutExtensions(connection, {&xcb_shm_id, &xcb_res_id, &xcb_randr_id});
        atoms = Xcb::internAtoms(connection, {"_NET_CLIENT_LIST", "_NET_WM_PID", "_NET_WM_NAME", "UTF8_STRING", "_NET_FRAME_EXTENTS"});
        const auto deadline = after(timeouts.content);
        // Each extension answers a connection only after it said which version it speaks.
        const xcb_query_extension_reply_t *shm = xcb_get_extension_data(connection, &xcb_shm_id);
        const auto resCookie = Xcb::requestResVersion(connection);
        const auto randrCookie = Xcb::requestRandrVersion(connection);
        std::optional<xcb_shm_query_version_cookie_t> shmCookie;
        if (shm && shm->present)
            shmCookie = xcb_shm_query_version(connection);
        hasRes = Xcb::hasClientIds(connection, resCookie, deadline);
        hasRandr = Xcb::hasMonitors(connection, randrCookie, deadline);
        if (shmCookie)
            sharedMemory = Xcb::await<xcb_shm_query_version_reply_t>(connection, *shmCookie, deadline) != nullptr;
    }

    ~WorkerConnection()
    {
        release();
    }

    [[nodiscard]] bool isConnected() const { return own->isConnected(); }

    //! Errors of requests nobody waits for arrive as events: they are dropped.
    void dropQueuedErrors()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection))
            std::free(event);
    }

    void release()
    {
        if (!address)
            return;
        xcb_shm_detach(connection, segment);
        xcb_flush(connection);
        shmdt(address);
        address = nullptr;
        size = 0;
    }

    //! A segment of at least \a bytes the server has attached; false when there is none.
    bool reserve(size_t bytes)
    {
        if (address && size >= bytes)
            return true;
        release();
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0)
            return false;
        void *mapped = shmat(id, nullptr, 0);
        if (mapped == reinterpret_cast<void *>(-1)) {
            shmctl(id, IPC_RMID, nullptr);
            return false;
        }
        segment = xcb_generate_id(connection);
        auto *error = xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, uint32_t(id), 0));
        // Marked for removal at once: it goes when both sides have let go, also after a crash.
        shmctl(id, IPC_RMID, nullptr);
        if (error) {
            std::free(error);
            shmdt(mapped);
            sharedMemory = false;
            return false;
        }
        address = mapped;
        size = bytes;
        return true;
    }

    //! Every managed top-level, mapped or not; nothing once the connection is lost.
    std::optional<QList<CaptureWindow>> content(const Timeouts &timeouts)
    {
        if (!isConnected())
            return std::nullopt;
        dropQueuedErrors();
        const auto deadline = after(timeouts.content);
        auto monitorsCookie = hasRandr ? std::optional(xcb_randr_get_monitors(connection, root, 1)) : std::nullopt;
        auto list = Xcb::await<xcb_get_property_reply_t>(connection, Xcb::getProperty(connection, root, atoms[0], XCB_ATOM_WINDOW, 4096), deadline);
        const QPoint origin = monitorsCookie ? randrPrimaryOrigin(Xcb::await<xcb_randr_get_monitors_reply_t>(connection, *monitorsCookie, deadline).get())
                                             : QPoint();
        // Unanswered is unread, never an empty desktop.
        if (!list)
            return std::nullopt;
        const std::vector<xcb_window_t> clients = Xcb::cardinals(list.get(), XCB_ATOM_WINDOW).value_or(std::vector<xcb_window_t>{});

        struct Cookies {
            std::optional<xcb_res_query_client_ids_cookie_t> res;
            xcb_get_property_cookie_t pid, wmClass, netName, name, extents;
            xcb_get_geometry_cookie_t geometry;
            xcb_translate_coordinates_cookie_t position;
        };
        std::vector<Cookies> cookies;
        for (const xcb_window_t window : clients) {
            Cookies c;
            if (hasRes)
                c.res = Xcb::requestClientPid(connection, window);
            c.pid = Xcb::getProperty(connection, window, atoms[1], XCB_ATOM_CARDINAL, 1);
            c.wmClass = Xcb::getProperty(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256);
            // Titles are other clients' text: 1024 units of 4 bytes at most.
            c.netName = Xcb::getProperty(connection, window, atoms[2], atoms[3], 1024);
            c.name = Xcb::getProperty(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 1024);
            c.extents = Xcb::getProperty(connection, window, atoms[4], XCB_ATOM_CARDINAL, 4);
            c.geometry = xcb_get_geometry(connection, window);
            c.position = xcb_translate_coordinates(connection, window, root, 0, 0);
            cookies.push_back(c);
        }
        QList<CaptureWindow> windows;
        for (size_t i = 0; i < clients.size(); ++i) {
            const Cookies &c = cookies[i];
            auto clientIds = c.res ? Xcb::await<xcb_res_query_client_ids_reply_t>(connection, *c.res, deadline)
                                   : Xcb::adopt<xcb_res_query_client_ids_reply_t>(nullptr);
            auto pidReply = Xcb::await<xcb_get_property_reply_t>(connection, c.pid, deadline);
            const qint32 pid = Xcb::ownerPid(clientIds.get(), pidReply.get());
            auto wmClass = Xcb::await<xcb_get_property_reply_t>(connection, c.wmClass, deadline);
            auto netName = Xcb::await<xcb_get_property_reply_t>(connection, c.netName, deadline);
            auto name = Xcb::await<xcb_get_property_reply_t>(connection, c.name, deadline);
            auto extents = Xcb::await<xcb_get_property_reply_t>(connection, c.extents, deadline);
            auto geometry = Xcb::await<xcb_get_geometry_reply_t>(connection, c.geometry, deadline);
            auto position = Xcb::await<xcb_translate_coordinates_reply_t>(connection, c.position, deadline);
            if (!geometry || !position)
                continue; // gone meanwhile
            CaptureWindow window;
            window.windowID = qint64(clients[i]);
            window.processIdentifier = std::max(0, pid);
            if (const auto className = Xcb::wmClassName(wmClass.get()); className && !className->isEmpty())
                window.bundleIdentifier = QString::fromUtf8(*className);
            if (const auto text = Xcb::bytes(netName.get(), atoms[3]))
                window.title = QString::fromUtf8(*text);
            else if (const auto latin = Xcb::bytes(name.get(), XCB_ATOM_STRING))
                window.title = QString::fromLatin1(*latin);
            const QRect outer = QRect(position->dst_x, position->dst_y, geometry->width, geometry->height).marginsAdded(Xcb::frameMargins(extents.get()));
            window.frame = Rect(outer.x() - origin.x(), outer.y() - origin.y(), outer.width(), outer.height());
            windows.append(window);
        }
        return isConnected() ? std::optional(windows) : std::nullopt;
    }

    /*!
     * The picture of \a client's frame (decorations included) fitted to \a width × \a height.
     * The frame is named as a pixmap and checked first: a gone or unmapped window's pixmap does
     * not exist (BadMatch, BadWindow), and one too large or of another depth is refused.
     */
    std::pair<std::optional<QImage>, int> capture(xcb_window_t client, int width, int height, const Timeouts &timeouts)
    {
        if (!isConnected())
            return {std::nullopt, WindowCapture::transferFailed};
        dropQueuedErrors();
        const auto deadline = after(timeouts.name);
        const xcb_window_t frame = Xcb::topLevels(connection, root, {client}, deadline).front();
        if (frame == XCB_WINDOW_NONE)
            return {std::nullopt, WindowCapture::windowUnavailable};
        const xcb_pixmap_t pixmap = xcb_generate_id(connection);
        const auto named = xcb_composite_name_window_pixmap_checked(connection, frame, pixmap);
        // The geometry's answer also tells whether the name took: the name's error comes first.
        auto geometry = Xcb::await<xcb_get_geometry_reply_t>(connection, xcb_get_geometry(connection, pixmap), deadline);
        xcb_generic_error_t *nameError = nullptr;
        void *unused = nullptr;
        if (!xcb_poll_for_reply(connection, named.sequence, &unused, &nameError))
            xcb_discard_reply(connection, named.sequence);
        const bool nameFailed = nameError != nullptr;
        std::free(nameError);
        const auto done = [&](std::optional<QImage> image, int error) {
            // A name that did not fail may have taken even when its answer came late.
            if (!nameFailed) {
                xcb_free_pixmap(connection, pixmap);
                xcb_flush(connection);
            }
            return std::pair(std::move(image), error);
        };
        if (nameFailed || !geometry)
            return done(std::nullopt, WindowCapture::windowUnavailable);
        const int pixmapWidth = geometry->width;
        const int pixmapHeight = geometry->height;
        const int depth = geometry->depth;
        if (pixmapWidth < 1 || pixmapHeight < 1 || pixmapWidth > X11WindowCapture::largestSide || pixmapHeight > X11WindowCapture::largestSide
            || (depth != 24 && depth != 32))
            return done(std::nullopt, WindowCapture::windowUnavailable);
        const QImage source = read(pixmap, pixmapWidth, pixmapHeight, depth == 32, after(timeouts.transfer));
        if (source.isNull())
            return done(std::nullopt, WindowCapture::transferFailed);
        return done(fitted(source, width, height), WindowCapture::noError);
    }

    /*!
     * The pixmap's pixels, 32 bits each; a null image when the transfer failed. A pixmap of depth
     * 24 has no alpha: the server leaves the top byte as the drawing left it, which is 0 for
     * core requests (xterm's text background, any window's background fill) and 0xff for
     * Render's, so it is set opaque here rather than read as transparency.
     */
    QImage read(xcb_pixmap_t pixmap, int width, int height, bool hasAlpha, Clock::time_point deadline)
    {
        const size_t bytes = size_t(width) * size_t(height) * 4;
        const QImage::Format format = hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        QImage image;
        if (sharedMemory && qint64(bytes) > X11WindowCapture::sharedMemoryThreshold && reserve(bytes)) {
            auto reply = Xcb::await<xcb_shm_get_image_reply_t>(
                connection, xcb_shm_get_image(connection, pixmap, 0, 0, uint16_t(width), uint16_t(height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0),
                deadline);
            if (!reply || reply->size < bytes)
                return {};
            // A view of the segment: the scaling that follows makes the picture that is kept.
            image = QImage(static_cast<uchar *>(address), width, height, width * 4, format);
        } else {
            auto reply = Xcb::await<xcb_get_image_reply_t>(
                connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0, uint16_t(width), uint16_t(height), ~0u), deadline);
            if (!reply || size_t(xcb_get_image_data_length(reply.get())) < bytes)
                return {};
            image = QImage(xcb_get_image_data(reply.get()), width, height, width * 4, format).copy();
        }
        if (!hasAlpha) {
            // Qt reads Format_RGB32's top byte as alpha on some roads (smooth scaling among them).
            auto *pixels = reinterpret_cast<quint32 *>(image.bits());
            std::for_each(pixels, pixels + size_t(width) * size_t(height), [](quint32 &pixel) { pixel |= 0xff000000u; });
        }
        return image;
    }
};

//! The calling worker thread's connection to \a display, made with \a timeouts on its first use.
WorkerConnection &workerConnection(const XcbDisplay &display, const Timeouts &timeouts)
{
    // A worker thread belongs to one capture's pool, so it always asks for the same display.
    thread_local WorkerConnection worker(display, timeouts);
    return worker;
}
} // namespace

struct X11WindowCapture::Private {
    // Shared: this connection only asks; the workers read on connections of their own.
    std::shared_ptr<XcbConnection> shared;
    //! Where the workers open their connections.
    std::optional<XcbDisplay> display;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    Timeouts timeouts;
    //! Whether the server composites windows off screen, asked when a picture is first wanted.
    std::optional<bool> hasComposite;
    bool redirected = false;
    QThreadPool workers;

    bool composites()
    {
        if (!hasComposite) {
            const xcb_query_extension_reply_t *composite = xcb_get_extension_data(connection, &xcb_composite_id);
            hasComposite = false;
            if (composite && composite->present) {
                auto version = Xcb::await<xcb_composite_query_version_reply_t>(connection, xcb_composite_query_version(connection, 0, 4),
                                                                               after(timeouts.content));
                hasComposite = version && (version->major_version > 0 || version->minor_version >= 2);
            }
        }
        return *hasComposite;
    }

    void redirectOnce()
    {
        if (redirected)
            return;
        redirected = true;
        xcb_composite_redirect_subwindows(connection, root, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        xcb_flush(connection);
    }

    void unredirect()
    {
        if (!redirected || shared->hasError())
            return;
        redirected = false;
        xcb_composite_unredirect_subwindows(connection, root, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        xcb_flush(connection);
    }

    //! Runs \a work on a worker and hands its result to \a deliver on the main thread, unless \a owner has gone.
    template<typename Work, typename Deliver>
    void onWorker(X11WindowCapture *owner, Work work, Deliver deliver)
    {
        QPointer<X11WindowCapture> self(owner);
        workers.start([self, display = *display, timeouts = timeouts, work = std::move(work), deliver = std::move(deliver)] {
            auto result = work(workerConnection(display, timeouts), timeouts);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, result = std::move(result), deliver] {
                    if (self)
                        deliver(result);
                },
                Qt::QueuedConnection);
        });
    }
};

X11WindowCapture::X11WindowCapture(const XcbDisplay &display, QObject *parent)
    : X11WindowCapture(display, Timeouts(), parent)
{
}

X11WindowCapture::X11WindowCapture(const XcbDisplay &display, const Timeouts &timeouts, QObject *parent)
    : WindowCapture(parent)
    , d(std::make_unique<Private>())
{
    d->timeouts = timeouts;
    d->workers.setMaxThreadCount(maximumWorkers);
    // An idle worker ends, and with it its connection and its shared-memory segment (the size of
    // the largest window it read): kept, they would hold megabytes while no picture is asked for.
    // Within a session's batches the workers stay, so only a session after a pause connects again.
    d->workers.setExpiryTimeout(int(std::chrono::milliseconds(workerIdleLifetime).count()));
    d->display = display;
    d->shared = display.requests();
    d->connection = d->shared->get();
    if (d->shared->hasError())
        return;
    d->root = d->shared->root();
    // Asked now, read when a picture is first wanted: the start does not wait for the answer.
    xcb_prefetch_extension_data(d->connection, &xcb_composite_id);
    xcb_flush(d->connection);
}

X11WindowCapture::~X11WindowCapture()
{
    // Completions still queued for the main thread are dropped with this object.
    d->workers.clear();
    d->workers.waitForDone();
    // The connection outlives this object when others hold it: the redirection ends here.
    d->unredirect();
}

bool X11WindowCapture::isConnected() const
{
    return d->shared->isConnected();
}

bool X11WindowCapture::preflight()
{
    return isConnected() && d->composites();
}

void X11WindowCapture::shareableContent(ContentCompletion completion)
{
    if (!isConnected()) {
        QMetaObject::invokeMethod(this, [completion] { completion(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    d->onWorker(this, [](WorkerConnection &worker, const Timeouts &timeouts) { return worker.content(timeouts); }, std::move(completion));
}

void X11WindowCapture::capture(const CaptureWindow &window, int width, int height, Completion completion)
{
    if (!preflight() || width < 1 || height < 1) {
        QMetaObject::invokeMethod(this, [completion] { completion(std::nullopt, transferFailed); }, Qt::QueuedConnection);
        return;
    }
    // Redirected from the main connection, which lives at least as long as this object: a
    // redirection ends with the connection that asked for it, or when this object undoes it.
    d->redirectOnce();
    const auto client = xcb_window_t(window.windowID);
    d->onWorker(
        this, [client, width, height](WorkerConnection &worker, const Timeouts &timeouts) { return worker.capture(client, width, height, timeouts); },
        [completion](const std::pair<std::optional<QImage>, int> &result) { completion(result.first, result.second); });
}

#include "moc_X11WindowCapture.cpp"
