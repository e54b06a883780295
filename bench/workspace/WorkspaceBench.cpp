// SPDX-License-Identifier: GPL-3.0-or-later
// Measures a workspace launch on the real desktop: three xterm entries (private desktop entries,
// launched through GIO) with a saved placement each, two on the primary monitor and one on the
// second, launched N times by WorkspaceService in this process with the real window manager.
// - Entries phase: from the launch call until its first placement pass begins (seen through the
//   system workspace the service is given), against its bound of 3 × 0.15 s: every round at
//   least the bound, the 95th percentile at most 30 ms over.
// - Placement: each window from the map of its frame to the first configuration of that frame at
//   the saved place (within max(4, the window's size step) per axis), both seen on this
//   benchmark's own connection by a thread of its own, stamped as they come in. The peer is
//   `wmctrl -i -r ID -e` moving the same window, in the same round, to a place 40 points away,
//   timed from its spawn to its frame there on the same connection. Target: the median at most
//   0.3 s (one pass interval: a window mapped just after a pass waits for the next) plus twice
//   wmctrl's median.
// Each round starts from no terminal running and ends them all; two rounds of warm-up are not
// counted. Prints median and 95th percentile of each, the targets beside them.
// Usage: tavik-workspace-bench [ROUNDS]  (inside scripts/test-session; default 20)
#include "../BenchGoals.h"
#include "../BenchStatistics.h"
#include "../SnapTarget.h"

#include "DisplayList.h"
#include "RealWindowManagement.h"
#include "WorkspaceService.h"

#include "ModelContainerFactory.h"
#include "objectstore/ModelContext.h"
#include "workspace/X11SystemWorkspace.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

namespace
{
constexpr int warmUpRounds = 2;
constexpr double entryBoundMs = 3 * 150;
constexpr double entrySlackMs = 30;
constexpr double passIntervalMs = 300;
constexpr qint64 deadlineMs = 5000;

template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

qint64 nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

//! The root's child that holds \a client: the window manager's frame.
xcb_window_t frameOf(xcb_connection_t *connection, xcb_window_t client)
{
    xcb_window_t window = client;
    for (;;) {
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &std::free);
        if (!tree)
            return XCB_WINDOW_NONE;
        if (tree->parent == tree->root)
            return window;
        window = tree->parent;
    }
}

/*!
 * Maps and configurations of the root's children (the window manager's frames), stamped as they
 * come in, read by a thread of its own on a connection of its own.
 */
class RootStamps
{
public:
    RootStamps()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection) || ::pipe(m_wake) != 0)
            return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        std::free(xcb_request_check(m_connection, xcb_change_window_attributes_checked(m_connection, root, XCB_CW_EVENT_MASK, &mask)));
        m_thread = std::thread([this] { run(); });
    }

    ~RootStamps()
    {
        if (m_thread.joinable()) {
            const char stop = 0;
            (void)::write(m_wake[1], &stop, 1);
            m_thread.join();
        }
        for (const int fd : m_wake) {
            if (fd >= 0)
                ::close(fd);
        }
        xcb_disconnect(m_connection);
    }

    [[nodiscard]] bool isReady() const { return m_thread.joinable(); }

    //! When \a frame was last mapped; -1 when it never was.
    qint64 mappedAt(xcb_window_t frame)
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_maps.find(frame);
        return found == m_maps.end() ? -1 : found->second;
    }

    //! The first moment after \a afterNs that \a frame was at \a target, waiting up to the deadline; -1 when never.
    qint64 firstAt(xcb_window_t frame, const Target &target, qint64 afterNs)
    {
        const qint64 give = nowNs() + deadlineMs * 1'000'000;
        for (;;) {
            {
                const std::lock_guard lock(m_mutex);
                for (const auto &[at, window, geometry] : m_configures) {
                    if (window == frame && at >= afterNs && target.reached(geometry))
                        return at;
                }
            }
            if (nowNs() > give)
                return -1;
            ::usleep(200);
        }
    }

