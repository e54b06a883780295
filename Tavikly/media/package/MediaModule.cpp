// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaModule.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "MediaService.h"
#include "TToken.h"

// Ties the media service's observation to the module's life and to onboarding. The module keeps no
// state of its own: start, stop, status and observe each fetch the MediaService from the
// environment they are given. While onboarding is unfinished, start makes the same two calls as
// stop, so a running module may well observe nothing.
const ModuleDescriptor &MediaModule::staticDescriptor()
{
    static const ModuleDescriptor descriptor{
        ModuleID("media"),
        QStringLiteral("Media Controls"),
        QStringLiteral("Now playing controls and artwork in the notch."),
        QStringLiteral("Now playing in the notch"),
        QStringLiteral("play.circle"),
        &THue::graphite(),
        {ModuleID("vesk")},
        std::nullopt,
        [](const ModulePermissionContext &) { return QList<PermissionRequirement>(); },
    };
    return descriptor;
}

void MediaModule::start(AppServices &environment)
{
    MediaService &media = environment.service<MediaService>();
    if (environment.settings().didCompleteOnboarding()) {
        media.setObservationMode(MediaObservationMode::ambient);
        media.scheduleLaunchRecovery();
        return;
    }
    // Reached when setup is not done. Both calls are made whatever an earlier start did, so
    // repeating start ends in the state that fits the current onboarding flag.
    media.cancelLaunchRecovery();
    media.stopObserving();
}

void MediaModule::stop(AppServices &environment)
{
    MediaService &media = environment.service<MediaService>();
    media.cancelLaunchRecovery();
    media.stopObserving();
}

ModuleStatus MediaModule::status(AppServices &environment)
{
    return {environment.service<MediaService>().status(), StatusPillTone::neutral};
}

void MediaModule::observe(AppServices &environment, QObject *context, const std::function<void()> &changed)
{
    // Qt drops this connection when context is destroyed. Each call adds another connection, so
    // calling twice with the same context runs changed twice per signal.
    QObject::connect(&environment.service<MediaService>(), &MediaService::statusChanged, context, changed);
}

std::optional<QUrl> MediaModule::settingsView() const
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Media/views/MediaSettingsSection.qml"));
}

QObject *MediaModule::viewServices(AppServices &environment)
{
    return &environment.lifetime();
}
