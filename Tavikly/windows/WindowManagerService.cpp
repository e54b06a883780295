// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowManagerService.h"

#include "AccessibilityReaders.h"
#include "DisplayList.h"
#include "PermissionChecking.h"
#include "TavikError.h"

#include "bundle/Bundle.h"
#include "scheduler/Scheduler.h"
#include "screens/Screens.h"

#include <QCoreApplication>
#include <QPointer>

#include <cmath>
#include <limits>

using namespace AccessibilityReaders;

namespace
{
const QString positionAttribute = QStringLiteral("AXPosition");
const QString sizeAttribute = QStringLiteral("AXSize");
const QString enhancedUserInterfaceAttribute = QStringLiteral("AXEnhancedUserInterface");

TavikError failure(const char *text)
{
    return TavikError::accessibilityFailure(QString::fromLatin1(text));
}

//! Turns the application's enhanced user interface off for the life of a write, when it was on.
class EnhancedUserInterfaceOff
{
public:
    EnhancedUserInterfaceOff(Accessibility &ax, const AXElement &application)
        : m_ax(ax)
        , m_application(application)
    {
        if (axBoolAttribute(ax, application, enhancedUserInterfaceAttribute) == true) {
            m_ax.setAttributeValue(application, enhancedUserInterfaceAttribute, false);
            m_turnedOff = true;
        }
    }
    ~EnhancedUserInterfaceOff()
    {
        if (m_turnedOff)
            m_ax.setAttributeValue(m_application, enhancedUserInterfaceAttribute, true);
    }
    EnhancedUserInterfaceOff(const EnhancedUserInterfaceOff &) = delete;
    EnhancedUserInterfaceOff &operator=(const EnhancedUserInterfaceOff &) = delete;

private:
    Accessibility &m_ax;
    AXElement m_application;
    bool m_turnedOff = false;
};
} // namespace

WindowManagerService::WindowManagerService(PermissionChecking &permissions, WindowInteractionTracker &interactionTracker,
                                           GapProvider gapProvider, Accessibility &accessibility, Screens &screens, Scheduler &scheduler,
                                           QObject *parent)
    : QObject(parent)
    , m_permissions(permissions)
    , m_interactionTracker(interactionTracker)
    , m_gapProvider(std::move(gapProvider))
    , m_accessibility(accessibility)
    , m_screens(screens)
    , m_scheduler(scheduler)
    , m_ownProcess(qint32(QCoreApplication::applicationPid()))
{
    start();
}

QList<DisplayGeometry> WindowManagerService::currentDisplays() const
{
    return DisplayList::currentDisplays(m_screens);
}

double WindowManagerService::primaryScreenMaxY() const
{
    return DisplayList::primaryScreenMaxY(m_screens);
}

QList<DisplayGeometry> WindowManagerService::currentDisplays(Screens &screens)
{
    return DisplayList::currentDisplays(screens);
}

double WindowManagerService::primaryScreenMaxY(Screens &screens)
{
    return DisplayList::primaryScreenMaxY(screens);
}

// Performing -------------------------------------------------------------------------------

WindowSnapResult WindowManagerService::perform(WindowAction action)
{
    if (!m_accessibility.isProcessTrusted())
        throw TavikError::accessibilityPermissionRequired();

    const ManagedWindow window = resolveTarget(action);
    const Rect current = window.appKitFrame;
    const WindowKey key{window.processIdentifier, window.title};

    Rect target;
    switch (action) {
    case WindowAction::restore:
        if (m_restoreFrames.contains(key))
            target = m_restoreFrames.value(key);
        else if (m_undoFrames.contains(key))
            target = m_undoFrames.value(key);
        else
            throw failure("There is no saved frame for this window.");
        m_undoFrames.insert(key, current);
        break;
    case WindowAction::undo:
        if (!m_undoFrames.contains(key))
            throw failure("There is no previous frame for this window.");
        target = m_undoFrames.value(key);
        break;
    default: {
        m_undoFrames.insert(key, current);
        if (action == WindowAction::previousDisplay || action == WindowAction::nextDisplay)
            return moveToAdjacentDisplay(action, window);
        if (action == WindowAction::maximize && !m_restoreFrames.contains(key))
            m_restoreFrames.insert(key, current);
        const auto display = DisplayGeometry::bestMatch(current, currentDisplays());
        if (!display)
            throw failure("No display contains the focused window.");
        target = targetFrame(action, display->visibleFrame, current, m_gapProvider());
        break;
    }
    }

    WindowSnapResult result{window.applicationName, window.title, WindowSnapResult::Outcome::alreadyAtTarget};
    if (!framesMatch(current, target, frameTolerance)) {
        writeFrame(window.element, window.applicationElement, target);
        result.outcome = WindowSnapResult::Outcome::moved;
    }
    return result;
}

