// SPDX-License-Identifier: GPL-3.0-or-later
// The chord to a drawn panel, as the user meets it: the built application (past onboarding, the
// switcher module alone, links allowed) over the 30 windows, with the preview kind set to icons
// or still thumbnails. The bench holds Alt and taps Tab through XTest on its own connection and
// times from the Tab press until the panel window is mapped and then drawn: the first Damage
// report on it (NonEmpty level; the extension's requests are sent raw, as libxcb's generated
// code sends them, since only the core xcb library is linked). Escape and releasing Alt end the
// session; the next sample waits until the panel is unmapped again.
// - first session: the first chord after the application's start (the panel is made, hidden,
//   when the module starts), each time in a freshly started application, once its start has
//   ended (the panel exists and the process used no CPU for 300 ms);
// - later sessions: the chords after that, in one application.
// Peer, in the same run and alternating with ours: openbox's own cycling popup over the same
// windows (NextWindow with its list dialog). The bench replaces the session's openbox with one
// whose rc binds that action to Super+Tab: Alt+Tab bound there would be refused to the
// application (the server gives a chord to one client), and the modifier changes nothing of the
// popup. Its first popup after openbox's start (once it manages the windows again and used no
// CPU for 300 ms) is the peer's first session.
// Only the panel's own window counts as ours, and only a window of openbox's own client (the one
// that made its _NET_SUPPORTING_WM_CHECK window) as the peer's.
// Targets: faster than the popup (ratio at most 1) in the first session and the later ones, and
// later sessions' median at most 50 ms from the chord.
// With a memory wait (--memory-seconds N, 30 by default, 0 for none), the thumbnails part ends with
// a fresh application's RSS and PSS N seconds after its start and again N seconds after three
// sessions in it. Target: at most 5 MiB kept.
#include "ChordBench.h"

#include "../BenchStatistics.h"
#include "../ProcessCpu.h"
#include "../ProcessMemory.h"

#include "AppSettings.h"
#include "PrivateXdgFolders.h"
#include "X11Fixture.h"
#include "XTestKeyboard.h"

#include "defaults/JsonFileDefaults.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <X11/keysym.h>
#include <xcb/xcbext.h>

#include <poll.h>

#include <cstdio>
#include <cstring>
#include <optional>

namespace
{
xcb_extension_t damageExtension = {"DAMAGE", 0};
constexpr uint8_t damageQueryVersion = 0;
constexpr uint8_t damageCreate = 1;
constexpr uint8_t damageDestroy = 2;
constexpr uint8_t damageSubtract = 3;
constexpr uint8_t reportNonEmpty = 3;

//! The session's settings for the bench, with the peer's binding.
const char *peerRc = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy><center>yes</center><monitor>Primary</monitor><primaryMonitor>1</primaryMonitor></placement>
  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout><keepBorder>yes</keepBorder><animateIconify>no</animateIconify></theme>
  <desktops><number>1</number><firstdesk>1</firstdesk><popupTime>0</popupTime></desktops>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <keyboard>
    <keybind key="W-Tab"><action name="NextWindow"><dialog>list</dialog><finalactions><action name="Focus"/><action name="Raise"/></finalactions></action></keybind>
  </keyboard>
  <mouse></mouse>
  <applications></applications>
</openbox_config>
)";

