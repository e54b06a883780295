// SPDX-License-Identifier: GPL-3.0-or-later
// Measures what the switcher does at every chord over 30 real windows (tavik-test-client,
// spread over both monitors of the session) against a peer doing the least the same result
// needs, on a plain xcb connection of its own, alternating the two in one run (who goes first
// alternates too), after a warm-up:
// - catalogue: WindowCatalogService::refresh (the window list and every application's windows
//   joined, ordered) against the bare reads of the same properties: the stacking list and the
//   active window, then for every client its owner pid, type, state, class, title, WM_STATE,
//   desktop, opacity, frame extents, geometry and root position, all requests sent before the
//   first reply is read (the fewest round trips possible).
//   Target: median at most 3 times the bare reads and under 10 ms.
// - thumbnails: a WindowPreviewService batch of the 30 windows (800 × 600 clients) from the
//   request until its completion (a fresh cache every time, so all 30 are captured) against the
//   physical bound: the same 30 GetImage calls on the windows' frames from a bare connection,
//   all sent before the first reply is read. A 1 ms timer runs on the main thread during the
//   batch; its worst lateness is the longest stall the batch caused there.
//   Target: median at most 1.5 times the bound, and no stall above 4 ms.
// Between samples the event loop runs once, as it does between two chords.
// Prints the median and 95th percentile of both and their ratio beside the target.
// The same timer's lateness over 50 ms without a batch is printed beside it: on a busy machine
// the scheduler makes any thread late, batch or not.
// - chord: Alt+Tab in the running application to its drawn panel against openbox's own cycling
//   popup; how it measures is written at the top of ChordBench.cpp.
// Usage: tavik-switcher-bench [--mode catalogue|thumbnails|both|chord|all] [--samples N] [--first-sessions N]
//        [--memory-seconds N]
// (inside scripts/test-session; "all", the default, runs the three)
#include "../BenchStatistics.h"
#include "../LatenessProbe.h"
#include "ChordBench.h"

#include "FakeEventMonitors.h"
#include "ManualScheduler.h"
#include "WindowCatalogService.h"
#include "WindowControlling.h"
#include "ScreensWindowControlling.h"
#include "WindowInteractionTracker.h"
#include "WindowManagerService.h"
#include "X11Fixture.h"

#include "WindowPreviewService.h"

#include "accessibility/X11Accessibility.h"
#include "capture/X11WindowCapture.h"
#include "screens/X11Screens.h"
#include "xcb/XcbDisplay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr int windowCount = 30;

xcb_atom_t intern(xcb_connection_t *c, const char *name)
{
    auto *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

//! The peer: every property the catalogue's result depends on, read in the fewest round trips.
class BareReads
{
public:
    BareReads()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        for (const char *name : {"_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                 "_NET_WM_NAME", "UTF8_STRING", "WM_STATE", "_NET_WM_DESKTOP", "_NET_WM_WINDOW_OPACITY", "_NET_FRAME_EXTENTS",
                                 "_NET_CURRENT_DESKTOP"})
            m_atoms.push_back(intern(m_connection, name));
    }
    ~BareReads() { xcb_disconnect(m_connection); }

    //! Returns how many windows answered, so nothing is optimised away.
    int read()
    {
        auto property = [&](xcb_window_t window, xcb_atom_t atom, xcb_atom_t type, uint32_t length) {
            return xcb_get_property(m_connection, 0, window, atom, type, 0, length);
        };
        const auto stackingCookie = property(m_root, m_atoms[0], XCB_ATOM_WINDOW, 4096);
        const auto activeCookie = property(m_root, m_atoms[1], XCB_ATOM_WINDOW, 1);
        const auto currentCookie = property(m_root, m_atoms[11], XCB_ATOM_CARDINAL, 1);
        auto *stacking = xcb_get_property_reply(m_connection, stackingCookie, nullptr);
        std::free(xcb_get_property_reply(m_connection, activeCookie, nullptr));
        std::free(xcb_get_property_reply(m_connection, currentCookie, nullptr));
        if (!stacking)
            return 0;
        const auto *windows = static_cast<const xcb_window_t *>(xcb_get_property_value(stacking));
        const int count = xcb_get_property_value_length(stacking) / 4;
        std::vector<xcb_get_property_cookie_t> properties;
        std::vector<xcb_get_geometry_cookie_t> geometries;
        std::vector<xcb_translate_coordinates_cookie_t> positions;
        for (int i = 0; i < count; ++i) {
            const xcb_window_t w = windows[i];
            properties.push_back(property(w, m_atoms[2], XCB_ATOM_CARDINAL, 1));
            properties.push_back(property(w, m_atoms[3], XCB_ATOM_ATOM, 32));
            properties.push_back(property(w, m_atoms[4], XCB_ATOM_ATOM, 32));
            properties.push_back(property(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256));
            properties.push_back(property(w, m_atoms[5], m_atoms[6], 1024));
            properties.push_back(property(w, m_atoms[7], m_atoms[7], 2));
            properties.push_back(property(w, m_atoms[8], XCB_ATOM_CARDINAL, 1));
            properties.push_back(property(w, m_atoms[9], XCB_ATOM_CARDINAL, 1));
            properties.push_back(property(w, m_atoms[10], XCB_ATOM_CARDINAL, 4));
            geometries.push_back(xcb_get_geometry(m_connection, w));
            positions.push_back(xcb_translate_coordinates(m_connection, w, m_root, 0, 0));
        }
        int answered = 0;
        for (const auto cookie : properties)
            std::free(xcb_get_property_reply(m_connection, cookie, nullptr));
        for (const auto cookie : geometries) {
            auto *reply = xcb_get_geometry_reply(m_connection, cookie, nullptr);
            answered += reply != nullptr;
            std::free(reply);
        }
        for (const auto cookie : positions)
            std::free(xcb_translate_coordinates_reply(m_connection, cookie, nullptr));
        std::free(stacking);
        return answered;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    std::vector<xcb_atom_t> m_atoms;
};

//! The peer of the thumbnails: one GetImage per frame window, all sent before any reply is read.
class BareImages
{
public:
    explicit BareImages(const std::vector<xcb_window_t> &frames)
        : m_frames(frames)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        for (const xcb_window_t frame : m_frames) {
            auto *geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, frame), nullptr);
            m_sizes.push_back(geometry ? QSize(geometry->width, geometry->height) : QSize());
            std::free(geometry);
        }
    }
    ~BareImages() { xcb_disconnect(m_connection); }

    //! How many images came; the bytes are dropped.
    int read()
    {
        std::vector<xcb_get_image_cookie_t> cookies;
        for (size_t i = 0; i < m_frames.size(); ++i)
            cookies.push_back(xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_frames[i], 0, 0, uint16_t(m_sizes[i].width()),
                                            uint16_t(m_sizes[i].height()), ~0u));
        int received = 0;
        for (const auto cookie : cookies) {
            auto *reply = xcb_get_image_reply(m_connection, cookie, nullptr);
            received += reply != nullptr;
            std::free(reply);
        }
        return received;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    std::vector<xcb_window_t> m_frames;
    std::vector<QSize> m_sizes;
};

