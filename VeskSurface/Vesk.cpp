// SPDX-License-Identifier: GPL-3.0-or-later
#include "Vesk.h"

#include "VeskPanelBackend.h"

#include "appearance/DesktopAppearance.h"

#include <QLoggingCategory>
#include <QQmlComponent>

#include <algorithm>
#include <utility>
#include <vector>

// Drives a panel surface between hidden, compact and expanded as chains of timed steps on the
// host's scheduler. Each expand(), compact() or hide() that reaches startTransition() makes a
// Task, raises the generation counter and cancels the task before it, whose later steps then find
// themselves out of date and merely finish. Steps change the state through setState(), which
// announces the coming state, and so runs the feedback and the host's callbacks, before storing
// it. Completions are called when their task ends, whether it ran through, was replaced or
// outlived the surface.
Q_LOGGING_CATEGORY(lcVesk, "vesk.surface")

/*!
 * One transition: its generation stamp, whether it was cancelled, the wait it is in (if any)
 * with what follows that wait, and the completions of the commands waiting for it to end.
 */
struct Vesk::Task {
    // Compared with the surface's counter by isCurrent(); a difference means that a later command
    // or cancelTransition() has replaced this task.
    qint64 generation = 0;
    bool cancelled = false;
    // Set by finish() or orphanTask(), whichever comes first, so that the completions are called
    // once.
    bool ended = false;
    Scheduler::Handle wait;
    // The next step. resumeTask() takes it out before running it, so a second wake for the same
    // wait finds nothing to do.
    std::function<void(Vesk &, const std::shared_ptr<Task> &)> resume;
    std::vector<Completion> completions;
};

namespace
{
// A transition never waits longer than this, whatever the host configured; far above any real
// animation, and well inside what the clock can add to now.
constexpr double longestWaitSeconds = 10.0 * 365 * 24 * 3600;

Scheduler::Duration toDuration(double seconds)
{
    // Written as a negated comparison so that NaN also gives zero, along with zero and negative
    // values.
    if (!(seconds > 0))
        return Scheduler::Duration::zero();
    return std::chrono::duration_cast<Scheduler::Duration>(std::chrono::duration<double>(std::min(seconds, longestWaitSeconds)));
}

// A panel is on screen S when both name the same display, or, without numbers, lie alike.
bool sameScreen(const std::optional<ScreenInfo> &panel, const ScreenInfo &screen)
{
    // With no panel screen the answer is no, which sends runShowTransition() down the path that
    // sets up a window.
    if (!panel)
        return false;
    if (panel->number && screen.number)
        return *panel->number == *screen.number;
    return *panel == screen;
}

// Takes the list by value, so a completion that issues another command cannot change the vector
// being walked. Empty completions are allowed and skipped.
void callAll(std::vector<Vesk::Completion> completions)
{
    for (const Vesk::Completion &completion : completions) {
        if (completion)
            completion();
    }
}
} // namespace

Vesk::Vesk(const VeskPlatform &platform, VeskHoverBehavior hoverBehavior, const VeskStyle &style, QObject *parent)
    : QObject(parent)
    , m_platform(platform)
    , m_hoverBehavior(hoverBehavior)
    , m_style(style)
{
    if (DesktopAppearance *appearance = m_platform.appearance) {
        m_reduceMotion = !appearance->animationsEnabled();
        connect(appearance, &DesktopAppearance::changed, this, [this, appearance] {
            // The appearance's signal covers more than animations, so the value is compared first
            // and other changes emit nothing.
            const bool reduce = !appearance->animationsEnabled();
            if (reduce == m_reduceMotion)
                return;
            m_reduceMotion = reduce;
            Q_EMIT reduceMotionChanged();
        });
    }
}

Vesk::Vesk(const VeskPlatform &platform, VeskHoverBehavior hoverBehavior, const VeskStyle &style, QQmlComponent *expanded,
           QQmlComponent *compactLeading, QQmlComponent *compactTrailing, QObject *parent)
    : Vesk(platform, hoverBehavior, style, parent)
{
    m_expandedContent = makeContent(expanded, "expanded");
    m_compactLeadingContent = makeContent(compactLeading, "compact leading");
    m_compactTrailingContent = makeContent(compactTrailing, "compact trailing");
    subscribe();
}

