// SPDX-License-Identifier: GPL-3.0-or-later
// The real notch's motion in the running application, seen from outside as the user sees it,
// against a bare Qt Quick window animating a box of the same sizes along the same spring.
//
// Tavikly runs as a user who finished setup starts it (the modules onboarding preselects, the
// notch among them; its main window closed), on the renderer given (software unless told: what it
// picks on a software rasteriser, as under Xvfb), and so does the peer (tavik-bare-quick --notch,
// the same environment variable in both). The bench moves the pointer and clicks through XTest on
// its own X connection and reads, on that connection, every Damage report of the window that shows
// the motion (the notch's panel; the bare window), raw rectangles, each stamped by the server. A
// frame is the reports of one flush: reports less than 2 ms apart on the server's clock. Each step
// is timed from the server's time of the bench's action (a property changed on a window of the
// bench's own, sent in the same flush just before the XTest request) and ends after 500 ms with no
// report (or at 5 s); a step that shows nothing within 3 s counts 3 s and fails the run.
// Steps, each on both sides: the pointer moved onto the resting notch (the bare box) → the hover
// preview's first frame and the frames of that motion; a click on it → the pinned notch's first
// frame and its frames; the pointer moved away → the frames of the collapse. A state's first
// frame is the first report reaching beyond the box as it stood (the chrome drawn larger): the
// notch redraws its resting sides a few milliseconds after the pointer enters, before its chrome
// moves, and that first drawing of any kind is printed beside, without a goal. The peer's box takes
// the sizes of the notch's chrome (its input shapes at rest, in the preview and pinned, less
// their 8-point growth, read from the server on the warm-up round), moves along the notch's
// opening spring (NotchMotion's surfaceOpen: the chrome's conversion spring too) and fades its
// text in along it and out along the notch's fade.
// A warm-up round, then the rounds with the order of the two sides alternating; medians and 95th
// percentiles of both, the ratios beside their targets with MET or MISSED, each goal recorded
// for `make bench`'s closing table.
// Targets: pointer enter → the preview's first frame at most 1.25 × the bare window's (medians);
// click → the pinned first frame likewise; the p95 frame interval of each transition (hover, pin,
// collapse) at most 1.25 × the bare animation's.
// Usage: tavik-notch-motion-bench [--samples N] [--renderer software|opengl]  (inside scripts/test-session)
#include "../BenchGoals.h"
#include "../BenchStatistics.h"
#include "../NotchSession.h"
#include "../XDamage.h"

#include "NotchMotion.h"
#include "X11Fixture.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <xcb/xtest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
constexpr double targetRatio = 1.25;
constexpr qint64 firstFrameDeadlineMs = 3000;
constexpr qint64 quietMs = 500;
constexpr qint64 stepLimitMs = 5000;
constexpr uint32_t sameFrameMs = 2;
constexpr std::chrono::seconds showDeadline{30};

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "tavik-notch-motion-bench: %s; no figures\n", what);
    std::exit(1);
}

//! One step as the server saw it: its first frame after the action and the intervals between its frames (ms).
struct Step {
    bool shown = false;
    //! The first report of any drawing.
    double firstFrame = double(firstFrameDeadlineMs);
    //! The first report reaching beyond the box as it stood: the new state showing.
    double firstBeyond = double(firstFrameDeadlineMs);
    std::vector<double> intervals;
};

/*!
 * The bench's own connection: it acts through XTest, stamps each action with the server's time and
 * reads the Damage reports of the window it watches.
 */