bool WindowManagerService::framesMatch(const Rect &a, const Rect &b, double tolerance)
{
    return framesMatch(a, b, tolerance, tolerance);
}

bool WindowManagerService::framesMatch(const Rect &a, const Rect &b, double toleranceX, double toleranceY)
{
    // Comparisons written so that NaN fails them.
    return std::abs(a.minX() - b.minX()) <= toleranceX && std::abs(a.minY() - b.minY()) <= toleranceY
        && std::abs(a.width() - b.width()) <= toleranceX && std::abs(a.height() - b.height()) <= toleranceY;
}

std::optional<Rect> WindowManagerService::readFrame(const AXElement &window)
{
    const auto position = copyPointAttribute(m_accessibility, window, positionAttribute);
    const auto size = copySizeAttribute(m_accessibility, window, sizeAttribute);
    if (!position || !size)
        return std::nullopt;
    return AccessibilityCoordinates::toGlobal(*position, *size, primaryScreenMaxY());
}

void WindowManagerService::writeFrame(const AXElement &window, const AXElement &application, const Rect &frame)
{
    m_accessibility.setMessagingTimeout(window, messagingTimeout);
    m_accessibility.setMessagingTimeout(application, messagingTimeout);
    const EnhancedUserInterfaceOff enhancedOff(m_accessibility, application);

    // A window that sizes in steps (a terminal's character cells) lands within one step.
    const Size increment = m_accessibility.sizeIncrement(window);
    const double toleranceX = std::max(frameTolerance, increment.width);
    const double toleranceY = std::max(frameTolerance, increment.height);
    const auto confirmed = [&] {
        const auto read = readFrame(window);
        return read && framesMatch(*read, frame, toleranceX, toleranceY);
    };

    setFrame(window, frame);
    if (confirmed())
        return;
    setFrame(window, frame);
    if (confirmed())
        return;
    throw TavikError::snapDidNotApply();
}

void WindowManagerService::setFrame(const AXElement &window, const Rect &frame)
{
    const Point position = AccessibilityCoordinates::position(frame, primaryScreenMaxY());
    const Size size{frame.width(), frame.height()};
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(size.width) || !std::isfinite(size.height))
        throw failure("The requested frame is invalid.");
    const int first = m_accessibility.setAttributeValue(window, sizeAttribute, size);
    const int second = m_accessibility.setAttributeValue(window, positionAttribute, position);
    const int third = m_accessibility.setAttributeValue(window, sizeAttribute, size);
    if (first != AXError::success || second != AXError::success || third != AXError::success)
        throw TavikError::accessibilityFailure(QStringLiteral("Accessibility returned %1/%2/%3.").arg(first).arg(second).arg(third));
}

void WindowManagerService::setFrameMovingFirst(const AXElement &window, const Rect &frame)
{
    const Point position = AccessibilityCoordinates::position(frame, primaryScreenMaxY());
    const Size size{frame.width(), frame.height()};
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(size.width) || !std::isfinite(size.height))
        throw failure("The requested frame is invalid.");
    const int first = m_accessibility.setAttributeValue(window, positionAttribute, position);
    const int second = m_accessibility.setAttributeValue(window, sizeAttribute, size);
    if (first != AXError::success || second != AXError::success)
        throw TavikError::accessibilityFailure(QStringLiteral("Accessibility returned %1/%2.").arg(first).arg(second));
}

