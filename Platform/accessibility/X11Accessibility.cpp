// SPDX-License-Identifier: GPL-3.0-or-later
// The public entry points that are not one concern's, the connection and the time-outs.
#include "accessibility/X11AccessibilityPrivate_p.h"

#include "xcb/XcbAtoms.h"
#include "xcb/XcbDisplay.h"
#include "xcb/XcbExtensions.h"
#include "xcb/XcbProperties.h"

#include <cmath>
#include <iterator>

namespace
{
constexpr double defaultTimeoutSeconds = 1.0;
} // namespace

Clock::time_point X11Accessibility::Private::deadlineFor(const AXElement &element) const
{
    double seconds = defaultTimeoutSeconds;
    if (element.kind == AXElement::Kind::window && windowTimeouts.contains(element.window))
        seconds = windowTimeouts.value(element.window);
    else if (applicationTimeouts.contains(element.processIdentifier))
        seconds = applicationTimeouts.value(element.processIdentifier);
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

Clock::time_point X11Accessibility::Private::defaultDeadline()
{
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(defaultTimeoutSeconds));
}

X11Accessibility::X11Accessibility(const XcbDisplay &display, QObject *parent)
    : Accessibility(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
    d->own = display.openConnection();
    d->connection = d->own->get();
    if (d->own->hasError())
        return;
    d->root = d->own->root();
    Xcb::askAboutExtensions(d->connection, {&xcb_res_id, &xcb_randr_id});
    const auto resVersion = Xcb::requestResVersion(d->connection);
    const auto randrVersion = Xcb::requestRandrVersion(d->connection);
    d->atoms = Xcb::internAtoms(d->connection, {std::begin(atomNames), std::end(atomNames)});
    d->hasRes = Xcb::hasClientIds(d->connection, resVersion, Private::defaultDeadline());
    d->hasRandr = Xcb::hasMonitors(d->connection, randrVersion, Private::defaultDeadline());
    // Activation of applications shows as changes of _NET_ACTIVE_WINDOW on the root window; the
    // root's configure notifications and RandR's tell when monitors change.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(d->connection, d->root, XCB_CW_EVENT_MASK, &mask);
    if (d->hasRandr) {
        d->randrFirstEvent = Xcb::randrFirstEvent(d->connection);
        xcb_randr_select_input(d->connection, d->root,
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    }
    xcb_flush(d->connection);
    // Reads on its own too, so an activation is announced as it comes, not at the next question.
    d->events = std::make_unique<XcbEventReader>(d->connection, [this](const xcb_generic_event_t &event) { d->handleEvent(&event); });
    const xcb_window_t active = d->activeWindow(Private::defaultDeadline());
    if (active != XCB_WINDOW_NONE)
        d->lastActiveProcess = d->pidsOf({active}, Private::defaultDeadline()).front();
    // What later changes are measured against; it also selects every listed window's changes.
    d->readApplications();
}

X11Accessibility::~X11Accessibility()
{
    d->flushWrites();
    d->events.reset();
}

bool X11Accessibility::isConnected() const
{
    return d->own->isConnected();
}

bool X11Accessibility::isProcessTrusted()
{
    if (!isConnected())
        return false;
    d->drainEvents();
    if (d->kept.trusted)
        return *d->kept.trusted;
    const auto deadline = Private::defaultDeadline();
    const auto checkCookie = Xcb::getProperty(d->connection, d->root, d->atom(netSupportingWmCheck), XCB_ATOM_WINDOW, 1);
    const auto supportedCookie = Xcb::getProperty(d->connection, d->root, d->atom(netSupported), XCB_ATOM_ATOM, 4096);
    // A snap asks next for the desktop, its windows and the primary monitor: they share this
    // round trip. The window manager's check window and the windows the last turn found are
    // asked for at once as well; what the answers show to be another goes in a second one.
    const xcb_window_t guessedWm = d->guess.wmCheck;
    std::optional<xcb_get_property_cookie_t> guessedOwnCookie;
    if (guessedWm != XCB_WINDOW_NONE) {
        d->subscribe(guessedWm);
        guessedOwnCookie = Xcb::getProperty(d->connection, guessedWm, d->atom(netSupportingWmCheck), XCB_ATOM_WINDOW, 1);
    }
    std::optional<Private::DesktopCookies> desktopCookies;
    std::vector<Private::FactsRequest> factRequests;
    if (!d->kept.desktop) {
        desktopCookies = d->requestDesktop();
        Private::Desktop guessed;
        guessed.clients = d->guess.clients;
        guessed.active = d->guess.active;
        for (const auto &[window, parts] : Private::desktopWants(guessed, Private::factPid | Private::partType | Private::partState | Private::partClass))
            factRequests.push_back(d->requestFacts(window, parts, false, false));
    }
    std::optional<xcb_randr_get_monitors_cookie_t> monitorsCookie;
    if (d->hasRandr && !d->kept.primaryOrigin)
        monitorsCookie = xcb_randr_get_monitors(d->connection, d->root, 1);
    auto check = Xcb::await<xcb_get_property_reply_t>(d->connection, checkCookie, deadline);
    auto supported = Xcb::await<xcb_get_property_reply_t>(d->connection, supportedCookie, deadline);
    auto guessedOwn = guessedOwnCookie ? Xcb::await<xcb_get_property_reply_t>(d->connection, *guessedOwnCookie, deadline)
                                       : Xcb::adopt<xcb_get_property_reply_t>(nullptr);
    if (monitorsCookie)
        d->keepOrigin(Xcb::await<xcb_randr_get_monitors_reply_t>(d->connection, *monitorsCookie, deadline).get(), monitorsCookie->sequence);
    for (const auto &request : factRequests)
        d->collectFacts(request, deadline);
    factRequests.clear();
    const auto wm = Xcb::cardinals(check.get(), XCB_ATOM_WINDOW);
    const auto atoms = Xcb::cardinals(supported.get(), XCB_ATOM_ATOM);
    if (desktopCookies) {
        const Private::Desktop current = d->collectDesktop(*desktopCookies, deadline);
        for (const auto &[window, parts] : Private::desktopWants(current, Private::factPid | Private::partType | Private::partState | Private::partClass))
            factRequests.push_back(d->requestFacts(window, parts, false, false));
    }
    const auto collectFacts = [&] {
        for (const auto &request : factRequests)
            d->collectFacts(request, deadline);
    };
    const auto keep = [&](bool trusted) {
        d->kept.trusted = trusted;
        d->kept.trustSequence = checkCookie.sequence;
        d->keepTrustForThisTurn();
        return trusted;
    };
    if (!wm || wm->empty() || !atoms || std::find(atoms->begin(), atoms->end(), d->atom(netActiveWindow)) == atoms->end()) {
        collectFacts();
        return check && supported ? keep(false) : false;
    }
    // A stale property from a window manager that quit names a window that no longer points to
    // itself. Its destruction shows as an event from now on.
    d->kept.wmCheck = wm->front();
    d->guess.wmCheck = wm->front();
    d->subscribe(wm->front());
    // Read in the first round trip when it was the window guessed (a gone one answered nothing then too).
    auto own = guessedOwnCookie && guessedWm == xcb_window_t(wm->front())
        ? std::move(guessedOwn)
        : Xcb::await<xcb_get_property_reply_t>(
              d->connection, Xcb::getProperty(d->connection, wm->front(), d->atom(netSupportingWmCheck), XCB_ATOM_WINDOW, 1), deadline);
    collectFacts();
    const auto self = Xcb::cardinals(own.get(), XCB_ATOM_WINDOW);
    const bool trusted = self && !self->empty() && self->front() == wm->front();
    return own || trusted ? keep(trusted) : trusted;
}

AXElement X11Accessibility::createApplication(qint32 processIdentifier)
{
    return AXElement{AXElement::Kind::application, processIdentifier, 0};
}

int X11Accessibility::setMessagingTimeout(const AXElement &element, double seconds)
{
    if (!element.isValid() || !std::isfinite(seconds) || seconds < 0)
        return AXError::illegalArgument;
    if (element.kind == AXElement::Kind::window)
        d->windowTimeouts.insert(element.window, seconds);
    else
        d->applicationTimeouts.insert(element.processIdentifier, seconds);
    return AXError::success;
}

int X11Accessibility::copyAttributeValue(const AXElement &element, const QString &attribute, AXValue &value)
{
    value = std::monostate{};
    if (!isConnected())
        return AXError::cannotComplete;
    d->flushWrites();
    switch (element.kind) {
    case AXElement::Kind::application:
        return d->copyApplicationAttribute(element, attribute, value);
    case AXElement::Kind::window:
        return d->copyWindowAttribute(element, attribute, value);
    case AXElement::Kind::button:
        if (attribute != QLatin1String("AXRole"))
            return AXError::attributeUnsupported;
        value = QStringLiteral("AXButton");
        return AXError::success;
    case AXElement::Kind::none:
        break;
    }
    return AXError::invalidUIElement;
}

int X11Accessibility::setAttributeValue(const AXElement &element, const QString &attribute, const AXValue &value)
{
    if (!isConnected())
        return AXError::cannotComplete;
    if (element.kind == AXElement::Kind::window)
        return d->setWindowAttribute(element, attribute, value);
    if (element.kind == AXElement::Kind::application || element.kind == AXElement::Kind::button)
        return AXError::attributeUnsupported;
    return AXError::invalidUIElement;
}

Size X11Accessibility::sizeIncrement(const AXElement &window)
{
    if (!isConnected() || window.kind != AXElement::Kind::window)
        return Size{1, 1};
    const auto hints = d->normalHints(xcb_window_t(window.window), d->deadlineFor(window));
    if (!hints || !(hints->flags & XCB_ICCCM_SIZE_HINT_P_RESIZE_INC))
        return Size{1, 1};
    return Size{double(std::max(1, int(hints->width_inc))), double(std::max(1, int(hints->height_inc)))};
}
