// SPDX-License-Identifier: GPL-3.0-or-later
// Processes and their applications: owners of windows, icons, termination.
#include "accessibility/X11AccessibilityPrivate_p.h"

#include "accessibility/ApplicationIcon.h"
#include "xcb/XcbProperties.h"

#include <signal.h>

#include <cerrno>

bool X11Accessibility::Private::processExists(qint32 pid)
{
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

std::optional<RunningApplication> X11Accessibility::Private::applicationAmong(qint32 pid, const std::vector<qint32> &pids,
                                                                              const std::vector<ClientProps> &props, xcb_atom_t skipTaskbar)
{
    if (pid <= 0)
        return std::nullopt;
    RunningApplication application;
    application.processIdentifier = pid;
    bool found = false;
    for (size_t i = 0; i < pids.size(); ++i) {
        if (pids[i] != pid)
            continue;
        found = true;
        const ClientProps &p = props[i];
        if (!p.wmClass.isEmpty() && !application.bundleIdentifier) {
            application.bundleIdentifier = QString::fromUtf8(p.wmClass);
            application.localizedName = application.bundleIdentifier;
        }
        if (p.valid && p.kind == WindowKind::normal && !p.has(skipTaskbar))
            application.isRegular = true;
    }
    return found ? std::optional(application) : std::nullopt;
}

std::optional<RunningApplication> X11Accessibility::Private::applicationFor(qint32 pid)
{
    const auto deadline = defaultDeadline();
    const Desktop current = desktop(deadline);
    if (!current.clients)
        return std::nullopt;
    std::vector<qint32> pids;
    std::vector<ClientProps> props;
    for (const WindowFacts &facts : factsOf(desktopWants(current, factPid | partType | partState | partClass), deadline, false)) {
        pids.push_back(facts.pid);
        props.push_back(facts.props);
    }
    if (pid == 0) {
        const auto active = std::find(current.clients->begin(), current.clients->end(), current.active);
        if (active == current.clients->end())
            return std::nullopt;
        pid = pids[size_t(active - current.clients->begin())];
    }
    return applicationAmong(pid, pids, props, atom(stateSkipTaskbar));
}

int X11Accessibility::Private::copyApplicationAttribute(const AXElement &element, const QString &attribute, AXValue &value)
{
    const auto deadline = deadlineFor(element);
    const qint32 pid = element.processIdentifier;
    if (attribute == QLatin1String("AXEnhancedUserInterface"))
        return AXError::attributeUnsupported;
    if (attribute == QLatin1String("AXRole")) {
        value = QStringLiteral("AXApplication");
        return AXError::success;
    }
    if (attribute != QLatin1String("AXWindows") && attribute != QLatin1String("AXFocusedWindow"))
        return AXError::attributeUnsupported;
    const Desktop current = desktop(deadline);
    if (!current.clients)
        return readFailure(deadline);
    std::vector<qint32> pids;
    std::vector<ClientProps> states;
    for (const WindowFacts &facts : factsOf(desktopWants(current, factPid | partState), deadline, false)) {
        pids.push_back(facts.pid);
        states.push_back(facts.props);
    }
    std::vector<size_t> own;
    for (size_t i = 0; i < pids.size(); ++i) {
        if (pids[i] == pid)
            own.push_back(i);
    }
    if (own.empty() && !processExists(pid))
        return AXError::invalidUIElement;
    const auto elementFor = [pid](xcb_window_t w) { return AXElement{AXElement::Kind::window, pid, w}; };
    if (attribute == QLatin1String("AXWindows")) {
        QList<AXElement> windows;
        for (const size_t i : own)
            windows.append(elementFor((*current.clients)[i]));
        value = windows;
        return AXError::success;
    }
    for (const size_t i : own) {
        if ((*current.clients)[i] == current.active) {
            value = elementFor(current.active);
            return AXError::success;
        }
    }
    for (const size_t i : own) {
        if (states[i].valid && !states[i].has(atom(stateHidden))) {
            value = elementFor((*current.clients)[i]);
            return AXError::success;
        }
    }
    return AXError::noValue;
}

std::vector<xcb_window_t> X11Accessibility::Private::clientsOf(qint32 pid, Clock::time_point deadline)
{
    const Desktop current = desktop(deadline);
    std::vector<xcb_window_t> own;
    if (!current.clients || pid <= 0)
        return own;
    const auto facts = factsOf(desktopWants(current, factPid), deadline);
    for (size_t i = 0; i < current.clients->size(); ++i) {
        if (facts[i].pid == pid)
            own.push_back((*current.clients)[i]);
    }
    return own;
}

std::optional<QImage> X11Accessibility::Private::iconOf(qint32 pid)
{
    if (const auto it = icons.constFind(pid); it != icons.constEnd() && processExists(pid))
        return *it;
    if (icons.size() >= iconsBeforePruning)
        icons.removeIf([](const auto &entry) { return !processExists(entry.key()); });
    const auto deadline = defaultDeadline();
    const std::vector<xcb_window_t> own = clientsOf(pid, deadline);
    if (own.empty()) {
        icons.remove(pid);
        return std::nullopt;
    }
    // The first normal window speaks for the application.
    xcb_window_t chosen = own.front();
    QByteArray wmClass;
    const auto props = propsOf(own, deadline, partType | partClass);
    for (size_t i = 0; i < own.size(); ++i) {
        if (props[i].valid && props[i].kind == WindowKind::normal) {
            chosen = own[i];
            wmClass = props[i].wmClass;
            break;
        }
    }
    std::optional<QImage> image = ApplicationIcon::fromDesktopEntry(QString::fromUtf8(wmClass));
    if (!image) {
        // At most 1 MiB of pictures: a 256 × 256 icon and its smaller sizes fit.
        auto reply = Xcb::await<xcb_get_property_reply_t>(
            connection, Xcb::getProperty(connection, chosen, atom(netWmIcon), XCB_ATOM_CARDINAL, 256 * 1024), deadline);
        if (const auto values = Xcb::cardinals(reply.get(), XCB_ATOM_CARDINAL))
            image = ApplicationIcon::fromNetWmIcon(*values);
    }
    icons.insert(pid, image);
    return image;
}

QList<RunningApplication> X11Accessibility::runningApplications()
{
    if (!isConnected())
        return {};
    d->flushWrites();
    const auto deadline = Private::defaultDeadline();
    const Private::Desktop current = d->desktop(deadline);
    if (!current.clients)
        return {};
    std::vector<qint32> pids;
    std::vector<ClientProps> props;
    for (const auto &facts : d->factsOf(Private::desktopWants(current, Private::factPid | Private::partType | Private::partState | Private::partClass), deadline)) {
        pids.push_back(facts.pid);
        props.push_back(facts.props);
    }
    std::vector<qint32> owners;
    for (const qint32 pid : pids) {
        if (pid > 0 && std::find(owners.begin(), owners.end(), pid) == owners.end())
            owners.push_back(pid);
    }
    std::sort(owners.begin(), owners.end());
    QList<RunningApplication> applications;
    for (const qint32 pid : owners) {
        if (auto application = Private::applicationAmong(pid, pids, props, d->atom(stateSkipTaskbar)))
            applications.append(*application);
    }
    return applications;
}

std::optional<QImage> X11Accessibility::applicationIcon(qint32 processIdentifier)
{
    if (!isConnected())
        return std::nullopt;
    d->flushWrites();
    return d->iconOf(processIdentifier);
}

bool X11Accessibility::terminateApplication(qint32 processIdentifier)
{
    if (!isConnected())
        return false;
    d->flushWrites();
    const auto deadline = d->deadlineFor(createApplication(processIdentifier));
    bool delivered = false;
    for (const xcb_window_t window : d->clientsOf(processIdentifier, deadline))
        delivered = d->close(window, deadline) == AXError::success || delivered;
    return delivered;
}

std::optional<RunningApplication> X11Accessibility::frontmostApplication()
{
    if (!isConnected())
        return std::nullopt;
    d->flushWrites();
    return d->applicationFor(0);
}

std::optional<RunningApplication> X11Accessibility::runningApplication(qint32 processIdentifier)
{
    if (!isConnected())
        return std::nullopt;
    return processIdentifier > 0 ? d->applicationFor(processIdentifier) : std::nullopt;
}
