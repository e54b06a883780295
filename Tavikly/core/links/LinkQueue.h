// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ExternalRequest.h"

#include <QObject>
#include <QQueue>
#include <QUrl>

#include <functional>

class AppSettings;
class AppState;
class Scheduler;
class TavikRoute;

//! What the link queue asks of the application: a link's description and its carrying out.
class LinkTarget
{
public:
    virtual ~LinkTarget() = default;
    //! The text the user is asked about for \a route.
    [[nodiscard]] virtual QString describeExternalRequest(const TavikRoute &route) const = 0;
    virtual void carryOut(const TavikRoute &route) = 0;
};

/*!
 * \brief Links of the "tavikly" scheme, one at a time: parsed, put to the user unless links are
 * allowed without asking, then carried out by the target.
 *
 * Asking runs a modal loop, in which more links can arrive (a later launch forwarding its links
 * over the bus): they wait behind the one being asked about, in order, each handled in a later
 * turn of the loop. While links need the user's answer, at most maximumWaiting wait; the others
 * are refused, never run, with one log line per delivery and an error banner counting every link
 * refused until the queue is empty again. Main thread only.
 */
class LinkQueue : public QObject
{
    Q_OBJECT

public:
    using Confirm = std::function<ExternalRequestDecision(const QString &description)>;

    //! Links that may wait behind the one being put to the user; later ones are refused.
    static constexpr qsizetype maximumWaiting = 16;

    LinkQueue(AppSettings &settings, AppState &state, Scheduler &scheduler, LinkTarget &target, QObject *parent = nullptr);

    //! Takes \a urls in order: when idle the first at once, each later one in a later turn.
    void handle(const QList<QUrl> &urls);
    //! The banner for \a count links refused.
    [[nodiscard]] static QString refusedBanner(qsizetype count);
    //! True when links are allowed without asking, or the user allows this one.
    [[nodiscard]] bool confirmIfNeeded(const TavikRoute &route);

    //! Who is asked; nobody to ask means nobody allowed it.
    [[nodiscard]] const Confirm &confirm() const { return m_confirm; }
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

private:
    //! Handles the first waiting link; the next one, if any, in a later task.
    void handleWaiting();

    AppSettings &m_settings;
    AppState &m_state;
    Scheduler &m_scheduler;
    LinkTarget &m_target;
    Confirm m_confirm;
    bool m_handling = false;
    QQueue<QUrl> m_waiting;
    //! Links refused since the queue was last empty.
    qsizetype m_refused = 0;
};
