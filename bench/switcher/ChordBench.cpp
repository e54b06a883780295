// SPDX-License-Identifier: GPL-3.0-or-later
// The chord to the panel, as the user meets it: the built application (past onboarding, the
// switcher module alone, links allowed) over the 30 windows, with the preview kind set to icons
// or still thumbnails. The bench holds the modifier and taps Tab through XTest on its own
// connection and times from the Tab press, on both sides, to two moments of the window that
// shows the switcher, read by the bench's own X connection:
// - the first frame: the window's first Damage report after its map;
// - the complete panel: the window's last Damage report before 200 ms without any, so a panel
//   that first draws an old list or its icons and later its pictures is complete only then.
// Every window is watched at every drawing request (raw Damage rectangles), from its creation
// on (or, made before, from the bench's start), so no drawing at its map is missed. A chord
// after which no window shows within 3 s counts as a failure with those 3 s, on both clocks; it
// is never dropped. Escape and releasing the modifier end the session; the next one waits until
// the window is unmapped again.
// - first session: the first chord after the application's start (the panel is made, hidden,
//   when the module starts), each time in a freshly started application, once its start has
//   ended (the panel exists and the process used no CPU for 300 ms);
// - later sessions: the chords after that, in one application.
// Peer, in the same run and alternating with ours: openbox's own cycling popup over the same
// windows (NextWindow with its list dialog), timed to the same two moments of its popup. The
// bench replaces the session's openbox with one whose rc binds that action to Super+Tab: Alt+Tab
// bound there would be refused to the application (the server gives a chord to one client), and
// the modifier changes nothing of the popup. Its first popup after openbox's start (once it
// manages the windows again and used no CPU for 300 ms) is the peer's first session.
// Only the application's window titled "cmd-tab-panel" counts as ours; as the peer's, the
// largest override-redirect window of openbox's own client (the one that made its
// _NET_SUPPORTING_WM_CHECK window) mapped after the chord: its popup, not the thin focus marks.
// Targets (each line prints its own, and records it for the closing table): the complete panel
// of later sessions at most 1 times the popup's with icons, 1.5 times with thumbnails (the last
// pictures show at once and are refreshed after); first sessions at most 1 times; the first
// frame at most 1 times the popup's, later sessions' median within 50 ms of the chord; no chord
// without a panel.
// With a memory wait (--memory-seconds N, 30 by default, 0 for none), the thumbnails part ends with
// a fresh application's RSS and PSS N seconds after its start and again N seconds after three
// sessions in it. Target: at most 5 MiB kept.
#include "ChordBench.h"

#include "../BenchGoals.h"
#include "../BenchStatistics.h"
#include "../ProcessCpu.h"
#include "../ProcessMemory.h"
#include "../XDamage.h"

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

#include <poll.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <optional>

