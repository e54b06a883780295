// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeSystemWorkspace.h"

QList<QUrl> FakeSystemWorkspace::applicationFolders() const
{
    ++folderListings;
    return folders;
}

std::optional<ApplicationBundle> FakeSystemWorkspace::openBundle(const QUrl &url) const
{
    const auto entry = entries.entry(url.toLocalFile());
    if (!entry)
        return std::nullopt;
    return entry->bundle();
}

bool FakeSystemWorkspace::openApplication(const QUrl &url)
{
    opened.append(url);
    return acceptsLaunches;
}

bool FakeSystemWorkspace::activate(const WorkspaceApplication &application)
{
    activated.append(application);
    return !application.windows.isEmpty();
}

bool FakeSystemWorkspace::openURL(const QUrl &url)
{
    openedURLs.append(url);
    return acceptsURLs;
}

WorkspaceApplication FakeSystemWorkspace::regular(qint64 pid, const std::optional<QString> &bundleIdentifier,
                                                const std::optional<QString> &name)
{
    WorkspaceApplication application;
    application.processIdentifier = pid;
    application.bundleIdentifier = bundleIdentifier;
    application.localizedName = name;
    application.activationPolicy = WorkspaceApplication::ActivationPolicy::regular;
    application.windows = {static_cast<quint32>(0x100000 + pid)};
    return application;
}
