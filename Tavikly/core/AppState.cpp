// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"

#include "scheduler/Scheduler.h"

#include <QPointer>

AppState::AppState(Scheduler &scheduler, std::chrono::milliseconds bannerLifetime, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_bannerLifetime(bannerLifetime)
{
}

void AppState::setSelectedSection(AppSection section)
{
    if (m_selectedSection == section)
        return;
    m_selectedSection = section;
    Q_EMIT selectedSectionChanged();
}

void AppState::setBanner(const std::optional<AppBanner> &banner)
{
    if (m_banner == banner)
        return;
    m_banner = banner;
    Q_EMIT bannerChanged();
}

void AppState::setPermissionRefreshToken(const QUuid &token)
{
    if (m_permissionRefreshToken == token)
        return;
    m_permissionRefreshToken = token;
    Q_EMIT permissionRefreshTokenChanged();
}

void AppState::renewPermissionRefreshToken()
{
    setPermissionRefreshToken(QUuid::createUuid());
}

void AppState::showBanner(const QString &message, AppBanner::Style style)
{
    const AppBanner banner{.id = QUuid::createUuid(), .message = message, .style = style};
    setBanner(banner);
    // The expiry is never cancelled: it only ever clears the banner it was made for, and does
    // nothing once the state is gone.
    m_scheduler.after(m_bannerLifetime, [state = QPointer<AppState>(this), id = banner.id] {
        if (state && state->m_banner && state->m_banner->id == id)
            state->setBanner(std::nullopt);
    });
}

QUuid AppState::showLastingBanner(AppBanner banner)
{
    banner.id = QUuid::createUuid();
    banner.lasting = true;
    setBanner(banner);
    return banner.id;
}

void AppState::reportNotSaved(const QString &message)
{
    AppBanner banner;
    banner.message = message;
    banner.style = AppBanner::Style::error;
    showLastingBanner(banner);
    Q_EMIT notSaved(message);
}

QString AppState::selectedSectionName() const
{
    return rawValue(m_selectedSection);
}

void AppState::setSelectedSectionName(const QString &name)
{
    if (const auto section = fromRawValue<AppSection>(name))
        setSelectedSection(*section);
}

QVariant AppState::bannerValue() const
{
    return m_banner ? QVariant::fromValue(*m_banner) : QVariant();
}

#include "moc_AppState.cpp"