WindowSnapResult WindowManagerService::moveToAdjacentDisplay(WindowAction action, const ManagedWindow &window)
{
    const Rect current = window.appKitFrame;
    const QList<DisplayGeometry> displays = currentDisplays();
    const auto source = DisplayGeometry::bestMatch(current, displays);
    if (!source)
        throw failure("No display contains the focused window.");
    const Rect target = DisplayGeometry::frameOnAdjacentDisplay(action, displays, current);
    const auto destination = DisplayGeometry::bestMatch(target, displays);
    if (!destination || destination->id == source->id)
        throw failure("No adjacent display is available.");

    WindowSnapResult result{window.applicationName, window.title, WindowSnapResult::Outcome::alreadyAtTarget};
    if (framesMatch(current, target, frameTolerance))
        return result;

    m_accessibility.setMessagingTimeout(window.element, messagingTimeout);
    m_accessibility.setMessagingTimeout(window.applicationElement, messagingTimeout);
    const EnhancedUserInterfaceOff enhancedOff(m_accessibility, window.applicationElement);
    const auto rollBack = [&] {
        try {
            setFrameMovingFirst(window.element, current);
        } catch (const TavikError &) {
            // The starting frame is written back once, whatever comes of it.
        }
    };
    const auto attempt = [&] {
        try {
            setFrameMovingFirst(window.element, target);
        } catch (const TavikError &) {
            rollBack();
            throw;
        }
    };

    attempt();
    if (!isOnDestinationDisplay(window.element, source->frame, destination->frame)) {
        attempt();
        if (!isOnDestinationDisplay(window.element, source->frame, destination->frame)) {
            rollBack();
            throw TavikError::snapDidNotApply();
        }
    }
    result.outcome = WindowSnapResult::Outcome::moved;
    return result;
}

bool WindowManagerService::isOnDestinationDisplay(const AXElement &window, const Rect &sourceFrame, const Rect &destinationFrame)
{
    const auto frame = readFrame(window);
    if (!frame || destinationFrame.isNull() || destinationFrame.isEmpty())
        return false;
    const Point centre{frame->midX(), frame->midY()};
    return destinationFrame.contains(centre) && !sourceFrame.contains(centre);
}

// Finding the target -------------------------------------------------------------------------

WindowManagerService::ManagedWindow WindowManagerService::resolveTarget(WindowAction action)
{
    if (action == WindowAction::previousDisplay || action == WindowAction::nextDisplay)
        return displayMoveTarget();
    const auto [application, resolution] = targetApplication();
    return managedWindow(application, resolution);
}

WindowManagerService::ManagedWindow WindowManagerService::displayMoveTarget()
{
    const auto display = displayUnderMouse();
    if (const auto application = frontmostExternalApplication())
        return managedWindow(*application, FocusedWindow{});

    const auto &record = m_interactionTracker.lastInteraction();
    if (record && display && !display->frame.isNull() && !display->frame.isEmpty()
        && display->frame.contains(Point{record->frame.midX(), record->frame.midY()})) {
        const auto application = m_accessibility.runningApplication(record->processIdentifier);
        if (application && application->processIdentifier != m_ownProcess && application->isRegular)
            return managedWindow(*application, RecordedOnScreen{display->frame});
    }
    throw TavikError::noFocusedApplication();
}

std::pair<RunningApplication, WindowManagerService::WindowResolution> WindowManagerService::targetApplication()
{
    if (const auto application = frontmostExternalApplication())
        return {*application, FocusedWindow{}};
    if (const auto surface = frontmostExternalSurface()) {
        const auto application = m_accessibility.runningApplication(surface->processIdentifier);
        if (application && application->isRegular)
            return {*application, *surface};
    }
    if (m_lastExternalApplication && m_lastExternalApplication->processIdentifier != m_ownProcess) {
        // Read afresh: the application may have quit since it was active.
        const auto application = m_accessibility.runningApplication(m_lastExternalApplication->processIdentifier);
        if (application && application->isRegular)
            return {*application, FocusedWindow{}};
    }
    throw TavikError::noFocusedApplication();
}

std::optional<RunningApplication> WindowManagerService::frontmostExternalApplication()
{
    auto application = m_accessibility.frontmostApplication();
    if (!application || application->processIdentifier == m_ownProcess || !application->isRegular)
        return std::nullopt;
    return application;
}

std::optional<DisplayGeometry> WindowManagerService::displayUnderMouse()
{
    const Point mouse = m_screens.mouseLocation();
    const QList<DisplayGeometry> displays = currentDisplays();
    for (const DisplayGeometry &display : displays) {
        if (display.frame.contains(mouse))
            return display;
    }
    const quint32 main = m_screens.mainDisplayID();
    for (const DisplayGeometry &display : displays) {
        if (display.id == main)
            return display;
    }
    return std::nullopt;
}

std::optional<WindowManagerService::CGWindowSurface> WindowManagerService::frontmostExternalSurface()
{
    const QList<CGWindowSurface> surfaces = windowSurfaces([this](qint32 owner) { return owner != m_ownProcess; });
    if (surfaces.isEmpty())
        return std::nullopt;
    // The list is front to back, so the first has the smallest z-order.
    return surfaces.first();
}