namespace
{
//! How long a chord may take to show its window; a chord without one counts this long.
constexpr double timeoutMs = 3000;
//! The quiet after a window's last drawing that makes it complete.
constexpr double quietMs = 200;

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

//! One chord as seen from outside: both moments in ms from the Tab press; shown false after none.
struct Showing {
    bool shown = false;
    double firstFrame = timeoutMs;
    double complete = timeoutMs;
    xcb_window_t window = XCB_WINDOW_NONE;
};

//! A connection of the bench's own that sees the root's children come, map and draw.
class Watcher
{
public:
    Watcher()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_damageEvent = XDamage::initialise(m_connection).value_or(0);
        watchOverrideRedirectWindows();
        flushEvents();
    }
    ~Watcher() { xcb_disconnect(m_connection); }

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
            if (isTitled(children[i], title))
                found = children[i];
        }
        std::free(tree);
        return found;
    }

    [[nodiscard]] bool isTitled(xcb_window_t window, const char *title) const
    {
        xcb_get_property_reply_t *name = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64), nullptr);
        const bool titled = name && xcb_get_property_value_length(name) == int(std::strlen(title))
            && std::memcmp(xcb_get_property_value(name), title, std::strlen(title)) == 0;
        std::free(name);
        return titled;
    }

    //! Every override-redirect child of the root there is now reports its drawing from here on.
    void watchOverrideRedirectWindows()
    {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (!tree)
            return;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t *attributes =
                xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr);
            if (attributes && attributes->override_redirect)
                watchDamage(children[i]);
            std::free(attributes);
        }
        std::free(tree);
    }

    //! Drops every event that has arrived.
    void flushEvents()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            handleCreation(event), std::free(event);
    }

    /*!
     * Follows the windows \a accept takes as they are mapped, until the one that shows the
     * switcher has been quiet for quietMs after its last drawing, or the time-out.
     */
    Showing follow(const std::function<bool(xcb_window_t)> &accept, const QElapsedTimer &clock)
    {
        struct Track {
            double first = -1;
            double last = -1;
            int area = 0;
        };
        std::map<xcb_window_t, Track> tracks;
        double lastDrawing = -1;
        while (true) {
            const double now = double(clock.nsecsElapsed()) / 1e6;
            const double until = lastDrawing >= 0 ? std::min(lastDrawing + quietMs, timeoutMs) : timeoutMs;
            if (now >= until)
                break;
            xcb_generic_event_t *event = nextEvent(until - now);
            if (!event)
                continue;
            const double at = double(clock.nsecsElapsed()) / 1e6;
            const uint8_t type = event->response_type & 0x7f;
            handleCreation(event);
            if (type == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (map->override_redirect && !tracks.count(map->window) && accept(map->window)) {
                    watchDamage(map->window);
                    tracks[map->window].area = area(map->window);
                }
            } else if (m_damageEvent && type == m_damageEvent) {
                const auto *damage = reinterpret_cast<const XDamage::NotifyEvent *>(event);
                const auto track = tracks.find(damage->drawable);
                if (track != tracks.end()) {
                    if (m_traces)
                        std::fprintf(stderr, "  drawn at %.1f ms: %d,%d %dx%d\n", at, damage->area.x, damage->area.y, damage->area.width,
                                     damage->area.height);
                    if (track->second.first < 0)
                        track->second.first = at;
                    track->second.last = at;
                    lastDrawing = at;
                }
            }
            std::free(event);
        }
        Showing showing;
        int largest = -1;
        for (const auto &[window, track] : tracks) {
            if (track.first < 0 || track.area <= largest)
                continue;
            largest = track.area;
            showing = Showing{true, track.first, track.last, window};
        }
        return showing;
    }

    //! Waits until \a window is unmapped.
    bool waitUnmapped(xcb_window_t window)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < qint64(timeoutMs)) {
            xcb_generic_event_t *event = nextEvent(double(timeoutMs - clock.elapsed()));
            if (!event)
                continue;
            handleCreation(event);
            const bool done = (event->response_type & 0x7f) == XCB_UNMAP_NOTIFY
                && reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window == window;
            std::free(event);
            if (done)
                return true;
        }
        return false;
    }

private:
    //! A window made from here on reports its drawing from its creation, before its map.
    void handleCreation(xcb_generic_event_t *event)
    {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto *create = reinterpret_cast<xcb_create_notify_event_t *>(event);
            if (create->override_redirect && create->parent == m_root)
                watchDamage(create->window);
        } else if (type == XCB_DESTROY_NOTIFY) {
            // A later window of another client may take its id.
            m_watched.erase(reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window);
        }
    }

    void watchDamage(xcb_window_t window)
    {
        if (!m_damageEvent || !m_watched.insert(window).second)
            return;
        XDamage::watch(m_connection, window, XDamage::Level::rawRectangles);
    }

    int area(xcb_window_t window) const
    {
        xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        const int area = geometry ? int(geometry->width) * int(geometry->height) : 0;
        std::free(geometry);
        return area;
    }

    //! The next event within \a waitMs, or none.
    xcb_generic_event_t *nextEvent(double waitMs)
    {
        if (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            return event;
        if (waitMs <= 0 || xcb_connection_has_error(m_connection))
            return nullptr;
        pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&descriptor, 1, std::max(1, int(std::ceil(waitMs))));
        return xcb_poll_for_event(m_connection);
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    uint8_t m_damageEvent = 0;
    std::set<xcb_window_t> m_watched;
    //! Whether every drawing of a followed window is written out (TAVIK_BENCH_TRACE set).
    bool m_traces = qEnvironmentVariableIsSet("TAVIK_BENCH_TRACE");
};

//! One chord: \a modifier held, Tab tapped; both moments of the window \a accept takes.
Showing chord(XTestKeyboard &keyboard, Watcher &watcher, xcb_keysym_t modifier, const std::function<bool(xcb_window_t)> &accept)
{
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
    const Showing showing = watcher.follow(accept, clock);
    keyboard.press(escape);
    keyboard.release(escape);
    keyboard.release(held);
    keyboard.sync();
    if (!showing.shown) {
        std::fprintf(stderr, "tavik-switcher-bench: nothing shown within %.0f ms of a %s chord\n", timeoutMs,
                     modifier == XK_Alt_L ? "Alt+Tab" : "Super+Tab");
        return showing;
    }
    if (qEnvironmentVariableIsSet("TAVIK_BENCH_TRACE"))
        std::fprintf(stderr, "%s: first frame %.1f ms, complete %.1f ms\n", modifier == XK_Alt_L ? "ours" : "popup", showing.firstFrame,
                     showing.complete);
    watcher.waitUnmapped(showing.window);
    return showing;
}