private:
    void run()
    {
        for (;;) {
            pollfd readable[2] = {{xcb_get_file_descriptor(m_connection), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            if (::poll(readable, 2, -1) < 0 || readable[1].revents)
                return;
            const qint64 at = nowNs();
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const std::lock_guard lock(m_mutex);
                switch (event->response_type & 0x7f) {
                case XCB_MAP_NOTIFY:
                    m_maps[reinterpret_cast<xcb_map_notify_event_t *>(event)->window] = at;
                    break;
                case XCB_CONFIGURE_NOTIFY: {
                    const auto *c = reinterpret_cast<xcb_configure_notify_event_t *>(event);
                    m_configures.push_back({at, c->window, QRect(c->x, c->y, c->width + 2 * c->border_width, c->height + 2 * c->border_width)});
                    break;
                }
                default:
                    break;
                }
                std::free(event);
            }
            if (xcb_connection_has_error(m_connection))
                return;
        }
    }

    struct Configure {
        qint64 at;
        xcb_window_t window;
        QRect geometry;
    };

    xcb_connection_t *m_connection = nullptr;
    int m_wake[2] = {-1, -1};
    std::mutex m_mutex;
    std::map<xcb_window_t, qint64> m_maps;
    std::vector<Configure> m_configures;
    std::thread m_thread;
};

//! The real system workspace, noting when the launch's first placement pass asks for the running applications.
class TimedSystemWorkspace final : public SystemWorkspace
{
public:
    explicit TimedSystemWorkspace(SystemWorkspace &real)
        : m_real(real)
    {
    }

    void startRound(int applications)
    {
        m_launchesLeft = applications;
        firstPassAt = -1;
    }

    [[nodiscard]] QList<WorkspaceApplication> runningApplications() const override
    {
        // Opening an entry asks too, before its launch; once every entry is launched, the next ask is the first pass.
        if (m_launchesLeft == 0 && firstPassAt < 0)
            firstPassAt = nowNs();
        return m_real.runningApplications();
    }
    [[nodiscard]] std::optional<QString> mainBundleIdentifier() const override { return m_real.mainBundleIdentifier(); }
    [[nodiscard]] QList<QUrl> applicationFolders() const override { return m_real.applicationFolders(); }
    [[nodiscard]] std::optional<ApplicationBundle> openBundle(const QUrl &url) const override { return m_real.openBundle(url); }
    bool openApplication(const QUrl &url) override
    {
        const bool opened = m_real.openApplication(url);
        --m_launchesLeft;
        return opened;
    }
    bool activate(const WorkspaceApplication &application) override { return m_real.activate(application); }
    bool openURL(const QUrl &url) override { return m_real.openURL(url); }

    mutable qint64 firstPassAt = -1;

private:
    SystemWorkspace &m_real;
    int m_launchesLeft = -1;
};

struct Term {
    QString id;
    QString windowClass;
    QString title;
    QString geometry;
    int display;
    NormalizedRect place;
};

const Term terms[] = {
    {QStringLiteral("org.tavik.BenchTermA.desktop"), QStringLiteral("TavikBenchTermA"), QStringLiteral("Bench term A"),
     QStringLiteral("60x15+700+620"), 0, NormalizedRect{0, 0.5, 0.33, 0.5}},
    {QStringLiteral("org.tavik.BenchTermB.desktop"), QStringLiteral("TavikBenchTermB"), QStringLiteral("Bench term B"),
     QStringLiteral("60x15+900+660"), 0, NormalizedRect{0.5, 0.5, 0.33, 0.5}},
    {QStringLiteral("org.tavik.BenchTermC.desktop"), QStringLiteral("TavikBenchTermC"), QStringLiteral("Bench term C"),
     QStringLiteral("60x15+1100+700"), 1, NormalizedRect{0.1, 0.1, 0.5, 0.5}},
};

void print(const char *what, const std::vector<double> &values)
{
    std::printf("  %-44s median %8.3f ms  p95 %8.3f ms  (min %.3f, max %.3f, n %zu)\n", what, median(values), percentile(values, 0.95),
                *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()), values.size());
}

struct Bench {
    RealWindowManagement session;
    X11SystemWorkspace real{session.display};
    TimedSystemWorkspace system{real};
    std::unique_ptr<WorkspaceService> service;
    RootStamps stamps;

    QList<xcb_window_t> windowsTitled(const QString &title) const
    {
        QList<xcb_window_t> windows;
        for (const xcb_window_t window : session.x11.clientList()) {
            if (session.x11.title(window) == title)
                windows.append(window);
        }
        return windows;
    }

