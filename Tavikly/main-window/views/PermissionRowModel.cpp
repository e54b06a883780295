// SPDX-License-Identifier: GPL-3.0-or-later
#include "PermissionRowModel.h"

#include "AppState.h"
#include "FollowUpLoop.h"
#include "PermissionAccess.h"
#include "PermissionHelp.h"
#include "PermissionService.h"

#include "scheduler/Scheduler.h"

#include <QRegularExpression>

namespace
{
// Turns one permission's state and a few flags into the texts and buttons of its card, and turns
// button presses into calls on the permission access whose answers come back through callbacks.
// The rules in the first half are static and take all they need as arguments; the second half
// feeds them from the snapshot and the flags. Answers pass through small setters that emit
// changed() only on a difference, and the bound properties are derived again on that signal.
// Actions whose effect may arrive late also start a follow-up loop, which reads the state again
// after set pauses.
const QString product = PermissionService::productName;

// A permission that waits for a relaunch counts as not granted too, so the buttons for settings
// and for asking again can still show in that state.
bool notGranted(PermissionState state)
{
    return state != PermissionState::granted;
}

//! The locale's long time format (it carries the seconds) without its time zone.
QString timeWithSeconds(const QLocale &locale)
{
    // Dropping the zone letter can leave stray space: "h:mm:ss AP t" becomes "h:mm:ss AP " in the
    // loop and "h:mm:ss AP" after simplified(). "HH:mm:ss (t)" passes through "HH:mm:ss ()" and
    // ends as "HH:mm:ss".
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (const QChar c : format) {
        // Quotes are kept in the result, since the locale needs them to print literal words. A
        // doubled quote flips the flag twice and so leaves it as it was.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        // Only an unquoted t stands for the zone; a t inside a quoted word belongs to the text and
        // stays.
        if (!quoted && c == QLatin1Char('t'))
            continue;
        kept += c;
    }
    // A zone can be set apart by spaces or brackets that now surround nothing.
    kept.remove(QRegularExpression(QStringLiteral("\\(\\s*\\)|\\[\\s*\\]")));
    return kept.simplified();
}
} // namespace

// --- The card's rules ---

bool PermissionRowModel::showsCheckAgain(const Situation &s)
{
    // No default label, so compilers can warn when a new kind is not handled here; the return
    // after the switch serves values outside the enum.
    switch (s.kind) {
    case PermissionKind::inputMonitoring:
        return !s.canShowSystemPrompt && s.state == PermissionState::needsReview;
    case PermissionKind::camera:
        return s.state == PermissionState::denied;
    case PermissionKind::calendar:
        // One request is enough, whatever came of it: even a granted calendar keeps Check Again,
        // then beside Test Access.
        return s.didAttemptRequest || s.state == PermissionState::denied
            || (!s.canShowSystemPrompt && s.state == PermissionState::needsReview);
    case PermissionKind::accessibility:
    case PermissionKind::screenRecording:
        return false;
    }
    return false;
}

// For an inactive usage every button but Test Access stays off. Example: a required camera that is
// denied, cannot prompt and can be asked again gets an enabled "Open Permissions", Check Again and
// Ask Again, but no separate settings button.
PermissionRowModel::Buttons PermissionRowModel::buttons(const Situation &s)
{
    const bool used = s.usage != PermissionUsage::inactive;
    Buttons b;
    // The states are listed one by one, so a state added later shows no primary button until it is
    // named here.
    b.primary = used
        && (s.state == PermissionState::denied || s.state == PermissionState::notRequested || s.state == PermissionState::requiresRelaunch
            || s.state == PermissionState::needsReview);
    if (b.primary) {
        b.primaryTitle = s.canShowSystemPrompt ? QStringLiteral("Request Access") : QStringLiteral("Open Permissions");
        // A running request disables the button under either title. Translocation blocks only the
        // request: with a prompt available the button is off, while "Open Permissions" stays
        // usable.
        b.primaryEnabled = !s.isRequesting && !(s.canShowSystemPrompt && s.translocated);
    }
    // Shown only beside "Request Access"; without a prompt the primary button already opens the
    // settings, and a second one would double it.
    b.openSettings = used && s.canShowSystemPrompt && notGranted(s.state);
    b.revealApp = used && s.kind == PermissionKind::inputMonitoring && !s.canShowSystemPrompt && notGranted(s.state);
    b.checkAgain = used && showsCheckAgain(s);
    b.askAgain = used && s.canAskAgain && notGranted(s.state);
    // Not tied to the usage, so a granted permission can be tested even when no enabled module
    // needs it.
    b.testAccess = s.state == PermissionState::granted;
    return b;
}