QList<WindowManagerService::CGWindowSurface> WindowManagerService::windowSurfaces(const OwnerFilter &filter)
{
    QList<CGWindowSurface> surfaces;
    const auto list = m_accessibility.windowList();
    if (!list)
        return surfaces;
    const double screenTop = primaryScreenMaxY();
    for (int i = 0; i < list->size(); ++i) {
        if (const auto surface = surfaceFromEntry(list->at(i), i, filter, screenTop))
            surfaces.append(*surface);
    }
    return surfaces;
}

std::optional<WindowManagerService::CGWindowSurface> WindowManagerService::surfaceFromEntry(const WindowListEntry &entry, int position,
                                                                                           const OwnerFilter &filter, double screenTop)
{
    if (entry.layer != 0)
        return std::nullopt;
    if (!entry.ownerPID || *entry.ownerPID < std::numeric_limits<qint32>::min() || *entry.ownerPID > std::numeric_limits<qint32>::max()
        || !filter(qint32(*entry.ownerPID)))
        return std::nullopt;
    if (!entry.bounds || !entry.number || *entry.number <= 0)
        return std::nullopt;
    const QString title = entry.name.value_or(QString());
    const Rect frame = AccessibilityCoordinates::toGlobal(*entry.bounds, screenTop);
    if (entry.alpha && !(*entry.alpha > 0.1))
        return std::nullopt;
    if (!(frame.width() >= 80 && frame.height() >= 60))
        return std::nullopt;
    return CGWindowSurface{qint32(*entry.ownerPID), *entry.number, title, frame, position};
}

WindowManagerService::ManagedWindow WindowManagerService::managedWindow(const RunningApplication &application,
                                                                       const WindowResolution &resolution)
{
    const AXElement appElement = m_accessibility.createApplication(application.processIdentifier);
    m_accessibility.setMessagingTimeout(appElement, messagingTimeout);

    if (const auto *recorded = std::get_if<RecordedOnScreen>(&resolution)) {
        const auto pairs = windowCandidates(appElement);
        QList<WindowInteractionTracker::CGWindowSnapshot> snapshots;
        const qint32 pid = application.processIdentifier;
        for (const CGWindowSurface &surface : windowSurfaces([pid](qint32 owner) { return owner == pid; }))
            snapshots.append({surface.windowNumber, surface.title, surface.frame, surface.zOrder});
        const auto element = m_interactionTracker.recordedWindow(pid, pairs, snapshots);
        const auto frame = element ? readFrame(*element) : std::nullopt;
        const Rect &area = recorded->displayFrame;
        if (!element || !frame || area.isNull() || area.isEmpty() || !area.contains(Point{frame->midX(), frame->midY()}))
            throw TavikError::noFocusedWindow();
        return validatedWindow(*element, appElement, application);
    }

    if (const auto *surface = std::get_if<CGWindowSurface>(&resolution)) {
        const auto pairs = windowCandidates(appElement);
        QList<WindowTargetSelection::AXCandidate> candidates;
        for (const auto &pair : pairs)
            candidates.append(pair.second);
        std::optional<WindowTargetSelection::AXCandidate> chosen;
        if (!surface->title.trimmed().isEmpty())
            chosen = WindowTargetSelection::titleMatch({surface->processIdentifier, surface->title, surface->frame, surface->zOrder}, candidates);
        if (!chosen)
            chosen = WindowTargetSelection::closestMatch(candidates, surface->frame);
        if (chosen) {
            for (const auto &pair : pairs) {
                if (pair.second == *chosen)
                    return validatedWindow(pair.first, appElement, application);
            }
        }
    }
    return focusedWindowPath(appElement, application);
}

WindowManagerService::ManagedWindow WindowManagerService::focusedWindowPath(const AXElement &appElement,
                                                                           const RunningApplication &application)
{
    const auto focused = copyElementAttribute(m_accessibility, appElement, QStringLiteral("AXFocusedWindow"));
    if (focused && axStringAttribute(m_accessibility, *focused, QStringLiteral("AXRole")) == QLatin1String("AXWindow"))
        return validatedWindow(*focused, appElement, application);
    if (const auto first = firstWindowElement(appElement))
        return validatedWindow(*first, appElement, application);
    throw TavikError::noFocusedWindow();
}

std::optional<AXElement> WindowManagerService::firstWindowElement(const AXElement &application)
{
    const auto windows = copyElementArrayAttribute(m_accessibility, application, QStringLiteral("AXWindows"));
    if (!windows)
        return std::nullopt;
    for (const AXElement &window : *windows) {
        if (axStringAttribute(m_accessibility, window, QStringLiteral("AXRole")) == QLatin1String("AXWindow"))
            return window;
    }
    return std::nullopt;
}

