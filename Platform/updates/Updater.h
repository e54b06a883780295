// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class UserDefaults;

//! A release newer than the running build, as the release feed describes it.
struct UpdateItem {
    //! The release's build number as text, compared as a decimal integer.
    QString versionString;
    //! The version shown to people ("1.4.0").
    QString displayVersion;
    //! The https page that tells how to get the release.
    QUrl releasePage;

    bool operator==(const UpdateItem &) const = default;
};
Q_DECLARE_METATYPE(UpdateItem)

/*!
 * \brief Finds out whether a newer release exists. Announces only: nothing is downloaded or
 * installed besides the small release feed itself.
 *
 * Results arrive as signals on the main thread, for background and user-initiated checks
 * alike. Main thread only. Implementations: FeedUpdater (an HTTPS release feed fixed at build
 * time), NullUpdater (builds without a feed), FakeUpdater in the tests.
 */
class Updater : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    //! The updater for this build: a FeedUpdater on the configured feed, or a NullUpdater when
    //! the build has none. Its last check time is kept in \a defaults.
    [[nodiscard]] static std::unique_ptr<Updater> makeConfigured(UserDefaults &defaults);

    //! True while a check is under way; a check asked for meanwhile is dropped.
    [[nodiscard]] virtual bool isUpdateCycleInProgress() const = 0;
    //! Checks without involving the user; failures are only logged and signalled.
    virtual void checkForUpdatesInBackground() = 0;
    //! Checks because the user asked; a newer release's page is opened in the browser.
    virtual void checkForUpdates() = 0;
    //! The user-defaults key under which the updater remembers when it last checked.
    [[nodiscard]] virtual QString lastCheckTimeKey() const = 0;

    //! A build number's text as a decimal integer: an optional sign and digits only, within
    //! range; anything else reads as 0.
    [[nodiscard]] static qint64 decimalBuild(const QString &text);

Q_SIGNALS:
    //! A release newer than the running build was found.
    void foundValidUpdate(const UpdateItem &item);
    //! The newest release is not newer than the running build.
    void updateNotFound();
    //! The check could not be completed; \a message says why, for the user.
    void checkFailed(const QString &message);
};
