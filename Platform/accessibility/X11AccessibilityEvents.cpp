// SPDX-License-Identifier: GPL-3.0-or-later
// The events this connection watches, what they drop of the kept reads, and the launches,
// quits and activations they tell of.
#include "accessibility/X11AccessibilityPrivate_p.h"

#include <QTimer>

// Turns X events into the dropping of kept reads and into queued application checks. drainEvents()
// has the reader take in what has arrived, and handleEvent() sorts an event by type and passes it
// to the drop helpers. Those that take an event sequence compare it with the sequence of the
// request behind the kept value, so an event older than the read leaves the value alone. Values
// meant for one turn of the loop are also cleared by zero-delay timers, each guarded by a flag so
// that one timer serves the whole turn. The checks for launches, quits and activations read from
// the server themselves, so events only queue them.
void X11Accessibility::Private::keepTrustForThisTurn()
{
    if (turnEndQueued)
        return;
    turnEndQueued = true;
    QTimer::singleShot(0, q, [this] {
        turnEndQueued = false;
        kept.trusted.reset();
    });
}

void X11Accessibility::Private::subscribe(xcb_window_t window)
{
    if (subscribed.contains(window))
        return;
    // An event mask is per connection and window, and setting it replaces the one this connection
    // had there; whoever selects other events on the same window must include clientEvents or lose
    // them.
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &clientEvents);
    subscribed.insert(window);
}

auto X11Accessibility::Private::keptFacts(xcb_window_t window, bool askOwner) -> const WindowFacts *
{
    const auto it = kept.windows.find(window);
    if (it == kept.windows.end())
        return nullptr;
    // The owner is checked only when it was read and is known: a pid of 0 stands for an unknown
    // owner and leaves the entry in place.
    if (askOwner && (it->second.parts & factPid) && it->second.pid > 0 && !processExists(it->second.pid)) {
        kept.windows.erase(it);
        return nullptr;
    }
    // This points into the map and holds until the entry is erased. Handling events may erase it,
    // so a caller uses it before the next drainEvents().
    return &it->second;
}

void X11Accessibility::Private::forget(xcb_window_t window)
{
    // No sequence is compared here, so the entry goes whatever its age. The event selection stays,
    // unlike in lose().
    kept.windows.erase(window);
    turnFrames.erase(window);
}

void X11Accessibility::Private::keepFrameForThisTurn(xcb_window_t window, const QRect &outer, QPoint origin, unsigned int sequence)
{
    turnFrames[window] = TurnFrame{outer, origin, sequence};
    if (turnFramesQueued)
        return;
    turnFramesQueued = true;
    QTimer::singleShot(0, q, [this] {
        turnFramesQueued = false;
        turnFrames.clear();
    });
}

void X11Accessibility::Private::dropTurnFrame(xcb_window_t window, unsigned int eventSequence)
{
    // With a frame read by request 120, an event of sequence 118 is older than the read and
    // changes nothing, while 120 or 125 erases the frame.
    if (const auto it = turnFrames.find(window); it != turnFrames.end() && sentSince(eventSequence, it->second.sequence))
        turnFrames.erase(it);
}

void X11Accessibility::Private::dropKeptSize(xcb_window_t window)
{
    turnFrames.erase(window);
    if (const auto it = kept.windows.find(window); it != kept.windows.end())
        it->second.outerSize.reset();
}

void X11Accessibility::Private::lose(xcb_window_t window)
{
    forget(window);
    subscribed.remove(window);
}

bool X11Accessibility::Private::isKeptProperty(xcb_atom_t property) const
{
    // These are the properties the kept facts are built from. A property that is read into them
    // but missing here would leave an outdated value in place when it changes.
    for (const Atom a : {netWmWindowType, netWmState, netWmName, netWmWindowOpacity, wmState, netFrameExtents, gtkFrameExtents, netWmPid, netWmDesktop}) {
        if (property == atom(a))
            return true;
    }
    return property == XCB_ATOM_WM_TRANSIENT_FOR || property == XCB_ATOM_WM_CLASS || property == XCB_ATOM_WM_NAME
        || property == XCB_ATOM_WM_NORMAL_HINTS;
}

void X11Accessibility::Private::dropWindow(xcb_window_t window, unsigned int eventSequence)
{
    if (const auto it = kept.windows.find(window); it != kept.windows.end() && sentSince(eventSequence, it->second.sequence))
        kept.windows.erase(it);
}

void X11Accessibility::Private::dropTrust(unsigned int eventSequence)
{
    if (kept.trusted && sentSince(eventSequence, kept.trustSequence))
        kept.trusted.reset();
}

void X11Accessibility::Private::dropOrigin(unsigned int eventSequence)
{
    // Each turn frame carries the primary origin it was read with, so all of them go at once,
    // without comparing sequences.
    turnFrames.clear();
    if (kept.primaryOrigin && sentSince(eventSequence, kept.originSequence))
        kept.primaryOrigin.reset();
}

