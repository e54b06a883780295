// SPDX-License-Identifier: GPL-3.0-or-later
// WindowCatalogService: filtering the catalogue and acting on its windows.
#include "WindowCatalogService.h"

#include "AccessibilityReaders.h"
#include "DisplayGeometry.h"
#include "WindowControlling.h"
#include "WindowInteractionTracking.h"

#include "screens/Screens.h"

#include <QDateTime>

#include <limits>

// Narrows the loaded catalogue for display and carries out actions on its windows. Filtering works
// on the items of the last load, while an action first finds the live accessibility element again
// through axWindow. perform is the way in for actions: it checks that the process still runs, then
// hands over to focus, a button press, an attribute write, or a loop that calls perform once for
// each window of an application. A successful focus also records the window as recent and tells
// the interaction tracker.
QList<WindowCatalogItem> WindowCatalogService::filter(const QString &query, WindowSwitcherMode mode)
{
    // Both are read whatever the mode.
    const std::optional<RunningApplication> front = m_accessibility.frontmostApplication();
    const std::optional<QString> frontBundle = front ? front->bundleIdentifier : std::nullopt;
    const Point mouse = m_screens.mouseLocation();
    std::optional<quint32> displayUnderMouse;
    // The first display that contains the pointer wins.
    for (const DisplayGeometry &display : m_windowManager.currentDisplays()) {
        if (display.frame.contains(mouse)) {
            displayUnderMouse = display.id;
            break;
        }
    }
    // Trimming makes a query of spaces alone match every title, as an empty one does.
    const QString needle = query.trimmed();
    QList<WindowCatalogItem> result;
    for (const WindowCatalogItem &item : m_items) {
        switch (mode) {
        case WindowSwitcherMode::allWindows:
        case WindowSwitcherMode::compactList:
            break;
        case WindowSwitcherMode::currentApplication:
            // Without a front application, or with one that has no bundle identifier, this mode
            // lists nothing.
            if (!frontBundle || item.bundleIdentifier != *frontBundle)
                continue;
            break;
        case WindowSwitcherMode::currentDisplay:
            // When no display holds the pointer, this mode keeps every window instead.
            if (displayUnderMouse && item.displayID != *displayUnderMouse)
                continue;
            break;
        }
        if (!needle.isEmpty() && !item.title.contains(needle, Qt::CaseInsensitive) && !item.applicationName.contains(needle, Qt::CaseInsensitive)
            && !item.bundleIdentifier.contains(needle, Qt::CaseInsensitive))
            continue;
        result.append(item);
    }
    return result;
}

// Reads the application's windows afresh, takes the one with the item's accessibility identifier
// if there is one, and otherwise the nearest frame among those whose title fits. Any non-empty
// list yields a window, so the result is the best candidate and not a proven match.
std::optional<AXElement> WindowCatalogService::axWindow(const WindowCatalogItem &item)
{
    if (!m_accessibility.isProcessTrusted())
        return std::nullopt;
    const AXElement application = m_accessibility.createApplication(item.identity.processIdentifier);
    m_accessibility.setMessagingTimeout(application, actionMessagingTimeout);
    const auto windows = axElementsAttribute(m_accessibility, application, QStringLiteral("AXWindows"));
    if (!windows)
        return std::nullopt;
    if (const auto &identifier = item.identity.accessibilityIdentifier) {
        for (const AXElement &window : *windows) {
            if (axStringAttribute(m_accessibility, window, QStringLiteral("AXIdentifier")) == *identifier)
                return window;
        }
    }
    QList<AXElement> candidates;
    for (const AXElement &window : *windows) {
        const QString title = axStringAttribute(m_accessibility, window, QStringLiteral("AXTitle")).value_or(QString());
        // An empty or unreadable title begins every title, so such a window is always a candidate.
        if (item.title.startsWith(title) || title.startsWith(item.title))
            candidates.append(window);
    }
    // The title narrows the choice but does not decide it: when none fits, all windows compete by
    // frame.
    const QList<AXElement> &pool = candidates.isEmpty() ? *windows : candidates;
    std::optional<AXElement> chosen;
    double chosenDistance = std::numeric_limits<double>::max();
    for (const AXElement &window : pool) {
        const auto frame = axFrame(window);
        const double distance = frame ? frameDistance(*frame, item.frame) : std::numeric_limits<double>::max();
        // The first window is taken even if its frame cannot be read; a later one must be strictly
        // nearer, so a tie keeps the earlier.
        if (!chosen || distance < chosenDistance) {
            chosen = window;
            chosenDistance = distance;
        }
    }
    return chosen;
}

