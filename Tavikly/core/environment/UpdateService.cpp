// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateService.h"

#include "defaults/UserDefaults.h"

UpdateService::UpdateService(UserDefaults &defaults, BannerHandler bannerHandler, QObject *parent)
    : UpdateService(Updater::makeConfigured(defaults), defaults, std::move(bannerHandler), QStringLiteral(TAVIK_BUILD_NUMBER),
                    parent)
{
}

UpdateService::UpdateService(std::unique_ptr<Updater> controller, UserDefaults &defaults, BannerHandler bannerHandler,
                             QString currentBuild, QObject *parent)
    : QObject(parent)
    , m_controller(std::move(controller))
    , m_defaults(defaults)
    , m_bannerHandler(std::move(bannerHandler))
    , m_currentBuild(std::move(currentBuild))
{
    // The connection ends with either side, so the updater never calls a service that is gone.
    connect(m_controller.get(), &Updater::foundValidUpdate, this, &UpdateService::updaterFoundValidUpdate);
}

UpdateService::~UpdateService() = default;

void UpdateService::checkForUpdatesAtLaunch()
{
    if (m_controller->isUpdateCycleInProgress())
        return;
    m_defaults.remove(m_controller->lastCheckTimeKey());
    m_controller->checkForUpdatesInBackground();
}

void UpdateService::updaterFoundValidUpdate(const UpdateItem &item)
{
    handleFoundUpdate(item.displayVersion, Updater::decimalBuild(item.versionString));
}

void UpdateService::handleFoundUpdate(const QString &displayVersion, qint64 build)
{
    const qint64 currentBuild = Updater::decimalBuild(m_currentBuild);
    const qint64 lastAnnounced = m_defaults.integer(lastNotifiedBuildKey).value_or(0);
    if (!(currentBuild < build && build != lastAnnounced))
        return;
    m_defaults.setInteger(lastNotifiedBuildKey, build);
    if (m_bannerHandler)
        m_bannerHandler(QStringLiteral("Update available: %1 (build %2)").arg(displayVersion).arg(build));
}

#include "moc_UpdateService.cpp"
