// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PermissionKind.h"
#include "PermissionRequirement.h"
#include "PermissionState.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class AppState;
class FollowUpLoop;
class PermissionAccess;
class Scheduler;

//! A capability line of a permission card: a requirement, marked by whether it is required.
struct PermissionRequirementItem {
    Q_GADGET
    QML_VALUE_TYPE(permissionRequirementItem)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(bool required MEMBER required CONSTANT)
    Q_PROPERTY(QString systemImage MEMBER systemImage CONSTANT)

public:
    QString id;
    //! The capability's title.
    QString title;
    bool required = false;
    QString systemImage;

    bool operator==(const PermissionRequirementItem &) const = default;
};

/*!
 * \brief One card of the permission centre: a permission as one group lists it, its last known
 * state and the actions on it.
 *
 * The card keeps nothing beyond its view state: it reads through the permission access when
 * shown (refresh()), whenever the refresh token changes and when a refresh is asked for its
 * kind. Requests, help openings and their follow-up checks write only this card's state; work
 * that answers after the card is gone ends quietly (every continuation holds the card weakly),
 * while banners and tokens it already set stay. Main thread only.
 */
class PermissionRowModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The permission centre makes its cards")
    Q_PROPERTY(QString kind READ kindName CONSTANT)
    Q_PROPERTY(QString usage READ usageName CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString symbolName READ symbolName CONSTANT)
    Q_PROPERTY(QString purpose READ purpose CONSTANT)
    Q_PROPERTY(QString helpText READ helpText CONSTANT)
    Q_PROPERTY(QList<PermissionRequirementItem> requirements READ requirementItems NOTIFY requirementsChanged)
    Q_PROPERTY(QString state READ stateName NOTIFY changed)
    Q_PROPERTY(QString stateLabel READ stateLabel NOTIFY changed)
    Q_PROPERTY(QString stateTone READ stateTone NOTIFY changed)
    Q_PROPERTY(QString diagnostic READ diagnostic NOTIFY changed)
    Q_PROPERTY(QString checkedText READ checkedText NOTIFY changed)
    Q_PROPERTY(QString relaunchMessage READ relaunchMessage NOTIFY changed)
    Q_PROPERTY(QString stateMessage READ stateMessage NOTIFY changed)
    Q_PROPERTY(QString stateMessageSymbol READ stateMessageSymbol NOTIFY changed)
    Q_PROPERTY(bool showsBuildSummary READ showsBuildSummary NOTIFY changed)
    Q_PROPERTY(QString buildSummary READ buildSummary NOTIFY changed)
    Q_PROPERTY(bool canShowSystemPrompt READ canShowSystemPrompt NOTIFY changed)
    Q_PROPERTY(bool isRequesting READ isRequesting NOTIFY changed)
    Q_PROPERTY(bool didAttemptRequest READ didAttemptRequest NOTIFY changed)
    Q_PROPERTY(bool showsPrimary READ showsPrimary NOTIFY changed)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY changed)
    Q_PROPERTY(bool primaryEnabled READ primaryEnabled NOTIFY changed)
    Q_PROPERTY(bool showsOpenSettings READ showsOpenSettings NOTIFY changed)
    Q_PROPERTY(bool showsRevealApp READ showsRevealApp NOTIFY changed)
    Q_PROPERTY(bool showsCheckAgain READ showsCheckAgain NOTIFY changed)
    Q_PROPERTY(bool showsAskAgain READ showsAskAgain NOTIFY changed)
    Q_PROPERTY(bool showsTestAccess READ showsTestAccess NOTIFY changed)