void X11Accessibility::Private::handleEvent(const xcb_generic_event_t *event)
{
    // The top bit marks an event sent by another client. Masking it lets the configure notices
    // that window managers send themselves count like the server's own.
    const uint8_t type = event->response_type & 0x7f;
    const unsigned int sequence = event->full_sequence;
    if (type == XCB_CONFIGURE_NOTIFY) {
        const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        // Expectations are keyed by client, but the notice may name the frame around it, so every
        // entry is looked at.
        for (auto &[client, expectation] : expectations) {
            if (configure->window == client || configure->window == expectation.frame) {
                expectation.sawConfigure = true;
                expectation.lastConfigure = Clock::now();
            }
        }
        dropTurnFrame(configure->window, sequence);
        // For a client only the size goes, judged by the sequence of its geometry request; its
        // extents, states and hints do not depend on the size and stay.
        if (configure->window == root)
            dropOrigin(sequence); // monitors changed
        else if (const auto it = kept.windows.find(configure->window);
                 it != kept.windows.end() && it->second.outerSize && sentSince(sequence, it->second.sizeSequence))
            it->second.outerSize.reset();
    } else if (type == XCB_DESTROY_NOTIFY || type == XCB_UNMAP_NOTIFY) {
        const xcb_window_t window = type == XCB_DESTROY_NOTIFY ? reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window
                                                               : reinterpret_cast<const xcb_unmap_notify_event_t *>(event)->window;
        dropWindow(window, sequence);
        dropTurnFrame(window, sequence);
        if (window == kept.wmCheck)
            dropTrust(sequence);
        if (type == XCB_DESTROY_NOTIFY) {
            // Its id may come back as another client's window.
            subscribed.remove(window);
            // The next expectationFor() on this id then looks up its frame window again.
            watched.remove(window);
        }
    } else if (hasRandr && (type == randrFirstEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == randrFirstEvent + XCB_RANDR_NOTIFY)) {
        dropOrigin(sequence);
    } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (property->window == root) {
            if (property->atom == atom(netActiveWindow) || property->atom == atom(netClientList) || property->atom == atom(netClientListStacking)
                || property->atom == atom(netCurrentDesktop)) {
                // The desktop is kept as one value, so a change to any of these four properties
                // drops the whole of it.
                if (kept.desktop && sentSince(sequence, kept.desktopSequence))
                    kept.desktop.reset();
            } else if (property->atom == atom(netSupportingWmCheck) || property->atom == atom(netSupported)) {
                dropTrust(sequence);
            }
        } else {
            if (isKeptProperty(property->atom))
                dropWindow(property->window, sequence);
            // Extents go into the outer rectangle, so the turn frame goes too; a new title, for
            // example, leaves it.
            if (property->atom == atom(netFrameExtents) || property->atom == atom(gtkFrameExtents))
                dropTurnFrame(property->window, sequence);
            if (property->window == kept.wmCheck && property->atom == atom(netSupportingWmCheck))
                dropTrust(sequence);
        }
        // A client list change may be a launch or a quit; a state change on a listed window
        // may be a hide or an unhide. Both are checked on a later turn, as activation is.
        if ((property->window == root && property->atom == atom(netClientList))
            || (property->window != root && property->atom == atom(netWmState) && listedHidden.contains(property->window)))
            queueApplicationsCheck();
        if (property->window == root && property->atom == atom(netActiveWindow) && !activationCheckQueued) {
            // Never inside a caller's read: the check runs on a later turn of the loop.
            activationCheckQueued = true;
            QMetaObject::invokeMethod(q, [this] { checkActivation(); }, Qt::QueuedConnection);
        }
    }
}

int X11Accessibility::Private::drainEvents()
{
    return events ? events->read() : 0;
}

void X11Accessibility::Private::queueApplicationsCheck()
{
    if (applicationsCheckQueued)
        return;
    applicationsCheckQueued = true;
    QMetaObject::invokeMethod(q, [this] { checkApplications(); }, Qt::QueuedConnection);
}

bool X11Accessibility::Private::readApplications()
{
    const Desktop current = desktop(defaultDeadline());
    if (!current.clients)
        return false;
    std::vector<std::pair<xcb_window_t, int>> wanted;
    for (const xcb_window_t window : *current.clients)
        wanted.push_back({window, factPid | partState});
    // The facts come back in the order of the windows wanted, which the loop below relies on when
    // it pairs them by index.
    const std::vector<WindowFacts> facts = factsOf(wanted, defaultDeadline(), false);
    QSet<qint32> owners;
    QHash<xcb_window_t, bool> hidden;
    for (size_t i = 0; i < facts.size(); ++i) {
        if (facts[i].pid > 0)
            owners.insert(facts[i].pid);
        hidden.insert(wanted[i].first, facts[i].props.has(atom(stateHidden)));
    }
    bool changed = owners != listedOwners;
    // Only windows found in both lists are compared. A new window of an owner already listed is no
    // change, but one that was shown and is now hidden is.
    for (auto it = hidden.cbegin(); !changed && it != hidden.cend(); ++it) {
        const auto before = listedHidden.constFind(it.key());
        changed = before != listedHidden.cend() && *before != it.value();
    }
    listedOwners = std::move(owners);
    listedHidden = std::move(hidden);
    return changed;
}

void X11Accessibility::Private::checkApplications()
{
    // Cleared before the read, so that a change handled during it can queue another check.
    applicationsCheckQueued = false;
    if (readApplications())
        Q_EMIT q->applicationsChanged();
}

void X11Accessibility::Private::checkActivation()
{
    activationCheckQueued = false;
    const auto application = applicationFor(0);
    // Without an active application the last one is remembered, so returning to it is not reported
    // as a new activation.
    if (!application || application->processIdentifier == lastActiveProcess)
        return;
    lastActiveProcess = application->processIdentifier;
    Q_EMIT q->applicationActivated(*application);
}