class Watcher
{
public:
    Watcher()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            fail("no X display");
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        const std::optional<uint8_t> damage = XDamage::initialise(m_connection);
        if (!damage)
            fail("the X server has no DAMAGE extension");
        m_damageEvent = *damage;
        m_stamp = xcb_generate_id(m_connection);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, 0, m_stamp, m_root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_EVENT_MASK, &mask);
        const char name[] = "TAVIK_BENCH_STAMP";
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        m_stampAtom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_WM_NAME);
        std::free(atom);
        xcb_flush(m_connection);
    }
    ~Watcher() { xcb_disconnect(m_connection); }

    //! Reports of \a window's drawing from now on; once per window.
    void watch(xcb_window_t window)
    {
        if (std::find(m_watched.begin(), m_watched.end(), window) != m_watched.end())
            return;
        XDamage::watch(m_connection, window, XDamage::Level::rawRectangles);
        m_watched.push_back(window);
    }

    void movePointer(QPoint to)
    {
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(to.x()), int16_t(to.y()), 0);
    }
    void click()
    {
        xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    }

    /*!
     * Stamps the server's time, does \a act (XTest requests) in the same flush, and follows
     * \a window's Damage reports until they have been quiet for a while; \a before is where the
     * box stood (window coordinates), and drawing beyond it is the new state showing.
     */
    Step step(xcb_window_t window, const QRect &before, const std::function<void()> &act)
    {
        drain();
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_stamp, m_stampAtom, XCB_ATOM_STRING, 8, 0, nullptr);
        act();
        xcb_flush(m_connection);
        QElapsedTimer clock;
        clock.start();
        std::optional<uint32_t> start;
        std::optional<uint32_t> beyond;
        std::vector<uint32_t> frames;
        uint32_t lastReport = 0;
        qint64 lastArrival = 0;
        while (true) {
            // A window that never stops drawing ends the step at the limit all the same.
            const qint64 left = std::min(stepLimitMs - clock.elapsed(), frames.empty() ? firstFrameDeadlineMs - clock.elapsed()
                                                                                       : quietMs - (clock.elapsed() - lastArrival));
            xcb_generic_event_t *event = next(left);
            if (!event)
                break;
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_PROPERTY_NOTIFY) {
                const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
                if (property->window == m_stamp && !start)
                    start = property->time;
            } else if (type == m_damageEvent && start) {
                XDamage::NotifyEvent report{};
                std::memcpy(&report, event, sizeof report);
                if (report.drawable == window) {
                    if (qEnvironmentVariableIsSet("TAVIK_BENCH_TRACE"))
                        std::fprintf(stderr, "damage %x +%u ms %d,%d %dx%d\n", window, report.timestamp - *start, report.area.x,
                                     report.area.y, report.area.width, report.area.height);
                    const QRect area(report.area.x, report.area.y, report.area.width, report.area.height);
                    if (!beyond && !before.contains(area))
                        beyond = report.timestamp;
                    if (frames.empty() || report.timestamp - lastReport >= sameFrameMs)
                        frames.push_back(report.timestamp);
                    lastReport = report.timestamp;
                    lastArrival = clock.elapsed();
                }
            }
            std::free(event);
        }
        Step made;
        if (!start || frames.empty())
            return made;
        made.shown = true;
        made.firstFrame = double(frames.front() - *start);
        if (beyond)
            made.firstBeyond = double(*beyond - *start);
        else
            made.shown = false;
        for (size_t i = 1; i < frames.size(); ++i)
            made.intervals.push_back(double(frames[i] - frames[i - 1]));
        return made;
    }

private:
    //! Drops whatever has arrived, once the server has handled everything sent.
    void drain()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            std::free(event);
    }

    xcb_generic_event_t *next(qint64 waitMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (true) {
            if (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
                return event;
            const qint64 left = waitMs - clock.elapsed();
            if (left <= 0 || xcb_connection_has_error(m_connection))
                return nullptr;
            pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&descriptor, 1, int(left));
        }
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_window_t m_stamp = XCB_WINDOW_NONE;
    xcb_atom_t m_stampAtom = XCB_ATOM_NONE;
    uint8_t m_damageEvent = 0;
    std::vector<xcb_window_t> m_watched;
};

using NotchSession::Subject;

//! Where one side's box stands and where the pointer goes for each step, in root coordinates.
struct Side {
    xcb_window_t window = XCB_WINDOW_NONE;
    QPoint rest; //!< on the resting box
    QPoint preview; //!< on the hover preview, where the click goes
    QPoint away; //!< off the box and its window's drawn area
    QRect restBox; //!< the box at rest, in the window's coordinates
    QRect previewBox; //!< the box in the preview, in the window's coordinates
};