//! The window manager's frame around each client.
std::vector<xcb_window_t> framesOf(const std::vector<xcb_window_t> &clients)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::vector<xcb_window_t> frames;
    for (xcb_window_t window : clients) {
        for (;;) {
            auto *tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
            const xcb_window_t parent = tree ? tree->parent : root;
            std::free(tree);
            if (parent == root || parent == XCB_WINDOW_NONE)
                break;
            window = parent;
        }
        frames.push_back(window);
    }
    xcb_disconnect(c);
    return frames;
}

struct Series {
    std::vector<double> ours;
    std::vector<double> peer;
};

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

void report(const char *what, const Series &series, double ratioTarget, double absoluteTargetMs)
{
    const double ours = median(series.ours);
    const double peer = median(series.peer);
    std::printf("%-34s ours median %7.3f ms p95 %7.3f ms | peer median %7.3f ms p95 %7.3f ms | ratio %5.2f (target <= %.1f)",
                what, ours, percentile(series.ours, 0.95), peer, percentile(series.peer, 0.95), ours / peer, ratioTarget);
    if (absoluteTargetMs > 0)
        std::printf(", median %s %.0f ms", ours < absoluteTargetMs ? "<" : "NOT <", absoluteTargetMs);
    std::printf("\n");
}

void benchCatalogue(X11Fixture &x11, int samples)
{
    Q_UNUSED(x11);
    const XcbDisplay display;
    X11Accessibility ax(display);
    X11Screens screens(display);
    ScreensWindowControlling windowManager(screens);
    FakeEventMonitors monitors;
    ManualScheduler scheduler;
    WindowInteractionTracker tracker(ax, screens, monitors, scheduler);
    WindowCatalogService catalog(ax, screens, windowManager, tracker, [] { return QSet<QString>(); });
    BareReads bare;
    qsizetype listed = 0;
    int answered = 0;
    const auto ours = [&] { return timeMs([&] { catalog.refresh(); listed = catalog.items().size(); }); };
    const auto peer = [&] { return timeMs([&] { answered = bare.read(); }); };
    for (int i = 0; i < 5; ++i) {
        ours();
        peer();
        QCoreApplication::processEvents();
    }
    Series series;
    for (int i = 0; i < samples; ++i) {
        if (i % 2) {
            series.peer.push_back(peer());
            series.ours.push_back(ours());
        } else {
            series.ours.push_back(ours());
            series.peer.push_back(peer());
        }
        QCoreApplication::processEvents();
    }
    std::printf("catalogue: %lld windows listed, %d clients read bare, %d samples\n", qlonglong(listed), answered, samples);
    report("catalogue load vs bare reads", series, 3.0, 10.0);
}
void benchThumbnails(X11Fixture &x11, const std::vector<xcb_window_t> &clients, int samples)
{
    X11WindowCapture capture{XcbDisplay()};
    if (!capture.preflight()) {
        std::printf("thumbnails: no Composite 0.2 on this display, skipped\n");
        return;
    }
    ManualScheduler scheduler;
    QList<WindowCatalogItem> items;
    for (const xcb_window_t window : clients) {
        const QRect frame = *x11.frame(window);
        WindowCatalogItem item;
        item.identity.windowNumber = qint64(window);
        item.title = item.identity.title = x11.title(window);
        item.frame = Rect(frame.x(), 1080 - frame.y() - frame.height(), frame.width(), frame.height());
        items.append(item);
    }
    BareImages bare(framesOf(clients));
    std::vector<double> stalls;
    qsizetype pictures = 0;
    int received = 0;
    const auto ours = [&] {
        // A fresh service: nothing cached, every window captured.
        WindowPreviewService previews(capture, scheduler, [] { return 1080.0; });
        QEventLoop loop;
        bool done = false;
        LatenessProbe probe;
        QElapsedTimer timer;
        timer.start();
        probe.start();
        double elapsed = 0;
        previews.thumbnails(items, [&](const WindowPreviewBatch &batch) {
            elapsed = double(timer.nsecsElapsed()) / 1e6;
            pictures = batch.thumbnails.size();
            done = true;
            loop.quit();
        });
        if (!done)
            loop.exec();
        stalls.push_back(probe.stop());
        return elapsed;
    };
    const auto peer = [&] { return timeMs([&] { received = bare.read(); }); };
    // The same timer with nothing else to do: what the machine itself makes it late by.
    const auto idleLateness = [&] {
        QEventLoop loop;
        LatenessProbe probe;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        probe.start();
        loop.exec();
        return probe.stop();
    };
    for (int i = 0; i < 3; ++i) {
        ours();
        peer();
    }
    stalls.clear();
    Series series;
    std::vector<double> idle;
    for (int i = 0; i < samples; ++i) {
        if (i % 2) {
            series.peer.push_back(peer());
            series.ours.push_back(ours());
        } else {
            series.ours.push_back(ours());
            series.peer.push_back(peer());
        }
        idle.push_back(idleLateness());
    }
    std::printf("thumbnails: %lld pictures per batch, %d images per bare read, %d samples\n", qlonglong(pictures), received, samples);
    report("thumbnail batch vs bare GetImage", series, 1.5, 0);
    const double worstStall = *std::max_element(stalls.begin(), stalls.end());
    std::printf("%-34s median %6.3f ms p95 %6.3f ms worst %6.3f ms (target: none above 4 ms: %s)\n", "main-thread stall during a batch",
                median(stalls), percentile(stalls, 0.95), worstStall, worstStall <= 4 ? "met" : "NOT met");
    std::printf("%-34s median %6.3f ms p95 %6.3f ms worst %6.3f ms (the machine's own share)\n", "same timer, 50 ms without a batch",
                median(idle), percentile(idle, 0.95), *std::max_element(idle.begin(), idle.end()));
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    QString mode = QStringLiteral("all");
    int samples = 60;
    // At least twenty: a first session is one sample per start, and fewer leave the median to chance.
    int firstSessions = 20;
    int memorySeconds = 30;
    const QStringList arguments = application.arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--mode") && i + 1 < arguments.size())
            mode = arguments[++i];
        else if (arguments[i] == QLatin1String("--samples") && i + 1 < arguments.size())
            samples = std::max(5, arguments[++i].toInt());
        else if (arguments[i] == QLatin1String("--first-sessions") && i + 1 < arguments.size())
            firstSessions = std::max(20, arguments[++i].toInt());
        else if (arguments[i] == QLatin1String("--memory-seconds") && i + 1 < arguments.size())
            memorySeconds = std::max(0, arguments[++i].toInt());
    }
    X11Fixture x11;
    if (!x11.isConnected()) {
        std::fprintf(stderr, "tavik-switcher-bench: no X display (run it inside scripts/test-session)\n");
        return 1;
    }
    std::vector<xcb_window_t> clients;
    for (int i = 0; i < windowCount; ++i) {
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Bench window %1").arg(i + 1);
        options.size = QSize(800, 600);
        // Fifteen on each monitor, overlapping in a cascade.
        options.position = i % 2 ? QPoint(1920 + 20 * (i / 2), 20 * (i / 2)) : QPoint(40 + 20 * (i / 2), 20 * (i / 2));
        options.fill = 0x204060 + quint32(i) * 0x000402;
        clients.push_back(x11.startTestClient(options));
        if (clients.back() == XCB_WINDOW_NONE) {
            std::fprintf(stderr, "tavik-switcher-bench: window %d did not appear\n", i + 1);
            return 1;
        }
    }
    const bool all = mode == QLatin1String("all");
    if (all || mode == QLatin1String("catalogue") || mode == QLatin1String("both"))
        benchCatalogue(x11, samples);
    if (all || mode == QLatin1String("thumbnails") || mode == QLatin1String("both"))
        benchThumbnails(x11, clients, std::max(5, samples / 3));
    if (all || mode == QLatin1String("chord"))
        return benchChord(x11, std::max(5, samples / 2), firstSessions, memorySeconds);
    return 0;
}