// Input monitoring shows the summary only when denied or in need of review; the other kinds show
// it in every state but granted, so also before a first request.
bool PermissionRowModel::showsBuildSummary(PermissionKind kind, PermissionState state)
{
    if (kind == PermissionKind::inputMonitoring)
        return state == PermissionState::denied || state == PermissionState::needsReview;
    return notGranted(state);
}

QString PermissionRowModel::relaunchMessage(PermissionKind kind)
{
    // The title is put in lower case because it stands in the middle of the sentence.
    return QStringLiteral("Access is now available. Quit and reopen ") + product + QStringLiteral(" to finish applying ")
        + permissionTitle(kind).toLower() + QLatin1Char('.');
}

QString PermissionRowModel::deniedMessage(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::accessibility:
    case PermissionKind::screenRecording:
        return PermissionHelp::whatGrantsItHere(kind) + QStringLiteral(" It is not offered yet; tap Check Again once it is.");
    case PermissionKind::calendar:
        return QStringLiteral("This computer remembers an earlier Calendar decision for ") + product + QStringLiteral(" — even after reinstalling. ")
            + product
            + QStringLiteral(" needs full Calendar read access (write-only is insufficient). Enable the entry matching the running app "
                             "path shown below, then tap Check Again.");
    case PermissionKind::camera:
        return QStringLiteral("This computer remembers an earlier Camera decision for ") + product
            + QStringLiteral(" — even after reinstalling. Enable ") + product
            + QStringLiteral(" by tapping Ask Again, and make sure your account may open the camera device, then tap Check Again.");
    case PermissionKind::inputMonitoring:
        return QStringLiteral("Another program already receives touchpad swipes (the X server gives them to one program at a time). "
                              "Quit it, or turn gestures off.");
    }
    return {};
}

// The input monitoring and calendar texts name Check Again, which showsCheckAgain() offers in this
// state once no prompt can show. The other kinds have no such button here and describe what grants
// the access instead.
QString PermissionRowModel::reviewMessage(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::inputMonitoring:
        return QStringLiteral("The X server offers touchpad gestures, but ") + product
            + QStringLiteral(" could not verify receiving touchpad swipes. Tap Check Again to probe once more.");
    case PermissionKind::calendar:
        return QStringLiteral("Calendar access not confirmed for this build — make sure the Evolution Data Server is installed, "
                              "then tap Check Again.");
    case PermissionKind::accessibility:
    case PermissionKind::screenRecording:
    case PermissionKind::camera:
        return permissionTitle(kind) + QStringLiteral(" could not be confirmed for this build. ") + PermissionHelp::whatGrantsItHere(kind);
    }
    return {};
}

QString PermissionRowModel::calendarHint()
{
    return QStringLiteral("If you already allowed access, tap Check Again. Calendars are read from the Evolution Data Server, "
                          "which must be installed.");
}

// The first match wins, so a denied calendar gets its denied text even after a request. The hint
// is for what remains: a calendar still not requested after an attempt gets it, a granted one gets
// an empty pair.
std::pair<QString, QString> PermissionRowModel::stateMessage(PermissionKind kind, PermissionState state, bool didAttemptRequest)
{
    if (state == PermissionState::denied)
        return {deniedMessage(kind), QStringLiteral("exclamationmark.triangle")};
    if (state == PermissionState::needsReview)
        return {reviewMessage(kind), QStringLiteral("questionmark.circle")};
    // A pending relaunch is left out because relaunchMessage() already has a line for it.
    if (kind == PermissionKind::calendar && didAttemptRequest && state != PermissionState::granted
        && state != PermissionState::requiresRelaunch)
        return {calendarHint(), QStringLiteral("questionmark.circle")};
    return {};
}