//! \a window's origin in root coordinates.
QPoint originOf(const X11Fixture &x11, xcb_window_t window)
{
    xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
        x11.connection(), xcb_translate_coordinates(x11.connection(), window, x11.root(), 0, 0), nullptr);
    const QPoint origin = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
    std::free(reply);
    return origin;
}

//! The one rectangle of \a window's input shape in root coordinates, or an empty one.
QRect inputShape(const X11Fixture &x11, xcb_window_t window)
{
    const QRect shape = NotchSession::inputShape(x11, window);
    return shape.isEmpty() ? shape : shape.translated(originOf(x11, window));
}

//! The chrome from its input shape: the shape is the chrome grown by 8 on each side, cut at the screen's top.
QRect chromeRectOf(const QRect &shape)
{
    return shape.adjusted(8, 0, -8, -8);
}

QSize chromeOf(const QRect &shape)
{
    return chromeRectOf(shape).size();
}

struct NotchShapes {
    QRect rest, hover, pinned;
};

//! Waits until \a window's input shape has stayed the same for a while and differs from \a other; that shape.
QRect settledShape(const X11Fixture &x11, xcb_window_t window, const QRect &other)
{
    QRect shape;
    QElapsedTimer still;
    still.start();
    const bool settled = X11Fixture::waitFor(
        [&] {
            const QRect now = inputShape(x11, window);
            if (now != shape) {
                shape = now;
                still.restart();
            }
            return !shape.isEmpty() && shape != other && still.elapsed() >= 600;
        },
        showDeadline);
    return settled ? shape : QRect();
}

/*!
 * Tavikly's notch at rest with its main window closed, and its shapes in each state, read by
 * walking it once (the warm-up's walk).
 */
std::pair<Side, NotchShapes> readyNotch(X11Fixture &x11, Watcher &watcher)
{
    const char *failure = nullptr;
    const std::optional<xcb_window_t> shell = NotchSession::panelWithMainWindowClosed(x11, showDeadline, &failure);
    if (!shell)
        fail(failure);
    const xcb_window_t panel = *shell;
    x11.movePointerTo(QPoint(0, 0));
    NotchShapes shapes;
    shapes.rest = settledShape(x11, panel, {});
    if (shapes.rest.isEmpty())
        fail("the notch never came to rest");
    x11.movePointerTo(shapes.rest.center());
    shapes.hover = settledShape(x11, panel, shapes.rest);
    if (shapes.hover.isEmpty())
        fail("the pointer over the notch showed no preview");
    x11.clickAt(shapes.hover.center());
    shapes.pinned = settledShape(x11, panel, shapes.hover);
    if (shapes.pinned.isEmpty())
        fail("a click did not pin the notch");
    const QPoint away(shapes.pinned.center().x(), shapes.pinned.bottom() + 80);
    x11.movePointerTo(away);
    if (settledShape(x11, panel, shapes.pinned) != shapes.rest)
        fail("the notch did not come back to rest");
    watcher.watch(panel);
    const QPoint origin = originOf(x11, panel);
    return {Side{panel, shapes.rest.center(), shapes.hover.center(), away, chromeRectOf(shapes.rest).translated(-origin),
                 chromeRectOf(shapes.hover).translated(-origin)},
            shapes};
}

//! The top centre of the monitor that is not the notch's (else of the notch's, below the notch).
QPoint peerPlace(const X11Fixture &x11, const NotchShapes &shapes)
{
    for (const X11Fixture::Monitor &monitor : x11.monitors()) {
        if (!monitor.geometry.contains(shapes.rest.center()))
            return {monitor.geometry.center().x(), monitor.geometry.top()};
    }
    return {shapes.rest.center().x(), shapes.pinned.bottom() + 200};
}

QString sizeText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QString curveText(const NotchCurve &curve)
{
    QStringList numbers;
    for (const QPointF &point : curve.easing.toCubicSpline())
        numbers << QString::number(point.x(), 'g', 6) << QString::number(point.y(), 'g', 6);
    return QString::number(curve.duration) + u':' + numbers.join(u',');
}

