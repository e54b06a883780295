// SPDX-License-Identifier: GPL-3.0-or-later
// Now playing: how soon a track change of a real player shows in the notch, against how soon
// `playerctl metadata --follow` prints it. mpv with its MPRIS plugin plays a second of silence
// in a loop on the test session's bus. Tavikly runs as a user starts it (the launcher, private
// XDG folders, past setup with the modules setup preselects, the notch resting at the top of the
// screen), its main window closed and its notch pinned open on its home page, whose now-playing
// card draws the title. It runs with its accessibility bridge on, as under a screen reader: the
// bench finds the notch's parts over AT-SPI.
//
// Each change: the bench has mpv load its file anew under a new title over mpv's control socket,
// as a player moving to the next track; both clocks start as that command is written. mpv-mpris
// sends what changed every 100 ms, so each change waits a random part of that period first, as a
// user's changes fall, instead of every round locking to one phase of it.
// Ours: the notch's first frame showing the new title. The X server reports every drawing into
// the notch's window (DAMAGE, each rectangle with the server's time, on a connection and a thread
// of the bench's own); the first drawing into the title's area after which the server holds other
// pixels there than before the command is that frame, timed as its report is read. Nothing else
// draws into that area (the bench waits until it has stood still before each change), so other
// pixels there are the new title, at whatever point of its swap motion the frame caught it; a
// drawing that leaves the pixels as they were (a repaint) does not count. When a drawing of a
// later moment of the server's clock reached the area while the bench read it, the frame is timed
// when the read returned, so a frame is never timed early.
// Peer: `playerctl metadata --follow` running throughout, its line with the new title timed as
// the bench reads it on a thread of its own.
// For reference: the player's PropertiesChanged reaching a bus client of the bench's (the start
// of both paths), and from it playerctl's line, the title's accessible name changing in Tavikly
// (its model and bindings have the title) and the notch's frame. Qt's bridge says only which
// object's name changed; the bench asks the names once the frame is in, so no question reaches
// the application while a change is timed.
// Target: ours at most 1.5 x the peer, median and p95, over at least 20 changes after a warm-up.
// Both are timed on the same change, so there is no order to alternate.
// A run that times nothing (the app, the notch, the player or playerctl not seen) fails with a
// non-zero exit and says why.
//
// Usage: tavik-media-bench [--samples N]  (inside scripts/test-session; N at least 20, default 30)
#include "../BenchGoals.h"
#include "../BenchStatistics.h"
#include "../NewUserSettings.h"
#include "../XDamage.h"

#include "AtspiDriver.h"
#include "MpvSilence.h"
#include "PrivateXdgFolders.h"
#include "X11Fixture.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double targetRatio = 1.5;
constexpr int leastSamples = 20;
constexpr int warmUpChanges = 3;
constexpr auto changeDeadline = 5s;
//! Longer than any gap between the frames of the title's swap motion: the title has stood still.
constexpr auto stillFor = 200ms;
//! How often mpv-mpris sends what changed.
constexpr int playerBatchMs = 100;
const QString shellTitle = QStringLiteral("tavik-notch-shell");
const QString mpvBusName = QStringLiteral("org.mpris.MediaPlayer2.mpv");

//! Why the run cannot time anything; thrown so that every process started so far is stopped.
struct Failure {
    QString what;
};

[[noreturn]] void fail(const QString &what)
{
    throw Failure{what};
}

double msBetween(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

//! Waits until \a done holds, keeping Qt's events flowing; false when \a deadline passed first.
bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds deadline = 10s)
{
    return X11Fixture::waitFor(done, deadline);
}

/*!
 * When a line or signal carrying the awaited title first came; written by a watcher's thread,
 * read by the main one.
 */
