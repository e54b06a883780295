// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11Fixture.h"

#include "TestTime.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

#include <xcb/randr.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T>
Reply<T> adopt(T *reply)
{
    return Reply<T>(reply, &std::free);
}

constexpr std::chrono::milliseconds pollInterval{10};
// A sanitized client checks for leaks as it ends, which takes a while.
constexpr int stopTimeoutMs = scaledTimeoutMs(5000);

} // namespace

X11Fixture::X11Fixture()
{
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (screens.rem)
        m_root = screens.data->root;
}

X11Fixture::~X11Fixture()
{
    stopClients();
    xcb_disconnect(m_connection);
}

bool X11Fixture::isConnected() const
{
    return !xcb_connection_has_error(m_connection) && m_root != XCB_WINDOW_NONE;
}

xcb_window_t X11Fixture::startClient(const QString &program, const QStringList &arguments,
                                     std::chrono::milliseconds timeout)
{
    return launch(program, arguments, timeout, [this](qint64 pid) { return findWindowByPid(pid); });
}

xcb_window_t X11Fixture::launch(const QString &program, const QStringList &arguments,
                                std::chrono::milliseconds timeout,
                                const std::function<xcb_window_t(qint64 pid)> &find, bool keepOutput)
{
    if (!isConnected())
        return XCB_WINDOW_NONE;
    auto &process = m_children.emplace_back(std::make_unique<QProcess>());
    // The child's complaints belong in the test's output; what a test client prints for the
    // test is kept for printedLines().
    process->setProcessChannelMode(keepOutput ? QProcess::ForwardedErrorChannel : QProcess::ForwardedChannels);
    process->start(program, arguments);
    if (!process->waitForStarted(static_cast<int>(scaledTimeout(timeout).count()))) {
        qWarning("X11Fixture: %s did not start: %s", qPrintable(program),
                 qPrintable(process->errorString()));
        return XCB_WINDOW_NONE;
    }
    const qint64 pid = process->processId();
    xcb_window_t window = XCB_WINDOW_NONE;
    // Managed (in the client list), mapped inside its frame, and framed (extents set).
    const bool ready = waitFor(
        [&] {
            if (process->state() != QProcess::Running)
                return true;
            window = find(pid);
            return window != XCB_WINDOW_NONE && isViewable(window)
                && frameExtents(window).has_value();
        },
        timeout);
    if (!ready || process->state() != QProcess::Running) {
        qWarning("X11Fixture: no managed, mapped window from %s (pid %lld)", qPrintable(program),
                 pid);
        return XCB_WINDOW_NONE;
    }
    return window;
}

xcb_window_t X11Fixture::startTitledClient(const QString &program, const QStringList &arguments, const QString &title,
                                           std::chrono::milliseconds timeout)
{
    return launch(program, arguments, timeout, [this, title](qint64) { return findWindowByTitle(title); });
}

xcb_window_t X11Fixture::startXterm(const QStringList &arguments, std::chrono::milliseconds timeout)
{
    return startClient(QStringLiteral("xterm"), arguments, timeout);
}