public:
    //! What the card's buttons depend on.
    struct Situation {
        PermissionKind kind = PermissionKind::accessibility;
        PermissionUsage usage = PermissionUsage::required;
        PermissionState state = PermissionState::notRequested;
        bool canShowSystemPrompt = false;
        bool didAttemptRequest = false;
        bool isRequesting = false;
        bool translocated = false;
        //! A declined consent that can be forgotten and asked again.
        bool canAskAgain = false;
    };
    //! Which buttons the card shows, in the order it shows them ("Refresh" always).
    struct Buttons {
        bool primary = false;
        QString primaryTitle;
        bool primaryEnabled = false;
        bool openSettings = false;
        bool revealApp = false;
        bool checkAgain = false;
        bool askAgain = false;
        bool testAccess = false;

        bool operator==(const Buttons &) const = default;
    };

    static constexpr std::chrono::milliseconds followUpPauses[] = {std::chrono::milliseconds(500), std::chrono::milliseconds(2000),
                                                                   std::chrono::milliseconds(5000)};
    static constexpr std::chrono::milliseconds calendarConfirmationPauses[] = {
        std::chrono::milliseconds(0), std::chrono::milliseconds(300), std::chrono::milliseconds(1000), std::chrono::milliseconds(2000),
        std::chrono::milliseconds(5000)};

    [[nodiscard]] static Buttons buttons(const Situation &situation);
    [[nodiscard]] static bool showsCheckAgain(const Situation &situation);
    [[nodiscard]] static bool showsBuildSummary(PermissionKind kind, PermissionState state);
    [[nodiscard]] static QString relaunchMessage(PermissionKind kind);
    [[nodiscard]] static QString deniedMessage(PermissionKind kind);
    [[nodiscard]] static QString reviewMessage(PermissionKind kind);
    [[nodiscard]] static QString calendarHint();
    //! The caution line under the header and its symbol; empty when there is none.
    [[nodiscard]] static std::pair<QString, QString> stateMessage(PermissionKind kind, PermissionState state, bool didAttemptRequest);
    //! "Checked " and the time of \a checkedAt in the locale's format with seconds (no zone).
    [[nodiscard]] static QString checkedText(const QDateTime &checkedAt, const QLocale &locale = QLocale());

    /*!
     * \a state, \a access and \a scheduler are the environment's and outlive the card; the card
     * starts not requested, checked now, until its first refresh answers.
     */
    PermissionRowModel(PermissionKind kind, PermissionUsage usage, QList<PermissionRequirement> requirements, AppState &state,
                       PermissionAccess &access, Scheduler &scheduler, QObject *parent = nullptr);
    ~PermissionRowModel() override;

    [[nodiscard]] PermissionKind kind() const { return m_kind; }
    [[nodiscard]] PermissionUsage usage() const { return m_usage; }
    [[nodiscard]] QString kindName() const { return rawValue(m_kind); }
    [[nodiscard]] QString usageName() const { return rawValue(m_usage); }
    [[nodiscard]] QString title() const { return permissionTitle(m_kind); }
    [[nodiscard]] QString symbolName() const { return permissionSymbolName(m_kind); }
    [[nodiscard]] QString purpose() const { return permissionPurpose(m_kind); }
    [[nodiscard]] QString helpText() const;

    [[nodiscard]] const QList<PermissionRequirement> &requirements() const { return m_requirements; }
    //! The group's requirements of this kind changed; the card's state stays.
    void setRequirements(const QList<PermissionRequirement> &requirements);
    //! One line per requirement, in order.
    [[nodiscard]] QList<PermissionRequirementItem> requirementItems() const;

    [[nodiscard]] const PermissionSnapshot &snapshot() const { return m_snapshot; }
    [[nodiscard]] QString stateName() const { return rawValue(m_snapshot.state); }
    [[nodiscard]] QString stateLabel() const { return permissionStateLabel(m_snapshot.state); }
    [[nodiscard]] QString stateTone() const { return rawValue(permissionStateTone(m_snapshot.state)); }
    [[nodiscard]] QString diagnostic() const { return m_snapshot.diagnostic.value_or(QString()); }
    [[nodiscard]] QString checkedText() const { return checkedText(m_snapshot.checkedAt); }
    [[nodiscard]] QString relaunchMessage() const;
    [[nodiscard]] QString stateMessage() const { return stateMessage(m_kind, m_snapshot.state, m_didAttemptRequest).first; }
    [[nodiscard]] QString stateMessageSymbol() const { return stateMessage(m_kind, m_snapshot.state, m_didAttemptRequest).second; }
    [[nodiscard]] bool showsBuildSummary() const { return showsBuildSummary(m_kind, m_snapshot.state); }
    [[nodiscard]] QString buildSummary() const;
    [[nodiscard]] bool canShowSystemPrompt() const { return m_canShowSystemPrompt; }
    [[nodiscard]] bool isRequesting() const { return m_isRequesting; }
    [[nodiscard]] bool didAttemptRequest() const { return m_didAttemptRequest; }
    [[nodiscard]] bool isTranslocated() const;

    [[nodiscard]] Situation situation() const;
    [[nodiscard]] bool showsPrimary() const { return buttons(situation()).primary; }
    [[nodiscard]] QString primaryTitle() const { return buttons(situation()).primaryTitle; }
    [[nodiscard]] bool primaryEnabled() const { return buttons(situation()).primaryEnabled; }
    [[nodiscard]] bool showsOpenSettings() const { return buttons(situation()).openSettings; }
    [[nodiscard]] bool showsRevealApp() const { return buttons(situation()).revealApp; }
    [[nodiscard]] bool showsCheckAgain() const { return buttons(situation()).checkAgain; }
    [[nodiscard]] bool showsAskAgain() const { return buttons(situation()).askAgain; }
    [[nodiscard]] bool showsTestAccess() const { return buttons(situation()).testAccess; }

    //! Reads the state, then whether a prompt can still show; \a then runs after, if the card lives.
    void refresh(std::function<void()> then);
    Q_INVOKABLE void refresh() { refresh({}); }
    //! The primary button: a request while a prompt can show, else the help and follow-up checks.
    Q_INVOKABLE void performPrimaryAction();
    Q_INVOKABLE void requestAccess();
    Q_INVOKABLE void openSettingsAndRecheck();
    //! "Open Permissions" beside "Request Access": the help, then a new refresh token.
    Q_INVOKABLE void openSystemSettings();
    //! "Show App in File Manager".
    Q_INVOKABLE void revealApp();
    Q_INVOKABLE void checkAgain();
    //! "Ask Again": forgets the declined consent and requests again, so the question shows.
    Q_INVOKABLE void askAgain();
    Q_INVOKABLE void testAccess();
    //! Three refreshes, 0.5, 2 and 5 s apart.
    void scheduleFollowUpChecks();
    //! Five calendar confirmations after a request, 0, 0.3, 1, 2 and 5 s apart.
    void confirmCalendarAfterRequest();

    //! The follow-up loops still running, for tests that cut a pause short.
    [[nodiscard]] QList<std::shared_ptr<FollowUpLoop>> runningLoops() const;

Q_SIGNALS:
    void changed();
    void requirementsChanged();

private:
    void storeState(PermissionState state);
    void setSnapshot(const PermissionSnapshot &snapshot);
    void setCanShowSystemPrompt(bool value);
    void setRequesting(bool value);
    void setDidAttemptRequest(bool value);
    void readPromptAndConsent();
    void startLoop(QList<std::chrono::milliseconds> pauses, std::function<void(std::function<void()>)> pass);
    //! The calendar's confirmation: quickly, then the long one when that says no; then the state.
    void confirmCalendar(std::function<void(PermissionState)> then);

    const PermissionKind m_kind;
    const PermissionUsage m_usage;
    QList<PermissionRequirement> m_requirements;
    AppState &m_state;
    PermissionAccess &m_access;
    Scheduler &m_scheduler;

    PermissionSnapshot m_snapshot;
    bool m_canShowSystemPrompt = false;
    bool m_canAskAgain = false;
    bool m_isRequesting = false;
    bool m_didAttemptRequest = false;
    QList<std::weak_ptr<FollowUpLoop>> m_loops;
};
