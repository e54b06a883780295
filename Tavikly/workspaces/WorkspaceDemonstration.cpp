// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkspaceDemonstration.h"

#include "WorkspaceEntry.h"
#include "WorkspaceService.h"

#include <QUrl>
#include <QUuid>

namespace
{
// A reserved name (RFC 2606): the demonstration never points at someone else's site.
constexpr QLatin1String homeAddress{"https://tavikly.example/"};
} // namespace

WorkspaceDemonstration::WorkspaceDemonstration(WorkspaceService &workspaces)
    : m_workspaces(workspaces)
{
}

void WorkspaceDemonstration::seedDemonstrationWorkspace(const QUrl &file)
{
    if (!m_workspaces.workspaces().isEmpty())
        return;
    m_workspaces.create(QStringLiteral("Q3 Launch Desk"),
                        {
                            {QUuid::createUuid(), WorkspaceEntryKind::application, QStringLiteral("Firefox ESR"),
                             QStringLiteral("firefox-esr.desktop"), std::nullopt},
                            {QUuid::createUuid(), WorkspaceEntryKind::application, QStringLiteral("Text Editor"),
                             QStringLiteral("org.gnome.gedit.desktop"), std::nullopt},
                            {QUuid::createUuid(), WorkspaceEntryKind::website, QStringLiteral("Tavikly"), QString(homeAddress),
                             std::nullopt},
                            {QUuid::createUuid(), WorkspaceEntryKind::file, file.fileName(), file.path(), std::nullopt},
                        },
                        {});
}
