// SPDX-License-Identifier: GPL-3.0-or-later
#include "BrowserTabMediaProvider.h"

#include "MediaScriptRunner.h"
#include "MediaScripts.h"
#include "scheduler/Scheduler.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <array>

namespace
{
// The runner and the snapshots know a browser by identifier, its script addresses it by
// application, and shownName is the source name in snapshots.
struct BrowserInfo {
    const char *identifier;
    const char *application;
    const char *shownName;
};

// The rows follow the order of the Browser enum, because info() uses the enum's value as the
// index. A row out of place would send one browser's script to another.
constexpr std::array<BrowserInfo, 4> browsers{{
    {"com.apple.Safari", "Safari", "Safari"},
    {"com.google.Chrome", "Google Chrome", "Chrome"},
    {"com.brave.Browser", "Brave Browser", "Brave"},
    {"com.microsoft.edgemac", "Microsoft Edge", "Edge"},
}};

const BrowserInfo &info(BrowserTabMediaProvider::Browser browser)
{
    return browsers.at(size_t(browser));
}

// One worker for every browser's scan, made on first use and kept for the process.
struct BrowserMediaQueue : QThreadPool {
    BrowserMediaQueue()
    {
        // With a single thread, a scan started while another runs waits for it to end.
        setMaxThreadCount(1);
        setObjectName(QStringLiteral("com.zelmor.Tavik.browserMedia"));
    }
};
Q_GLOBAL_STATIC(BrowserMediaQueue, browserMediaQueue)
} // namespace

BrowserTabMediaProvider::BrowserTabMediaProvider(Browser browser, MediaScriptRunner &runner, Scheduler &scheduler)
    : m_browser(browser)
    , m_runner(runner)
    , m_scheduler(scheduler)
{
}

QString BrowserTabMediaProvider::identifier() const
{
    return QLatin1String(info(m_browser).identifier);
}

QString BrowserTabMediaProvider::sourceName() const
{
    return QLatin1String(info(m_browser).shownName);
}

bool BrowserTabMediaProvider::isAvailable() const
{
    return m_runner.isRunning(identifier());
}

QString BrowserTabMediaProvider::tabScript() const
{
    // Only Safari's script asks a tab for its "name"; the others ask for its "title".
    return MediaScripts::tabScript(QLatin1String(info(m_browser).application), m_browser == Browser::safari);
}

std::optional<MediaSessionSnapshot> BrowserTabMediaProvider::snapshot()
{
    if (!m_runner.isRunning(identifier()))
        return std::nullopt;
    // Two items are needed, the title and the address, as makeSnapshot() reads both by position.
    return makeSnapshot(m_runner.stringList(tabScript(), 2));
}

// The caller's thread checks that the browser runs and builds the script, the worker runs it, and
// the application object's thread turns the answer into a session and calls done.
void BrowserTabMediaProvider::slowSnapshot(SnapshotHandler done)
{
    if (!m_runner.isRunning(identifier())) {
        m_scheduler.post([done = std::move(done)] { done(std::nullopt); });
        return;
    }
    // The runner lives as long as the providers, which live as long as the media service.
    MediaScriptRunner *runner = &m_runner;
    // The captures build the script text and the weak reference before the job starts, so the
    // worker itself never reads the provider, which may be destroyed while the script runs.
    browserMediaQueue()->start([this, runner, script = tabScript(), alive = std::weak_ptr<int>(m_alive), done = std::move(done)] {
        std::optional<QStringList> items = runner->stringListOffMain(script, 2);
        // The receiver is the application object rather than the provider, so done is still called
        // when the provider has gone. An expired m_alive then yields no session, and this is left
        // untouched.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, alive, done, items = std::move(items)] { done(alive.expired() ? std::nullopt : makeSnapshot(items)); },
            Qt::QueuedConnection);
    });
}

std::optional<MediaSessionSnapshot> BrowserTabMediaProvider::makeSnapshot(const std::optional<QStringList> &items) const
{
    if (!items || items->size() < 2)
        return std::nullopt;
    const QString &address = items->at(1);
    const QUrl url(address, QUrl::StrictMode);
    // The tab script answers two empty strings when no tab matches; that passes the count above
    // and ends here.
    if (address.isEmpty() || !url.isValid())
        return std::nullopt;
    QString host = url.host();
    // A valid address can lack a host, as about:blank does, and would leave the artist empty.
    if (host.isEmpty())
        return std::nullopt;
    host.remove(QStringLiteral("www."), Qt::CaseSensitive);
    if (!isMediaURL(address))
        return std::nullopt;

    MediaSessionSnapshot snapshot;
    snapshot.sourceIdentifier = identifier();
    snapshot.sourceName = sourceName();
    snapshot.title = cleanedTitle(items->at(0));
    snapshot.artist = host;
    // The script returns no playback state, so a found tab is reported as paused even while it
    // plays.
    snapshot.playbackState = MediaPlaybackState::paused;
    snapshot.lastObservedAt = m_scheduler.now();
    snapshot.isFromEnhancedProvider = true;
    snapshot.artworkSource = MediaArtworkSource::applicationIcon;
    snapshot.sourceApplicationBundleID = identifier();
    return snapshot;
}

bool BrowserTabMediaProvider::isMediaURL(const QString &address)
{
    // MediaScripts::tabScript() holds the same six patterns, and a new site has to go into both:
    // the script would not return a tab missing there, and makeSnapshot() would refuse one missing
    // here.
    static const std::array<QLatin1String, 6> patterns{QLatin1String("youtube."),    QLatin1String("music.youtube."),
                                                       QLatin1String("soundcloud."), QLatin1String("twitch."),
                                                       QLatin1String("netflix."),    QLatin1String("vimeo.")};
    return std::any_of(patterns.cbegin(), patterns.cend(),
                       [&](QLatin1String pattern) { return address.contains(pattern, Qt::CaseInsensitive); });
}

QString BrowserTabMediaProvider::cleanedTitle(QString title)
{
    // Each suffix is removed in turn, in any letter case: "Song - YouTube" becomes "Song", while a
    // bare " - YouTube" becomes empty and gets the fallback.
    for (const char *suffix : {" - YouTube", " | YouTube", " - SoundCloud", " | Netflix", " - Twitch"})
        title.remove(QLatin1String(suffix), Qt::CaseInsensitive);
    return title.isEmpty() ? fallbackTitle : title;
}
