// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinkQueue.h"

#include "AppSettings.h"
#include "AppState.h"
#include "TavikError.h"
#include "TavikRoute.h"

#include "scheduler/Scheduler.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>

Q_LOGGING_CATEGORY(tavikLinksLog, "tavikly.links", QtInfoMsg)

LinkQueue::LinkQueue(AppSettings &settings, AppState &state, Scheduler &scheduler, LinkTarget &target, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_state(state)
    , m_scheduler(scheduler)
    , m_target(target)
{
}

void LinkQueue::handle(const QList<QUrl> &urls)
{
    // Any program of the user's could send thousands of links, and each would be one more alert.
    const bool asking = !m_settings.allowExternalURLCommands();
    // Idle, the first link is taken at once and does not wait.
    const qsizetype room = maximumWaiting + (m_handling ? 0 : 1);
    qsizetype refused = 0;
    for (const QUrl &url : urls) {
        if (asking && m_waiting.size() >= room) {
            ++refused;
            continue;
        }
        m_waiting.enqueue(url);
    }
    if (refused) {
        m_refused += refused;
        qCWarning(tavikLinksLog).noquote() << QStringLiteral("Refused %1 of %2 links: at most %3 wait while one is put to the user")
                                                  .arg(refused)
                                                  .arg(urls.size())
                                                  .arg(maximumWaiting);
        m_state.showBanner(refusedBanner(m_refused), AppBanner::Style::error);
    }
    if (!m_handling && !m_waiting.isEmpty())
        handleWaiting();
}

QString LinkQueue::refusedBanner(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 Tavikly link was refused: too many arrived while one was waiting for your answer.")
                      : QStringLiteral("%1 Tavikly links were refused: too many arrived while one was waiting for your answer.").arg(count);
}

void LinkQueue::handleWaiting()
{
    m_handling = true;
    const QUrl url = m_waiting.dequeue();

    // Whatever happens to this link, the ones behind it get their turn; each in a later task,
    // so that every command task runs after the handler call that made it has returned.
    const auto next = qScopeGuard([this] {
        if (m_waiting.isEmpty()) {
            m_handling = false;
            // A later flood starts its own count.
            m_refused = 0;
            return;
        }
        m_scheduler.post([self = QPointer<LinkQueue>(this)] {
            if (self)
                self->handleWaiting();
        });
    });

    std::optional<TavikRoute> route;
    try {
        route = TavikRoute::parse(url);
    } catch (const TavikError &error) {
        m_state.showBanner(error.message(), AppBanner::Style::error);
        return;
    }
    if (!confirmIfNeeded(*route))
        return;
    m_target.carryOut(*route);
}

bool LinkQueue::confirmIfNeeded(const TavikRoute &route)
{
    if (m_settings.allowExternalURLCommands())
        return true;
    // Nobody to ask means nobody allowed it.
    if (!m_confirm)
        return false;
    switch (m_confirm(m_target.describeExternalRequest(route))) {
    case ExternalRequestDecision::allowOnce:
        return true;
    case ExternalRequestDecision::alwaysAllow:
        m_settings.setAllowExternalURLCommands(true);
        return true;
    case ExternalRequestDecision::deny:
        return false;
    }
    return false;
}

#include "moc_LinkQueue.cpp"
