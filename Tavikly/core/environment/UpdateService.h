// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "updates/Updater.h"

#include <QLatin1String>
#include <QObject>

#include <functional>
#include <memory>

class UserDefaults;

/*!
 * \brief Checks for a newer release once per launch and announces each newer build once.
 *
 * Owns the updater for the life of the environment. A found release whose build is above the
 * running build and differs from the last one announced is announced through the banner
 * handler, and its build is remembered under lastNotifiedBuildKey, so a build is announced at
 * most once per user however often it is found. Nothing is downloaded or installed. Main
 * thread only.
 *
 * A check the user asks for always answers: a release found opens its page (the updater does),
 * none found shows upToDateMessage through the banner handler, and a failure its reason through
 * the failure handler.
 */
class UpdateService : public QObject
{
    Q_OBJECT
public:
    using BannerHandler = std::function<void(const QString &message)>;
    //! Shows a failed check's reason to the user, as an error.
    using FailureHandler = std::function<void(const QString &message)>;

    static constexpr QLatin1String lastNotifiedBuildKey{"com.zelmor.Tavik.lastNotifiedUpdateBuild"};
    static inline const QString upToDateMessage = QStringLiteral("Tavikly is up to date.");

    /*!
     * With \a controller as the updater, keeping its values in \a defaults, and \a currentBuild
     * as the running build (read as a decimal integer; anything else counts as 0).
     */
    UpdateService(std::unique_ptr<Updater> controller, UserDefaults &defaults, BannerHandler bannerHandler,
                  QString currentBuild = QStringLiteral(TAVIK_BUILD_NUMBER), QObject *parent = nullptr);
    ~UpdateService() override;

    //! Forgets the updater's last check time and checks in the background, unless a check is
    //! already under way.
    void checkForUpdatesAtLaunch();

    /*!
     * \brief The check the user asked for ("Check for Updates").
     *
     * Asks the updater's user-initiated check, whose outcome is reported as the class says.
     * While a background check is under way, that check's outcome answers instead; a release
     * it finds is then announced even when its build was announced before, since the updater
     * opens no page for a background check.
     */
    void checkForUpdatesByUser();
    //! Where failures of checks the user asked for are shown; none shows nothing.
    void setFailureHandler(FailureHandler handler) { m_failureHandler = std::move(handler); }
    //! Whether a check the user asked for has not answered yet.
    [[nodiscard]] bool isUserCheckPending() const { return m_userCheckPending; }

    //! Announces \a build with \a displayVersion when it is newer than the running build and
    //! not the build announced last.
    void handleFoundUpdate(const QString &displayVersion, qint64 build);

    //! The updater, for the settings window's user-initiated check.
    [[nodiscard]] Updater &controller() const { return *m_controller; }

private:
    void updaterFoundValidUpdate(const UpdateItem &item);
    void updaterFoundNothing();
    void updaterFailed(const QString &message);
    void announce(const QString &displayVersion, qint64 build);

    std::unique_ptr<Updater> m_controller;
    UserDefaults &m_defaults;
    BannerHandler m_bannerHandler;
    QString m_currentBuild;
    FailureHandler m_failureHandler;
    bool m_userCheckPending = false;
    //! The user's check is answered by a background check already under way.
    bool m_userCheckJoinedBackground = false;
};
