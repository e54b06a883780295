// SPDX-License-Identifier: GPL-3.0-or-later
// Saved layouts: listing the windows for a capture and putting one saved window back.
#include "WindowManagerService.h"

#include "AccessibilityReaders.h"
#include "TavikError.h"

#include "screens/Screens.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <limits>

using namespace AccessibilityReaders;

namespace
{
const QString windowsAttribute = QStringLiteral("AXWindows");
const QString roleAttribute = QStringLiteral("AXRole");
const QString titleAttribute = QStringLiteral("AXTitle");
const QString positionAttribute = QStringLiteral("AXPosition");
const QString sizeAttribute = QStringLiteral("AXSize");

//! Listing reads many windows of many applications, so each may take a little longer.
constexpr double listingTimeout = 0.35;
constexpr double lookupTimeout = 0.5;
constexpr Size minimumPlacementSize{160, 100};

/*!
 * The running applications, in launch order as their process numbers give it.
 *
 * The accessibility layer names running applications one process at a time, so the processes
 * come from the owners in the window list: an application without a window in it has nothing
 * to list or restore anyway.
 */
QList<RunningApplication> runningApplications(Accessibility &ax)
{
    QList<RunningApplication> applications;
    const auto list = ax.windowList();
    if (!list)
        return applications;
    QList<qint32> processes;
    QSet<qint32> seen;
    for (const WindowListEntry &entry : *list) {
        if (!entry.ownerPID || *entry.ownerPID <= 0 || *entry.ownerPID > std::numeric_limits<qint32>::max())
            continue;
        const auto pid = qint32(*entry.ownerPID);
        if (!seen.contains(pid)) {
            seen.insert(pid);
            processes.append(pid);
        }
    }
    std::sort(processes.begin(), processes.end());
    for (const qint32 pid : processes) {
        if (auto application = ax.runningApplication(pid))
            applications.append(*application);
    }
    return applications;
}

/*!
 * Whether \a attribute of \a window can be written. This desktop's accessibility layer moves and
 * resizes every window whose frame it can read (the window manager applies the size hints), so a
 * frame attribute that reads with a value of its kind is one that can be set.
 */
bool isFrameAttributeSettable(Accessibility &ax, const AXElement &window, const QString &attribute)
{
    if (attribute == positionAttribute)
        return copyPointAttribute(ax, window, attribute).has_value();
    return copySizeAttribute(ax, window, attribute).has_value();
}

//! Whether \a title contains \a hint, ignoring case as the user's language does.
bool containsIgnoringCase(const QString &title, const QString &hint)
{
    const QLocale locale;
    return locale.toLower(title).contains(locale.toLower(hint), Qt::CaseInsensitive);
}

//! One application's windows, as read for a restore.
struct WindowsOfProcess {
    AXElement application;
    QList<AXElement> windows;
};
} // namespace

QList<WindowSnapshot> WindowManagerService::windowSnapshots()
{
    QList<WindowSnapshot> snapshots;
    if (!m_accessibility.isProcessTrusted())
        return snapshots;

    const QList<DisplayGeometry> displays = currentDisplays();
    const quint32 mainDisplay = m_screens.mainDisplayID();
    for (const RunningApplication &application : runningApplications(m_accessibility)) {
        if (!application.isRegular || !application.bundleIdentifier)
            continue;
        const AXElement appElement = m_accessibility.createApplication(application.processIdentifier);
        m_accessibility.setMessagingTimeout(appElement, listingTimeout);
        const auto windows = copyElementArrayAttribute(m_accessibility, appElement, windowsAttribute);
        if (!windows)
            continue;
        // Every element keeps its position in the list, also the ones left out, so a window's id
        // does not depend on which of the others could be read.
        for (qsizetype i = 0; i < windows->size(); ++i) {
            const AXElement &window = windows->at(i);
            if (axStringAttribute(m_accessibility, window, roleAttribute) != QLatin1String("AXWindow"))
                continue;
            if (!isFrameAttributeSettable(m_accessibility, window, positionAttribute)
                || !isFrameAttributeSettable(m_accessibility, window, sizeAttribute))
                continue;
            const auto position = copyPointAttribute(m_accessibility, window, positionAttribute);
            const auto size = copySizeAttribute(m_accessibility, window, sizeAttribute);
            if (!position || !size)
                continue;
            WindowSnapshot snapshot;
            snapshot.frame = AccessibilityCoordinates::toGlobal(*position, *size, primaryScreenMaxY());
            snapshot.title = axStringAttribute(m_accessibility, window, titleAttribute).value_or(QStringLiteral("Untitled Window"));
            const auto display = DisplayGeometry::bestMatch(snapshot.frame, displays);
            snapshot.displayID = display ? display->id : mainDisplay;
            snapshot.processIdentifier = application.processIdentifier;
            snapshot.bundleIdentifier = *application.bundleIdentifier;
            snapshot.applicationName = application.localizedName.value_or(*application.bundleIdentifier);
            snapshot.id = WindowSnapshot::identifier(application.processIdentifier, i, snapshot.title);
            snapshots.append(snapshot);
        }
    }
    return snapshots;
}

bool WindowManagerService::applyPlacement(const WindowPlacement &placement)
{
    if (!m_accessibility.isProcessTrusted())
        return false;

    // One application may run as several processes here (every terminal window its own), so the
    // window is looked for among all processes of the application, the earliest first.
    QList<WindowsOfProcess> candidates;
    bool running = false;
    for (const RunningApplication &application : runningApplications(m_accessibility)) {
        if (application.bundleIdentifier != placement.bundleIdentifier)
            continue;
        running = true;
        const AXElement appElement = m_accessibility.createApplication(application.processIdentifier);
        m_accessibility.setMessagingTimeout(appElement, lookupTimeout);
        const auto windows = copyElementArrayAttribute(m_accessibility, appElement, windowsAttribute);
        if (windows && !windows->isEmpty())
            candidates.append({appElement, *windows});
    }
    if (!running || candidates.isEmpty())
        return false;

    AXElement window = candidates.first().windows.first();
    AXElement appElement = candidates.first().application;
    if (!placement.titleHint.isEmpty()) {
        bool found = false;
        for (const WindowsOfProcess &candidate : std::as_const(candidates)) {
            for (const AXElement &element : candidate.windows) {
                const QString title = axStringAttribute(m_accessibility, element, titleAttribute).value_or(QString());
                if (containsIgnoringCase(title, placement.titleHint)) {
                    window = element;
                    appElement = candidate.application;
                    found = true;
                    break;
                }
            }
            if (found)
                break;
        }
    }

    const QList<DisplayGeometry> displays = currentDisplays();
    const auto withId = [&displays](quint32 id) {
        return std::find_if(displays.begin(), displays.end(), [id](const DisplayGeometry &display) { return display.id == id; });
    };
    auto display = withId(placement.displayID);
    if (display == displays.end())
        display = withId(m_screens.mainDisplayID());
    if (display == displays.end())
        display = displays.begin();
    if (display == displays.end())
        return false;

    const Rect frame = DisplayGeometry::clampFrame(placement.normalizedFrame.toFrame(display->visibleFrame), display->visibleFrame,
                                                   minimumPlacementSize);
    try {
        writeFrame(window, appElement, frame);
    } catch (const TavikError &) {
        // The caller only needs to know it did not take; it decides whether to try again.
        return false;
    }
    return true;
}