struct Figures {
    std::vector<double> enter, click; // to the new state's first frame
    std::vector<double> enterAny, clickAny; // to the first frame of any drawing
    std::vector<double> hover, pin, collapse; // frame intervals, pooled
    int failures = 0;
};

//! One round on one side: enter, click, leave; a step that showed nothing counts as a failure.
void round(Watcher &watcher, const Side &side, Figures &figures, bool counted)
{
    const Step enter = watcher.step(side.window, side.restBox, [&] { watcher.movePointer(side.rest); });
    const Step pin = watcher.step(side.window, side.previewBox, [&] {
        watcher.movePointer(side.preview);
        watcher.click();
    });
    // Collapsing draws only within the pinned box; any drawing counts.
    const Step collapse = watcher.step(side.window, {}, [&] { watcher.movePointer(side.away); });
    for (const Step *step : {&enter, &pin, &collapse})
        figures.failures += step->shown ? 0 : 1;
    if (!counted)
        return;
    figures.enter.push_back(enter.firstBeyond);
    figures.click.push_back(pin.firstBeyond);
    figures.enterAny.push_back(enter.firstFrame);
    figures.clickAny.push_back(pin.firstFrame);
    figures.hover.insert(figures.hover.end(), enter.intervals.begin(), enter.intervals.end());
    figures.pin.insert(figures.pin.end(), pin.intervals.begin(), pin.intervals.end());
    figures.collapse.insert(figures.collapse.end(), collapse.intervals.begin(), collapse.intervals.end());
}