xcb_window_t X11Fixture::startTestClient(const TestClientOptions &options,
                                         std::chrono::milliseconds timeout)
{
    const auto size = [](QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); };
    QStringList arguments;
    if (!options.title.isEmpty())
        arguments << QStringLiteral("--title") << options.title;
    if (!options.instance.isEmpty() || !options.className.isEmpty())
        arguments << QStringLiteral("--class") << options.instance + u',' + options.className;
    if (options.size)
        arguments << QStringLiteral("--size") << size(*options.size);
    if (options.position)
        arguments << QStringLiteral("--position")
                  << QStringLiteral("%1,%2").arg(options.position->x()).arg(options.position->y());
    if (options.minSize)
        arguments << QStringLiteral("--min") << size(*options.minSize);
    if (options.maxSize)
        arguments << QStringLiteral("--max") << size(*options.maxSize);
    if (options.increment)
        arguments << QStringLiteral("--increment") << size(*options.increment);
    if (options.baseSize)
        arguments << QStringLiteral("--base") << size(*options.baseSize);
    if (!options.type.isEmpty())
        arguments << QStringLiteral("--type") << options.type;
    if (options.fill)
        arguments << QStringLiteral("--fill") << QStringLiteral("%1").arg(*options.fill & 0xffffffu, 6, 16, QLatin1Char('0'));
    for (const auto &[type, file] : options.clipboardOffers)
        arguments << QStringLiteral("--offer") << type + u':' + file;
    using ClipboardOwner = TestClientOptions::ClipboardOwner;
    if (options.clipboardOwner != ClipboardOwner::window)
        arguments << QStringLiteral("--owner")
                  << QLatin1String(options.clipboardOwner == ClipboardOwner::hiddenWindow ? "hidden" : "alone");
    if (options.answerAfterMs > 0)
        arguments << QStringLiteral("--answer-after") << QString::number(options.answerAfterMs);
    if (options.incrAbove)
        arguments << QStringLiteral("--incr-above") << QString::number(*options.incrAbove);
    if (options.incrEveryMs > 0)
        arguments << QStringLiteral("--incr-every") << QString::number(options.incrEveryMs);
    if (options.incrStallAfter > 0)
        arguments << QStringLiteral("--incr-stall-after") << QString::number(options.incrStallAfter);
    if (!options.pasteTo.isEmpty())
        arguments << QStringLiteral("--paste-to") << options.pasteTo;
    if (!options.pasteType.isEmpty())
        arguments << QStringLiteral("--paste-type") << options.pasteType;
    if (options.printButtons)
        arguments << QStringLiteral("--print-buttons");
    if (options.clipboardOwner == ClipboardOwner::nothingShown)
        return launchClipboardOwner(arguments, timeout);
    if (!options.setPid) {
        // Without _NET_WM_PID the window can only be found by its title.
        arguments << QStringLiteral("--no-pid");
        const QString title = options.title.isEmpty() ? QStringLiteral("tavik-test-client")
                                                      : options.title;
        return launch(QStringLiteral(TAVIK_TEST_CLIENT), arguments, timeout,
                      [this, title](qint64) { return findWindowByTitle(title); });
    }
    return launch(QStringLiteral(TAVIK_TEST_CLIENT), arguments, timeout, [this](qint64 pid) { return findWindowByPid(pid); },
                  options.printButtons);
}

xcb_window_t X11Fixture::startDragSource(const QList<QUrl> &urls, const QRect &geometry, std::chrono::milliseconds timeout)
{
    QStringList arguments;
    for (const QUrl &url : urls)
        arguments << QStringLiteral("--url") << url.toString();
    arguments << QStringLiteral("--geometry")
              << QStringLiteral("%1,%2,%3,%4").arg(geometry.x()).arg(geometry.y()).arg(geometry.width()).arg(geometry.height());
    return launch(QStringLiteral(TAVIK_TEST_DRAG_SOURCE), arguments, timeout, [this](qint64 pid) { return findWindowByPid(pid); },
                  true);
}

xcb_window_t X11Fixture::launchClipboardOwner(const QStringList &arguments, std::chrono::milliseconds timeout)
{
    if (!isConnected())
        return XCB_WINDOW_NONE;
    const xcb_atom_t clipboard = atom("CLIPBOARD");
    const auto owner = [this, clipboard] {
        auto *reply = xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, clipboard), nullptr);
        const xcb_window_t window = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        return window;
    };
    const xcb_window_t before = owner();
    auto &process = m_children.emplace_back(std::make_unique<QProcess>());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QStringLiteral(TAVIK_TEST_CLIENT), arguments);
    if (!process->waitForStarted(static_cast<int>(scaledTimeout(timeout).count())))
        return XCB_WINDOW_NONE;
    // Nothing is shown to wait for: the client is ready once a window of a new owner holds CLIPBOARD.
    xcb_window_t window = XCB_WINDOW_NONE;
    const bool owned = waitFor(
        [&] {
            window = owner();
            return process->state() != QProcess::Running || (window != XCB_WINDOW_NONE && window != before);
        },
        timeout);
    if (!owned || process->state() != QProcess::Running) {
        qWarning("X11Fixture: the test client took no CLIPBOARD (pid %lld)", process->processId());
        return XCB_WINDOW_NONE;
    }
    return window;
}

