// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "updates/Updater.h"

#include <QList>
#include <QPointer>
#include <QSslCertificate>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class UserDefaults;

/*!
 * \brief Reads a release feed over HTTPS and reports a release newer than the running build.
 *
 * The feed is one JSON object, at most 64 KiB:
 * \code
 * {"build": 46, "displayVersion": "1.4.0", "url": "https://example.org/releases/1.4.0"}
 * \endcode
 * "build" is the release's build number, an integer from 1 to 2^53; "displayVersion" a
 * non-empty line of at most 100 characters without control characters; "url" the release's
 * page, an absolute https address. Other members are ignored. A feed that breaks any of these
 * rules is refused with checkFailed and never reported as an update.
 *
 * Only the feed's address is fetched (redirects only to addresses at least as safe), with
 * certificates verified. A release is found when its build is above the running build. The
 * time of every completed fetch is stored under lastCheckTimeKey() as seconds since 1970.
 */
class FeedUpdater final : public Updater
{
    Q_OBJECT
public:
    static constexpr qint64 maximumFeedSize = 64 * 1024;

    struct Options {
        //! The feed's https address; any other address makes every check fail.
        QUrl feedUrl;
        //! The running build, read as a decimal integer (anything else counts as 0).
        QString currentBuild = QStringLiteral(TAVIK_BUILD_NUMBER);
        //! The certificates trusted for the feed in place of the system's; empty: the system's.
        QList<QSslCertificate> trustedCertificates;
        //! Opens a release page for a user-initiated check; the desktop's browser by default.
        std::function<bool(const QUrl &)> openReleasePage;
        std::chrono::milliseconds transferTimeout{std::chrono::seconds(30)};
    };

    FeedUpdater(UserDefaults &defaults, Options options, QObject *parent = nullptr);
    ~FeedUpdater() override;

    [[nodiscard]] bool isUpdateCycleInProgress() const override { return !m_reply.isNull(); }
    void checkForUpdatesInBackground() override { startCheck(false); }
    void checkForUpdates() override { startCheck(true); }
    [[nodiscard]] QString lastCheckTimeKey() const override;

    //! The release \a feed describes, or none with \a error set to what is wrong with it.
    [[nodiscard]] static std::optional<UpdateItem> parseFeed(const QByteArray &feed, QString *error);

private:
    void startCheck(bool userInitiated);
    void finishCheck();
    void fail(const QString &message);

    UserDefaults &m_defaults;
    Options m_options;
    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    bool m_userInitiated = false;
    bool m_tooLarge = false;
};