//! A connection of the bench's own that sees the root's children map and their Damage reports.
class Watcher
{
public:
    Watcher()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_connection, &damageExtension);
        if (extension && extension->present) {
            m_damageEvent = extension->first_event;
            uint32_t version[2] = {1, 1};
            send(damageQueryVersion, version, sizeof version, false);
        }
        flushEvents();
    }
    ~Watcher()
    {
        for (const auto &[window, damage] : m_damages) {
            uint32_t body[1] = {damage};
            send(damageDestroy, body, sizeof body, true);
        }
        xcb_disconnect(m_connection);
    }

    [[nodiscard]] bool hasDamage() const { return m_damageEvent != 0; }

    //! The override-redirect child of the root titled \a title, if there is one.
    [[nodiscard]] xcb_window_t findByTitle(const char *title) const
    {
        xcb_window_t found = XCB_WINDOW_NONE;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (!tree)
            return found;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_WINDOW_NONE; ++i) {
            xcb_get_property_reply_t *name = xcb_get_property_reply(
                m_connection, xcb_get_property(m_connection, 0, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64), nullptr);
            if (name && xcb_get_property_value_length(name) == int(std::strlen(title))
                && std::memcmp(xcb_get_property_value(name), title, std::strlen(title)) == 0)
                found = children[i];
            std::free(name);
        }
        std::free(tree);
        return found;
    }

    //! Reports of \a window's drawing from now on; once per window.
    void watchDamage(xcb_window_t window)
    {
        if (m_damages.count(window) || !m_damageEvent)
            return;
        const uint32_t damage = xcb_generate_id(m_connection);
        uint32_t body[3] = {damage, window, reportNonEmpty};
        send(damageCreate, body, sizeof body, true);
        m_damages[window] = damage;
    }

    //! Forgets \a window's reports: it is gone, and a later window of another client may take its id.
    void forget(xcb_window_t window) { m_damages.erase(window); }

    //! Drops every event that has arrived and re-arms the Damage reports.
    void flushEvents()
    {
        for (const auto &[window, damage] : m_damages) {
            uint32_t body[3] = {damage, 0, 0};
            send(damageSubtract, body, sizeof body, true);
        }
        xcb_flush(m_connection);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            std::free(event);
    }

    /*!
     * Waits until an override-redirect child of the root that \a accept takes is mapped and, when
     * \a waitsForDamage, then drawn. Returns the window, or none at the deadline; \a drawnAt gets
     * the time.
     */
    std::optional<xcb_window_t> waitMappedAndDrawn(const std::function<bool(xcb_window_t)> &accept, bool waitsForDamage,
                                                   const QElapsedTimer &clock, double *drawnAt)
    {
        xcb_window_t mapped = XCB_WINDOW_NONE;
        while (true) {
            xcb_generic_event_t *event = nextEvent(clock);
            if (!event)
                return std::nullopt;
            const uint8_t type = event->response_type & 0x7f;
            if (qEnvironmentVariableIsSet("TAVIK_BENCH_TRACE"))
                std::fprintf(stderr, "event %d (damage %d) window %x at %.2f\n", event->response_type, m_damageEvent,
                             reinterpret_cast<xcb_map_notify_event_t *>(event)->window, double(clock.nsecsElapsed()) / 1e6);
            if (type == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (mapped == XCB_WINDOW_NONE && map->override_redirect && accept(map->window)) {
                    mapped = map->window;
                    if (!waitsForDamage) {
                        *drawnAt = double(clock.nsecsElapsed()) / 1e6;
                        std::free(event);
                        return mapped;
                    }
                    // A window first seen now: its drawing is reported from here on.
                    if (!m_damages.count(mapped))
                        watchDamage(mapped);
                }
            } else if (m_damageEvent && type == m_damageEvent && mapped != XCB_WINDOW_NONE) {
                // DamageNotify: the drawable follows the level byte and the sequence.
                uint32_t drawable = 0;
                std::memcpy(&drawable, reinterpret_cast<const char *>(event) + 4, 4);
                if (drawable == mapped) {
                    *drawnAt = double(clock.nsecsElapsed()) / 1e6;
                    std::free(event);
                    return mapped;
                }
            }
            std::free(event);
        }
    }

    //! Waits until \a window is unmapped.
    bool waitUnmapped(xcb_window_t window, const QElapsedTimer &clock)
    {
        while (xcb_generic_event_t *event = nextEvent(clock)) {
            const bool done = (event->response_type & 0x7f) == XCB_UNMAP_NOTIFY
                && reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window == window;
            std::free(event);
            if (done)
                return true;
        }
        return false;
    }

