// SPDX-License-Identifier: GPL-3.0-or-later
// Links of the "tavikly" scheme: what the link queue asks of the application.
#include "AppEnvironment.h"

#include "AppSettings.h"
#include "AppState.h"
#include "CommandRegistry.h"
#include "SurfacePresenter.h"
#include "TavikError.h"
#include "TavikRoute.h"

#include "scheduler/Scheduler.h"
#include "text/Uuid.h"

#include <QPointer>

void AppEnvironment::handleURL(const QUrl &url)
{
    handleURLs({url});
}

void AppEnvironment::handleURLs(const QList<QUrl> &urls)
{
    m_links->handle(urls);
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
            showNotch();
            return;
        }
        unsupported();
        return;
    case TavikRoute::Kind::command:
        runURLCommand(route.value());
        return;
    }
}
