// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VeskBackdrop.h"
#include "VeskChromeForm.h"
#include "VeskEdgeInsets.h"
#include "VeskFeedback.h"
#include "VeskFeedbackEvent.h"
#include "VeskHoverBehavior.h"
#include "VeskPanelInteractionMode.h"
#include "VeskPresentation.h"
#include "VeskState.h"
#include "VeskStyle.h"
#include "VeskTransitionConfiguration.h"

#include "scheduler/Scheduler.h"
#include "screens/Screens.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class DesktopAppearance;
class QQmlComponent;
class VeskHaptics;
class VeskPanelBackend;

//! What a surface stands on: the clock its waits run on, the screens, its panel and the haptics;
//! and the desktop's appearance, for whether motion is reduced (none: never reduced).
struct VeskPlatform {
    Scheduler &scheduler;
    Screens &screens;
    VeskPanelBackend &panel;
    VeskHaptics &haptics;
    DesktopAppearance *appearance = nullptr;
};

/*!
 * \brief The notch surface: its state (hidden, compact or expanded), the transitions between
 * them, hover and file drags, and the parts of its panel that take the pointer.
 *
 * The host makes one, sets its configuration and callbacks, and drives it with expand(),
 * compact() and hide(). Each command starts a transition that supersedes the running one: a
 * generation counter, bumped by every start, tells a woken transition whether it may still act,
 * so a superseded one neither changes the state nor closes a panel a newer one set up. Every wait
 * runs on the scheduler.
 *
 * state, isHovering and isDragInFlight announce each new value through a "will change" signal
 * before it is stored, so a receiver that reads the property meanwhile still sees the old value;
 * the NOTIFY signal for QML follows once it is stored. The state callbacks (onExpand, onCompact,
 * onHide) run from that announcement, once per actual change.
 *
 * Rectangles are in the panel's content coordinates (origin top left, y down), where the root
 * view reports the chrome. Main thread only.
 */
class Vesk : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The host makes the surface.")

    Q_PROPERTY(SurfaceState state READ surfaceState NOTIFY stateChanged)
    Q_PROPERTY(QSizeF notchSize READ notchSize NOTIFY notchSizeChanged)
    Q_PROPERTY(double menubarHeight READ menubarHeight NOTIFY menubarHeightChanged)
    Q_PROPERTY(Form layoutForm READ form NOTIFY layoutFormChanged)
    Q_PROPERTY(bool isHovering READ isHovering NOTIFY isHoveringChanged)
    Q_PROPERTY(bool staysExpandedOnHoverExit READ staysExpandedOnHoverExit WRITE setStaysExpandedOnHoverExit NOTIFY
                   staysExpandedOnHoverExitChanged)
    Q_PROPERTY(bool isLayoutGraceActive READ isLayoutGraceActive NOTIFY isLayoutGraceActiveChanged)
    Q_PROPERTY(bool isDragInFlight READ isDragInFlight NOTIFY isDragInFlightChanged)
    Q_PROPERTY(VeskBackdrop backdrop READ backdrop NOTIFY backdropChanged)
    //! Whether the desktop asks for reduced motion (animations off); the feedback light then pulses.
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
    //! The event being drawn, or undefined.
    Q_PROPERTY(QVariant feedbackEvent READ feedbackEventValue NOTIFY feedbackEventChanged)

    Q_PROPERTY(double topCornerRadius READ topCornerRadius CONSTANT)
    Q_PROPERTY(double bottomCornerRadius READ bottomCornerRadius CONSTANT)
    Q_PROPERTY(double expandedInsetTop READ expandedInsetTop CONSTANT)
    Q_PROPERTY(double expandedInsetBottom READ expandedInsetBottom CONSTANT)
    Q_PROPERTY(double expandedInsetLeading READ expandedInsetLeading CONSTANT)
    Q_PROPERTY(double expandedInsetTrailing READ expandedInsetTrailing CONSTANT)
    Q_PROPERTY(QObject *expandedContent READ expandedContent CONSTANT)
    Q_PROPERTY(QObject *compactLeadingContent READ compactLeadingContent CONSTANT)
    Q_PROPERTY(QObject *compactTrailingContent READ compactTrailingContent CONSTANT)
    Q_PROPERTY(bool disableCompactLeading READ disableCompactLeading CONSTANT)
    Q_PROPERTY(bool disableCompactTrailing READ disableCompactTrailing CONSTANT)

    //! The spring of compact-expanded changes and of hover-driven layout.
    Q_PROPERTY(VeskSpring conversionAnimation READ resolvedConversionAnimation NOTIFY transitionConfigurationChanged)
    //! The spring of the transition that made the latest change of state.
    Q_PROPERTY(VeskSpring stateAnimation READ stateAnimation NOTIFY stateAnimationChanged)