//! One goal's line: both sides' median and p95, the ratio of \a byP95 or medians, the target and the verdict.
void judge(const char *goal, const std::vector<double> &ours, const std::vector<double> &peer, bool byP95)
{
    if (ours.empty() || peer.empty()) {
        std::printf("  %-34s no frames on one side (target <= %.2f x: MISSED)\n", goal, targetRatio);
        BenchGoals::record(QStringLiteral("notch %1 ≤ %2× bare window").arg(QLatin1String(goal)).arg(targetRatio), QStringLiteral("none"), false);
        return;
    }
    const double ratio = byP95 ? percentile(ours, 0.95) / percentile(peer, 0.95) : median(ours) / median(peer);
    const bool met = ratio <= targetRatio;
    std::printf("  %-34s ours median %6.1f ms p95 %6.1f ms (n %4zu) | bare median %6.1f ms p95 %6.1f ms (n %4zu) | %s ratio %.2f "
                "(target <= %.2f: %s)\n",
                goal, median(ours), percentile(ours, 0.95), ours.size(), median(peer), percentile(peer, 0.95), peer.size(),
                byP95 ? "p95" : "median", ratio, targetRatio, met ? "MET" : "MISSED");
    BenchGoals::record(QStringLiteral("notch %1 (%2) ≤ %3× bare window").arg(QLatin1String(goal), QLatin1String(byP95 ? "p95" : "median")).arg(targetRatio),
                       BenchGoals::ratio(ratio), met);
}
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption samplesOption(QStringLiteral("samples"), QStringLiteral("Rounds after the warm-up (at least 20)."),
                                           QStringLiteral("N"), QStringLiteral("20"));
    const QCommandLineOption rendererOption(QStringLiteral("renderer"),
                                            QStringLiteral("software (default; what Tavikly picks on a software rasteriser) or opengl."),
                                            QStringLiteral("NAME"), QStringLiteral("software"));
    parser.addOptions({samplesOption, rendererOption});
    parser.addHelpOption();
    parser.process(application);
    const int samples = std::max(20, parser.value(samplesOption).toInt());
    const QString renderer = parser.value(rendererOption);
    if (renderer != u"software" && renderer != u"opengl")
        fail("--renderer takes software or opengl");

    X11Fixture x11;
    if (!x11.isConnected())
        fail("no X display (run it inside scripts/test-session)");
    Watcher watcher;
    Subject tavikly(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}, renderer, true);
    if (!tavikly.isRunning())
        fail("Tavikly did not start");
    const auto [notch, shapes] = readyNotch(x11, watcher);

    const NotchCurve &spring = NotchMotion::curve(NotchMotion::Motion::surfaceOpen);
    const NotchCurve &fade = NotchMotion::curve(NotchMotion::Motion::fade);
    const QPoint place = peerPlace(x11, shapes);
    Subject bare(QStringLiteral(TAVIK_BARE_QUICK),
                 {QStringLiteral("--notch"),
                  QStringList{sizeText(chromeOf(shapes.rest)), sizeText(chromeOf(shapes.hover)), sizeText(chromeOf(shapes.pinned))}.join(u','),
                  QStringLiteral("--at"), QStringLiteral("%1,%2").arg(place.x()).arg(place.y()), QStringLiteral("--spring"), curveText(spring),
                  QStringLiteral("--fade"), curveText(fade)},
                 renderer, false);
    if (!bare.isRunning())
        fail("the bare window did not start");
    Side peer;
    if (!X11Fixture::waitFor([&] { return (peer.window = x11.findWindowByPid(bare.pid())) != XCB_WINDOW_NONE && x11.isViewable(peer.window); },
                             showDeadline))
        fail("the bare window did not show");
    // The box hangs from the middle of the window's top edge, wherever the window manager put it.
    const QPoint origin = originOf(x11, peer.window);
    const int middle = origin.x() + (chromeOf(shapes.pinned).width() + 32) / 2;
    peer.rest = QPoint(middle, origin.y() + chromeOf(shapes.rest).height() / 2);
    peer.preview = QPoint(middle, origin.y() + chromeOf(shapes.hover).height() / 2);
    peer.away = QPoint(middle, origin.y() + chromeOf(shapes.pinned).height() + 16 + 80);
    const auto boxAt = [&](QSize box) { return QRect(QPoint((chromeOf(shapes.pinned).width() + 32 - box.width()) / 2, 0), box); };
    peer.restBox = boxAt(chromeOf(shapes.rest));
    peer.previewBox = boxAt(chromeOf(shapes.hover));
    watcher.watch(peer.window);
    x11.movePointerTo(peer.away);

    Figures ours, theirs;
    for (int i = 0; i <= samples; ++i) {
        const bool counted = i > 0;
        if (i % 2 == 0) {
            round(watcher, notch, ours, counted);
            round(watcher, peer, theirs, counted);
        } else {
            round(watcher, peer, theirs, counted);
            round(watcher, notch, ours, counted);
        }
        if (!tavikly.isRunning() || !bare.isRunning())
            fail("a subject ended");
    }

    std::printf("Notch motion: Tavikly's notch against a bare Qt Quick window, %s renderer, %d rounds after a warm-up\n",
                qPrintable(renderer), samples);
    std::printf("  chrome at rest %s, preview %s, pinned %s; spring %d ms, fade %d ms; server-stamped Damage frames\n",
                qPrintable(sizeText(chromeOf(shapes.rest))), qPrintable(sizeText(chromeOf(shapes.hover))),
                qPrintable(sizeText(chromeOf(shapes.pinned))), spring.duration, fade.duration);
    judge("pointer enter -> preview's first frame", ours.enter, theirs.enter, false);
    judge("click -> pinned first frame", ours.click, theirs.click, false);
    std::printf("  (first drawing of any kind, no goal: after the pointer's entering ours %.1f ms, bare %.1f ms; after the click ours "
                "%.1f ms, bare %.1f ms)\n",
                median(ours.enterAny), median(theirs.enterAny), median(ours.clickAny), median(theirs.clickAny));
    judge("hover frame intervals", ours.hover, theirs.hover, true);
    judge("pin frame intervals", ours.pin, theirs.pin, true);
    judge("collapse frame intervals", ours.collapse, theirs.collapse, true);
    if (ours.failures + theirs.failures > 0) {
        std::printf("  steps that showed nothing within %lld ms (counted at that time): ours %d, bare %d\n", firstFrameDeadlineMs,
                    ours.failures, theirs.failures);
        return 1;
    }
    return 0;
}
