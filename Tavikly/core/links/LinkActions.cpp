// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinkActions.h"

#include "AppServices.h"
#include "AppState.h"
#include "CommandRegistry.h"
#include "SurfacePresenter.h"
#include "TavikError.h"
#include "TavikRoute.h"
#include "WindowAction.h"

#include "scheduler/Scheduler.h"
#include "text/Uuid.h"

#include <QPointer>

LinkActions::LinkActions(AppServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
}

QString LinkActions::describeExternalRequest(const TavikRoute &route) const
{
    // A command is asked about by its title, as the user knows it: its id is a key or another
    // program's text (a workspace's UUID; a window's process, number, class and title run
    // together). A command that does not exist keeps its id.
    if (route.kind() != TavikRoute::Kind::command)
        return ExternalRequest::describe(route);
    CommandRegistry &commands = m_services.commands();
    const auto titleOf = [&]() -> std::optional<QString> {
        for (const CommandDescriptor &command : commands.commands()) {
            if (command.id == route.value())
                return command.title;
        }
        return std::nullopt;
    };
    std::optional<QString> title = titleOf();
    if (!title) {
        commands.rebuild();
        title = titleOf();
    }
    return ExternalRequest::describe(route, title);
}

ExternalRequestDecision LinkActions::presentAlert(const QString &description)
{
    // The link came from another program, which has the focus. Only the alert comes forward:
    // activating the application would raise the main window, which would then stay over the
    // window the link acts on.
    return ExternalRequest::presentAlert(description);
}

void LinkActions::runCommand(const QString &id)
{
    QPointer<LinkActions> self(this);
    m_services.scheduler().post([self, id] {
        if (!self)
            return;
        AppState &state = self->m_services.state();
        try {
            self->m_services.commands().execute(id);
        } catch (const TavikError &error) {
            state.showBanner(error.message(), AppBanner::Style::error);
        } catch (const std::exception &error) {
            // Commands report their own failures; this only keeps a stray one from ending the loop.
            state.showBanner(QString::fromUtf8(error.what()), AppBanner::Style::error);
        }
    });
}

void LinkActions::carryOut(const TavikRoute &route)
{
    const auto unsupported = [this] { m_services.state().showBanner(TavikError::invalidURL().message(), AppBanner::Style::error); };
    switch (route.kind()) {
    case TavikRoute::Kind::action:
        if (!fromRawValue<WindowAction>(route.value())) {
            unsupported();
            return;
        }
        runCommand(QStringLiteral("window.") + route.value());
        return;
    case TavikRoute::Kind::workspace:
        // Workspace commands carry the record id as upper-case text.
        runCommand(QStringLiteral("workspace.") + uuidText(route.workspaceID()));
        return;
    case TavikRoute::Kind::surface:
        if (route.value() == QLatin1String("shelf")) {
            if (const SurfacePresenter::Action shelf = m_services.surfaces().handlers().value(AppSurface::shelf))
                shelf();
            return;
        }
        if (route.value() == QLatin1String("vesk")) {
            m_services.showNotch();
            return;
        }
        unsupported();
        return;
    case TavikRoute::Kind::command:
        runCommand(route.value());
        return;
    }
}
