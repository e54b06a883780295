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
// Between samples the event loop runs once, as it does between two chords.
// Prints the median and 95th percentile of both and their ratio beside the target.
// Usage: tavik-switcher-bench [--mode catalogue] [--samples N] (inside scripts/test-session)
#include "../BenchStatistics.h"

#include "FakeEventMonitors.h"
#include "ManualScheduler.h"
#include "WindowCatalogService.h"
#include "WindowControlling.h"
#include "WindowInteractionTracker.h"
#include "WindowManagerService.h"
#include "X11Fixture.h"

#include "accessibility/X11Accessibility.h"
#include "screens/X11Screens.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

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

class ScreensWindowControlling final : public WindowControlling
{
public:
    explicit ScreensWindowControlling(Screens &screens)
        : m_screens(screens)
    {
    }
    WindowSnapResult perform(WindowAction) override { return {}; }
    QList<WindowSnapshot> windowSnapshots() override { return {}; }
    bool applyPlacement(const WindowPlacement &) override { return false; }
    QList<DisplayGeometry> currentDisplays() const override { return WindowManagerService::currentDisplays(m_screens); }
    double primaryScreenMaxY() const override { return WindowManagerService::primaryScreenMaxY(m_screens); }

private:
    Screens &m_screens;
};

xcb_atom_t intern(xcb_connection_t *c, const char *name)
{
    auto *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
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
    X11Accessibility ax;
    X11Screens screens;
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
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    QString mode = QStringLiteral("catalogue");
    int samples = 60;
    const QStringList arguments = application.arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--mode") && i + 1 < arguments.size())
            mode = arguments[++i];
        else if (arguments[i] == QLatin1String("--samples") && i + 1 < arguments.size())
            samples = std::max(5, arguments[++i].toInt());
    }
    X11Fixture x11;
    if (!x11.isConnected()) {
        std::fprintf(stderr, "tavik-switcher-bench: no X display (run it inside scripts/test-session)\n");
        return 1;
    }
    for (int i = 0; i < windowCount; ++i) {
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Bench window %1").arg(i + 1);
        options.size = QSize(800, 600);
        // Fifteen on each monitor, overlapping in a cascade.
        options.position = i % 2 ? QPoint(1920 + 20 * (i / 2), 20 * (i / 2)) : QPoint(40 + 20 * (i / 2), 20 * (i / 2));
        if (x11.startTestClient(options) == XCB_WINDOW_NONE) {
            std::fprintf(stderr, "tavik-switcher-bench: window %d did not appear\n", i + 1);
            return 1;
        }
    }
    if (mode == QLatin1String("catalogue") || mode == QLatin1String("both"))
        benchCatalogue(x11, samples);
    return 0;
}
