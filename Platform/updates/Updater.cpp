// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/Updater.h"

#include "updates/FeedUpdater.h"
#include "updates/NullUpdater.h"

#include <QRegularExpression>

std::unique_ptr<Updater> Updater::makeConfigured(UserDefaults &defaults)
{
    // Fixed at build time (TAVIK_UPDATE_FEED_URL); empty in builds that check for nothing.
    const QString feed = QStringLiteral(TAVIK_UPDATE_FEED_URL);
    if (feed.isEmpty())
        return std::make_unique<NullUpdater>();
    FeedUpdater::Options options;
    options.feedUrl = QUrl(feed, QUrl::StrictMode);
    return std::make_unique<FeedUpdater>(defaults, std::move(options));
}

qint64 Updater::decimalBuild(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (!decimal.match(text).hasMatch())
        return 0;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

#include "moc_Updater.cpp"