Vesk::Vesk(const VeskPlatform &platform, VeskHoverBehavior hoverBehavior, const VeskStyle &style, QQmlComponent *expanded,
           QObject *parent)
    : Vesk(platform, hoverBehavior, style, parent)
{
    m_expandedContent = makeContent(expanded, "expanded");
    // With both compact sides disabled, runCompactTransition() hides the surface instead of
    // showing it compact.
    m_disableCompactLeading = true;
    m_disableCompactTrailing = true;
    subscribe();
    // Content that only ever shows expanded has no settling to wait for once it leaves that state.
    connect(this, &Vesk::stateWillChange, this, [this](VeskState state) {
        if (state != VeskState::expanded)
            endLayoutGrace();
    });
}

// Running tasks hold the object weakly: each finds it gone at its next wake and ends there.
Vesk::~Vesk() = default;

QObject *Vesk::makeContent(QQmlComponent *component, const char *slot)
{
    if (!component) {
        qCWarning(lcVesk) << "No component for the" << slot << "content; the slot stays empty";
        return nullptr;
    }
    // A component declared in QML makes its object in its own context, so it sees what its document holds.
    QObject *content = component->create(component->creationContext());
    if (!content) {
        qCWarning(lcVesk) << "The" << slot << "content could not be made; the slot stays empty:" << component->errorString();
        return nullptr;
    }
    // The surface becomes the content's parent, so the content is deleted with it.
    content->setParent(this);
    return content;
}

void Vesk::subscribe()
{
    // Order matters: pending feedback is shown before the state callbacks run.
    connect(this, &Vesk::stateWillChange, this, &Vesk::deliverPendingFeedback);
    connect(this, &Vesk::stateWillChange, this, &Vesk::handleStateChange);
}

// Configuration

void Vesk::setTransitionConfiguration(const VeskTransitionConfiguration &configuration)
{
    if (m_transitionConfiguration == configuration)
        return;
    m_transitionConfiguration = configuration;
    Q_EMIT transitionConfigurationChanged();
}

void Vesk::setScreenProvider(ScreenProvider provider)
{
    m_screenProvider = std::move(provider);
}

void Vesk::setPresentation(VeskPresentation presentation)
{
    if (m_presentation == presentation)
        return;
    m_presentation = presentation;
    // While hidden there is no layout to redo, so the new value is just stored.
    if (m_state == VeskState::hidden)
        return;
    if (const std::optional<ScreenInfo> screen = resolveScreen())
        relayoutWindow(*screen);
}

void Vesk::setBackdrop(const VeskBackdrop &backdrop)
{
    if (m_backdrop == backdrop)
        return;
    m_backdrop = backdrop;
    Q_EMIT backdropChanged();
}

void Vesk::setPanelInteractionMode(VeskPanelInteractionMode mode)
{
    m_panelInteractionMode = mode;
    // The mode is kept in the member in any case, but handed to the panel only while it has a
    // window.
    if (hasWindow())
        m_platform.panel.setInteractionMode(mode);
    updateInteractiveBounds();
}

void Vesk::setHoverExpandedInteractiveSize(const QSizeF &size)
{
    m_hoverExpandedInteractiveSize = size;
    updateInteractiveBounds();
}

void Vesk::setPinnedExpandedInteractiveSize(const QSizeF &size)
{
    m_pinnedExpandedInteractiveSize = size;
    updateInteractiveBounds();
}

void Vesk::setOnFileDrop(FileDropHandler handler)
{
    m_onFileDrop = std::move(handler);
}

void Vesk::setDropOffer(DropOffer offer)
{
    m_dropOffer = std::move(offer);
}

void Vesk::setOnExpand(Callback callback)
{
    m_onExpand = std::move(callback);
}

void Vesk::setOnCompact(Callback callback)
{
    m_onCompact = std::move(callback);
}

void Vesk::setOnHide(Callback callback)
{
    m_onHide = std::move(callback);
}

void Vesk::setOnChromeTap(Callback callback)
{
    m_onChromeTap = std::move(callback);
}

