// SPDX-License-Identifier: GPL-3.0-or-later
// Frames read, written and read back once the window manager has acted.
#include "accessibility/X11AccessibilityPrivate_p.h"

#include "xcb/RandrPrimaryOrigin.h"
#include "xcb/XcbProperties.h"
#include "xcb/XcbWindows.h"

#include <cmath>

namespace
{
// Once the window manager has configured a window, a frame that holds this long is final.
constexpr std::chrono::milliseconds settleTime{10};
// The longest pause between two reads while waiting for the window manager; data arriving on the
// connection ends it sooner.
constexpr std::chrono::milliseconds settlePoll{1};
// An expectation nobody read back in this time belongs to an old write.
constexpr std::chrono::seconds expectationLifetime{2};

// _NET_MOVERESIZE_WINDOW: north-west gravity, which fields are given, and "from a pager" as source.
constexpr uint32_t gravityNorthWest = 1;
// Bits 8 to 11 say which of x, y, width and height are given. Fields without their bit are ignored
// by the window manager.
constexpr uint32_t moveFlags = (1u << 8) | (1u << 9);
constexpr uint32_t sizeFlags = (1u << 10) | (1u << 11);
constexpr uint32_t sourcePager = 2u << 12;

//! What openbox (and ICCCM) make of a requested client size under the window's size hints.
QSize constrainedSize(QSize size, const xcb_size_hints_t &hints)
{
    const bool hasBase = hints.flags & XCB_ICCCM_SIZE_HINT_BASE_SIZE;
    const bool hasMin = hints.flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE;
    // The base size falls back to the minimum size and the minimum to the base, so a window that
    // sets only one of them is still measured from it.
    const int baseW = hasBase ? hints.base_width : (hasMin ? hints.min_width : 0);
    const int baseH = hasBase ? hints.base_height : (hasMin ? hints.min_height : 0);
    const int minW = hasMin ? hints.min_width : baseW;
    const int minH = hasMin ? hints.min_height : baseH;
    const int incW = (hints.flags & XCB_ICCCM_SIZE_HINT_P_RESIZE_INC) && hints.width_inc > 0 ? hints.width_inc : 1;
    const int incH = (hints.flags & XCB_ICCCM_SIZE_HINT_P_RESIZE_INC) && hints.height_inc > 0 ? hints.height_inc : 1;
    int w = size.width();
    int h = size.height();
    // The maximum is applied before the minimum, so the minimum wins when the two contradict each
    // other.
    if (hints.flags & XCB_ICCCM_SIZE_HINT_P_MAX_SIZE) {
        w = std::min(w, int(hints.max_width));
        h = std::min(h, int(hints.max_height));
    }
    w = std::max(w, minW);
    h = std::max(h, minH);
    // From here w and h count whole increments, not pixels. With a base of 4 and an increment of
    // 10, a width of 87 gives 83 / 10 = 8, and the return turns that into 8 * 10 + 4 = 84.
    w = (w - baseW) / incW;
    h = (h - baseH) / incH;
    if (baseW + w < 1)
        w = 1 - baseW;
    if (baseH + h < 1)
        h = 1 - baseH;
    return QSize(w * incW + baseW, h * incH + baseH);
}
} // namespace

auto X11Accessibility::Private::requestFrame(xcb_window_t window, int extras, int factParts, bool fresh, bool askOwner) -> FrameCookies
{
    FrameCookies c;
    c.window = window;
    c.extras = extras;
    // Extents are always included, because the outer rectangle cannot be worked out without them.
    c.factParts = factParts | factExtents | ((extras & withStateAndHints) ? partState | factHints : 0);
    c.fresh = fresh;
    subscribe(window);
    c.facts = requestFacts(window, c.factParts, fresh, askOwner);
    c.geometry = xcb_get_geometry(connection, window);
    c.sequence = c.geometry.sequence;
    // A window's geometry is relative to its parent, which may be the window manager's frame.
    // Translating the client's own corner gives its place on the root instead.
    c.origin = xcb_translate_coordinates(connection, window, root, 0, 0);
    if ((extras & withOrigin) && hasRandr) {
        if (!fresh && kept.primaryOrigin)
            c.keptOrigin = kept.primaryOrigin;
        else
            c.monitors = xcb_randr_get_monitors(connection, root, 1);
    }
    return c;
}

