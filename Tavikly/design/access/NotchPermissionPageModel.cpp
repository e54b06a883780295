// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchPermissionPageModel.h"

#include "NotchAccessCard.h"

#include "AppServices.h"
#include "PermissionAccess.h"
#include "appwindows/WindowRegistry.h"

NotchPermissionPageModel::NotchPermissionPageModel(PermissionKind kind, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
{
}

NotchPermissionPageModel::Gate NotchPermissionPageModel::gate(bool beingRequested, std::optional<PermissionState> recorded)
{
    if (beingRequested)
        return Gate::waiting;
    if (recorded && *recorded != PermissionState::granted)
        return Gate::accessStatus;
    return Gate::open;
}

NotchPageHost *NotchPermissionPageModel::host() const
{
    return m_host;
}

void NotchPermissionPageModel::setHost(NotchPageHost *host)
{
    if (m_host == host)
        return;
    if (m_host)
        disconnect(m_host, nullptr, this, nullptr);
    m_host = host;
    if (host) {
        connect(host, &NotchPageHost::permissionStatesChanged, this, &NotchPermissionPageModel::contentChanged);
        connect(host, &NotchPageHost::permissionsBeingRequestedChanged, this, &NotchPermissionPageModel::contentChanged);
        attach(*host);
    }
    Q_EMIT hostChanged();
    Q_EMIT contentChanged();
}

NotchPermissionPageModel::Gate NotchPermissionPageModel::currentGate() const
{
    if (!m_host)
        return Gate::open;
    return gate(m_host->isPermissionBeingRequested(m_kind), m_host->recordedPermission(m_kind));
}

QString NotchPermissionPageModel::content() const
{
    switch (currentGate()) {
    case Gate::waiting:
        return QStringLiteral("waiting");
    case Gate::accessStatus:
        return QStringLiteral("accessStatus");
    case Gate::open:
        break;
    }
    return openContent();
}

QVariant NotchPermissionPageModel::accessStatus() const
{
    if (currentGate() != Gate::accessStatus)
        return {};
    return QVariant::fromValue(NotchAccessCard::status(m_kind, m_host->recordedPermission(m_kind).value_or(PermissionState::notRequested)));
}

void NotchPermissionPageModel::openPermissionSettings()
{
    if (AppServices *env = environment())
        env->permissionAccess().openSystemSettings(m_kind);
}

void NotchPermissionPageModel::askAgain()
{
    AppServices *env = environment();
    if (!env)
        return;
    PermissionAccess &access = env->permissionAccess();
    access.forgetConsent(m_kind);
    // Our own consent prompt comes with our window in front.
    env->windowRegistry().activateApplication();
    access.requestSystemAccess(m_kind, [host = m_host, kind = m_kind](PermissionState) {
        if (host)
            host->refreshPermission(kind);
    });
}

AppServices *NotchPermissionPageModel::environment() const
{
    return m_host ? m_host->environment() : nullptr;
}

#include "moc_NotchPermissionPageModel.cpp"