void Vesk::setStaysExpandedOnHoverExit(bool stays)
{
    if (m_staysExpandedOnHoverExit == stays)
        return;
    m_staysExpandedOnHoverExit = stays;
    Q_EMIT staysExpandedOnHoverExitChanged();
}

QVariant Vesk::feedbackEventValue() const
{
    return m_feedbackEvent ? QVariant::fromValue(*m_feedbackEvent) : QVariant();
}

// Resolved timing

VeskSpring Vesk::resolvedOpeningAnimation() const
{
    return m_transitionConfiguration.openingAnimation.value_or(VeskTransitionConfiguration::defaultOpeningAnimation);
}

VeskSpring Vesk::resolvedClosingAnimation() const
{
    return m_transitionConfiguration.closingAnimation.value_or(VeskTransitionConfiguration::defaultClosingAnimation);
}

VeskSpring Vesk::resolvedConversionAnimation() const
{
    return m_transitionConfiguration.conversionAnimation.value_or(VeskTransitionConfiguration::defaultConversionAnimation);
}

double Vesk::resolvedAnimationDuration() const
{
    const double duration = m_transitionConfiguration.animationDuration.value_or(0.4);
    // A negative or NaN duration counts as 0, so the waits computed from it stay usable. Without a
    // configured value the duration is 0.4 seconds.
    return duration > 0 ? duration : 0;
}

double Vesk::resolvedLayoutGraceDuration() const
{
    const double duration = m_transitionConfiguration.layoutGraceDuration.value_or(0.6);
    return duration > 0 ? duration : 0;
}

// Screens

std::optional<ScreenInfo> Vesk::screenNumbered(quint32 display) const
{
    const QList<ScreenInfo> screens = m_platform.screens.screens();
    const auto found = std::find_if(screens.begin(), screens.end(), [display](const ScreenInfo &screen) {
        // A screen without a number cannot match, whatever display is asked for.
        return screen.number && *screen.number == display;
    });
    if (found == screens.end())
        return std::nullopt;
    return *found;
}

// Tries the host's provider first, then the panel's present screen, the main display and the first
// one listed. A provider that returns nothing, or a number no connected screen has, falls through
// to the next choice rather than failing. The result is empty only when no screens are listed and
// a numberless panel screen does not help out.
std::optional<ScreenInfo> Vesk::resolveScreen() const
{
    if (m_screenProvider) {
        if (const std::optional<quint32> display = m_screenProvider()) {
            if (std::optional<ScreenInfo> screen = screenNumbered(*display))
                return screen;
        }
    }
    if (std::optional<ScreenInfo> panelScreen = currentPanelScreen())
        return panelScreen;
    if (std::optional<ScreenInfo> main = screenNumbered(m_platform.screens.mainDisplayID()))
        return main;
    const QList<ScreenInfo> screens = m_platform.screens.screens();
    if (!screens.isEmpty())
        return screens.first();
    return std::nullopt;
}

std::optional<ScreenInfo> Vesk::currentPanelScreen() const
{
    if (!hasWindow())
        return std::nullopt;
    const std::optional<ScreenInfo> screen = m_platform.panel.screen();
    // The screen as it is now; one that has gone since the panel was set up is no answer.
    if (screen && screen->number)
        return screenNumbered(*screen->number);
    return screen;
}

std::optional<ScreenInfo> Vesk::panelOrResolvedScreen() const
{
    // The reverse preference of resolveScreen(): the screen the panel is on wins over the one the
    // provider names.
    if (std::optional<ScreenInfo> panelScreen = currentPanelScreen())
        return panelScreen;
    return resolveScreen();
}

bool Vesk::hasWindow() const
{
    return m_platform.panel.hasWindow();
}

// Commands

void Vesk::expand(std::optional<quint32> display, Completion completion)
{
    startFor(VeskState::expanded, display, std::move(completion));
}

void Vesk::compact(std::optional<quint32> display, Completion completion)
{
    startFor(VeskState::compact, display, std::move(completion));
}