public:
    //! How far the interactive and drag-reception rectangles reach past what they are made from, on every side.
    static constexpr double boundsGrowth = 8;

    //! VeskState for QML.
    enum class SurfaceState { Expanded = int(VeskState::expanded), Compact = int(VeskState::compact), Hidden = int(VeskState::hidden) };
    Q_ENUM(SurfaceState)
    //! VeskChromeForm for QML.
    enum class Form { Notch = int(VeskChromeForm::notch), Floating = int(VeskChromeForm::floating) };
    Q_ENUM(Form)

    //! Where a drag session stands: idle, or active with the state the surface had when it began.
    struct DragSession {
        bool active = false;
        VeskState stateBeforeEntry = VeskState::hidden;

        [[nodiscard]] static DragSession idle() { return {}; }
        [[nodiscard]] static DragSession activeFrom(VeskState state) { return {true, state}; }
        //! Idle sessions are equal whatever stateBeforeEntry holds.
        bool operator==(const DragSession &other) const
        {
            return active == other.active && (!active || stateBeforeEntry == other.stateBeforeEntry);
        }
    };

    using Completion = std::function<void()>;
    //! Answers the display number of the preferred screen, or nothing.
    using ScreenProvider = std::function<std::optional<quint32>()>;
    using FileDropHandler = std::function<bool(const QList<QUrl> &)>;
    //! Whether a drop where the drag is now would be taken.
    using DropOffer = std::function<bool()>;
    using Callback = std::function<void()>;

    /*!
     * \brief A surface with three contents, each made once from its component, in the order
     * expanded, compact leading, compact trailing, in the components' own context. A null
     * component, or one that fails to make its object, leaves that content empty (with a warning).
     */
    Vesk(const VeskPlatform &platform, VeskHoverBehavior hoverBehavior, const VeskStyle &style, QQmlComponent *expanded,
         QQmlComponent *compactLeading, QQmlComponent *compactTrailing, QObject *parent = nullptr);
    //! A surface with expanded content only: both compact slots are empty and disabled.
    Vesk(const VeskPlatform &platform, VeskHoverBehavior hoverBehavior, const VeskStyle &style, QQmlComponent *expanded,
         QObject *parent = nullptr);
    ~Vesk() override;

    // Constants.
    [[nodiscard]] VeskHoverBehavior hoverBehavior() const { return m_hoverBehavior; }
    [[nodiscard]] const VeskStyle &style() const { return m_style; }
    [[nodiscard]] double topCornerRadius() const { return m_style.topCornerRadius; }
    [[nodiscard]] double bottomCornerRadius() const { return m_style.bottomCornerRadius; }
    [[nodiscard]] double expandedInsetTop() const { return m_style.expandedContentInsets.top; }
    [[nodiscard]] double expandedInsetBottom() const { return m_style.expandedContentInsets.bottom; }
    [[nodiscard]] double expandedInsetLeading() const { return m_style.expandedContentInsets.leading; }
    [[nodiscard]] double expandedInsetTrailing() const { return m_style.expandedContentInsets.trailing; }
    [[nodiscard]] QObject *expandedContent() const { return m_expandedContent; }
    [[nodiscard]] QObject *compactLeadingContent() const { return m_compactLeadingContent; }
    [[nodiscard]] QObject *compactTrailingContent() const { return m_compactTrailingContent; }
    [[nodiscard]] bool disableCompactLeading() const { return m_disableCompactLeading; }
    [[nodiscard]] bool disableCompactTrailing() const { return m_disableCompactTrailing; }

    // Configuration, stored with no other effect unless said.
    [[nodiscard]] const VeskTransitionConfiguration &transitionConfiguration() const { return m_transitionConfiguration; }
    void setTransitionConfiguration(const VeskTransitionConfiguration &configuration);
    void setScreenProvider(ScreenProvider provider);
    [[nodiscard]] VeskPresentation presentation() const { return m_presentation; }
    //! A change while shown rebuilds the panel on the resolved screen.
    void setPresentation(VeskPresentation presentation);
    [[nodiscard]] const VeskBackdrop &backdrop() const { return m_backdrop; }
    void setBackdrop(const VeskBackdrop &backdrop);
    [[nodiscard]] VeskPanelInteractionMode panelInteractionMode() const { return m_panelInteractionMode; }
    //! Hands the mode to the panel and recomputes the interactive rectangles.
    void setPanelInteractionMode(VeskPanelInteractionMode mode);
    [[nodiscard]] QSizeF hoverExpandedInteractiveSize() const { return m_hoverExpandedInteractiveSize; }
    //! Stores, then recomputes both rectangles.
    void setHoverExpandedInteractiveSize(const QSizeF &size);
    [[nodiscard]] QSizeF pinnedExpandedInteractiveSize() const { return m_pinnedExpandedInteractiveSize; }
    //! Stores, then recomputes both rectangles.
    void setPinnedExpandedInteractiveSize(const QSizeF &size);

    void setOnFileDrop(FileDropHandler handler);
    /*!
     * \brief Asked each time a file drag moves over the surface, after its session began: a place
     * that would refuse the drop is answered as refused, so the drag shows it. Without one, every
     * place offers a copy.
     */
    void setDropOffer(DropOffer offer);
    void setOnExpand(Callback callback);
    void setOnCompact(Callback callback);
    void setOnHide(Callback callback);
    void setOnChromeTap(Callback callback);

    // Published state.
    [[nodiscard]] VeskState state() const { return m_state; }
    [[nodiscard]] SurfaceState surfaceState() const { return SurfaceState(int(m_state)); }
    [[nodiscard]] QSizeF notchSize() const { return m_notchSize; }
    [[nodiscard]] double menubarHeight() const { return m_menubarHeight; }
    [[nodiscard]] VeskChromeForm layoutForm() const { return m_layoutForm; }
    [[nodiscard]] Form form() const { return Form(int(m_layoutForm)); }
    [[nodiscard]] bool isHovering() const { return m_isHovering; }
    [[nodiscard]] bool staysExpandedOnHoverExit() const { return m_staysExpandedOnHoverExit; }
    //! Pins the surface open; read by hover exits, the rectangles and the click rules.
    void setStaysExpandedOnHoverExit(bool stays);
    [[nodiscard]] bool isLayoutGraceActive() const { return m_isLayoutGraceActive; }
    [[nodiscard]] bool isDragInFlight() const { return m_isDragInFlight; }
    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    [[nodiscard]] DragSession dragSession() const { return m_dragSession; }
    [[nodiscard]] const std::optional<VeskFeedbackEvent> &feedbackEvent() const { return m_feedbackEvent; }
    [[nodiscard]] QVariant feedbackEventValue() const;
    [[nodiscard]] const std::optional<VeskFeedbackEvent> &pendingFeedback() const { return m_pendingFeedback; }
    [[nodiscard]] qint64 transitionGeneration() const { return m_transitionGeneration; }
    //! Whether a transition task is running (started and not yet ended).
    [[nodiscard]] bool hasTransitionTask() const { return bool(m_transitionTask); }
    [[nodiscard]] QRectF lastReportedChromeBounds() const { return m_lastReportedChromeBounds; }
    [[nodiscard]] VeskSpring stateAnimation() const { return m_stateAnimation; }

    // Resolved timing, read from the configuration at each use.
    [[nodiscard]] VeskSpring resolvedOpeningAnimation() const;
    [[nodiscard]] VeskSpring resolvedClosingAnimation() const;
    [[nodiscard]] VeskSpring resolvedConversionAnimation() const;
    //! animationDuration, 0.4 s when absent, 0 when not above 0.
    [[nodiscard]] double resolvedAnimationDuration() const;
    //! layoutGraceDuration, 0.6 s when absent, 0 when not above 0.
    [[nodiscard]] double resolvedLayoutGraceDuration() const;

    // Commands.
    /*!
     * \brief Shows the expanded surface on the screen with display number \a display (as Screens
     * numbers them), else on the resolved screen. With no screen nothing starts and \a completion
     * runs at once; otherwise it runs when the transition ends, superseded or not.
     */
    void expand(std::optional<quint32> display = std::nullopt, Completion completion = {});
    //! As expand(), to the compact surface; with both compact slots disabled it hides instead.
    void compact(std::optional<quint32> display = std::nullopt, Completion completion = {});
    //! Hides the surface: fades the panel out and closes it. \a completion runs when the transition ends.
    void hide(Completion completion = {});
    //! Shows \a effect along the outline now, or once the surface next shows when it is hidden.
    void emitFeedback(VeskFeedback effect, const QColor &tint, double duration, bool repeats);
    //! Supersedes the running transition without starting another.
    void cancelTransition();
    //! The screen a transition would use: the provider's, else the panel's, else the main one, else the first.
    [[nodiscard]] std::optional<ScreenInfo> resolveScreen() const;
    [[nodiscard]] bool hasWindow() const;

    // From the root view and the panel.
    //! The pointer entered (true) or left (false) the chrome.
    Q_INVOKABLE void handleHover(bool hovering);
    //! The expanded content's measured size changed.
    Q_INVOKABLE void expandedContentSizeChanged();
    //! The chrome's frame, in the panel's content coordinates; an empty one is ignored.
    Q_INVOKABLE void reportChromeBounds(const QRectF &bounds);
    //! Recomputes the interactive and drag-reception rectangles and hands them to the panel.
    Q_INVOKABLE void updateInteractiveBounds();
    //! A file drag entered or moved in the reception area; answers a copy unless the drop offer refuses.
    Q_INVOKABLE Qt::DropAction dragEntered(const QList<QUrl> &urls);
    //! The drag left or ended.
    Q_INVOKABLE void dragExited();
    //! Files dropped; answers whether onFileDrop accepted them.
    Q_INVOKABLE bool dropFiles(const QList<QUrl> &urls);
    //! Whether a primary click on the chrome is captured (and so never reaches the content).
    [[nodiscard]] Q_INVOKABLE bool capturesPrimaryClick() const;
    //! A captured primary click: calls onChromeTap while compact, or expanded and not pinned.
    Q_INVOKABLE void handleChromeTap();
    //! The rectangle of size hover (or pinned) centred at the top of a container \a width wide.
    [[nodiscard]] QRectF expandedInteractiveRect(double width) const;
    [[nodiscard]] bool keepsExpanded() const { return m_staysExpandedOnHoverExit || m_isLayoutGraceActive; }
    void beginLayoutGrace();
    void endLayoutGrace();