class TitleStamp
{
public:
    void expect(const QString &title)
    {
        const std::lock_guard lock(m_mutex);
        m_expected = title;
        m_at.reset();
    }
    void note(const QString &title, Clock::time_point at)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_at && !m_expected.isEmpty() && title == m_expected)
            m_at = at;
    }
    [[nodiscard]] std::optional<Clock::time_point> at() const
    {
        const std::lock_guard lock(m_mutex);
        return m_at;
    }

private:
    mutable std::mutex m_mutex;
    QString m_expected;
    std::optional<Clock::time_point> m_at;
};

/*!
 * A D-Bus signal received on a connection and a thread of the bench's own, so that nothing the
 * main thread does delays it; each is handed on with the time it came.
 */
class SignalWatch : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const QDBusMessage &, Clock::time_point)>;

    SignalWatch(const QString &address, const QString &connectionName, Handler handler)
        : m_connectionName(connectionName)
        , m_handler(std::move(handler))
        , m_bus(QDBusConnection::connectToBus(address, connectionName))
    {
        moveToThread(&m_thread);
        m_thread.start();
    }
    ~SignalWatch() override
    {
        m_thread.quit();
        m_thread.wait();
        QDBusConnection::disconnectFromBus(m_connectionName);
    }

    [[nodiscard]] QDBusConnection &bus() { return m_bus; }
    bool listen(const QString &interface, const QString &member)
    {
        return m_bus.connect(QString(), QString(), interface, member, this, SLOT(handle(QDBusMessage)));
    }

public Q_SLOTS:
    void handle(const QDBusMessage &message) { m_handler(message, Clock::now()); }

private:
    QThread m_thread;
    QString m_connectionName;
    Handler m_handler;
    QDBusConnection m_bus;
};

//! The title a player's PropertiesChanged carries in its metadata, if it carries one.
std::optional<QString> playerTitle(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 || arguments.at(0).toString() != QLatin1String("org.mpris.MediaPlayer2.Player"))
        return std::nullopt;
    const QVariantMap changed = qdbus_cast<QVariantMap>(arguments.at(1));
    const auto metadata = changed.constFind(QStringLiteral("Metadata"));
    if (metadata == changed.constEnd())
        return std::nullopt;
    return qdbus_cast<QVariantMap>(*metadata).value(QStringLiteral("xesam:title")).toString();
}

/*!
 * A program's standard output read line by line on a thread of its own, each line stamped as it
 * is read; the program runs until this goes.
 */
class LineWatch
{
public:
    LineWatch(const QString &program, const QStringList &arguments)
    {
        std::promise<bool> started;
        std::future<bool> answer = started.get_future();
        m_thread = std::thread([this, program, arguments, started = std::move(started)]() mutable {
            run(program, arguments, started);
        });
        m_started = answer.get();
    }
    ~LineWatch()
    {
        m_stop = true;
        m_thread.join();
    }

    [[nodiscard]] bool isStarted() const { return m_started; }
    [[nodiscard]] int lines() const { return m_lines; }

    TitleStamp stamp;

private:
    void run(const QString &program, const QStringList &arguments, std::promise<bool> &started)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, arguments);
        started.set_value(process.waitForStarted(5000));
        QByteArray pending;
        while (!m_stop && process.state() == QProcess::Running) {
            if (!process.waitForReadyRead(100))
                continue;
            const Clock::time_point now = Clock::now();
            pending += process.readAllStandardOutput();
            for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
                stamp.note(QString::fromUtf8(pending.left(end)), now);
                pending.remove(0, end + 1);
                ++m_lines;
            }
        }
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }

    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_lines = 0;
    bool m_started = false;
};

/*!
 * The notch window's frames as the X server sees them: DAMAGE reports every drawing into the
 * window, with its rectangle and the server's time, on a connection and a thread of the bench's
 * own. Armed with the title's area, the first drawing into it after which the server holds other
 * pixels there than when it was armed is the frame.
 */
class FrameWatch
{
public:
    struct Frame {
        Clock::time_point at;
        //! A later drawing into the area came before its pixels were read: timed when the read returned.
        bool timedAtRead = false;
    };

