// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaSettingsModel.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "MediaService.h"

// Feeds the media settings section from whichever environment setServices was last given. The
// getters store nothing: they read the settings or the published MediaService on each call and
// fall back to an empty string or false without one. Signals from the environment are forwarded as
// this model's own, and servicesReplaced announces everything at once when the environment changes
// or goes away.
MediaSettingsModel::MediaSettingsModel(QObject *parent)
    : QObject(parent)
{
}

void MediaSettingsModel::setServices(QObject *services)
{
    AppServices *environment = AppServicesReference::of(services);
    // Both have to match to skip the work, so a different object that leads to the same
    // environment still counts as a change.
    if (m_environment == environment && m_environment.object() == services)
        return;
    // Emptied before the new connections are added, so the list holds only those made for the
    // current environment.
    m_connections.clear();
    m_environment = environment;
    if (environment) {
        m_connections << connect(&environment->settings(), &AppSettings::enhancedMediaDetectionEnabledChanged, this,
                                 &MediaSettingsModel::enhancedDetectionEnabledChanged)
                      << connect(&environment->lifetime(), &QObject::destroyed, this, &MediaSettingsModel::servicesReplaced);
        if (MediaService *service = media()) {
            m_connections << connect(service, &MediaService::statusChanged, this, &MediaSettingsModel::statusChanged)
                          << connect(service, &MediaService::enhancedDetectionStatusChanged, this,
                                     &MediaSettingsModel::enhancedDetectionStatusChanged);
        }
    }
    // Also runs when the new environment is null, so that bound views fall back to the empty
    // values.
    servicesReplaced();
}

void MediaSettingsModel::servicesReplaced()
{
    // This also runs as the slot for the lifetime object's destroyed signal, where m_environment
    // may no longer hold an environment.
    if (!m_environment)
        m_connections.clear();
    Q_EMIT servicesChanged();
    Q_EMIT statusChanged();
    Q_EMIT enhancedDetectionStatusChanged();
    Q_EMIT enhancedDetectionEnabledChanged();
}

MediaService *MediaSettingsModel::media() const
{
    return m_environment ? m_environment->packageServices().find<MediaService>() : nullptr;
}

QString MediaSettingsModel::status() const
{
    const MediaService *service = media();
    return service ? service->status() : QString();
}

QString MediaSettingsModel::enhancedDetectionStatus() const
{
    const MediaService *service = media();
    return service ? service->enhancedDetectionStatus() : QString();
}

bool MediaSettingsModel::enhancedDetectionEnabled() const
{
    return m_environment && m_environment->settings().enhancedMediaDetectionEnabled();
}

void MediaSettingsModel::setEnhancedDetectionEnabled(bool enabled)
{
    // An unchanged value returns early, so it neither writes the setting nor triggers a refresh.
    if (!m_environment || enabled == m_environment->settings().enhancedMediaDetectionEnabled())
        return;
    m_environment->settings().setEnhancedMediaDetectionEnabled(enabled);
    // Comes after the write, because MediaPackage gives the service a function that reads this
    // setting when called; refreshing first could still see the old value.
    refreshNowPlaying();
}

void MediaSettingsModel::refreshNowPlaying()
{
    if (MediaService *service = media())
        service->refresh();
}

#include "moc_MediaSettingsModel.cpp"