bool X11Fixture::waitForCleanExit(qint64 pid, QString *why, std::chrono::milliseconds timeout)
{
    const auto found = std::find_if(m_children.cbegin(), m_children.cend(),
                                    [pid](const auto &process) { return process->processId() == pid; });
    if (found == m_children.cend()) {
        *why = QStringLiteral("no client of this fixture has pid %1").arg(pid);
        return false;
    }
    QProcess &process = **found;
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(static_cast<int>(scaledTimeout(timeout).count()))) {
        *why = QStringLiteral("still running");
        return false;
    }
    if (process.exitStatus() == QProcess::CrashExit) {
        *why = QStringLiteral("crashed: %1").arg(process.errorString());
        return false;
    }
    if (process.exitCode() != 0) {
        *why = QStringLiteral("exited with status %1").arg(process.exitCode());
        return false;
    }
    return true;
}

void X11Fixture::stopClients()
{
    for (const auto &process : m_children) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(stopTimeoutMs)) {
            process->kill();
            process->waitForFinished(stopTimeoutMs);
        }
    }
    m_children.clear();
}

bool X11Fixture::waitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(scaledTimeout(timeout));
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QTest::qWait(static_cast<int>(pollInterval.count()));
    }
    return true;
}

std::vector<xcb_window_t> X11Fixture::clientList() const
{
    const auto windows = cardinals(m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    return windows ? *windows : std::vector<xcb_window_t>{};
}

xcb_window_t X11Fixture::findWindowByPid(qint64 pid) const
{
    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    for (const xcb_window_t window : clientList()) {
        const auto value = cardinals(window, pidAtom, XCB_ATOM_CARDINAL);
        if (value && !value->empty() && value->front() == pid)
            return window;
    }
    return XCB_WINDOW_NONE;
}

qint64 X11Fixture::pid(xcb_window_t window) const
{
    const auto value = cardinals(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    return value && !value->empty() ? qint64(value->front()) : 0;
}

xcb_window_t X11Fixture::findWindowByTitle(const QString &title) const
{
    for (const xcb_window_t window : clientList()) {
        if (this->title(window) == title)
            return window;
    }
    return XCB_WINDOW_NONE;
}

QString X11Fixture::title(xcb_window_t window) const
{
    const auto read = [&](xcb_atom_t property, xcb_atom_t type) -> std::optional<QByteArray> {
        auto reply = adopt(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 4096),
            nullptr));
        if (!reply || reply->type != type || reply->format != 8)
            return std::nullopt;
        return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    };
    if (const auto name = read(atom("_NET_WM_NAME"), atom("UTF8_STRING")))
        return QString::fromUtf8(*name);
    if (const auto name = read(XCB_ATOM_WM_NAME, XCB_ATOM_STRING))
        return QString::fromLatin1(*name);
    return {};
}

