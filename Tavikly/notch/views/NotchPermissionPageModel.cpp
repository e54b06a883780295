// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchPermissionPageModel.h"

#include "NotchAccessCard.h"
#include "NotchViewServices.h"
#include "TavikNotchController.h"

#include "AppServices.h"
#include "PermissionAccess.h"

// Decides what a page that depends on one permission shows: a waiting notice, the access status,
// or whatever openContent names. Nothing is cached: currentGate looks the kind up in the
// controller's page gating each time, and both content and accessStatus start from it. setServices
// ties the gating's two permission signals to contentChanged, which tells readers to ask again.
NotchPermissionPageModel::NotchPermissionPageModel(PermissionKind kind, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
{
}

// A request in progress wins over any recorded state, so a permission recorded as not granted
// shows waiting while it is asked for again. No record counts as open: gate(false, std::nullopt)
// gives Gate::open.
NotchPermissionPageModel::Gate NotchPermissionPageModel::gate(bool beingRequested, std::optional<PermissionState> recorded)
{
    if (beingRequested)
        return Gate::waiting;
    if (recorded && *recorded != PermissionState::granted)
        return Gate::accessStatus;
    return Gate::open;
}

NotchViewServices *NotchPermissionPageModel::services() const
{
    return m_services;
}

void NotchPermissionPageModel::setServices(NotchViewServices *services)
{
    if (m_services == services)
        return;
    // The old controller can be reached only through the old services, so its connections are
    // dropped before m_services changes. Left in place, they would go on sending contentChanged
    // for a notch this page no longer follows.
    if (m_services) {
        disconnect(m_services, nullptr, this, nullptr);
        if (TavikNotchController *controller = m_services->controller()) {
            disconnect(controller, nullptr, this, nullptr);
            disconnect(&controller->pages(), nullptr, this, nullptr);
        }
    }
    m_services = services;
    if (services) {
        if (TavikNotchController *controller = services->controller()) {
            connect(&controller->pages(), &NotchPageGating::permissionStatesChanged, this, &NotchPermissionPageModel::contentChanged);
            connect(&controller->pages(), &NotchPageGating::permissionsBeingRequestedChanged, this,
                    &NotchPermissionPageModel::contentChanged);
        }
        attach(*services);
    }
    Q_EMIT servicesChanged();
    Q_EMIT contentChanged();
}

NotchPermissionPageModel::Gate NotchPermissionPageModel::currentGate() const
{
    TavikNotchController *controller = m_services ? m_services->controller() : nullptr;
    if (!controller)
        return Gate::open;
    const NotchPageGating &pages = controller->pages();
    const auto recorded = pages.permissionStates().constFind(m_kind);
    return gate(pages.permissionsBeingRequested().contains(m_kind),
                recorded == pages.permissionStates().constEnd() ? std::nullopt : std::optional(*recorded));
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
    // The chain needs no null checks: currentGate gives accessStatus only when services, a
    // controller and a record for m_kind all exist.
    return QVariant::fromValue(NotchAccessCard::status(m_kind, m_services->controller()->pages().permissionStates().value(m_kind)));
}

void NotchPermissionPageModel::openPermissionSettings()
{
    if (AppServices *env = environment())
        env->permissionAccess().openSystemSettings(m_kind);
}

AppServices *NotchPermissionPageModel::environment() const
{
    return m_services ? &m_services->environment() : nullptr;
}

#include "moc_NotchPermissionPageModel.cpp"
