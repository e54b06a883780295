// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NotchPageHost.h"
#include "scheduler/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>


/*!
 * \brief The work a page of the pinned notch does once the notch (its NotchPageHost) has settled on it.
 *
 * While active (its page's column shows), the task starts when it becomes active and again on
 * every change of the notch's page: it announces each start, and when the page it serves is the
 * one shown it waits settleDelay on the scheduler, then announces the arrival if that page still
 * shows. A change of page ends the wait: its check then fails. The column going away while
 * waiting ends the wait too, and the check runs at once, so it announces the arrival while its
 * page is still the notch's page. Main thread only.
 */
class NotchRouteTask : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(NotchPageHost *host READ host WRITE setHost NOTIFY hostChanged)
    //! The page served ("tray", "calendar", …).
    Q_PROPERTY(QString route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)

public:
    //! As long as the page's cross-fade, so the work waits for the page to show.
    static constexpr std::chrono::milliseconds settleDelay{280};

    explicit NotchRouteTask(QObject *parent = nullptr);
    ~NotchRouteTask() override;

    [[nodiscard]] NotchPageHost *host() const { return m_host; }
    void setHost(NotchPageHost *host);
    [[nodiscard]] QString route() const { return m_route; }
    void setRoute(const QString &route);
    [[nodiscard]] bool isActive() const { return m_active; }
    void setActive(bool active);
    //! The task waits for the arrival on its page.
    [[nodiscard]] bool isWaiting() const { return m_wait.isPending(); }

Q_SIGNALS:
    void hostChanged();
    void routeChanged();
    void activeChanged();
    //! The task started: the column showed or the notch's page changed.
    void started();
    //! The notch is on the served page, settleDelay after it came there (or as its column went).
    void arrived();

private:
    void restart();
    void start();
    void finish();
    void handleRouteChange();

    QPointer<NotchPageHost> m_host;
    QString m_route;
    bool m_active = false;
    bool m_running = false;
    //! The page shown when the task last started.
    QString m_key;
    Scheduler::Handle m_wait;
};