void Vesk::startFor(VeskState target, std::optional<quint32> display, Completion completion)
{
    std::optional<ScreenInfo> screen;
    if (display) {
        screen = screenNumbered(*display);
        if (!screen)
            qCWarning(lcVesk, "No screen has display number %u; the surface stays as it is", unsigned(*display));
    } else {
        screen = resolveScreen();
    }
    // Without a screen the command ends here: the completion is called at once and a transition
    // already running goes on undisturbed, because startTransition() is not reached.
    if (!screen) {
        if (completion)
            completion();
        return;
    }
    const bool skip = m_transitionConfiguration.skipIntermediateHides;
    const ScreenInfo s = *screen;
    // The screen and the skip setting are captured by value, so the transition works with what
    // held when the command was given, even if either changes before the body runs.
    std::shared_ptr<Task> task = startTransition([target, s, skip](Vesk &self, const std::shared_ptr<Task> &task) {
        if (target == VeskState::expanded)
            self.runExpandTransition(task, s, skip);
        else
            self.runCompactTransition(task, s, skip);
    });
    // Attached after the task was handed to the scheduler, which relies on post() running the body
    // later. Run inline, a body that finished at once would have emptied the list before this
    // completion was in it.
    task->completions.push_back(std::move(completion));
}

void Vesk::hide(Completion completion)
{
    std::shared_ptr<Task> task = startTransition([](Vesk &self, const std::shared_ptr<Task> &task) { self.runHideTransition(task); });
    task->completions.push_back(std::move(completion));
}

// Transitions

namespace
{
// Runs what follows a task's wait, once: on the wait's end, or early when the task is cancelled.
template<typename TaskPtr>
void resumeTask(const QPointer<Vesk> &self, const TaskPtr &task, void (*orphaned)(const TaskPtr &))
{
    // The step is taken out before it runs because it may call wait(), which stores the following
    // step in the same field; clearing the field afterwards would lose that step.
    auto resume = std::exchange(task->resume, nullptr);
    if (!resume)
        return;
    // The surface may have been destroyed during the wait. The step cannot run without it, but the
    // completions still have to be called.
    if (!self) {
        orphaned(task);
        return;
    }
    resume(*self, task);
}
} // namespace

std::shared_ptr<Vesk::Task> Vesk::startTransition(Body body)
{
    // If an expand holds generation 1 and a hide follows, the counter becomes 2. The expand's next
    // step compares 2 with 1, changes no state and finishes, calling its completions.
    const qint64 generation = ++m_transitionGeneration;
    if (std::shared_ptr<Task> running = std::exchange(m_transitionTask, nullptr)) {
        running->cancelled = true;
        // A cancelled wait ends early; the check after it then stops the body.
        if (running->wait.isPending()) {
            running->wait.cancel();
            QPointer<Vesk> self(this);
            m_platform.scheduler.post([self, running] { resumeTask<std::shared_ptr<Task>>(self, running, &orphanTask); });
        }
    }
    auto task = std::make_shared<Task>();
    task->generation = generation;
    // The body is stored as the first step, so the start of a transition takes the same path as
    // the end of a wait, including the check that the surface still exists.
    task->resume = std::move(body);
    m_transitionTask = task;
    QPointer<Vesk> self(this);
    m_platform.scheduler.post([self, task] { resumeTask<std::shared_ptr<Task>>(self, task, &orphanTask); });
    return task;
}

void Vesk::orphanTask(const std::shared_ptr<Task> &task)
{
    // Stands in for finish() when the surface is gone, and is therefore limited to the task's own
    // fields.
    if (task->ended)
        return;
    task->ended = true;
    callAll(std::exchange(task->completions, {}));
}

void Vesk::cancelTransition()
{
    // Raising the counter makes the running task out of date even when it has no wait to cut
    // short. Unlike startTransition(), no new task takes its place, and the surface stays in
    // whatever state it had reached.
    ++m_transitionGeneration;
    if (std::shared_ptr<Task> running = std::exchange(m_transitionTask, nullptr)) {
        running->cancelled = true;
        if (running->wait.isPending()) {
            running->wait.cancel();
            QPointer<Vesk> self(this);
            m_platform.scheduler.post([self, running] { resumeTask<std::shared_ptr<Task>>(self, running, &orphanTask); });
        }
    }
}

Scheduler::Duration Vesk::waitDuration(double seconds)
{
    return toDuration(seconds);
}