QString PermissionRowModel::checkedText(const QDateTime &checkedAt, const QLocale &locale)
{
    return QStringLiteral("Checked ") + locale.toString(checkedAt.time(), timeWithSeconds(locale));
}

// --- The card ---

PermissionRowModel::PermissionRowModel(PermissionKind kind, PermissionUsage usage, QList<PermissionRequirement> requirements,
                                       AppState &state, PermissionAccess &access, Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_usage(usage)
    , m_requirements(std::move(requirements))
    , m_state(state)
    , m_access(access)
    , m_scheduler(scheduler)
    , m_snapshot{kind, PermissionState::notRequested, QDateTime::currentDateTime(), std::nullopt}
{
    // Every action of any card renews the token, so all cards read again after any of them acts.
    connect(&state, &AppState::permissionRefreshTokenChanged, this, [this] { refresh(); });
    // The signal goes to the cards of all kinds, so each card picks out its own.
    connect(&access, &PermissionAccess::permissionRefreshRequested, this, [this](PermissionKind changed) {
        if (changed == m_kind)
            refresh();
    });
}

PermissionRowModel::~PermissionRowModel()
{
    // The card does not own its loops, so they could outlive it; stopping them ends the passes
    // still to come. The lock keeps a loop alive during the call.
    for (const std::weak_ptr<FollowUpLoop> &loop : std::as_const(m_loops)) {
        if (const auto running = loop.lock())
            running->stop();
    }
}

QString PermissionRowModel::helpText() const
{
    return PermissionHelp::whatGrantsItHere(m_kind);
}

void PermissionRowModel::setRequirements(const QList<PermissionRequirement> &requirements)
{
    // A regrouping may hand over the same list again; leaving early spares the view a rebuild of
    // its lines.
    if (m_requirements == requirements)
        return;
    m_requirements = requirements;
    Q_EMIT requirementsChanged();
}

QList<PermissionRequirementItem> PermissionRowModel::requirementItems() const
{
    QList<PermissionRequirementItem> items;
    for (const PermissionRequirement &requirement : m_requirements) {
        const bool required = requirement.usage == PermissionUsage::required;
        items.append({requirement.id(), capabilityTitle(requirement.capability), required,
                      required ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle.dashed")});
    }
    return items;
}

QString PermissionRowModel::relaunchMessage() const
{
    return m_snapshot.state == PermissionState::requiresRelaunch ? relaunchMessage(m_kind) : QString();
}

QString PermissionRowModel::buildSummary() const
{
    // The summary is asked for only when the card shows it; otherwise the text is empty.
    return showsBuildSummary() ? m_access.runningBuildSummary() : QString();
}

bool PermissionRowModel::isTranslocated() const
{
    return m_access.isAppTranslocated();
}

PermissionRowModel::Situation PermissionRowModel::situation() const
{
    // Filled by position, so the order must match the fields of Situation. The last five are all
    // bool, and a swap among them would compile without complaint.
    return {m_kind, m_usage, m_snapshot.state, m_canShowSystemPrompt, m_didAttemptRequest, m_isRequesting, isTranslocated(), m_canAskAgain};
}

// --- Operations ---

void PermissionRowModel::refresh(std::function<void()> then)
{
    m_access.state(m_kind, [self = QPointer(this), then = std::move(then)](PermissionState state) {
        if (!self)
            return;
        // The whole snapshot is replaced: the check time moves to now, and a diagnostic left by
        // testAccess() is dropped.
        self->setSnapshot({self->m_kind, state, QDateTime::currentDateTime(), std::nullopt});
        self->readPromptAndConsent();
        if (then)
            then();
    });
}

void PermissionRowModel::readPromptAndConsent()
{
    // Has no setter of its own because it changes only here. When both values differ, changed() is
    // emitted twice.
    const bool canAskAgain = m_access.canAskAgain(m_kind);
    if (m_canAskAgain != canAskAgain) {
        m_canAskAgain = canAskAgain;
        Q_EMIT changed();
    }
    setCanShowSystemPrompt(m_access.canPrompt(m_kind));
}

void PermissionRowModel::performPrimaryAction()
{
    // Decides on the same stored flag that primaryTitle() uses, so a press does what the button
    // says, even if the access would answer differently by now.
    if (m_canShowSystemPrompt)
        requestAccess();
    else
        openSettingsAndRecheck();
}

void PermissionRowModel::requestAccess()
{
    // Set before the request goes out and cleared only after the refresh that follows the result,
    // so the primary button stays disabled throughout.
    setRequesting(true);
    setDidAttemptRequest(true);
    m_access.request(m_kind, [self = QPointer(this)](const PermissionRequestResult &result) {
        if (!self)
            return;
        self->storeState(result.state);
        self->m_state.showBanner(result.message, result.style);
        // This makes every card read again, this one included. The refresh below is still needed,
        // as it carries the steps that must wait for the fresh state.
        self->m_state.renewPermissionRefreshToken();
        // Tested again because listeners to the banner and the token may have run in between.
        if (!self)
            return;
        self->refresh([self] {
            // Only the calendar gets repeated confirmations after a request. They start through
            // the scheduler, not inside this callback, so the card may be gone by then and is
            // tested once more.
            if (self->m_kind == PermissionKind::calendar)
                self->m_scheduler.post([self] {
                    if (self)
                        self->confirmCalendarAfterRequest();
                });
            self->setRequesting(false);
        });
    });
}

void PermissionRowModel::openSettingsAndRecheck()
{
    m_access.openSystemSettings(m_kind);
    QPointer self(this);
    if (!self)
        return;
    m_state.showBanner(PermissionHelp::helpShownMessage(m_kind),
                       AppBanner::Style::information);
    m_state.renewPermissionRefreshToken();
    if (!self)
        return;
    // The follow-up checks are scheduled only when this first read has answered, so their pauses
    // count from then and not from the press.
    refresh([self] {
        self->m_scheduler.post([self] {
            if (self)
                self->scheduleFollowUpChecks();
        });
    });
}

void PermissionRowModel::openSystemSettings()
{
    m_access.openSystemSettings(m_kind);
    m_state.renewPermissionRefreshToken();
}

void PermissionRowModel::revealApp()
{
    m_access.revealRunningApp();
}

void PermissionRowModel::checkAgain()
{
    QPointer self(this);
    // The common end of all kinds. Unlike refresh() it stores only the state and the prompt flag;
    // the check time and diagnostic change with the first follow-up refresh, 0.5 s later.
    auto finish = [self](PermissionState state) {
        if (!self)
            return;
        self->storeState(state);
        self->setCanShowSystemPrompt(self->m_access.canPrompt(self->m_kind));
        self->m_scheduler.post([self] {
            if (self)
                self->scheduleFollowUpChecks();
        });
    };
    auto readState = [self, finish] {
        if (self)
            self->m_access.state(self->m_kind, finish);
    };
    switch (m_kind) {
    case PermissionKind::inputMonitoring:
        // The answer is ignored: the probe comes first so that the state read after it can reflect
        // what it found.
        m_access.confirmInputMonitoringAccess([readState](bool) { readState(); });
        return;
    case PermissionKind::calendar:
        confirmCalendar(finish);
        return;
    case PermissionKind::accessibility:
    case PermissionKind::screenRecording:
    case PermissionKind::camera:
        readState();
        return;
    }
}

void PermissionRowModel::askAgain()
{
    // The consent must be forgotten before the request, or the earlier refusal would still stand.
    // The request then goes out whatever m_canShowSystemPrompt says.
    m_access.forgetConsent(m_kind);
    requestAccess();
}

void PermissionRowModel::testAccess()
{
    // Answers at once, unlike the other reads, and brings its own time and diagnostic; the next
    // refresh clears that diagnostic.
    setSnapshot(m_access.diagnose(m_kind));
}

void PermissionRowModel::confirmCalendar(std::function<void(PermissionState)> then)
{
    QPointer self(this);
    auto readState = [self, then] {
        if (self)
            self->m_access.state(PermissionKind::calendar, [self, then](PermissionState state) {
                if (self)
                    then(state);
            });
    };
    // The state is read in the end whatever the confirmations say, even when the long one fails
    // too, so the caller gets the access's own verdict and not the bool.
    m_access.confirmCalendarAccessQuickly([self, readState](bool confirmed) {
        if (!self)
            return;
        if (confirmed)
            readState();
        else
            self->m_access.confirmCalendarAccess([readState](bool) { readState(); });
    });
}

void PermissionRowModel::scheduleFollowUpChecks()
{
    QPointer self(this);
    // The loop's done goes along as the refresh's continuation, so a pass counts as over only once
    // the state has been read.
    startLoop({std::begin(followUpPauses), std::end(followUpPauses)}, [self](std::function<void()> done) {
        if (self)
            self->refresh(std::move(done));
    });
}

void PermissionRowModel::confirmCalendarAfterRequest()
{
    QPointer self(this);
    startLoop({std::begin(calendarConfirmationPauses), std::end(calendarConfirmationPauses)}, [self](std::function<void()> done) {
        if (!self)
            return;
        // The callback uses the card without a test because confirmCalendar() calls it only while
        // the card lives.
        self->confirmCalendar([self, done](PermissionState state) {
            self->storeState(state);
            self->refresh(done);
        });
    });
}

void PermissionRowModel::startLoop(QList<std::chrono::milliseconds> pauses, std::function<void(std::function<void()>)> pass)
{
    // Expired and finished loops are removed before a new one joins, or the list would grow with
    // every press. Loops still running are left alone: two quick presses on Check Again give two
    // loops and up to six refreshes.
    m_loops.removeIf([](const std::weak_ptr<FollowUpLoop> &loop) {
        const auto running = loop.lock();
        return !running || running->isFinished();
    });
    m_loops.append(FollowUpLoop::start(m_scheduler, std::move(pauses), std::move(pass)));
}

QList<std::shared_ptr<FollowUpLoop>> PermissionRowModel::runningLoops() const
{
    QList<std::shared_ptr<FollowUpLoop>> running;
    for (const std::weak_ptr<FollowUpLoop> &loop : m_loops) {
        // Locked once and kept, so the loop cannot vanish between the test and the append.
        if (auto live = loop.lock(); live && !live->isFinished())
            running.append(live);
    }
    return running;
}

// --- State ---

void PermissionRowModel::storeState(PermissionState state)
{
    // Touches the state alone; the check time and diagnostic stay, where setSnapshot() replaces
    // them all.
    if (m_snapshot.state == state)
        return;
    m_snapshot.state = state;
    Q_EMIT changed();
}

void PermissionRowModel::setSnapshot(const PermissionSnapshot &snapshot)
{
    if (m_snapshot == snapshot)
        return;
    m_snapshot = snapshot;
    Q_EMIT changed();
}

void PermissionRowModel::setCanShowSystemPrompt(bool value)
{
    if (m_canShowSystemPrompt == value)
        return;
    m_canShowSystemPrompt = value;
    Q_EMIT changed();
}

void PermissionRowModel::setRequesting(bool value)
{
    if (m_isRequesting == value)
        return;
    m_isRequesting = value;
    Q_EMIT changed();
}

void PermissionRowModel::setDidAttemptRequest(bool value)
{
    // Only requestAccess() calls this, with true, so the calendar's Check Again stays for the rest
    // of the card's life.
    if (m_didAttemptRequest == value)
        return;
    m_didAttemptRequest = value;
    Q_EMIT changed();
}

#include "moc_PermissionRowModel.cpp"
