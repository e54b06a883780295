// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowInteractionTracking.h"
#include "WindowTargetSelection.h"

#include "accessibility/Accessibility.h"
#include "events/EventMonitors.h"
#include "geometry/Rect.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

class Scheduler;
class Screens;

/*!
 * \brief Remembers the window of another application the user last worked with.
 *
 * One record, the latest, written by left clicks on other applications' windows (while
 * started; a click on one of this application's own windows leaves it alone, whatever lies
 * beneath), by the window manager when another application is activated, and by the window
 * catalogue after it focused a window. Records never expire; starting and stopping keep it.
 * Frames are global coordinates (y up). Main thread only; nothing observes the record.
 */
class WindowInteractionTracker : public QObject, public WindowInteractionTracking
{
    Q_OBJECT

public:
    using InteractionRecord = WindowInteractionRecord;

    //! One window-list entry of one process, as the window manager hands it over.
    struct CGWindowSnapshot {
        qint64 windowNumber = 0;
        QString title;
        Rect frame;
        int zOrder = 0;

        bool operator==(const CGWindowSnapshot &) const = default;
    };

    //! What a hit test finds under the pointer: a record without its time.
    struct Hit {
        qint32 processIdentifier = 0;
        qint64 windowNumber = 0;
        Rect frame;
        QString title;

        bool operator==(const Hit &) const = default;
    };

    using CandidatePairs = QList<std::pair<AXElement, WindowTargetSelection::AXCandidate>>;

    //! The largest difference of minX, minY, width and height at which two frames match.
    static constexpr double frameMatchTolerance = 8;

    WindowInteractionTracker(Accessibility &accessibility, Screens &screens, EventMonitors &monitors, Scheduler &scheduler,
                             QObject *parent = nullptr);

    //! Watches left clicks from now on, ignoring windows of \a ignoredProcesses; replaces an
    //! earlier monitor.
    void start(const QSet<qint32> &ignoredProcesses);
    //! Stops watching clicks; the record stays.
    void stop();
    [[nodiscard]] bool isMonitoring() const { return m_mouseMonitor != 0; }

    [[nodiscard]] const std::optional<InteractionRecord> &lastInteraction() const { return m_lastInteraction; }
    void setLastInteraction(const std::optional<InteractionRecord> &record) { m_lastInteraction = record; }
    void noteInteraction(const WindowInteractionRecord &record) override { m_lastInteraction = record; }

    /*!
     * The accessibility window of \a processIdentifier that stands for the record: by the record's
     * window number (its window-list entry matched by title, else by nearest frame), else the
     * first controllable window whose frame matches the record's. Nothing for another process,
     * without windows or without a record.
     */
    [[nodiscard]] std::optional<AXElement> recordedWindow(qint32 processIdentifier, const CandidatePairs &windows,
                                                          const QList<CGWindowSnapshot> &snapshots) const;

    /*!
     * The front-most usable window under \a point (global coordinates) that belongs to no process
     * in \a ignoredProcesses. The window list and the primary display's top are read live unless
     * given.
     */
    [[nodiscard]] std::optional<Hit> hitTest(Point point, const QSet<qint32> &ignoredProcesses,
                                             const std::optional<QList<WindowListEntry>> &windowList = std::nullopt,
                                             std::optional<double> screenTop = std::nullopt) const;

    //! The primary display's top edge, as the window manager computes it.
    [[nodiscard]] double primaryScreenMaxY() const;
    //! Whether each of minX, minY, width and height differs by at most frameMatchTolerance.
    [[nodiscard]] static bool framesMatch(const Rect &a, const Rect &b);

private:
    void handleClick(const QSet<qint32> &ignoredProcesses);

    Accessibility &m_accessibility;
    Screens &m_screens;
    EventMonitors &m_monitors;
    Scheduler &m_scheduler;
    std::optional<InteractionRecord> m_lastInteraction;
    EventMonitors::Token m_mouseMonitor = 0;
};