public Q_SLOTS:
    //! The screens changed: a hidden surface drops its panel, a shown one rebuilds it.
    void handleScreenParametersChange();

Q_SIGNALS:
    //! Announces a new state before it is stored.
    void stateWillChange(VeskState state);
    void isHoveringWillChange(bool hovering);
    void isDragInFlightWillChange(bool inFlight);

    void stateChanged();
    void notchSizeChanged();
    void menubarHeightChanged();
    void layoutFormChanged();
    void isHoveringChanged();
    void staysExpandedOnHoverExitChanged();
    void isLayoutGraceActiveChanged();
    void isDragInFlightChanged();
    void backdropChanged();
    void reduceMotionChanged();
    void feedbackEventChanged();
    void transitionConfigurationChanged();
    void stateAnimationChanged();

private:
    struct Task;
    using Body = std::function<void(Vesk &, const std::shared_ptr<Task> &)>;

    Vesk(const VeskPlatform &platform, VeskHoverBehavior hoverBehavior, const VeskStyle &style, QObject *parent);
    void subscribe();
    QObject *makeContent(QQmlComponent *component, const char *slot);

    std::shared_ptr<Task> startTransition(Body body);
    void runExpandTransition(const std::shared_ptr<Task> &task, ScreenInfo screen, bool skipIntermediateHides);
    void runCompactTransition(const std::shared_ptr<Task> &task, ScreenInfo screen, bool skipIntermediateHides);
    void runShowTransition(const std::shared_ptr<Task> &task, VeskState target, const ScreenInfo &screen, bool skipIntermediateHides);
    void runHideTransition(const std::shared_ptr<Task> &task);
    void continueHideAfterHover(const std::shared_ptr<Task> &task);
    [[nodiscard]] bool isCurrent(const std::shared_ptr<Task> &task) const;
    void wait(const std::shared_ptr<Task> &task, double seconds, Body then);
    void finish(const std::shared_ptr<Task> &task);
    //! \a seconds as a wait: none when not above 0, capped far above any animation.
    [[nodiscard]] static Scheduler::Duration waitDuration(double seconds);
    //! Ends a task whose object is gone: its commands complete.
    static void orphanTask(const std::shared_ptr<Task> &task);
    void startFor(VeskState target, std::optional<quint32> display, Completion completion);

    void setState(VeskState state, const VeskSpring &animation);
    void setHovering(bool hovering);
    void setDragSession(DragSession session);
    void handleStateChange(VeskState state);
    void deliverPendingFeedback(VeskState state);
    void showFeedback(const VeskFeedbackEvent &event);
    void setFeedbackEvent(const std::optional<VeskFeedbackEvent> &event);
    void setLayoutGraceActive(bool active);
    void endDragSession(bool restore);
    void restoreStateAfterDrag(VeskState before);
    [[nodiscard]] std::optional<ScreenInfo> currentPanelScreen() const;
    [[nodiscard]] std::optional<ScreenInfo> panelOrResolvedScreen() const;
    [[nodiscard]] std::optional<ScreenInfo> screenNumbered(quint32 display) const;

    void setUpWindow(const ScreenInfo &screen);
    void fadeInWindow();
    void closeWindow();
    void relayoutWindow(const ScreenInfo &screen);
    void applyInteractiveRect(QRectF rect);

    VeskPlatform m_platform;
    const VeskHoverBehavior m_hoverBehavior;
    const VeskStyle m_style;
    VeskTransitionConfiguration m_transitionConfiguration;
    ScreenProvider m_screenProvider;
    VeskPresentation m_presentation = VeskPresentation::automatic;
    QPointer<QObject> m_expandedContent;
    QPointer<QObject> m_compactLeadingContent;
    QPointer<QObject> m_compactTrailingContent;
    bool m_disableCompactLeading = false;
    bool m_disableCompactTrailing = false;
    VeskState m_state = VeskState::hidden;
    QSizeF m_notchSize;
    double m_menubarHeight = 0;
    VeskChromeForm m_layoutForm = VeskChromeForm::notch;
    bool m_isHovering = false;
    bool m_staysExpandedOnHoverExit = false;
    VeskPanelInteractionMode m_panelInteractionMode = VeskPanelInteractionMode::passive;
    QSizeF m_hoverExpandedInteractiveSize{360, 72};
    QSizeF m_pinnedExpandedInteractiveSize{500, 190};
    bool m_isLayoutGraceActive = false;
    bool m_isDragInFlight = false;
    bool m_reduceMotion = false;
    FileDropHandler m_onFileDrop;
    DropOffer m_dropOffer;
    Callback m_onExpand;
    Callback m_onCompact;
    Callback m_onHide;
    Callback m_onChromeTap;
    DragSession m_dragSession;
    VeskBackdrop m_backdrop = VeskBackdrop::defaultBackdrop();
    std::optional<VeskFeedbackEvent> m_feedbackEvent;
    std::optional<VeskFeedbackEvent> m_pendingFeedback;
    Scheduler::Handle m_feedbackClearTask;
    std::shared_ptr<Task> m_transitionTask;
    qint64 m_transitionGeneration = 0;
    Scheduler::Handle m_layoutGraceTask;
    QRectF m_lastReportedChromeBounds;
    VeskSpring m_stateAnimation = VeskTransitionConfiguration::defaultConversionAnimation;
};
