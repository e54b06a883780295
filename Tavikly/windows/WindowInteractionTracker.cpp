// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowInteractionTracker.h"

#include "AccessibilityReaders.h"
#include "DisplayList.h"

#include "scheduler/Scheduler.h"

#include <QPointer>

#include <cmath>
#include <limits>

WindowInteractionTracker::WindowInteractionTracker(Accessibility &accessibility, Screens &screens, EventMonitors &monitors,
                                                   Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_accessibility(accessibility)
    , m_screens(screens)
    , m_monitors(monitors)
    , m_scheduler(scheduler)
{
}

void WindowInteractionTracker::start(const QSet<qint32> &ignoredProcesses)
{
    stop();
    QPointer<WindowInteractionTracker> self(this);
    m_mouseMonitor = m_monitors.addGlobalLeftMouseDownMonitor([self, ignoredProcesses, &scheduler = m_scheduler](const EventMonitors::MouseDown &press) {
        // A press on one of our own windows went to us, not to another application: the window
        // beneath it is not one the user worked with, so the record stays.
        if (press.onOwnWindow)
            return;
        // The handler does no work itself; the window list is read a moment after the press.
        scheduler.post([self, ignoredProcesses] {
            if (self)
                self->handleClick(ignoredProcesses);
        });
    });
}

void WindowInteractionTracker::stop()
{
    if (m_mouseMonitor != 0)
        m_monitors.removeMonitor(m_mouseMonitor);
    m_mouseMonitor = 0;
}

void WindowInteractionTracker::handleClick(const QSet<qint32> &ignoredProcesses)
{
    const auto hit = hitTest(m_screens.mouseLocation(), ignoredProcesses);
    if (!hit)
        return;
    m_lastInteraction = InteractionRecord{hit->processIdentifier, hit->windowNumber, hit->frame, hit->title, QDateTime::currentDateTime()};
}

std::optional<WindowInteractionTracker::Hit> WindowInteractionTracker::hitTest(Point point, const QSet<qint32> &ignoredProcesses,
                                                                               const std::optional<QList<WindowListEntry>> &windowList,
                                                                               std::optional<double> screenTop) const
{
    const QList<WindowListEntry> entries = windowList ? *windowList : m_accessibility.windowList().value_or(QList<WindowListEntry>{});
    const double top = screenTop ? *screenTop : primaryScreenMaxY();
    for (const WindowListEntry &entry : entries) {
        if (entry.layer != 0)
            continue;
        if (!entry.ownerPID || *entry.ownerPID < std::numeric_limits<qint32>::min() || *entry.ownerPID > std::numeric_limits<qint32>::max()
            || ignoredProcesses.contains(qint32(*entry.ownerPID)))
            continue;
        if (!entry.bounds || !entry.number || *entry.number < 1)
            continue;
        if (entry.alpha && !(*entry.alpha > 0.1))
            continue;
        const Rect frame = AccessibilityCoordinates::toGlobal(*entry.bounds, top);
        if (frame.width() < 80 || frame.height() < 60 || !frame.contains(point))
            continue;
        const QString title = entry.name.value_or(QString());
        if (!title.isEmpty() && title.trimmed().isEmpty())
            continue;
        return Hit{qint32(*entry.ownerPID), *entry.number, frame, title};
    }
    return std::nullopt;
}

std::optional<AXElement> WindowInteractionTracker::recordedWindow(qint32 processIdentifier, const CandidatePairs &windows,
                                                                  const QList<CGWindowSnapshot> &snapshots) const
{
    if (!m_lastInteraction || m_lastInteraction->processIdentifier != processIdentifier || windows.isEmpty())
        return std::nullopt;
    QList<WindowTargetSelection::AXCandidate> candidates;
    for (const auto &pair : windows)
        candidates.append(pair.second);
    const auto elementFor = [&windows](const WindowTargetSelection::AXCandidate &chosen) -> std::optional<AXElement> {
        for (const auto &pair : windows) {
            if (pair.second == chosen)
                return pair.first;
        }
        return std::nullopt;
    };

    if (m_lastInteraction->windowNumber > 0) {
        for (const CGWindowSnapshot &snapshot : snapshots) {
            if (snapshot.windowNumber != m_lastInteraction->windowNumber)
                continue;
            const WindowTargetSelection::CGSurface surface{processIdentifier, snapshot.title, snapshot.frame, snapshot.zOrder};
            std::optional<WindowTargetSelection::AXCandidate> chosen;
            if (!snapshot.title.trimmed().isEmpty())
                chosen = WindowTargetSelection::titleMatch(surface, candidates);
            if (!chosen)
                chosen = WindowTargetSelection::closestMatch(candidates, snapshot.frame);
            if (chosen)
                return elementFor(*chosen);
            break;
        }
    }
    for (const auto &candidate : candidates) {
        if (candidate.isControllable && framesMatch(candidate.frame, m_lastInteraction->frame))
            return elementFor(candidate);
    }
    return std::nullopt;
}

double WindowInteractionTracker::primaryScreenMaxY() const
{
    return DisplayList::primaryScreenMaxY(m_screens);
}

bool WindowInteractionTracker::framesMatch(const Rect &a, const Rect &b)
{
    // Written so that a NaN difference fails.
    return std::abs(a.minX() - b.minX()) <= frameMatchTolerance && std::abs(a.minY() - b.minY()) <= frameMatchTolerance
        && std::abs(a.width() - b.width()) <= frameMatchTolerance && std::abs(a.height() - b.height()) <= frameMatchTolerance;
}

#include "moc_WindowInteractionTracker.cpp"
