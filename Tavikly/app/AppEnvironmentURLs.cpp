// SPDX-License-Identifier: GPL-3.0-or-later
// Links of the "tavikly" scheme: parsing, the user's confirmation and carrying them out.
#include "AppEnvironment.h"

#include "AppSettings.h"
#include "AppState.h"
#include "CommandRegistry.h"
#include "SurfacePresenter.h"
#include "TavikError.h"
#include "TavikRoute.h"

#include "scheduler/Scheduler.h"
#include "text/Uuid.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>

Q_LOGGING_CATEGORY(tavikLinksLog, "tavikly.links", QtInfoMsg)

void AppEnvironment::handleURL(const QUrl &url)
{
    handleURLs({url});
}

void AppEnvironment::handleURLs(const QList<QUrl> &urls)
{
    // The alert runs a modal loop, in which more links can arrive (a later launch forwarding its
    // links over the bus). They wait behind the one being asked about, but only so many: any
    // program of the user's could send thousands, and each would be one more alert.
    const bool asking = !m_settings->allowExternalURLCommands();
    // Idle, the first link is taken at once and does not wait.
    const qsizetype room = maximumWaitingURLs + (m_handlingURL ? 0 : 1);
    qsizetype refused = 0;
    for (const QUrl &url : urls) {
        if (asking && m_waitingURLs.size() >= room) {
            ++refused;
            continue;
        }
        m_waitingURLs.enqueue(url);
    }
    if (refused) {
        m_refusedURLs += refused;
        qCWarning(tavikLinksLog).noquote() << QStringLiteral("Refused %1 of %2 links: at most %3 wait while one is put to the user")
                                                  .arg(refused)
                                                  .arg(urls.size())
                                                  .arg(maximumWaitingURLs);
        m_state->showBanner(refusedLinksBanner(m_refusedURLs), AppBanner::Style::error);
    }
    if (!m_handlingURL && !m_waitingURLs.isEmpty())
        handleWaitingURL();
}

QString AppEnvironment::refusedLinksBanner(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 Tavikly link was refused: too many arrived while one was waiting for your answer.")
                      : QStringLiteral("%1 Tavikly links were refused: too many arrived while one was waiting for your answer.").arg(count);
}

void AppEnvironment::handleWaitingURL()
{
    m_handlingURL = true;
    const QUrl url = m_waitingURLs.dequeue();

    // Whatever happens to this link, the ones behind it get their turn; each in a later task,
    // so that every command task runs after the handler call that made it has returned.
    const auto next = qScopeGuard([this] {
        if (m_waitingURLs.isEmpty()) {
            m_handlingURL = false;
            // A later flood starts its own count.
            m_refusedURLs = 0;
            return;
        }
        QPointer<AppEnvironment> self(this);
        m_scheduler->post([self] {
            if (self)
                self->handleWaitingURL();
        });
    });

    std::optional<TavikRoute> route;
    try {
        route = TavikRoute::parse(url);
    } catch (const TavikError &error) {
        m_state->showBanner(error.message(), AppBanner::Style::error);
        return;
    }
    if (!confirmExternalRequestIfNeeded(*route))
        return;
    carryOut(*route);
}

bool AppEnvironment::confirmExternalRequestIfNeeded(const TavikRoute &route)
{
    if (m_settings->allowExternalURLCommands())
        return true;
    // Nobody to ask means nobody allowed it.
    if (!m_confirmExternalRequest)
        return false;
    switch (m_confirmExternalRequest(describeExternalRequest(route))) {
    case ExternalRequestDecision::allowOnce:
        return true;
    case ExternalRequestDecision::alwaysAllow:
        m_settings->setAllowExternalURLCommands(true);
        return true;
    case ExternalRequestDecision::deny:
        return false;
    }
    return false;
}

QString AppEnvironment::describeExternalRequest(const TavikRoute &route) const
{
    // A command is asked about by its title, as the user knows it: its id is a key or another
    // program's text (a workspace's UUID; a window's process, number, class and title run
    // together). A command that does not exist keeps its id.
    if (route.kind() != TavikRoute::Kind::command)
        return ExternalRequest::describe(route);
    const auto titleOf = [&]() -> std::optional<QString> {
        for (const CommandDescriptor &command : m_commands->commands()) {
            if (command.id == route.value())
                return command.title;
        }
        return std::nullopt;
    };
    std::optional<QString> title = titleOf();
    if (!title) {
        m_commands->rebuild();
        title = titleOf();
    }
    return ExternalRequest::describe(route, title);
}

ExternalRequestDecision AppEnvironment::presentExternalRequestAlert(const QString &description)
{
    // The link came from another program, which has the focus. Only the alert comes forward:
    // activating the application would raise the main window, which would then stay over the
    // window the link acts on.
    return ExternalRequest::presentAlert(description);
}

void AppEnvironment::runURLCommand(const QString &id)
{
    QPointer<AppEnvironment> self(this);
    m_scheduler->post([self, id] {
        if (!self)
            return;
        try {
            self->commands().execute(id);
        } catch (const TavikError &error) {
            self->state().showBanner(error.message(), AppBanner::Style::error);
        } catch (const std::exception &error) {
            // Commands report their own failures; this only keeps a stray one from ending the loop.
            self->state().showBanner(QString::fromUtf8(error.what()), AppBanner::Style::error);
        }
    });
}

void AppEnvironment::carryOut(const TavikRoute &route)
{
    const auto unsupported = [this] { m_state->showBanner(TavikError::invalidURL().message(), AppBanner::Style::error); };
    switch (route.kind()) {
    case TavikRoute::Kind::action:
        if (!fromRawValue<WindowAction>(route.value())) {
            unsupported();
            return;
        }
        runURLCommand(QStringLiteral("window.") + route.value());
        return;
    case TavikRoute::Kind::workspace:
        // Workspace commands carry the record id as upper-case text.
        runURLCommand(QStringLiteral("workspace.") + uuidText(route.workspaceID()));
        return;
    case TavikRoute::Kind::surface:
        if (route.value() == QLatin1String("shelf")) {
            if (const SurfacePresenter::Action shelf = m_surfaces->handlers().value(AppSurface::shelf))
                shelf();
            return;
        }
        if (route.value() == QLatin1String("vesk")) {
            showVesk();
            return;
        }
        unsupported();
        return;
    case TavikRoute::Kind::command:
        runURLCommand(route.value());
        return;
    }
}