//! Both clocks of one side's chords.
struct Samples {
    std::vector<double> firstFrame;
    std::vector<double> complete;
    int failures = 0;

    void add(const Showing &showing)
    {
        firstFrame.push_back(showing.firstFrame);
        complete.push_back(showing.complete);
        failures += showing.shown ? 0 : 1;
    }
};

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

bool waitForWindowManager(X11Fixture &x11, xcb_window_t previousCheck)
{
    return X11Fixture::waitFor([&] {
        const xcb_window_t check = wmCheck(x11);
        return check != XCB_WINDOW_NONE && check != previousCheck;
    });
}

//! One line: both sides' median and p95, the ratio of the medians, the target, the verdict; recorded.
void print(const QString &what, const std::vector<double> &ours, const std::vector<double> &peer, double limit, std::optional<double> medianCapMs = {})
{
    const double o = median(ours);
    const double p = median(peer);
    const double ratio = o / p;
    const bool ratioMet = ratio <= limit;
    std::printf("  %-44s ours median %7.1f ms p95 %7.1f ms (n %zu) | popup median %6.1f ms p95 %6.1f ms (n %zu) | ratio %5.2f, p95 %5.2f "
                "(target: at most %.2g) %s\n",
                qPrintable(what), o, percentile(ours, 0.95), ours.size(), p, percentile(peer, 0.95), peer.size(), ratio,
                percentile(ours, 0.95) / percentile(peer, 0.95), limit, ratioMet ? "MET" : "MISSED");
    BenchGoals::record(QStringLiteral("Alt-Tab %1 ≤ %2× openbox's popup").arg(what, QString::number(limit)), BenchGoals::ratio(ratio), ratioMet);
    if (medianCapMs) {
        const bool capMet = o <= *medianCapMs;
        std::printf("  %-44s ours median %7.1f ms (target: at most %.0f ms) %s\n", qPrintable(what), o, *medianCapMs, capMet ? "MET" : "MISSED");
        BenchGoals::record(QStringLiteral("Alt-Tab %1 ≤ %2 ms from the chord").arg(what, QString::number(*medianCapMs)),
                           QString::number(o, 'f', 1) + QStringLiteral(" ms"), capMet);
    }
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
    qint64 openboxPid = 0;
    const auto restartPeer = [&] {
        const xcb_window_t before = wmCheck(x11);
        openboxPid = replaceOpenbox(rc);
        return openboxPid > 0 && waitForWindowManager(x11, before) && settled(expectedWindows) && waitUntilQuiet(openboxPid);
    };
    const size_t windowCountWithoutApp = expectedWindows;
    if (!restartPeer()) {
        std::fprintf(stderr, "tavik-switcher-bench: openbox did not come back\n");
        return 1;
    }

    // Ours: the application's panel, whichever window carries it at the time.
    const auto isPanel = [&](xcb_window_t window) { return watcher.isTitled(window, "cmd-tab-panel"); };
    App app;
    // Each side's chord ends once its work after the chord (the pictures taken after the panel
    // showed, say) is done too, so none of it falls into the other side's chord.
    const auto ours = [&] {
        const Showing showing = chord(keyboard, watcher, XK_Alt_L, isPanel);
        waitUntilQuiet(x11.pid(app.window), std::chrono::milliseconds(100));
        return showing;
    };
    const auto peer = [&] {
        const Showing showing = chord(keyboard, watcher, XK_Super_L, isPopup);
        waitUntilQuiet(openboxPid, std::chrono::milliseconds(100));
        return showing;
    };
    for (const WindowPreviewKind kind : {WindowPreviewKind::icon, WindowPreviewKind::stillThumbnail}) {
        {
            JsonFileDefaults defaults(JsonFileDefaults::standardPath());
            AppSettings settings(defaults);
            settings.setEnabledModules({ModuleID(QStringLiteral("windowSwitcher"))});
            settings.setWindowPreviewKind(kind);
            defaults.synchronize();
        }
        Samples firstOurs, firstPeer, laterOurs, laterPeer;
        for (int round = 0; round < firstSessions; ++round) {
            // Alternating who goes first; each side freshly started.
            for (int side = 0; side < 2; ++side) {
                if ((round + side) % 2 == 0) {
                    app = {};
                    // The last one has gone with its main window, so the bus name is free again.
                    expectedWindows = windowCountWithoutApp;
                    if (!startApp(app, watcher) || !settled(expectedWindows)) {
                        std::fprintf(stderr, "tavik-switcher-bench: the application did not start\n");
                        return 1;
                    }
                    expectedWindows = std::max(expectedWindows, x11.clientList().size());
                    if (!waitUntilQuiet(x11.pid(app.window))) {
                        std::fprintf(stderr, "tavik-switcher-bench: the application did not come to rest after its start\n");
                        return 1;
                    }
                    firstOurs.add(ours());
                } else {
                    if (!restartPeer())
                        return 1;
                    firstPeer.add(peer());
                }
            }
        }
        // Later sessions in the last application and the last openbox, after a warm-up of each.
        ours();
        peer();
        for (int i = 0; i < samples; ++i) {
            if (i % 2 == 0) {
                laterOurs.add(ours());
                laterPeer.add(peer());
            } else {
                laterPeer.add(peer());
                laterOurs.add(ours());
            }
        }
        if (memorySeconds > 0 && kind == WindowPreviewKind::stillThumbnail) {
            // Memory: a fresh application memorySeconds after its start, then the same one
            // memorySeconds after three sessions (the panel shown with its thumbnails, closed).
            app = {};
            expectedWindows = windowCountWithoutApp;
            if (!startApp(app, watcher) || !settled(expectedWindows))
                return 1;
            const qint64 pid = x11.pid(app.window);
            const std::optional<Memory> unused = memoryAfter(pid, memorySeconds);
            // Each session lasts until its panel is complete, pictures included.
            for (int session = 0; session < 3; ++session)
                ours();
            const std::optional<Memory> used = memoryAfter(pid, memorySeconds);
            if (!unused || !used) {
                std::fprintf(stderr, "tavik-switcher-bench: the application's memory could not be read\n");
                return 1;
            }
            const double kept = used->rssMiB - unused->rssMiB;
            std::printf("memory %d s after start: RSS %.1f MiB PSS %.1f MiB | %d s after three Alt-Tab sessions: RSS %.1f MiB PSS %.1f MiB | "
                        "kept RSS %+.1f MiB PSS %+.1f MiB (target: at most +5 MiB) %s\n",
                        memorySeconds, unused->rssMiB, unused->pssMiB, memorySeconds, used->rssMiB, used->pssMiB, kept,
                        used->pssMiB - unused->pssMiB, kept <= 5 ? "MET" : "MISSED");
            BenchGoals::record(QStringLiteral("Alt-Tab (thumbnails) memory kept after three sessions ≤ +5 MiB"),
                               QStringLiteral("%1 MiB").arg(kept, 0, 'f', 1), kept <= 5);
        }
        app = {};
        expectedWindows = windowCountWithoutApp;
        const QString name = kind == WindowPreviewKind::icon ? QStringLiteral("icons") : QStringLiteral("thumbnails");
        const int failures = firstOurs.failures + laterOurs.failures;
        std::printf("chord to the panel, %s: 30 windows, %d first sessions each, %d later samples; chords without a window: ours %d, "
                    "popup %d (%.0f ms each)\n",
                    qPrintable(name), firstSessions, samples, failures, firstPeer.failures + laterPeer.failures, timeoutMs);
        print(QStringLiteral("first sessions, complete panel (%1)").arg(name), firstOurs.complete, firstPeer.complete, 1);
        print(QStringLiteral("later sessions, complete panel (%1)").arg(name), laterOurs.complete, laterPeer.complete,
              kind == WindowPreviewKind::icon ? 1 : 1.5);
        print(QStringLiteral("first sessions, first frame (%1)").arg(name), firstOurs.firstFrame, firstPeer.firstFrame, 1);
        print(QStringLiteral("later sessions, first frame (%1)").arg(name), laterOurs.firstFrame, laterPeer.firstFrame, 1, 50.0);
        std::printf("  %-44s ours %d of %d (target: none) %s\n", qPrintable(QStringLiteral("chords without a panel (%1)").arg(name)), failures,
                    firstSessions + samples, failures == 0 ? "MET" : "MISSED");
        BenchGoals::record(QStringLiteral("Alt-Tab (%1) chords without a panel: none").arg(name),
                           QStringLiteral("%1 of %2").arg(failures).arg(firstSessions + samples), failures == 0);
    }
    return 0;
}