std::optional<FrameRead> X11Accessibility::Private::collectFrame(const FrameCookies &c, Clock::time_point deadline, WindowFacts *factsOut)
{
    // The requests went out together, so waiting for them in turn costs about one round trip, and
    // all of them share one deadline.
    auto geometry = Xcb::await<xcb_get_geometry_reply_t>(connection, c.geometry, deadline);
    auto origin = Xcb::await<xcb_translate_coordinates_reply_t>(connection, c.origin, deadline);
    const WindowFacts facts = collectFacts(c.facts, deadline);
    if (factsOut) {
        *factsOut = facts;
        // Facts that were all kept say nothing of whether the window still exists: the frame does.
        if (!c.facts.asked && (!geometry || !origin))
            factsOut->props.valid = false;
    }
    FrameRead frame;
    if (c.monitors) {
        auto monitors = Xcb::await<xcb_randr_get_monitors_reply_t>(connection, *c.monitors, deadline);
        // An absent reply still gives this frame an origin, but keepOrigin() does not keep it for
        // later reads.
        frame.primaryOrigin = randrPrimaryOrigin(monitors.get());
        keepOrigin(monitors.get(), c.monitors->sequence);
    } else if (c.keptOrigin) {
        frame.primaryOrigin = *c.keptOrigin;
    }
    if (!geometry || !origin) {
        lose(c.window); // gone, or not answering in time
        return std::nullopt;
    }
    // Kept parts were current when the geometry was asked for; if an event about them came
    // with the answers they may not belong with it, so all of it is read again.
    const int keptParts = c.factParts & ~c.facts.asked;
    // If extents (256), hints (128) and state (2) were needed and only the state was asked for,
    // keptParts is 384. A fresh read used nothing kept and skips this check.
    if (!c.fresh && (keptParts || c.keptOrigin)) {
        drainEvents();
        const WindowFacts *held = keptFacts(c.window, c.facts.askOwner);
        // The kept origin must be unchanged and the entry must still hold every part that was
        // reused. Otherwise the read is repeated with fresh set, which cannot come back here, so
        // it happens at most once and within the same deadline.
        const bool stillKept = (!c.keptOrigin || kept.primaryOrigin == c.keptOrigin) && (!keptParts || (held && (held->parts & keptParts) == keptParts));
        if (!stillKept)
            return collectFrame(requestFrame(c.window, c.extras, c.factParts, true, c.facts.askOwner), deadline, factsOut);
    }
    if (c.extras & withStateAndHints) {
        frame.states = facts.props.states;
        frame.hints = facts.hints;
    }
    frame.decorations = facts.decorations;
    frame.shadows = facts.shadows;
    const QRect client(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    // A client of 800x600 at (100, 120) with decorations of 1 left, 20 top, 1 right and 1 bottom
    // gives an outer frame of 802x621 at (99, 100). With shadows of 10 on each side and no
    // decorations it gives 780x580 at (110, 130).
    frame.outer = client.marginsAdded(frame.decorations).marginsRemoved(frame.shadows);
    // The size is kept only beside facts that are kept, and under the geometry request's own
    // sequence, since the facts may come from earlier requests.
    if (const auto it = kept.windows.find(c.window); it != kept.windows.end()) {
        it->second.outerSize = frame.outer.size();
        it->second.sizeSequence = c.sequence;
    }
    return frame;
}

std::optional<FrameRead> X11Accessibility::Private::readFrame(xcb_window_t window, Clock::time_point deadline, int extras, bool fresh,
                                                              int factParts)
{
    // A window's first read asks for its whole attribute set: the next reads of it are kept.
    drainEvents();
    return collectFrame(requestFrame(window, extras, factParts, fresh), deadline);
}

std::optional<QSize> X11Accessibility::Private::keptOuterSize(xcb_window_t window)
{
    drainEvents();
    const WindowFacts *held = keptFacts(window);
    // The size may be empty although the extents are held: a configure notice or a write clears it
    // alone.
    return held && (held->parts & factExtents) ? held->outerSize : std::nullopt;
}

xcb_window_t X11Accessibility::Private::frameWindow(xcb_window_t window, Clock::time_point deadline)
{
    return Xcb::topLevels(connection, root, {window}, deadline).front();
}

void X11Accessibility::Private::keepOrigin(const xcb_randr_get_monitors_reply_t *reply, unsigned int sequence)
{
    if (!reply)
        return;
    kept.primaryOrigin = randrPrimaryOrigin(reply);
    kept.originSequence = sequence;
}

std::optional<FrameRead> X11Accessibility::Private::settledFrame(xcb_window_t window, Clock::time_point deadline)
{
    auto it = expectations.find(window);
    if (it != expectations.end() && Clock::now() - it->second.written > expectationLifetime) {
        expectations.erase(it);
        it = expectations.end();
    }
    // With no write outstanding there is nothing to wait for, and an ordinary read, which may use
    // kept facts, will do.
    if (it == expectations.end())
        return readFrame(window, deadline);
    std::optional<QRect> previous;
    std::optional<FrameRead> frame;
    for (;;) {
        drainEvents();
        // A real read of all the frame is made of, and only that: these reads race the window
        // manager's work.
        frame = readFrame(window, deadline, withOrigin, true, factExtents);
        if (!frame)
            break;
        const Expectation &expectation = it->second;
        // A part that was not written is taken from the frame just read and so always matches.
        // After a position write alone, only the corner decides.
        const QRect expected(expectation.topLeft.value_or(frame->outer.topLeft()), expectation.outerSize.value_or(frame->outer.size()));
        const auto now = Clock::now();
        if (frame->outer == expected || now >= deadline)
            break;
        // The window manager may settle on another frame than the one asked for. It is accepted
        // once a configure notice has come, two reads in a row agree and settleTime has passed
        // since the last notice; without a notice the loop runs on to the deadline.
        if (expectation.sawConfigure && previous == frame->outer && now - expectation.lastConfigure >= settleTime)
            break;
        previous = frame->outer;
        // Events read in while waiting for the replies are already queued: look again at once.
        if (drainEvents() == 0)
            Xcb::waitReadable(connection, std::min(deadline, now + settlePoll));
    }
    expectations.erase(window);
    return frame;
}

Expectation &X11Accessibility::Private::expectationFor(xcb_window_t window, Clock::time_point deadline)
{
    auto it = expectations.find(window);
    if (it == expectations.end()) {
        Expectation expectation;
        if (!watched.contains(window)) {
            // Configure notifications tell when the window manager has acted on a write.
            const xcb_window_t frame = frameWindow(window, deadline);
            const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            subscribe(window);
            // When the client has no separate frame, selecting here would replace its clientEvents
            // mask with one lacking property changes, and kept properties would go stale.
            if (frame != XCB_WINDOW_NONE && frame != window)
                xcb_change_window_attributes(connection, frame, XCB_CW_EVENT_MASK, &mask);
            watched.insert(window, frame);
        }
        expectation.frame = watched.value(window);
        it = expectations.emplace(window, expectation).first;
    }
    // Each write restarts the wait, but the corner or size expected from an earlier write stays,
    // so a position write followed by a size write waits for both.
    it->second.written = Clock::now();
    it->second.sawConfigure = false;
    return it->second;
}

bool X11Accessibility::Private::isMaximised(const std::vector<uint32_t> &states) const
{
    return std::find(states.begin(), states.end(), atom(stateMaximizedVert)) != states.end()
        || std::find(states.begin(), states.end(), atom(stateMaximizedHorz)) != states.end();
}

std::optional<FrameRead> X11Accessibility::Private::readForWrite(xcb_window_t window, Clock::time_point deadline)
{
    auto frame = keptBeforeWrite(window);
    if (!frame)
        frame = readFrame(window, deadline, withOrigin | withStateAndHints);
    if (!frame || !isMaximised(frame->states))
        return frame;
    // Writes already queued for other windows go out first, so requests reach the window manager
    // in the order they were made.
    flushWrites();
    forget(window);
    sendToRoot(window, atom(netWmState), {0 /* remove */, atom(stateMaximizedVert), atom(stateMaximizedHorz), 2, 0});
    // Only fresh reads can show the states going. If they are still set at the deadline, the last
    // frame read is returned as it is.
    while (frame && isMaximised(frame->states) && Clock::now() < deadline) {
        Xcb::waitReadable(connection, std::min(deadline, Clock::now() + settlePoll));
        drainEvents();
        frame = readFrame(window, deadline, withOrigin | withStateAndHints, true);
    }
    return frame;
}

std::optional<FrameRead> X11Accessibility::Private::keptBeforeWrite(xcb_window_t window)
{
    drainEvents();
    const WindowFacts *held = keptFacts(window);
    constexpr int needed = factExtents | partState | factHints;
    // The primary origin is required only where RandR can supply it; elsewhere it counts as (0,
    // 0).
    if (!held || (held->parts & needed) != needed || (hasRandr && !kept.primaryOrigin))
        return std::nullopt;
    FrameRead frame;
    frame.decorations = held->decorations;
    frame.shadows = held->shadows;
    frame.primaryOrigin = kept.primaryOrigin.value_or(QPoint());
    frame.states = held->props.states;
    frame.hints = held->hints;
    return frame;
}

std::optional<FrameRead> X11Accessibility::Private::frameBeforeWrite(xcb_window_t window, Clock::time_point deadline)
{
    if (const auto pending = pendingWrites.find(window); pending != pendingWrites.end())
        return pending->second.before;
    return readForWrite(window, deadline);
}

void X11Accessibility::Private::queueWrite(xcb_window_t window, const FrameRead &before, std::optional<QPoint> wmTopLeft,
                                          std::optional<QSize> clientSize)
{
    // Only the first write of a turn stores the frame it started from. Later ones replace just the
    // part they give, so the last position and the last size win and leave in one message.
    const auto [it, added] = pendingWrites.try_emplace(window);
    PendingWrite &pending = it->second;
    if (added)
        pending.before = before;
    if (wmTopLeft)
        pending.wmTopLeft = wmTopLeft;
    if (clientSize)
        pending.clientSize = clientSize;
    if (!flushQueued) {
        flushQueued = true;
        QMetaObject::invokeMethod(q, [this] { flushWrites(); }, Qt::QueuedConnection);
    }
}

void X11Accessibility::Private::flushWrites()
{
    // readForWrite() may call this ahead of the queued call, which then finds nothing left to
    // send.
    flushQueued = false;
    for (const auto &[window, pending] : pendingWrites) {
        uint32_t flags = gravityNorthWest | sourcePager;
        if (pending.wmTopLeft)
            flags |= moveFlags;
        if (pending.clientSize)
            flags |= sizeFlags;
        const QPoint topLeft = pending.wmTopLeft.value_or(QPoint());
        const QSize size = pending.clientSize.value_or(QSize());
        sendToRoot(window, atom(netMoveresizeWindow),
                   {flags, uint32_t(topLeft.x()), uint32_t(topLeft.y()), uint32_t(size.width()), uint32_t(size.height())});
    }
    pendingWrites.clear();
}

int X11Accessibility::Private::writePosition(const AXElement &element, Point position)
{
    const auto deadline = deadlineFor(element);
    if (!std::isfinite(position.x) || !std::isfinite(position.y))
        return AXError::illegalArgument;
    const auto window = xcb_window_t(element.window);
    const auto frame = frameBeforeWrite(window, deadline);
    if (!frame)
        return readFailure(deadline);
    // Positions count from the primary monitor's corner. With that at (1920, 0), a position of
    // (10.4, 20) becomes (1930, 20) on the root, and with shadows of 10 the window manager is
    // asked for (1920, 10).
    const QPoint target = QPoint(int(std::lround(position.x)), int(std::lround(position.y))) + frame->primaryOrigin;
    // The window manager places its own frame; the shadows lie inside the client.
    const QPoint wmTopLeft = target - QPoint(frame->shadows.left(), frame->shadows.top());
    dropKeptSize(window);
    // The expectation holds the visible corner, since settledFrame() compares it with an outer
    // frame that already has the shadows removed. Success here means the write was queued, not
    // that it was carried out.
    expectationFor(window, deadline).topLeft = target;
    queueWrite(window, *frame, wmTopLeft, std::nullopt);
    return AXError::success;
}

int X11Accessibility::Private::writeSize(const AXElement &element, Size size)
{
    const auto deadline = deadlineFor(element);
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width < 0 || size.height < 0)
        return AXError::illegalArgument;
    const auto window = xcb_window_t(element.window);
    const auto frame = frameBeforeWrite(window, deadline);
    if (!frame)
        return readFailure(deadline);
    // What the visible frame adds around the client, negative where shadows outweigh decorations.
    // An outer width of 802 with 1 on each side asks for a client of 800; a width of 780 with
    // shadows of 10 also asks for 800.
    const QMargins outside = frame->decorations - frame->shadows;
    const QSize client(std::max(1, int(std::lround(size.width)) - outside.left() - outside.right()),
                       std::max(1, int(std::lround(size.height)) - outside.top() - outside.bottom()));
    // The window manager gets the unconstrained size and applies the hints itself. The constrained
    // size serves only as the expectation, so that rounding to increments is not taken for a write
    // still under way.
    const QSize expectedClient = frame->hints ? constrainedSize(client, *frame->hints) : client;
    dropKeptSize(window);
    expectationFor(window, deadline).outerSize = expectedClient.grownBy(outside);
    queueWrite(window, *frame, std::nullopt, client);
    return AXError::success;
}