    FrameWatch() { m_damageEvent = XDamage::initialise(m_x11.connection()); }
    ~FrameWatch()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    [[nodiscard]] bool hasDamage() const { return m_x11.isConnected() && m_damageEvent.has_value(); }

    //! Follows the drawing into \a window's \a area (window coordinates) from now on.
    void watch(xcb_window_t window, const QRect &area)
    {
        m_window = window;
        m_area = area;
        XDamage::watch(m_x11.connection(), window, XDamage::Level::rawRectangles);
        m_lastInArea = Clock::now().time_since_epoch().count();
        m_thread = std::thread([this] { run(); });
    }

    //! How long since drawing last touched the area.
    [[nodiscard]] Clock::duration stillSince() const { return Clock::now() - Clock::time_point(Clock::duration(m_lastInArea.load())); }
    [[nodiscard]] bool isBroken() const { return m_broken; }

    //! Keeps the area's pixels now as the ones a frame must change; false when they cannot be read.
    bool arm()
    {
        const std::optional<QByteArray> before = pixels();
        if (!before)
            return false;
        const std::lock_guard lock(m_mutex);
        m_before = *before;
        m_frame.reset();
        m_armed = true;
        return true;
    }
    [[nodiscard]] std::optional<Frame> frame() const
    {
        const std::lock_guard lock(m_mutex);
        return m_frame;
    }

private:
    //! The drawing \a event reports into the area, if it is one: its time on the server's clock (milliseconds).
    [[nodiscard]] std::optional<uint32_t> drawingInArea(const xcb_generic_event_t *event) const
    {
        if ((event->response_type & 0x7f) != *m_damageEvent)
            return std::nullopt;
        const auto *damage = reinterpret_cast<const XDamage::NotifyEvent *>(event);
        if (damage->drawable != m_window
            || !QRect(damage->area.x, damage->area.y, damage->area.width, damage->area.height).intersects(m_area))
            return std::nullopt;
        return damage->timestamp;
    }

    //! The area's pixels as the server holds them now (one request, safe from any thread).
    [[nodiscard]] std::optional<QByteArray> pixels() const
    {
        xcb_connection_t *connection = m_x11.connection();
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
            xcb_get_image_reply(connection,
                                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, int16_t(m_area.x()), int16_t(m_area.y()),
                                              uint16_t(m_area.width()), uint16_t(m_area.height()), ~0u),
                                nullptr),
            &std::free);
        if (!reply)
            return std::nullopt;
        return QByteArray(reinterpret_cast<const char *>(xcb_get_image_data(reply.get())), xcb_get_image_data_length(reply.get()));
    }

    void run()
    {
        xcb_connection_t *connection = m_x11.connection();
        while (!m_stop) {
            pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
            poll(&descriptor, 1, 50);
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
                const Clock::time_point now = Clock::now();
                const std::optional<uint32_t> drawn = drawingInArea(event);
                std::free(event);
                if (!drawn)
                    continue;
                m_lastInArea = now.time_since_epoch().count();
                check(now, *drawn);
            }
            if (xcb_connection_has_error(connection)) {
                m_broken = true;
                return;
            }
        }
    }

    /*!
     * After a drawing into the area, read at \a reported and done at \a drawnAt on the server's
     * clock: whether the area now holds other pixels.
     */
    void check(Clock::time_point reported, uint32_t drawnAt)
    {
        QByteArray before;
        {
            const std::lock_guard lock(m_mutex);
            if (!m_armed)
                return;
            before = m_before;
        }
        const std::optional<QByteArray> after = pixels();
        // What the server drew before it read the pixels is reported ahead of its answer. A frame
        // goes out as one burst of drawings within the same millisecond of the server's clock; a
        // drawing after that may be a later frame's, and the pixels read may be its.
        bool later = false;
        while (xcb_generic_event_t *event = xcb_poll_for_queued_event(m_x11.connection())) {
            if (const std::optional<uint32_t> drawn = drawingInArea(event))
                later = later || *drawn - drawnAt > laterFrameMs;
            std::free(event);
        }
        const Clock::time_point read = Clock::now();
        m_lastInArea = read.time_since_epoch().count();
        if (!after || *after == before)
            return;
        const std::lock_guard lock(m_mutex);
        if (m_armed) {
            m_frame = Frame{later ? read : reported, later};
            m_armed = false;
        }
    }

    //! Drawings this many milliseconds of the server's clock apart may belong to different frames.
    static constexpr uint32_t laterFrameMs = 1;

    X11Fixture m_x11;
    std::optional<uint8_t> m_damageEvent;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    QRect m_area;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_broken = false;
    std::atomic<Clock::rep> m_lastInArea = 0;
    mutable std::mutex m_mutex;
    QByteArray m_before;
    bool m_armed = false;
    std::optional<Frame> m_frame;
};