bool X11Fixture::isViewable(xcb_window_t window) const
{
    auto reply = adopt(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

xcb_window_t X11Fixture::activeWindow() const
{
    const auto value = cardinals(m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    return value && !value->empty() ? value->front() : xcb_window_t(XCB_WINDOW_NONE);
}

std::vector<xcb_window_t> X11Fixture::stackingList() const
{
    const auto windows = cardinals(m_root, atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    return windows ? *windows : std::vector<xcb_window_t>{};
}

bool X11Fixture::isStackedAbove(xcb_window_t upper, xcb_window_t lower) const
{
    const std::vector<xcb_window_t> stacking = stackingList();
    const auto up = std::find(stacking.begin(), stacking.end(), upper);
    const auto low = std::find(stacking.begin(), stacking.end(), lower);
    return up != stacking.end() && low != stacking.end() && up > low;
}

std::optional<QRect> X11Fixture::clientGeometry(xcb_window_t window) const
{
    auto geometry = adopt(xcb_get_geometry_reply(
        m_connection, xcb_get_geometry(m_connection, window), nullptr));
    auto origin = adopt(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
    if (!geometry || !origin)
        return std::nullopt;
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

std::optional<QMargins> X11Fixture::frameExtents(xcb_window_t window) const
{
    const auto value = cardinals(window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    if (!value || value->size() != 4)
        return std::nullopt;
    // left, right, top, bottom
    const auto &v = *value;
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

std::optional<QRect> X11Fixture::frame(xcb_window_t window) const
{
    const auto client = clientGeometry(window);
    const auto extents = frameExtents(window);
    if (!client || !extents)
        return std::nullopt;
    return client->marginsAdded(*extents);
}

xcb_window_t X11Fixture::windowUnderPointer() const
{
    xcb_window_t window = m_root;
    for (;;) {
        const auto reply = adopt(xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, window), nullptr));
        if (!reply)
            return XCB_WINDOW_NONE;
        if (reply->child == XCB_WINDOW_NONE)
            return window;
        window = reply->child;
    }
}

bool X11Fixture::movePointerOnto(QPoint position, xcb_window_t window) const
{
    movePointerTo(position);
    return waitFor([&] { return windowUnderPointer() == window; });
}

std::optional<X11Fixture::NormalHints> X11Fixture::normalHints(xcb_window_t window) const
{
    xcb_size_hints_t hints{};
    if (!xcb_icccm_get_wm_normal_hints_reply(
            m_connection, xcb_icccm_get_wm_normal_hints(m_connection, window), &hints, nullptr))
        return std::nullopt;
    NormalHints result;
    if (hints.flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE)
        result.minSize = QSize(hints.min_width, hints.min_height);
    if (hints.flags & XCB_ICCCM_SIZE_HINT_P_MAX_SIZE)
        result.maxSize = QSize(hints.max_width, hints.max_height);
    if (hints.flags & XCB_ICCCM_SIZE_HINT_P_RESIZE_INC)
        result.increment = QSize(hints.width_inc, hints.height_inc);
    if (hints.flags & XCB_ICCCM_SIZE_HINT_BASE_SIZE)
        result.baseSize = QSize(hints.base_width, hints.base_height);
    result.userPosition = hints.flags & XCB_ICCCM_SIZE_HINT_US_POSITION;
    result.userSize = hints.flags & XCB_ICCCM_SIZE_HINT_US_SIZE;
    return result;
}

QList<X11Fixture::Monitor> X11Fixture::monitors() const
{
    QList<Monitor> result;
    auto reply = adopt(xcb_randr_get_monitors_reply(
        m_connection, xcb_randr_get_monitors(m_connection, m_root, 1), nullptr));
    if (!reply)
        return result;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t *info = it.data;
        auto name = adopt(xcb_get_atom_name_reply(
            m_connection, xcb_get_atom_name(m_connection, info->name), nullptr));
        result.append({name ? QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                                  xcb_get_atom_name_name_length(name.get()))
                            : QString(),
                       QRect(info->x, info->y, info->width, info->height), bool(info->primary)});
    }
    return result;
}

xcb_atom_t X11Fixture::atom(const char *name) const
{
    auto reply = adopt(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::optional<std::vector<uint32_t>> X11Fixture::cardinals(xcb_window_t window,
                                                           xcb_atom_t property,
                                                           xcb_atom_t type) const
{
    auto reply = adopt(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 1024),
        nullptr));
    if (!reply || reply->type != type || reply->format != 32)
        return std::nullopt;
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

void X11Fixture::sendToRoot(xcb_window_t window, const char *type, const std::array<uint32_t, 5> &data) const
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(type);
    std::copy(data.begin(), data.end(), event.data.data32);
    xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(m_connection);
}