    void stopTerms()
    {
        xcb_connection_t *c = session.x11.connection();
        for (const Term &term : terms) {
            for (const xcb_window_t window : windowsTitled(term.title)) {
                const auto cookie = xcb_get_property(c, 0, window, session.x11.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1);
                const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr), &std::free);
                if (reply && xcb_get_property_value_length(reply.get()) == 4)
                    ::kill(pid_t(*static_cast<const uint32_t *>(xcb_get_property_value(reply.get()))), SIGTERM);
            }
        }
        X11Fixture::waitFor([&] {
            for (const Term &term : terms) {
                if (!windowsTitled(term.title).isEmpty())
                    return false;
            }
            return true;
        });
    }

    //! The outer frame \a placement stands for, in root coordinates, with \a window's tolerance.
    Target targetOf(const WindowPlacement &placement, xcb_window_t window)
    {
        const QList<DisplayGeometry> displays = DisplayList::currentDisplays(session.screens);
        DisplayGeometry display = displays.first();
        for (const DisplayGeometry &candidate : displays) {
            if (candidate.id == placement.displayID)
                display = candidate;
        }
        const Rect frame =
            DisplayGeometry::clampFrame(placement.normalizedFrame.toFrame(display.visibleFrame), display.visibleFrame, Size{160, 100});
        const auto [x, y] = session.tolerance(window);
        return Target{QRect(int(std::lround(frame.minX())), int(std::lround(RealWindowManagement::primaryHeight - frame.maxY())),
                            int(std::lround(frame.width())), int(std::lround(frame.height()))),
                      int(x), int(y)};
    }

    //! wmctrl moving \a window (its frame \a frame) to \a target: spawn to frame there, in ms; -1 on failure.
    double wmctrl(xcb_window_t window, xcb_window_t frame, const Target &target)
    {
        const QSize client = target.frame.size().shrunkBy(*session.x11.frameExtents(window));
        QProcess process;
        const qint64 start = nowNs();
        process.start(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), QStringLiteral("0x%1").arg(window, 0, 16),
                                                 QStringLiteral("-e"),
                                                 QStringLiteral("0,%1,%2,%3,%4")
                                                     .arg(target.frame.x())
                                                     .arg(target.frame.y())
                                                     .arg(client.width())
                                                     .arg(client.height())});
        if (!process.waitForStarted(int(deadlineMs))) {
            std::fprintf(stderr, "tavik-workspace-bench: wmctrl did not start (is it installed? scripts/install-deps.sh)\n");
            return -1;
        }
        const qint64 at = stamps.firstAt(frame, target, start);
        if (!process.waitForFinished(int(deadlineMs)) || process.exitCode() != 0 || at < 0)
            return -1;
        return (at - start) / 1e6;
    }
};
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION")) {
        std::fprintf(stderr, "tavik-workspace-bench: run it inside scripts/test-session\n");
        return 2;
    }

    // Private desktop entries, set before GIO's first use (it reads the variables once).
    QTemporaryDir home;
    const QString applications = home.filePath(QStringLiteral("data/applications"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(home.filePath(QStringLiteral("system"))));
    QDir().mkpath(applications);
    for (const Term &term : terms) {
        QFile file(QDir(applications).filePath(term.id));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write("[Desktop Entry]\nType=Application\nName=" + term.title.toUtf8() + "\nStartupWMClass=" + term.windowClass.toUtf8()
                   + "\nExec=xterm -class " + term.windowClass.toUtf8() + " -T \"" + term.title.toUtf8() + "\" -geometry "
                   + term.geometry.toUtf8() + "\n");
    }

    Bench bench;
    if (!bench.session.x11.isConnected() || !bench.stamps.isReady()) {
        std::fprintf(stderr, "tavik-workspace-bench: no X display\n");
        return 1;
    }
    auto &windowManager = bench.session.make();
    X11Accessibility *ax = &bench.session.ax;
    bench.service = std::make_unique<WorkspaceService>(std::make_unique<ModelContext>(ModelContainerFactory::make(true)), windowManager,
                                                       bench.system, bench.session.scheduler, [ax] { return ax->isProcessTrusted(); });
    const QList<DisplayGeometry> displays = DisplayList::currentDisplays(bench.session.screens);
    if (displays.size() < 2) {
        std::fprintf(stderr, "tavik-workspace-bench: needs the session's two monitors\n");
        return 1;
    }
    QList<WorkspaceEntry> entries;
    QList<WindowPlacement> placements;
    for (const Term &term : terms) {
        entries.append({QUuid::createUuid(), WorkspaceEntryKind::application, term.title, term.id, std::nullopt});
        placements.append({QUuid::createUuid(), term.id, term.title, displays.at(term.display).id, term.place});
    }
    const auto workspace = bench.service->create(QStringLiteral("Bench"), entries, placements);
    bench.stopTerms();

    std::vector<double> entryPhases;
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int round = 0; round < warmUpRounds + rounds; ++round) {
        bench.system.startRound(int(entries.size()));
        std::optional<WorkspaceLaunchResult> result;
        QEventLoop loop;
        const qint64 start = nowNs();
        bench.service->launch(workspace, [&](const WorkspaceLaunchResult &r) {
            result = r;
            loop.quit();
        });
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        if (!result)
            loop.exec();
        if (!result || !result->issues.isEmpty() || result->restoredWindowCount != placements.size() || bench.system.firstPassAt < 0) {
            std::fprintf(stderr, "tavik-workspace-bench: round %d did not launch and place everything: %s\n", round,
                         result ? qPrintable(result->issues.join(u' ')) : "no result");
            bench.stopTerms();
            return 1;
        }
        const bool counted = round >= warmUpRounds;
        if (counted)
            entryPhases.push_back((bench.system.firstPassAt - start) / 1e6);

        for (qsizetype i = 0; i < placements.size(); ++i) {
            const QList<xcb_window_t> windows = bench.windowsTitled(terms[i].title);
            const xcb_window_t frame = windows.size() == 1 ? frameOf(bench.session.x11.connection(), windows.first()) : xcb_window_t(XCB_WINDOW_NONE);
            const qint64 mapped = frame ? bench.stamps.mappedAt(frame) : -1;
            const Target target = frame ? bench.targetOf(placements.at(i), windows.first()) : Target{};
            const qint64 placed = mapped >= 0 ? bench.stamps.firstAt(frame, target, mapped) : -1;
            Target away = target;
            away.frame.translate(40, 40);
            const double peer = placed >= 0 ? bench.wmctrl(windows.first(), frame, away) : -1;
            if (placed < 0 || peer < 0) {
                std::fprintf(stderr, "tavik-workspace-bench: round %d: %s was not seen mapped and placed, or wmctrl failed\n", round,
                             qPrintable(terms[i].title));
                bench.stopTerms();
                return 1;
            }
            if (counted) {
                ours.push_back((placed - mapped) / 1e6);
                theirs.push_back(peer);
            }
        }
        bench.stopTerms();
    }

    std::printf("workspace launch of three xterm entries with placements, %d rounds after %d of warm-up\n", rounds, warmUpRounds);
    print("entries phase (launch to first pass)", entryPhases);
    // The pauses alone make the bound, so every round must reach it; what the entries cost on top
    // is judged at the 95th percentile, as a loaded machine delays a round now and then.
    const double shortest = *std::min_element(entryPhases.begin(), entryPhases.end());
    const double high = percentile(entryPhases, 0.95);
    const bool entriesMet = shortest >= entryBoundMs && high <= entryBoundMs + entrySlackMs;
    std::printf("    target: every round at least %.0f ms, p95 at most %.0f ms over it: %s (shortest %.3f ms; p95 %.3f ms over, "
                "slowest %.3f ms over)\n",
                entryBoundMs, entrySlackMs, entriesMet ? "met" : "MISSED", shortest, high - entryBoundMs,
                *std::max_element(entryPhases.begin(), entryPhases.end()) - entryBoundMs);
    BenchGoals::record(QStringLiteral("workspace entries phase: every round ≥ %1 ms, p95 ≤ %2 ms over it").arg(entryBoundMs).arg(entrySlackMs),
                       QStringLiteral("shortest %1 ms, p95 +%2 ms").arg(shortest, 0, 'f', 1).arg(high - entryBoundMs, 0, 'f', 1), entriesMet);
    print("window map to frame at its place (tavikly)", ours);
    print("wmctrl -i -r ID -e, spawn to frame there", theirs);
    const double allowed = passIntervalMs + 2 * median(theirs);
    const bool placementMet = median(ours) <= allowed;
    std::printf("    target: tavikly median at most %.0f ms + 2 × wmctrl median = %.3f ms: %s (ratio %.3f of the allowance)\n", passIntervalMs,
                allowed, placementMet ? "met" : "MISSED", median(ours) / allowed);
    BenchGoals::record(QStringLiteral("workspace placement, map to frame placed ≤ %1 ms + 2× wmctrl").arg(passIntervalMs),
                       BenchGoals::ratio(median(ours) / allowed), placementMet);
    return 0;
}