//! mpv's control socket: commands written at once, answers read and dropped.
class MpvControl
{
public:
    bool connect(const QString &path)
    {
        return waitFor([&] {
            m_socket.connectToServer(path);
            return m_socket.waitForConnected(500);
        });
    }
    //! Plays \a media anew under \a title, as a player moving to the next track; returns once the command is written.
    void playTitled(const QString &media, const QString &title)
    {
        m_socket.readAll();
        const QJsonObject command{{QStringLiteral("command"), QJsonArray{QStringLiteral("loadfile"), media, QStringLiteral("replace"),
                                                                         QStringLiteral("force-media-title=") + title}}};
        m_socket.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
        m_socket.waitForBytesWritten(1000);
    }

private:
    QLocalSocket m_socket;
};

//! Tavikly started as a user starts it, past setup, in folders of its own; stopped when this goes.
class RunningApp
{
public:
    explicit RunningApp(const QString &logPath)
        : m_logPath(logPath)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!PrivateXdgFolders::use(m_home, &environment))
            fail(QStringLiteral("cannot make Tavikly's folders"));
        // Its own renderer choice, as a user's start makes it.
        environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
        environment.remove(QStringLiteral("QSG_RHI_BACKEND"));
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        // The notch rests at the top of the screen, where the bench pins it open.
        if (!writeNewUserSettings(environment,
                                  [](AppSettings &settings) { settings.setVeskPresentationMode(VeskPresentationMode::persistent); }))
            fail(QStringLiteral("cannot write Tavikly's settings"));
        m_process.setProcessEnvironment(environment);
        m_process.setStandardOutputFile(logPath);
        m_process.setStandardErrorFile(logPath, QIODevice::Append);
        m_process.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")});
        if (!m_process.waitForStarted(10000))
            fail(QStringLiteral("Tavikly did not start"));
    }
    ~RunningApp()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    [[nodiscard]] qint64 pid() const { return m_process.processId(); }
    [[nodiscard]] bool isRunning() const { return m_process.state() == QProcess::Running; }
    //! The end of what it logged, for a failure's message.
    [[nodiscard]] QString logTail() const
    {
        QFile log(m_logPath);
        if (!log.open(QIODevice::ReadOnly))
            return {};
        const QList<QByteArray> lines = log.readAll().split('\n');
        return QString::fromUtf8(lines.mid(std::max<qsizetype>(0, lines.size() - 20)).join('\n'));
    }

private:
    QTemporaryDir m_home;
    QString m_logPath;
    QProcess m_process;
};

//! A top-level window of \a pid titled \a title that the window manager lists.
xcb_window_t windowOf(const X11Fixture &x11, qint64 pid, const QString &title)
{
    for (xcb_window_t window : x11.clientList()) {
        if (x11.pid(window) == pid && x11.title(window) == title)
            return window;
    }
    return XCB_WINDOW_NONE;
}