bool Vesk::isCurrent(const std::shared_ptr<Task> &task) const
{
    return m_transitionGeneration == task->generation;
}

void Vesk::wait(const std::shared_ptr<Task> &task, double seconds, Body then)
{
    // The next step must be in place before the timer is set, since both the timer and an early
    // wake after cancellation look for it there.
    task->resume = std::move(then);
    QPointer<Vesk> self(this);
    task->wait = m_platform.scheduler.after(toDuration(seconds), [self, task] {
        resumeTask<std::shared_ptr<Task>>(self, task, &orphanTask);
    });
}

void Vesk::finish(const std::shared_ptr<Task> &task)
{
    if (task->ended)
        return;
    task->ended = true;
    // A replaced task must leave the slot alone, as it already belongs to the newer one.
    if (isCurrent(task) && m_transitionTask == task)
        m_transitionTask.reset();
    // Called last, after the task is marked ended and its slot cleared, so a completion that
    // starts a new transition does not find this one still registered.
    callAll(std::exchange(task->completions, {}));
}

void Vesk::runExpandTransition(const std::shared_ptr<Task> &task, ScreenInfo screen, bool skipIntermediateHides)
{
    if (!isCurrent(task))
        return finish(task);
    // A repeating effect belongs to the state it was asked in.
    if (m_feedbackEvent && m_feedbackEvent->repeats)
        setFeedbackEvent(std::nullopt);
    // Feedback still waiting to be shown is dropped by the same rule. Effects that do not repeat
    // are kept, and setState() delivers them through stateWillChange.
    if (m_pendingFeedback && m_pendingFeedback->repeats)
        m_pendingFeedback.reset();
    runShowTransition(task, VeskState::expanded, screen, skipIntermediateHides);
}

void Vesk::runCompactTransition(const std::shared_ptr<Task> &task, ScreenInfo screen, bool skipIntermediateHides)
{
    if (!isCurrent(task))
        return finish(task);
    if (m_disableCompactLeading && m_disableCompactTrailing)
        return runHideTransition(task);
    runShowTransition(task, VeskState::compact, screen, skipIntermediateHides);
}

void Vesk::runShowTransition(const std::shared_ptr<Task> &task, VeskState target, const ScreenInfo &screen, bool skipIntermediateHides)
{
    // Being in the target state is not enough to finish early: the panel must also be on the
    // requested screen.
    const bool onScreen = hasWindow() && sameScreen(m_platform.panel.screen(), screen);
    if (m_state == target && onScreen)
        return finish(task);
    const double d = resolvedAnimationDuration();
    const auto done = [](Vesk &self, const std::shared_ptr<Task> &task) { self.finish(task); };

    if (m_state != VeskState::hidden && onScreen) {
        if (skipIntermediateHides) {
            setState(target, resolvedConversionAnimation());
            return wait(task, d, done);
        }
        // Without the skip setting the surface passes through hidden. At the default duration of
        // 0.4 seconds it closes for 0.625 × 0.4 = 0.25 seconds and then converts for 0.4, 0.65 in
        // all, against 0.4 for the direct change above.
        setState(VeskState::hidden, resolvedClosingAnimation());
        return wait(task, 0.625 * d, [target, d, done](Vesk &self, const std::shared_ptr<Task> &task) {
            // Everything is checked again after the wait, because another command may have taken
            // over or the state may have moved on meanwhile.
            if (!self.isCurrent(task) || task->cancelled || self.m_state != VeskState::hidden)
                return self.finish(task);
            self.setState(target, self.resolvedConversionAnimation());
            self.wait(task, d, done);
        });
    }

    // Reached when the surface is hidden or belongs on another screen. The window is set up before
    // the state changes because handleStateChange() reads the panel's size to report the expanded
    // bounds. At the default duration this path waits 0.4 + 0.15 = 0.55 seconds.
    setUpWindow(screen);
    setState(target, resolvedOpeningAnimation());
    fadeInWindow();
    wait(task, d + 0.15, done);
}

