// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/FeedUpdater.h"

#include "defaults/UserDefaults.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

#include <cmath>

Q_LOGGING_CATEGORY(lcUpdates, "tavikly.platform.updates", QtInfoMsg)

namespace
{
constexpr double largestExactInteger = 9007199254740992.0; // 2^53
constexpr qsizetype longestDisplayVersion = 100;

bool isHttpsAddress(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return true;
    }
    return false;
}
} // namespace

FeedUpdater::FeedUpdater(UserDefaults &defaults, Options options, QObject *parent)
    : Updater(parent)
    , m_defaults(defaults)
    , m_options(std::move(options))
    , m_network(new QNetworkAccessManager(this))
{
    if (!m_options.openReleasePage)
        m_options.openReleasePage = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    if (!isHttpsAddress(m_options.feedUrl))
        qCWarning(lcUpdates, "The update feed %s is not an https address; update checks will fail",
                  qPrintable(m_options.feedUrl.toDisplayString()));
}

FeedUpdater::~FeedUpdater()
{
    // A check cut short by the updater going reports nothing.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

QString FeedUpdater::lastCheckTimeKey() const
{
    return QStringLiteral("updates.lastCheckTime.v1");
}

std::optional<UpdateItem> FeedUpdater::parseFeed(const QByteArray &feed, QString *error)
{
    const auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (feed.size() > maximumFeedSize)
        return refuse(QStringLiteral("The update feed is larger than 64 KiB."));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(feed, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return refuse(QStringLiteral("The update feed is not a JSON object."));
    const QJsonObject object = document.object();

    const QJsonValue build = object.value(QLatin1String("build"));
    const double number = build.toDouble(-1);
    if (!build.isDouble() || number < 1 || number > largestExactInteger || std::floor(number) != number)
        return refuse(QStringLiteral("The update feed's \"build\" is not a whole number from 1 to 2^53."));

    const QJsonValue displayVersion = object.value(QLatin1String("displayVersion"));
    const QString version = displayVersion.toString();
    if (!displayVersion.isString() || version.trimmed().isEmpty() || version.size() > longestDisplayVersion
        || hasControlCharacter(version))
        return refuse(QStringLiteral("The update feed's \"displayVersion\" is not a line of 1 to 100 characters."));

    const QJsonValue page = object.value(QLatin1String("url"));
    const QUrl url(page.toString(), QUrl::StrictMode);
    if (!page.isString() || !isHttpsAddress(url))
        return refuse(QStringLiteral("The update feed's \"url\" is not an https address."));

    return UpdateItem{QString::number(qint64(number)), version, url};
}

void FeedUpdater::startCheck(bool userInitiated)
{
    if (isUpdateCycleInProgress())
        return;
    if (!isHttpsAddress(m_options.feedUrl)) {
        fail(QStringLiteral("The update feed's address is not an https address."));
        return;
    }
    m_userInitiated = userInitiated;
    m_tooLarge = false;

    QNetworkRequest request(m_options.feedUrl);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(int(m_options.transferTimeout.count()));
    if (!m_options.trustedCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(m_options.trustedCertificates);
        request.setSslConfiguration(tls);
    }

    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    // The feed is small; anything larger is not read to its end.
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        if (received > maximumFeedSize || total > maximumFeedSize) {
            m_tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, &FeedUpdater::finishCheck);
}

void FeedUpdater::finishCheck()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    m_reply.clear();
    reply->deleteLater();

    if (m_tooLarge) {
        fail(QStringLiteral("The update feed is larger than 64 KiB."));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail(QStringLiteral("The update feed could not be read: %1").arg(reply->errorString()));
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        fail(QStringLiteral("The update feed answered with HTTP status %1.").arg(status));
        return;
    }
    m_defaults.setReal(lastCheckTimeKey(), double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);

    QString error;
    const std::optional<UpdateItem> item = parseFeed(reply->readAll(), &error);
    if (!item) {
        fail(error);
        return;
    }
    if (decimalBuild(item->versionString) <= decimalBuild(m_options.currentBuild)) {
        Q_EMIT updateNotFound();
        return;
    }
    const bool userInitiated = m_userInitiated;
    Q_EMIT foundValidUpdate(*item);
    if (userInitiated && isHttpsAddress(item->releasePage))
        m_options.openReleasePage(item->releasePage);
}

void FeedUpdater::fail(const QString &message)
{
    qCWarning(lcUpdates, "Update check failed: %s", qPrintable(message));
    Q_EMIT checkFailed(message);
}

#include "moc_FeedUpdater.cpp"