//! The notch's panel among the application's accessible windows.
AtspiDriver::Element shellOf(const AtspiDriver &atspi, const AtspiDriver::Element &app)
{
    for (const AtspiDriver::Element &window : atspi.children(app)) {
        if (atspi.name(window) == shellTitle)
            return window;
    }
    return {};
}

/*!
 * The application's accessible names as they change, each change stamped as it comes, on a
 * connection and a thread of the bench's own. Qt's bridge says only which object's name changed:
 * the names are asked afterwards, so that no question reaches the application while a change is
 * timed.
 */
class NameWatch
{
public:
    NameWatch(const AtspiDriver &atspi, const AtspiDriver::Element &app)
        : m_atspi(atspi)
        , m_app(app)
        , m_signals(a11yBusAddress(), QStringLiteral("tavik-media-bench-names"), [this](const QDBusMessage &message, Clock::time_point at) {
            const QList<QVariant> arguments = message.arguments();
            if (message.service() == m_app.service && !arguments.isEmpty()
                && arguments.at(0).toString() == QLatin1String("accessible-name")) {
                const std::lock_guard lock(m_mutex);
                m_changes.push_back({at, message.path()});
            }
        })
    {
        // Bridges send name changes only while someone listens for them.
        QDBusMessage registration = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
                                                                   QStringLiteral("/org/a11y/atspi/registry"),
                                                                   QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
        registration << QStringLiteral("object:property-change:accessible-name");
        m_listening = m_signals.listen(QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("PropertyChange"))
            && m_signals.bus().call(registration).type() != QDBusMessage::ErrorMessage;
    }

    [[nodiscard]] bool isListening() const { return m_listening; }
    //! Forgets the changes so far.
    void clear() { (void)take(); }
    //! When the first change since the last clear or look named an object \a title; the names are asked now.
    std::optional<Clock::time_point> namedAt(const QString &title)
    {
        for (const Change &change : take()) {
            if (m_atspi.name({m_app.service, change.path}) == title)
                return change.at;
        }
        return std::nullopt;
    }

private:
    struct Change {
        Clock::time_point at;
        QString path;
    };

    static QString a11yBusAddress()
    {
        QDBusInterface launcher(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
                                QDBusConnection::sessionBus());
        const QDBusReply<QString> address = launcher.call(QStringLiteral("GetAddress"));
        return address.isValid() ? address.value() : QString();
    }
    std::vector<Change> take()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_changes, {});
    }

    const AtspiDriver &m_atspi;
    AtspiDriver::Element m_app;
    std::mutex m_mutex;
    std::vector<Change> m_changes;
    bool m_listening = false;
    SignalWatch m_signals;
};

/*!
 * Where the home page's title shows, on the screen: the button named \a title that is wider than
 * tall (the cover beside it, a square, bears the same name). Nothing while there is none.
 */
std::optional<QRect> titleOnScreen(const AtspiDriver &atspi, const AtspiDriver::Element &element, const QString &title)
{
    if (!element.isValid())
        return std::nullopt;
    if (atspi.name(element) == title && atspi.roleName(element) == QLatin1String("push button") && atspi.isShowing(element)) {
        const std::optional<QRect> extents = atspi.extents(element);
        if (extents && extents->width() > extents->height())
            return extents;
    }
    for (const AtspiDriver::Element &child : atspi.children(element)) {
        if (const std::optional<QRect> found = titleOnScreen(atspi, child, title))
            return found;
    }
    return std::nullopt;
}

/*!
 * Pins the resting notch open by pressing it, as a screen reader presses it, until its home page
 * shows \a title; where it shows, on the screen.
 */
