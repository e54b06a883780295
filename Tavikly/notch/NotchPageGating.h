// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NotchPageHost.h"
#include "PermissionKind.h"
#include "PermissionState.h"

#include "scheduler/Scheduler.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <chrono>
#include <memory>

class TavikNotchController;
struct NotchPage;

/*!
 * \brief Which of the notch's pages may show and what a page starts once the notch settles on
 * it: the module check, the permission a page registered read (and asked for) on arrival, and
 * the compact source read afresh on home and on its own page; the pages' own work starts and
 * ends on its signals (NotchPageHost).
 *
 * Made by the controller it serves, which tells it of every route change and reset. The
 * permission flow checks its cancel flag after every wait; while a prompt it asked for is open
 * the pinned notch stays open, and for a second after the answer another application's
 * activation does not close it. Every reading is announced (permissionRecorded), so consent
 * taken back reaches the page at once. It is the host the pages read. Main thread only.
 */
class NotchPageGating : public NotchPageHost
{
    Q_OBJECT

public:
    //! Work a page starts when it becomes current waits this long, then checks it still is.
    static constexpr std::chrono::milliseconds routeSideEffectDelay{280};
    //! After a permission check, another application's activation keeps the notch open this long.
    static constexpr std::chrono::milliseconds permissionGrace{1000};

    explicit NotchPageGating(TavikNotchController &notch);
    ~NotchPageGating() override;

    [[nodiscard]] const QHash<PermissionKind, PermissionState> &permissionStates() const { return m_permissionStates; }
    [[nodiscard]] const QSet<PermissionKind> &permissionsBeingRequested() const { return m_permissionsBeingRequested; }
    //! Until then another application becoming active leaves the pinned notch open.
    [[nodiscard]] Scheduler::TimePoint permissionActivationGraceUntil() const { return m_permissionActivationGraceUntil; }
    //! Home always; a registered page while its module runs.
    [[nodiscard]] bool isRouteAvailable(const QString &route) const;

    //! Re-reads \a kind into the permission states.
    void refreshPermissionState(PermissionKind kind);

    // What the pages read (NotchPageHost).
    [[nodiscard]] QString currentPageId() const override;
    [[nodiscard]] bool isOpen() const override;
    [[nodiscard]] std::optional<PermissionState> recordedPermission(PermissionKind kind) const override;
    [[nodiscard]] bool isPermissionBeingRequested(PermissionKind kind) const override;
    void refreshPermission(PermissionKind kind) override { refreshPermissionState(kind); }
    [[nodiscard]] AppServices *environment() const override;
    //! Re-reads \a kind for the notch's pages on a later turn.
    void handlePermissionRefresh(PermissionKind kind);

    // What the controller tells it.
    //! The route goes from \a old to \a chosen: the running flow and work end, the old page is left and its permission goes.
    void routeChanging(const QString &old, const QString &chosen);
    //! The notch settled on \a route: its work starts after routeSideEffectDelay if it is still current.
    void scheduleRouteSideEffect(const QString &route);
    //! The notch finished closing on \a route, which stays its page: the page's work ends.
    void pageClosing(const QString &route);
    //! The notch closed or rests: no flow, no prompt counted, no page's work.
    void reset();

Q_SIGNALS:
    // (The host's signals tell the pages; this one tells what it asks of the compact source.)
    //! Only while the compact source's page's module runs.
    void compactRefreshRequested();

private:
    //! The page registered as \a route (NotchPages), or null.
    [[nodiscard]] const NotchPage *registeredPage(const QString &route) const;
    //! The permission \a route's page stands behind, as its feature registered it.
    [[nodiscard]] std::optional<PermissionKind> gatingPermission(const QString &route) const;
    //! \a route's page is the one whose compact slot the closed notch shows.
    [[nodiscard]] bool showsCompactContent(const QString &route) const;
    void storePermissionState(PermissionKind kind, PermissionState state);
    void forgetPermissionState(const QString &route);
    void startRoutePermissionCheck(PermissionKind kind, const QString &route);
    void finishPermissionCheck(PermissionKind kind);
    void cancelRoutePermissionTask();

    TavikNotchController &m_notch;
    //! The running permission flow: it checks this flag after every wait.
    std::shared_ptr<bool> m_routePermissionCancelled;
    Scheduler::Handle m_routeSideEffectTask;
    Scheduler::TimePoint m_permissionActivationGraceUntil = Scheduler::TimePoint::min();
    QHash<PermissionKind, PermissionState> m_permissionStates;
    QSet<PermissionKind> m_permissionsBeingRequested;
};
