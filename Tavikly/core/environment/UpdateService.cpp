// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateService.h"

#include "defaults/UserDefaults.h"

#include <utility>

// Turns the updater's three outcomes into messages for the user. Two flags carry the context from
// the moment a check is requested to the moment it is answered: whether the user is waiting, and
// whether that user joined a cycle already running. Each outcome slot clears the waiting flag, so
// one request gets one answer. A found build is compared with the running build and the last
// announced one before the banner handler is called, and the announced build is stored in the user
// defaults, where it outlives this object.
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
    connect(m_controller.get(), &Updater::updateNotFound, this, &UpdateService::updaterFoundNothing);
    connect(m_controller.get(), &Updater::checkFailed, this, &UpdateService::updaterFailed);
}

UpdateService::~UpdateService() = default;

void UpdateService::checkForUpdatesAtLaunch()
{
    // Tested before the stored check time is removed, so a cycle under way keeps its state.
    if (m_controller->isUpdateCycleInProgress())
        return;
    m_defaults.remove(m_controller->lastCheckTimeKey());
    m_controller->checkForUpdatesInBackground();
}

void UpdateService::checkForUpdatesByUser()
{
    // Set before the updater is called, so an outcome delivered during that call already counts as
    // the user's.
    m_userCheckPending = true;
    if (m_controller->isUpdateCycleInProgress()) {
        // The updater drops a check asked for during a cycle: the running one answers.
        m_userCheckJoinedBackground = true;
        return;
    }
    m_userCheckJoinedBackground = false;
    m_controller->checkForUpdates();
}

void UpdateService::updaterFoundValidUpdate(const UpdateItem &item)
{
    const qint64 build = Updater::decimalBuild(item.versionString);
    // Read before the pending flag is cleared on the next line, since the answer depends on both
    // flags.
    const bool announceAgain = m_userCheckPending && m_userCheckJoinedBackground;
    m_userCheckPending = false;
    if (announceAgain && Updater::decimalBuild(m_currentBuild) < build) {
        // Recorded here too, so a later background check that finds the same build stays quiet.
        m_defaults.setInteger(lastNotifiedBuildKey, build);
        announce(item.displayVersion, build);
        return;
    }
    handleFoundUpdate(item.displayVersion, build);
}

void UpdateService::updaterFoundNothing()
{
    // Without a waiting user the outcome of a background check is dropped silently. The exchange
    // clears the flag before the handler runs.
    if (!std::exchange(m_userCheckPending, false))
        return;
    if (m_bannerHandler)
        m_bannerHandler(upToDateMessage);
}

void UpdateService::updaterFailed(const QString &message)
{
    if (!std::exchange(m_userCheckPending, false))
        return;
    if (m_failureHandler)
        m_failureHandler(message);
}

void UpdateService::handleFoundUpdate(const QString &displayVersion, qint64 build)
{
    const qint64 currentBuild = Updater::decimalBuild(m_currentBuild);
    const qint64 lastAnnounced = m_defaults.integer(lastNotifiedBuildKey).value_or(0);
    // With build 120 running and 130 announced last, finding 130 again does nothing, while 131
    // passes both tests and is announced. With nothing stored the last build counts as 0.
    if (!(currentBuild < build && build != lastAnnounced))
        return;
    m_defaults.setInteger(lastNotifiedBuildKey, build);
    announce(displayVersion, build);
}

void UpdateService::announce(const QString &displayVersion, qint64 build)
{
    if (m_bannerHandler)
        m_bannerHandler(QStringLiteral("Update available: %1 (build %2)").arg(displayVersion).arg(build));
}

#include "moc_UpdateService.cpp"