QRect pinOnHomePage(const AtspiDriver &atspi, const AtspiDriver::Element &app, const QString &title)
{
    // An activation of another window that the application learns of after the press closes
    // the notch it pinned: press again, as a user would.
    for (int attempt = 0; attempt < 3; ++attempt) {
        AtspiDriver::Element slot;
        if (!waitFor([&] { return (slot = atspi.find(shellOf(atspi, app), QString(), QStringLiteral("Open Tavikly Notch"))).isValid(); }))
            fail(QStringLiteral("the resting notch was not found over accessibility"));
        if (!atspi.doAction(slot, QStringLiteral("Press")))
            fail(QStringLiteral("the resting notch could not be pressed"));
        // The notch opens with motion: the title's place counts once two readings a moment apart agree.
        std::optional<QRect> shown;
        std::optional<QRect> before;
        const bool settled = waitFor(
            [&] {
                before = std::exchange(shown, titleOnScreen(atspi, shellOf(atspi, app), title));
                if (shown && shown == before)
                    return true;
                QThread::msleep(100);
                return false;
            },
            5s);
        if (settled)
            return *shown;
    }
    fail(QStringLiteral("the pinned notch showed no title \"%1\" on its home page").arg(title));
}

struct Round {
    double frame = 0;
    double printed = 0;
    std::optional<double> signal;
    std::optional<double> named;
    bool frameTimedAtRead = false;
};

void printFigure(const char *name, const std::vector<double> &values)
{
    std::printf("  %-58s median %7.1f ms   p95 %7.1f ms   (n=%zu)\n", name, median(values), percentile(values, 0.95), values.size());
}

const char *verdict(double ratio)
{
    return ratio <= targetRatio ? "MET" : "MISSED";
}

void report(const std::vector<Round> &rounds)
{
    std::vector<double> ours;
    std::vector<double> peer;
    std::vector<double> signal;
    std::vector<double> printedAfterSignal;
    std::vector<double> namedAfterSignal;
    std::vector<double> frameAfterSignal;
    int timedAtRead = 0;
    for (const Round &round : rounds) {
        ours.push_back(round.frame);
        peer.push_back(round.printed);
        timedAtRead += round.frameTimedAtRead ? 1 : 0;
        if (!round.signal)
            continue;
        signal.push_back(*round.signal);
        printedAfterSignal.push_back(round.printed - *round.signal);
        frameAfterSignal.push_back(round.frame - *round.signal);
        if (round.named)
            namedAfterSignal.push_back(*round.named - *round.signal);
    }
    std::printf("From the command to mpv (loadfile under a new title), %zu changes after %d warm-up ones:\n", rounds.size(), warmUpChanges);
    printFigure("ours: the notch's first frame showing the new title", ours);
    printFigure("peer: playerctl metadata --follow prints it", peer);
    const double medianRatio = median(ours) / median(peer);
    const double p95Ratio = percentile(ours, 0.95) / percentile(peer, 0.95);
    std::printf("  ratio ours / peer: median %.2f  target <= %.2f  %s;  p95 %.2f  target <= %.2f  %s\n", medianRatio, targetRatio,
                verdict(medianRatio), p95Ratio, targetRatio, verdict(p95Ratio));
    BenchGoals::record(QStringLiteral("now playing, command to the notch's first frame, median ≤ %1× playerctl").arg(targetRatio),
                       BenchGoals::ratio(medianRatio), medianRatio <= targetRatio);
    BenchGoals::record(QStringLiteral("now playing, command to the notch's first frame, p95 ≤ %1× playerctl").arg(targetRatio),
                       BenchGoals::ratio(p95Ratio), p95Ratio <= targetRatio);
    std::printf("For reference:\n");
    if (!signal.empty()) {
        printFigure("the player's signal at a bus client, from the command", signal);
        printFigure("playerctl prints the title, from that signal", printedAfterSignal);
        if (!namedAfterSignal.empty())
            printFigure("the title's accessible name changes, from that signal", namedAfterSignal);
        printFigure("the notch's first frame showing it, from that signal", frameAfterSignal);
    }
    if (signal.size() < rounds.size() || namedAfterSignal.size() < signal.size())
        std::printf("  (not seen: the player's signal %zu times, the name change %zu times)\n", rounds.size() - signal.size(),
                    signal.size() - namedAfterSignal.size());
    std::printf("  frames timed when the pixels were read, a later drawing having come meanwhile: %d of %zu\n", timedAtRead, rounds.size());
}

