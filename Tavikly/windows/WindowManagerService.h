// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DisplayGeometry.h"
#include "WindowAction.h"
#include "WindowControlling.h"
#include "WindowInteractionTracker.h"
#include "WindowSnapResult.h"

#include "accessibility/Accessibility.h"
#include "geometry/Rect.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

class PermissionChecking;
class Scheduler;
class Screens;

/*!
 * \brief Moves and resizes a window of another application: the one place that performs a
 * WindowAction.
 *
 * It finds the window the action means (the front application's focused window; with this
 * application in front, the front-most window of another one, or the last other application that
 * was active; for display moves, also the window last clicked on the display under the pointer),
 * computes the target frame on the window's display, writes it and reads it back, retrying once.
 * Per window (process and title) it keeps, in memory only, the frame to return to on undo and the
 * frame from before the first maximise. It remembers activations of other applications from the
 * moment it exists.
 *
 * Frames are global coordinates (origin at the bottom-left corner of the primary display, y up);
 * accessibility positions are converted with the primary display's top edge as they are read and
 * written. Failures are TavikError exceptions. Main thread only; perform() is never re-entered.
 */
class WindowManagerService : public QObject, public WindowControlling
{
    Q_OBJECT

public:
    using GapProvider = std::function<double()>;

    //! Two frames are the same when each of minX, minY, width and height differs by at most this.
    static constexpr double frameTolerance = 4.0;
    //! The messaging time-out of every element before it is written, in seconds.
    static constexpr double messagingTimeout = 0.2;

    //! The resolved target window of one action.
    struct ManagedWindow {
        AXElement element;
        AXElement applicationElement;
        qint32 processIdentifier = 0;
        QString bundleIdentifier;
        QString applicationName;
        QString title;
        Rect appKitFrame;
    };

    //! A usable entry of the window list.
    struct CGWindowSurface {
        qint32 processIdentifier = 0;
        qint64 windowNumber = 0;
        QString title;
        Rect frame;
        int zOrder = 0;

        bool operator==(const CGWindowSurface &) const = default;
    };

    /*!
     * \a gapProvider gives the window gap at the moment an action needs it. The service starts
     * watching application activation at once.
     */
    WindowManagerService(PermissionChecking &permissions, WindowInteractionTracker &interactionTracker, GapProvider gapProvider,
                         Accessibility &accessibility, Screens &screens, Scheduler &scheduler, QObject *parent = nullptr);

    //! Performs \a action on the target window. \throws TavikError
    WindowSnapResult perform(WindowAction action);

    //! Whether minX, minY, width and height of \a a and \a b each differ by at most \a tolerance
    //! (a NaN difference never matches).
    [[nodiscard]] static bool framesMatch(const Rect &a, const Rect &b, double tolerance);
    //! The same with one tolerance for x and width and one for y and height.
    [[nodiscard]] static bool framesMatch(const Rect &a, const Rect &b, double toleranceX, double toleranceY);

    /*!
     * Writes \a frame to \a window of \a application and confirms it by reading it back, within
     * the frame tolerance or one size step of the window if that is larger; writes once more when
     * it did not take. \throws TavikError (snapDidNotApply when the second write did not take).
     */
    void writeFrame(const AXElement &window, const AXElement &application, const Rect &frame);
    //! Writes size, position and size again. \throws TavikError
    void setFrame(const AXElement &window, const Rect &frame);
    //! Writes position, then size. \throws TavikError
    void setFrameMovingFirst(const AXElement &window, const Rect &frame);
    //! Whether \a window's centre lies on \a destinationFrame and not on \a sourceFrame.
    [[nodiscard]] bool isOnDestinationDisplay(const AXElement &window, const Rect &sourceFrame, const Rect &destinationFrame);

    [[nodiscard]] QList<DisplayGeometry> currentDisplays() const;
    [[nodiscard]] double primaryScreenMaxY() const;
    //! The same without a service: they depend on nothing but the screens.
    [[nodiscard]] static QList<DisplayGeometry> currentDisplays(Screens &screens);
    [[nodiscard]] static double primaryScreenMaxY(Screens &screens);

    /*!
     * Every window of every ordinary application that has a bundle identifier, whose frame can be
     * read and set, with its frame and display: applications in running order, each one's windows
     * in its window-list order. Empty without accessibility trust.
     */
    [[nodiscard]] QList<WindowSnapshot> windowSnapshots() override;
    /*!
     * Moves the window that \a placement names (by its application and a title containing the
     * title hint, else the application's first window) to the placement's fractions of its display's
     * visible frame (the main display when that display is gone), kept inside it and at least
     * 160 × 100, and confirms it. False on any failure; never throws.
     */
    bool applyPlacement(const WindowPlacement &placement) override;

    //! The most recently activated application other than this one.
    [[nodiscard]] const std::optional<RunningApplication> &lastExternalApplication() const { return m_lastExternalApplication; }

private:
    struct WindowKey {
        qint32 processIdentifier = 0;
        QString title;
        bool operator==(const WindowKey &) const = default;
        friend size_t qHash(const WindowKey &key, size_t seed = 0) { return qHashMulti(seed, key.processIdentifier, key.title); }
    };

    struct FocusedWindow {
    };
    struct RecordedOnScreen {
        Rect displayFrame;
    };
    using WindowResolution = std::variant<FocusedWindow, RecordedOnScreen, CGWindowSurface>;
    using OwnerFilter = std::function<bool(qint32)>;

    WindowSnapResult moveToAdjacentDisplay(WindowAction action, const ManagedWindow &window);
    std::optional<Rect> readFrame(const AXElement &window);

    ManagedWindow resolveTarget(WindowAction action);
    ManagedWindow displayMoveTarget();
    std::pair<RunningApplication, WindowResolution> targetApplication();
    ManagedWindow managedWindow(const RunningApplication &application, const WindowResolution &resolution);
    ManagedWindow focusedWindowPath(const AXElement &application, const RunningApplication &runningApplication);
    ManagedWindow validatedWindow(const AXElement &window, const AXElement &application, const RunningApplication &runningApplication);
    std::optional<AXElement> firstWindowElement(const AXElement &application);
    WindowInteractionTracker::CandidatePairs windowCandidates(const AXElement &application);
    QList<CGWindowSurface> windowSurfaces(const OwnerFilter &filter);
    std::optional<CGWindowSurface> surfaceFromEntry(const WindowListEntry &entry, int position, const OwnerFilter &filter, double screenTop);
    std::optional<CGWindowSurface> frontmostExternalSurface();
    std::optional<RunningApplication> frontmostExternalApplication();
    std::optional<DisplayGeometry> displayUnderMouse();

    void start();
    void handleActivation(const RunningApplication &application);
    void recordFocusedWindow(const RunningApplication &application);
    [[nodiscard]] bool isThisApplication(const RunningApplication &application) const;

    PermissionChecking &m_permissions;
    WindowInteractionTracker &m_interactionTracker;
    GapProvider m_gapProvider;
    Accessibility &m_accessibility;
    Screens &m_screens;
    Scheduler &m_scheduler;
    QHash<WindowKey, Rect> m_restoreFrames;
    QHash<WindowKey, Rect> m_undoFrames;
    std::optional<RunningApplication> m_lastExternalApplication;
    qint32 m_ownProcess = 0;
};