private:
    xcb_generic_event_t *nextEvent(const QElapsedTimer &clock)
    {
        constexpr qint64 deadlineMs = 3000;
        while (true) {
            if (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
                return event;
            const qint64 left = deadlineMs - clock.elapsed();
            if (left <= 0 || xcb_connection_has_error(m_connection))
                return nullptr;
            pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&descriptor, 1, int(left));
        }
    }

    void send(uint8_t minor, const void *body, size_t size, bool isVoid)
    {
        // The request header (major opcode, minor opcode, length) is filled in by libxcb.
        std::vector<char> request(4 + size);
        request[1] = char(minor);
        std::memcpy(request.data() + 4, body, size);
        struct iovec parts[4];
        parts[2].iov_base = request.data();
        parts[2].iov_len = request.size();
        parts[3].iov_base = nullptr;
        parts[3].iov_len = -request.size() & 3;
        xcb_protocol_request_t protocol = {2, &damageExtension, minor, uint8_t(isVoid ? 1 : 0)};
        const unsigned int sequence = xcb_send_request(m_connection, isVoid ? 0 : XCB_REQUEST_CHECKED, parts + 2, &protocol);
        if (!isVoid) {
            xcb_generic_error_t *error = nullptr;
            std::free(xcb_wait_for_reply(m_connection, sequence, &error));
            std::free(error);
        }
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    uint8_t m_damageEvent = 0;
    std::map<xcb_window_t, uint32_t> m_damages;
};

//! One chord: \a modifier held, Tab tapped; the time to the panel drawn, or a negative number.
double chord(XTestKeyboard &keyboard, Watcher &watcher, xcb_keysym_t modifier, const std::function<bool(xcb_window_t)> &accept)
{
    // openbox paints its popup through background pixmaps it sets before mapping, which the server
    // paints as it maps: its map is its drawn moment, and no Damage follows it. Qt draws after the map.
    const bool ours = modifier == XK_Alt_L;
    const xcb_keycode_t held = keyboard.keycode(modifier);
    const xcb_keycode_t tab = keyboard.keycode(XK_Tab);
    const xcb_keycode_t escape = keyboard.keycode(XK_Escape);
    watcher.flushEvents();
    keyboard.press(held);
    keyboard.sync();
    QElapsedTimer clock;
    clock.start();
    keyboard.press(tab);
    keyboard.release(tab);
    xcb_flush(keyboard.connection());
    double drawnAt = -1;
    const std::optional<xcb_window_t> panel = watcher.waitMappedAndDrawn(accept, ours, clock, &drawnAt);
    keyboard.press(escape);
    keyboard.release(escape);
    keyboard.release(held);
    keyboard.sync();
    if (!panel) {
        std::fprintf(stderr, "tavik-switcher-bench: no drawn window after a %s chord\n", modifier == XK_Alt_L ? "Alt+Tab" : "Super+Tab");
        return -1;
    }
    QElapsedTimer unmapClock;
    unmapClock.start();
    watcher.waitUnmapped(*panel, unmapClock);
    return drawnAt;
}

struct App {
    std::unique_ptr<X11Fixture> fixture;
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_window_t panel = XCB_WINDOW_NONE;
};

//! Starts the application and waits until its panel exists, which is after the chord is registered.
bool startApp(App &app, Watcher &watcher)
{
    app.fixture = std::make_unique<X11Fixture>();
    app.window = app.fixture->startClient(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")});
    if (app.window == XCB_WINDOW_NONE)
        return false;
    return X11Fixture::waitFor([&] {
        app.panel = watcher.findByTitle("cmd-tab-panel");
        return app.panel != XCB_WINDOW_NONE;
    });
}

//! Starts an openbox that replaces the running one; answers its process id, or 0.
qint64 replaceOpenbox(const QString &rc)
{
    // openbox --replace hands over and stays running in the background.
    qint64 pid = 0;
    QProcess::startDetached(QStringLiteral("openbox"), {QStringLiteral("--replace"), QStringLiteral("--config-file"), rc}, QString(), &pid);
    return pid;
}

bool waitForWindowManager(X11Fixture &x11, xcb_window_t previousCheck)
{
    return X11Fixture::waitFor([&] {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            x11.connection(),
            xcb_get_property(x11.connection(), 0, x11.root(), x11.atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1), nullptr);
        xcb_window_t check = XCB_WINDOW_NONE;
        if (reply && xcb_get_property_value_length(reply) == 4)
            check = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
        std::free(reply);
        return check != XCB_WINDOW_NONE && check != previousCheck;
    });
}

xcb_window_t wmCheck(X11Fixture &x11)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        x11.connection(), xcb_get_property(x11.connection(), 0, x11.root(), x11.atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    xcb_window_t check = XCB_WINDOW_NONE;
    if (reply && xcb_get_property_value_length(reply) == 4)
        check = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
    std::free(reply);
    return check;
}