int run(int samples)
{
    X11Fixture x11;
    if (!x11.isConnected() || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        fail(QStringLiteral("no X display or session bus: run it inside scripts/test-session"));
    FrameWatch frames;
    if (!frames.hasDamage())
        fail(QStringLiteral("the X server has no DAMAGE extension, so no frame can be seen"));
    if (!MpvSilence::isInstalled())
        fail(QStringLiteral("mpv with mpv-mpris is not installed (scripts/install-deps.sh)"));
    const QString playerctl = QStandardPaths::findExecutable(QStringLiteral("playerctl"));
    if (playerctl.isEmpty())
        fail(QStringLiteral("playerctl is not installed (scripts/install-deps.sh)"));

    QTemporaryDir work;
    int change = 0;
    const auto titleOf = [](int number) { return QStringLiteral("Bench track %1").arg(number); };
    MpvSilence player;
    if (!player.start(work.path(), titleOf(change)))
        fail(QStringLiteral("mpv did not start"));
    MpvControl control;
    if (!control.connect(player.socketPath()))
        fail(QStringLiteral("mpv's control socket did not open"));
    QDBusConnectionInterface *busNames = QDBusConnection::sessionBus().interface();
    if (!waitFor([&] { return busNames->isServiceRegistered(mpvBusName).value(); }, 20s))
        fail(QStringLiteral("mpv's player did not come on the bus"));

    RunningApp app(work.filePath(QStringLiteral("tavikly.log")));
    const auto appFailed = [&](const QString &what) {
        fail(app.isRunning() ? what : what + QStringLiteral("; Tavikly ended. Its log ends:\n") + app.logTail());
    };
    // Past setup the main window opens; closed, as a user leaves it, it cannot take the
    // activation that would close the pinned notch.
    xcb_window_t mainWindow = XCB_WINDOW_NONE;
    if (!waitFor([&] { return (mainWindow = windowOf(x11, app.pid(), QStringLiteral("Tavikly"))) && x11.isViewable(mainWindow); }, 30s))
        appFailed(QStringLiteral("Tavikly's main window did not show"));
    x11.sendToRoot(mainWindow, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2, 0, 0, 0});
    if (!waitFor([&] { return !x11.isViewable(mainWindow); }))
        appFailed(QStringLiteral("Tavikly's main window did not close"));
    xcb_window_t panel = XCB_WINDOW_NONE;
    if (!waitFor([&] { return (panel = windowOf(x11, app.pid(), shellTitle)) != XCB_WINDOW_NONE; }))
        appFailed(QStringLiteral("no notch panel came"));

    AtspiDriver atspi;
    if (!atspi.isConnected())
        fail(QStringLiteral("no accessibility bus: ") + atspi.error());
    const AtspiDriver::Element root = atspi.applicationOf(app.pid());
    if (!root.isValid())
        appFailed(QStringLiteral("Tavikly did not show on the accessibility bus"));
    const QRect onScreen = pinOnHomePage(atspi, root, titleOf(change));
    const std::optional<QRect> panelFrame = x11.clientGeometry(panel);
    if (!panelFrame)
        fail(QStringLiteral("the notch panel's place could not be read"));
    const QRect titleArea = onScreen.translated(-panelFrame->topLeft());
    frames.watch(panel, titleArea);

    // The watchers, each on a connection and a thread of its own.
    qDBusRegisterMetaType<QVariantMap>();
    TitleStamp busSignal;
    SignalWatch playerSignals(QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")), QStringLiteral("tavik-media-bench-player"),
                              [&busSignal](const QDBusMessage &message, Clock::time_point at) {
                                  if (const std::optional<QString> title = playerTitle(message))
                                      busSignal.note(*title, at);
                              });
    if (!playerSignals.listen(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged")))
        fail(QStringLiteral("cannot follow the player's signals"));
    NameWatch names(atspi, root);
    if (!names.isListening())
        fail(QStringLiteral("cannot follow accessible name changes"));
    LineWatch printer(playerctl, {QStringLiteral("--player=mpv"), QStringLiteral("metadata"), QStringLiteral("--follow"),
                                  QStringLiteral("--format"), QStringLiteral("{{title}}")});
    if (!printer.isStarted())
        fail(QStringLiteral("playerctl did not start"));
    if (!waitFor([&] { return printer.lines() > 0; }))
        fail(QStringLiteral("playerctl printed nothing"));

    std::printf("tavik-media-bench: mpv %lld (mpv-mpris) plays a second of silence in a loop; Tavikly %lld, the launcher past setup "
                "with the modules setup preselects, its notch pinned open on its home page; the machine may be shared, figures are "
                "medians and p95\n\n",
                qlonglong(player.processId()), qlonglong(app.pid()));
    std::fflush(stdout);

    std::vector<Round> rounds;
    std::mt19937 phases(78);
    std::uniform_int_distribution<int> phase(0, playerBatchMs - 1);
    for (int i = -warmUpChanges; i < samples; ++i) {
        const QString title = titleOf(++change);
        if (!waitFor([&] { return frames.stillSince() >= stillFor; }, changeDeadline))
            fail(QStringLiteral("the title's area in the notch never stood still for %1 ms").arg(stillFor.count()));
        // A random phase of the player's batching.
        std::this_thread::sleep_for(std::chrono::milliseconds(phase(phases)));
        for (TitleStamp *stamp : {&busSignal, &printer.stamp})
            stamp->expect(title);
        if (!frames.arm())
            appFailed(QStringLiteral("the notch's pixels could not be read (is it still pinned open?)"));
        names.clear();
        const Clock::time_point start = Clock::now();
        control.playTitled(player.mediaPath(), title);
        const bool seen = waitFor([&] { return frames.frame() && printer.stamp.at(); }, changeDeadline);
        if (!seen || frames.isBroken()) {
            appFailed(QStringLiteral("change %1 to \"%2\" was not seen within %3 s: notch frame %4, playerctl %5, player's signal %6")
                          .arg(i + warmUpChanges + 1)
                          .arg(title)
                          .arg(std::chrono::seconds(changeDeadline).count())
                          .arg(frames.frame() ? "seen" : "not seen", printer.stamp.at() ? "seen" : "not seen",
                               busSignal.at() ? "seen" : "not seen"));
        }
        // The reference points normally come before the frame; a moment more for one running late.
        waitFor([&] { return busSignal.at().has_value(); }, 1s);
        // Asked once the frame is in: the title's objects are still there, fading out or in.
        std::optional<Clock::time_point> named;
        waitFor([&] { return (named = names.namedAt(title)).has_value(); }, 1s);
        if (i < 0)
            continue;
        Round round;
        round.frame = msBetween(start, frames.frame()->at);
        round.frameTimedAtRead = frames.frame()->timedAtRead;
        round.printed = msBetween(start, *printer.stamp.at());
        if (const auto at = busSignal.at())
            round.signal = msBetween(start, *at);
        if (named)
            round.named = msBetween(start, *named);
        rounds.push_back(round);
    }

    report(rounds);
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A track change in mpv until the notch draws it, against playerctl printing it."));
    parser.addHelpOption();
    const QCommandLineOption samplesOption(QStringLiteral("samples"),
                                           QStringLiteral("Track changes timed, at least %1 (default 30).").arg(leastSamples),
                                           QStringLiteral("N"), QStringLiteral("30"));
    parser.addOption(samplesOption);
    parser.process(application);
    try {
        return run(std::max(leastSamples, parser.value(samplesOption).toInt()));
    } catch (const Failure &failure) {
        std::fprintf(stderr, "tavik-media-bench: %s\n", qPrintable(failure.what));
        return 1;
    }
}

#include "MediaBench.moc"