bool WindowCatalogService::pressButton(const QString &buttonAttribute, const QString &action, const WindowCatalogItem &item)
{
    const auto window = axWindow(item);
    if (!window)
        return false;
    const auto button = AccessibilityReaders::copyElementAttribute(m_accessibility, *window, buttonAttribute);
    if (!button)
        return false;
    return m_accessibility.performAction(*button, action) == AXError::success;
}

// Only close and minimize are passed in, so the call back into perform goes one level deep.
bool WindowCatalogService::performOnApplicationWindows(const QString &bundleIdentifier, WindowCatalogAction action)
{
    // A copy keeps the loop valid if m_items is replaced while a window is being acted on.
    const QList<WindowCatalogItem> snapshot = m_items;
    bool any = false;
    for (const WindowCatalogItem &item : snapshot) {
        // perform stands before the ||, so it runs for each matching window even after one has
        // succeeded; the result is true if at least one did.
        if (item.bundleIdentifier == bundleIdentifier)
            any = perform(action, item) || any;
    }
    return any;
}

bool WindowCatalogService::focus(const WindowCatalogItem &item)
{
    const auto window = axWindow(item);
    if (!window)
        return false;
    // A minimised window is restored first, and if that fails nothing further is tried.
    if (axBoolAttribute(m_accessibility, *window, QStringLiteral("AXMinimized")) == true
        && m_accessibility.setAttributeValue(*window, QStringLiteral("AXMinimized"), false) != AXError::success)
        return false;
    // No application is hidden here, and activating it is making its window the active one,
    // which the writes below do: each of them reports success only once the desktop shows it
    // (the layer asks the window manager once for the pair while the window stays active).
    const int main = m_accessibility.setAttributeValue(*window, QStringLiteral("AXMain"), true);
    const int focused = m_accessibility.setAttributeValue(*window, QStringLiteral("AXFocused"), true);
    const int raised = m_accessibility.performAction(*window, QStringLiteral("AXRaise"));
    // All three requests are made before any is judged, and one success is enough.
    if (main != AXError::success && focused != AXError::success && raised != AXError::success)
        return false;
    // Reached only on success, so a failed focus leaves the recency order as it was.
    noteRecentWindow(item);
    m_interactionTracker.noteInteraction(
        {item.identity.processIdentifier, item.identity.windowNumber, item.frame, item.title, QDateTime::currentDateTimeUtc()});
    return true;
}

// The process check comes before every action, so an item whose application has quit since the
// last load fails without a window lookup.
bool WindowCatalogService::perform(WindowCatalogAction action, const WindowCatalogItem &item)
{
    if (!m_accessibility.runningApplication(item.identity.processIdentifier))
        return false;
    switch (action) {
    case WindowCatalogAction::focus:
    case WindowCatalogAction::raise:
        return focus(item);
    case WindowCatalogAction::close:
        return pressButton(QStringLiteral("AXCloseButton"), QStringLiteral("AXPress"), item);
    case WindowCatalogAction::minimize: {
        const auto window = axWindow(item);
        return window && m_accessibility.setAttributeValue(*window, QStringLiteral("AXMinimized"), true) == AXError::success;
    }
    case WindowCatalogAction::toggleFullScreen: {
        // The state of the last load, not the window's present one.
        const auto window = axWindow(item);
        return window && m_accessibility.setAttributeValue(*window, QStringLiteral("AXFullScreen"), !item.isFullScreen) == AXError::success;
    }
    case WindowCatalogAction::quit:
        // A request to close every window (the application may ask to save), never a signal.
        return m_accessibility.terminateApplication(item.identity.processIdentifier);
    // Windows are chosen by bundle identifier, not process, so several processes sharing one are
    // all covered.
    case WindowCatalogAction::closeAllWindows:
        return performOnApplicationWindows(item.bundleIdentifier, WindowCatalogAction::close);
    case WindowCatalogAction::minimizeAllWindows:
        return performOnApplicationWindows(item.bundleIdentifier, WindowCatalogAction::minimize);
    }
    // Reached only by a value that is none of the enumerators.
    return false;
}