//! One line: both sides' median and p95, their ratio and the targets; \a capsMedian adds the 50 ms one.
void print(const char *what, const std::vector<double> &ours, const std::vector<double> &peer, bool capsMedian)
{
    const double o = median(ours);
    const double p = median(peer);
    char medianTarget[48] = "";
    if (capsMedian)
        std::snprintf(medianTarget, sizeof medianTarget, "median <= 50 ms %s, ", o <= 50 ? "met" : "NOT met");
    std::printf("%-40s ours median %7.2f ms p95 %7.2f ms (n %zu) | popup median %6.2f ms p95 %6.2f ms (n %zu) | ratio %5.2f "
                "(target: %sratio <= 1 %s)\n",
                what, o, percentile(ours, 0.95), ours.size(), p, percentile(peer, 0.95), peer.size(), o / p, medianTarget,
                o / p <= 1 ? "met" : "NOT met");
}
} // namespace

namespace
{
//! Waits \a seconds, then reads \a pid's memory.
std::optional<Memory> memoryAfter(qint64 pid, int seconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(seconds) * 1000)
        QThread::msleep(100);
    return memoryOf(pid);
}
} // namespace

int benchChord(X11Fixture &x11, int samples, int firstSessions, int memorySeconds)
{
    QTemporaryDir home;
    QTemporaryDir rcFolder;
    if (!PrivateXdgFolders::use(home)) {
        std::fprintf(stderr, "tavik-switcher-bench: no private folders\n");
        return 1;
    }
    const QString rc = rcFolder.filePath(QStringLiteral("openbox-peer.xml"));
    {
        QFile file(rc);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(peerRc);
    }
    Watcher watcher;
    XTestKeyboard keyboard;
    if (!watcher.hasDamage() || !keyboard.isConnected()) {
        std::fprintf(stderr, "tavik-switcher-bench: no Damage extension or no XTest\n");
        return 1;
    }
    // The peer's openbox, binding Super+Tab; our Alt+Tab stays free for the application.
    // Every resource a client makes carries its client's base in the bits outside the id mask.
    const uint32_t idMask = xcb_get_setup(x11.connection())->resource_id_mask;
    const auto isPopup = [&](xcb_window_t window) {
        // openbox's popup: an override-redirect window of the client that runs openbox.
        const xcb_window_t check = wmCheck(x11);
        return check != XCB_WINDOW_NONE && (window & ~idMask) == (check & ~idMask);
    };
    // Every window managed again (the 30 and, when it runs, the application's main window).
    const auto settled = [&](size_t windows) { return X11Fixture::waitFor([&] { return x11.clientList().size() >= windows; }); };
    size_t expectedWindows = x11.clientList().size();
    // A first session is timed once its side's start has ended (no CPU used for 300 ms), so
    // that it measures the first chord's own cost and not a race with the rest of the start.
    const auto restartPeer = [&] {
        const xcb_window_t before = wmCheck(x11);
        const qint64 pid = replaceOpenbox(rc);
        return pid > 0 && waitForWindowManager(x11, before) && settled(expectedWindows) && waitUntilQuiet(pid);
    };
    const size_t windowCountWithoutApp = expectedWindows;
    if (!restartPeer()) {
        std::fprintf(stderr, "tavik-switcher-bench: openbox did not come back\n");
        return 1;
    }

    for (const WindowPreviewKind kind : {WindowPreviewKind::icon, WindowPreviewKind::stillThumbnail}) {
        {
            JsonFileDefaults defaults(JsonFileDefaults::standardPath());
            AppSettings settings(defaults);
            settings.setEnabledModules({ModuleID(QStringLiteral("windowSwitcher"))});
            settings.setWindowPreviewKind(kind);
            defaults.synchronize();
        }
        std::vector<double> firstOurs, firstPeer, laterOurs, laterPeer;
        int failures = 0;
        App app;
        for (int round = 0; round < firstSessions; ++round) {
            // Alternating who goes first; each side freshly started.
            for (int side = 0; side < 2; ++side) {
                if ((round + side) % 2 == 0) {
                    watcher.forget(app.panel);
                    app = {};
                    // The last one has gone with its main window, so the bus name is free again.
                    expectedWindows = windowCountWithoutApp;
                    if (!startApp(app, watcher) || !settled(expectedWindows)) {
                        std::fprintf(stderr, "tavik-switcher-bench: the application did not start\n");
                        return 1;
                    }
                    const xcb_window_t panel = app.panel;
                    expectedWindows = std::max(expectedWindows, x11.clientList().size());
                    if (!waitUntilQuiet(x11.pid(app.window))) {
                        std::fprintf(stderr, "tavik-switcher-bench: the application did not come to rest after its start\n");
                        return 1;
                    }
                    watcher.watchDamage(panel);
                    const double ms = chord(keyboard, watcher, XK_Alt_L, [panel](xcb_window_t w) { return w == panel; });
                    ms >= 0 ? firstOurs.push_back(ms) : void(++failures);
                } else {
                    if (!restartPeer())
                        return 1;
                    const double ms = chord(keyboard, watcher, XK_Super_L, isPopup);
                    ms >= 0 ? firstPeer.push_back(ms) : void(++failures);
                }
            }
        }
        // Later sessions in the last application and the last openbox, after a warm-up of each.
        const xcb_window_t panel = app.panel;
        const auto ours = [&] { return chord(keyboard, watcher, XK_Alt_L, [panel](xcb_window_t w) { return w == panel; }); };
        const auto peer = [&] { return chord(keyboard, watcher, XK_Super_L, isPopup); };
        ours();
        peer();
        for (int i = 0; i < samples; ++i) {
            const auto take = [&](const std::function<double()> &run, std::vector<double> &into) {
                const double ms = run();
                ms >= 0 ? into.push_back(ms) : void(++failures);
            };
            if (i % 2 == 0) {
                take(ours, laterOurs);
                take(peer, laterPeer);
            } else {
                take(peer, laterPeer);
                take(ours, laterOurs);
            }
        }
        if (memorySeconds > 0 && kind == WindowPreviewKind::stillThumbnail) {
            // Memory: a fresh application memorySeconds after its start, then the same one
            // memorySeconds after three sessions (the panel shown with its thumbnails, closed).
            watcher.forget(app.panel);
            app = {};
            expectedWindows = windowCountWithoutApp;
            if (!startApp(app, watcher) || !settled(expectedWindows))
                return 1;
            const qint64 pid = x11.pid(app.window);
            watcher.watchDamage(app.panel);
            const std::optional<Memory> unused = memoryAfter(pid, memorySeconds);
            for (int session = 0; session < 3; ++session) {
                chord(keyboard, watcher, XK_Alt_L, [panel = app.panel](xcb_window_t w) { return w == panel; });
                // Long enough for the thumbnails to arrive before the panel closes.
                QThread::msleep(1500);
            }
            const std::optional<Memory> used = memoryAfter(pid, memorySeconds);
            if (!unused || !used) {
                std::fprintf(stderr, "tavik-switcher-bench: the application's memory could not be read\n");
                return 1;
            }
            std::printf("memory %d s after start: RSS %.1f MiB PSS %.1f MiB | %d s after three Alt-Tab sessions: RSS %.1f MiB PSS %.1f MiB | "
                        "kept RSS %+.1f MiB PSS %+.1f MiB (target: at most +5 MiB %s)\n",
                        memorySeconds, unused->rssMiB, unused->pssMiB, memorySeconds, used->rssMiB, used->pssMiB, used->rssMiB - unused->rssMiB,
                        used->pssMiB - unused->pssMiB, used->rssMiB - unused->rssMiB <= 5 ? "met" : "NOT met");
        }
        app = {};
        expectedWindows = windowCountWithoutApp;
        const char *name = kind == WindowPreviewKind::icon ? "icons" : "thumbnails";
        std::printf("chord to drawn panel, %s: 30 windows, %d first sessions each, %d later samples, %d failed\n", name, firstSessions,
                    samples, failures);
        if (firstOurs.empty() || firstPeer.empty() || laterOurs.empty() || laterPeer.empty()) {
            std::fprintf(stderr, "tavik-switcher-bench: no samples\n");
            return 1;
        }
        print(kind == WindowPreviewKind::icon ? "  first session (icons)" : "  first session (thumbnails)", firstOurs, firstPeer, false);
        print(kind == WindowPreviewKind::icon ? "  later sessions (icons)" : "  later sessions (thumbnails)", laterOurs, laterPeer, true);
    }
    return 0;
}