WindowInteractionTracker::CandidatePairs WindowManagerService::windowCandidates(const AXElement &application)
{
    WindowInteractionTracker::CandidatePairs pairs;
    const auto windows = copyElementArrayAttribute(m_accessibility, application, QStringLiteral("AXWindows"));
    if (!windows)
        return pairs;
    for (const AXElement &window : *windows) {
        const auto frame = readFrame(window);
        if (!frame)
            continue;
        const QString title = axStringAttribute(m_accessibility, window, QStringLiteral("AXTitle")).value_or(QString());
        const bool controllable = axStringAttribute(m_accessibility, window, QStringLiteral("AXRole")) == QLatin1String("AXWindow");
        pairs.append({window, WindowTargetSelection::AXCandidate{title, *frame, controllable}});
    }
    return pairs;
}

WindowManagerService::ManagedWindow WindowManagerService::validatedWindow(const AXElement &window, const AXElement &appElement,
                                                                         const RunningApplication &application)
{
    if (axBoolAttribute(m_accessibility, window, QStringLiteral("AXFullScreen")) == true)
        throw TavikError::fullScreenWindow();
    if (axBoolAttribute(m_accessibility, window, QStringLiteral("AXMinimized")) == true)
        m_accessibility.setAttributeValue(window, QStringLiteral("AXMinimized"), false);
    if (axStringAttribute(m_accessibility, window, QStringLiteral("AXRole")) != QLatin1String("AXWindow"))
        throw TavikError::unsupportedWindow();
    const auto frame = readFrame(window);
    if (!frame)
        throw TavikError::unsupportedWindow();
    ManagedWindow managed;
    managed.element = window;
    managed.applicationElement = appElement;
    managed.processIdentifier = application.processIdentifier;
    managed.bundleIdentifier = application.bundleIdentifier.value_or(QStringLiteral("unknown"));
    managed.applicationName = application.localizedName.value_or(QStringLiteral("Application"));
    managed.title = axStringAttribute(m_accessibility, window, QStringLiteral("AXTitle")).value_or(QStringLiteral("Untitled Window"));
    managed.appKitFrame = *frame;
    return managed;
}

// Activation memory ---------------------------------------------------------------------------

bool WindowManagerService::isThisApplication(const RunningApplication &application) const
{
    // X11 names applications by their window class, never by this application's identifier, so
    // this process is also recognised by its process identifier.
    return application.bundleIdentifier == Bundle::identifier() || application.processIdentifier == m_ownProcess;
}

void WindowManagerService::start()
{
    connect(&m_accessibility, &Accessibility::applicationActivated, this, &WindowManagerService::handleActivation);
    const auto frontmost = m_accessibility.frontmostApplication();
    if (frontmost && !isThisApplication(*frontmost)) {
        m_lastExternalApplication = frontmost;
        recordFocusedWindow(*frontmost);
    }
}

void WindowManagerService::handleActivation(const RunningApplication &application)
{
    if (isThisApplication(application))
        return;
    QPointer<WindowManagerService> self(this);
    m_scheduler.post([self, application] {
        if (!self)
            return;
        self->m_lastExternalApplication = application;
        self->recordFocusedWindow(application);
    });
}

void WindowManagerService::recordFocusedWindow(const RunningApplication &application)
{
    const AXElement appElement = m_accessibility.createApplication(application.processIdentifier);
    m_accessibility.setMessagingTimeout(appElement, messagingTimeout);
    const auto window = copyElementAttribute(m_accessibility, appElement, QStringLiteral("AXFocusedWindow"));
    if (!window)
        return;
    const auto frame = readFrame(*window);
    if (!frame)
        return;
    const QString title = axStringAttribute(m_accessibility, *window, QStringLiteral("AXTitle")).value_or(QString());
    const qint32 pid = application.processIdentifier;
    qint64 number = 0;
    double best = std::numeric_limits<double>::infinity();
    for (const CGWindowSurface &surface : windowSurfaces([pid](qint32 owner) { return owner == pid; })) {
        const double distance = WindowTargetSelection::frameDistance(surface.frame, *frame);
        if (distance < best) {
            best = distance;
            number = surface.windowNumber;
        }
    }
    m_interactionTracker.setLastInteraction(
        WindowInteractionTracker::InteractionRecord{pid, number, *frame, title, QDateTime::currentDateTime()});
}

#include "moc_WindowManagerService.cpp"