void Vesk::runHideTransition(const std::shared_ptr<Task> &task)
{
    if (!isCurrent(task) || m_state == VeskState::hidden)
        return finish(task);
    // While the pointer holds the surface open, the hide stays alive as a task and looks again
    // every 0.1 seconds, so its completion is not called until the surface has hidden or the task
    // is replaced.
    if (m_hoverBehavior.contains(VeskHoverBehavior::holdWhileHovered) && m_isHovering)
        return wait(task, 0.1, [](Vesk &self, const std::shared_ptr<Task> &task) { self.continueHideAfterHover(task); });
    continueHideAfterHover(task);
}

void Vesk::continueHideAfterHover(const std::shared_ptr<Task> &task)
{
    // Repeats itself for as long as the hover lasts. A replaced or cancelled task fails this test
    // and finishes at the next one.
    if (isCurrent(task) && !task->cancelled && m_isHovering && m_hoverBehavior.contains(VeskHoverBehavior::holdWhileHovered))
        return wait(task, 0.1, [](Vesk &self, const std::shared_ptr<Task> &task) { self.continueHideAfterHover(task); });
    if (!isCurrent(task) || task->cancelled || m_state == VeskState::hidden)
        return finish(task);

    setState(VeskState::hidden, resolvedClosingAnimation());
    // Hovering is cleared after the state change, so the state callbacks still see the hover value
    // from before the hide.
    setHovering(false);
    wait(task, 0.625 * resolvedAnimationDuration(), [](Vesk &self, const std::shared_ptr<Task> &task) {
        if (!self.isCurrent(task) || task->cancelled)
            return self.finish(task);
        // The fade is waited for to its end, cancelled or not; the checks after it decide.
        task->resume = [](Vesk &self, const std::shared_ptr<Task> &task) {
            // If a show command arrived during the fade, this task is out of date and must leave
            // the window open for the new transition.
            if (self.isCurrent(task) && !task->cancelled)
                self.closeWindow();
            self.finish(task);
        };
        QPointer<Vesk> guard(&self);
        self.m_platform.panel.fadeOut([guard, task] { resumeTask<std::shared_ptr<Task>>(guard, task, &orphanTask); });
    });
}

// Published values

void Vesk::setState(VeskState state, const VeskSpring &animation)
{
    if (m_state == state)
        return;
    // The spring is published before the state, so whatever animates the state change already has
    // the right one. During stateWillChange the old state is still readable; stateChanged follows
    // once the new one is stored.
    if (!(m_stateAnimation == animation)) {
        m_stateAnimation = animation;
        Q_EMIT stateAnimationChanged();
    }
    Q_EMIT stateWillChange(state);
    m_state = state;
    Q_EMIT stateChanged();
}

void Vesk::setHovering(bool hovering)
{
    if (m_isHovering == hovering)
        return;
    Q_EMIT isHoveringWillChange(hovering);
    m_isHovering = hovering;
    Q_EMIT isHoveringChanged();
}

void Vesk::setDragSession(DragSession session)
{
    // The session is stored before the early return, so a new session is kept even when the
    // in-flight flag stays the same. The signals mark just the start and end of a drag.
    m_dragSession = session;
    const bool inFlight = session.active;
    if (m_isDragInFlight == inFlight)
        return;
    Q_EMIT isDragInFlightWillChange(inFlight);
    m_isDragInFlight = inFlight;
    Q_EMIT isDragInFlightChanged();
}

void Vesk::setLayoutGraceActive(bool active)
{
    if (m_isLayoutGraceActive == active)
        return;
    m_isLayoutGraceActive = active;
    Q_EMIT isLayoutGraceActiveChanged();
}

void Vesk::handleStateChange(VeskState state)
{
    // Runs from stateWillChange, so m_state still holds the old state here and the argument is the
    // one to branch on.
    switch (state) {
    case VeskState::expanded: {
        if (m_onExpand)
            m_onExpand();
        // Without a window, or before its container has a width, there is nothing to measure
        // against and no bounds are reported.
        const double width = hasWindow() ? m_platform.panel.containerSize().width() : 0;
        if (width > 0)
            reportChromeBounds(expandedInteractiveRect(width));
        break;
    }
    case VeskState::compact:
        if (m_onCompact)
            m_onCompact();
        updateInteractiveBounds();
        break;
    case VeskState::hidden:
        if (m_onHide)
            m_onHide();
        break;
    }
}

#include "moc_Vesk.cpp"
