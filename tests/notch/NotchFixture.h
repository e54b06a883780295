// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EnvironmentFixture.h"
#include "FakeModule.h"
#include "FakeSharingServices.h"
#include "FakeSurfaceHost.h"
#include "ModuleIDs.h"
#include "TavikNotchController.h"

#include "AppSettings.h"
#include "CalendarPageServices.h"
#include "CameraPageServices.h"
#include "FakeMediaProvider.h"
#include "MediaChangeEvent.h"
#include "MediaCompactSource.h"
#include "MediaService.h"
#include "NotchPages.h"
#include "PackageServices.h"

#include "accessibility/Accessibility.h"

#include <QTest>

using namespace std::chrono_literals;

inline const QSet<ModuleID> allPages = moduleIDs({"media", "calendar", "cameraMirror", "shelf", "clipboardHistory"});
inline const QString restingSizes = QStringLiteral("updateSizes 364x52 364x72 500x160");

/*!
 * The notch of a whole environment with fake modules for the notch and every page, one 1920 × 1080 screen with
 * a 24-point panel, and a recording panel. Host calls go to hostLog; what the notch and its
 * pages ask of the services goes to services ("camera stop", "camera start", "calendar refresh",
 * "media refresh", "media ambient", "media visible", "media playPause"); nearby
 * transfers go to a fake sharing layer.
 */
struct Notch {
    QStringList moduleJournal;
    QStringList hostLog;
    QStringList services;
    int hostsMade = 0;
    FakeSharingServices sharing;
    EnvironmentFixture f;
    TavikNotchController *notch = nullptr;

    //! \a pasteboard: what the environment copies to, in place of the display's, when set.
    explicit Notch(const QSet<ModuleID> &running = allPages, VeskPresentationMode mode = VeskPresentationMode::persistent,
                   Pasteboard *pasteboard = nullptr)
    {
        f.completeOnboardingBeforeStart();
        f.pasteboard = pasteboard;
        f.sharing = &sharing;
        f.makeModules = [this] {
            std::vector<std::unique_ptr<TavikModule>> made;
            for (const char *id : {"vesk", "media", "calendar", "cameraMirror", "shelf", "clipboardHistory"})
                made.emplace_back(new FakeModule(QString::fromLatin1(id), &moduleJournal));
            return made;
        };
        f.screens.addScreen(1, Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1056));
        f.make();
        // The notch's pages are on only with the notch.
        f.environment->setEnabledModules(running + moduleIDs({"vesk"}));
        f.environment->settings().setVeskPresentationMode(mode);
        notch = &f.environment->packageServices().get<TavikNotchController>();
        notch->setSurfaceHostFactory([this](TavikNotchController &, AppServices &) {
            ++hostsMade;
            return std::unique_ptr<NotchSurfaceHosting>(new FakeSurfaceHost(&hostLog));
        });
        auto *camera = qobject_cast<CameraPageServices *>(pageServices(QStringLiteral("camera")));
        auto *calendar = qobject_cast<CalendarPageServices *>(pageServices(QStringLiteral("calendar")));
        Q_ASSERT(camera && calendar);
        QObject::connect(camera, &CameraPageServices::mirrorStopRequested, [this] { services << QStringLiteral("camera stop"); });
        QObject::connect(camera, &CameraPageServices::mirrorStartRequested, [this] { services << QStringLiteral("camera start"); });
        QObject::connect(calendar, &CalendarPageServices::eventsRefreshRequested, [this] { services << QStringLiteral("calendar refresh"); });
        QObject::connect(&notch->pages(), &NotchPageGating::compactRefreshRequested, [this] { services << QStringLiteral("media refresh"); });
        QObject::connect(notch, &TavikNotchController::compactObservationRequested,
                         [this](NotchObservation observation) { services << QStringLiteral("media ") + rawValue(observation); });
        QObject::connect(notch, &TavikNotchController::primaryActionRequested, [this] { services << QStringLiteral("media playPause"); });
        f.scheduler.runPending();
    }

    void mode(VeskPresentationMode mode) { f.environment->settings().setVeskPresentationMode(mode); }
    //! Now playing's compact source, which the notch follows.
    [[nodiscard]] MediaCompactSource &media() const { return *qobject_cast<MediaCompactSource *>(notch->announcement().source()); }
    //! The track the announcement shows, if any.
    [[nodiscard]] std::optional<MediaSessionSnapshot> announced() const
    {
        const QVariant &item = notch->announcement().item();
        return item.canConvert<MediaSessionSnapshot>() ? std::optional(item.value<MediaSessionSnapshot>()) : std::nullopt;
    }
    //! The services the package of page \a id made once for the notch, which every view of it is handed.
    [[nodiscard]] QObject *pageServices(const QString &id) const
    {
        const NotchPage *page = f.environment->packageServices().get<NotchPages>().find(id);
        return page && page->makeViewServices ? page->makeViewServices(nullptr) : nullptr;
    }
    void advance(std::chrono::milliseconds span) { f.scheduler.advance(span); }
    void clearLogs()
    {
        hostLog.clear();
        services.clear();
    }
    //! The service calls but the media modes.
    [[nodiscard]] QStringList serviceCalls() const
    {
        QStringList kept;
        for (const QString &entry : services) {
            if (entry != QLatin1String("media ambient") && entry != QLatin1String("media visible"))
                kept << entry;
        }
        return kept;
    }
};

//! A track of the test player.
inline MediaSessionSnapshot track(const QString &title, MediaPlaybackState state = MediaPlaybackState::playing, double progress = 0)
{
    MediaSessionSnapshot snapshot;
    snapshot.sourceIdentifier = QStringLiteral("mpris.test");
    snapshot.sourceName = QStringLiteral("Test Player");
    snapshot.title = title;
    snapshot.artist = QStringLiteral("Artist");
    snapshot.playbackState = state;
    snapshot.duration = 200;
    snapshot.progress = progress;
    return snapshot;
}

//! The media service's news of \a title starting.
inline MediaChangeEvent newTrack(const QString &title, MediaPlaybackState state = MediaPlaybackState::playing)
{
    return MediaChangeEvent{std::nullopt, track(title, state)};
}

/*!
 * Something in a media service of the test's own, published in place of the package's, with the
 * compact slot's source over it, so that the notch finds active media: \a state of one track from
 * a source that records commands.
 */
struct TestMedia {
    FakeMediaProvider *source = nullptr;
    std::unique_ptr<MediaService> service;
    std::unique_ptr<MediaCompactSource> compact;

    TestMedia(Notch &n, MediaPlaybackState state)
    {
        auto provider = std::make_unique<FakeMediaProvider>(QStringLiteral("mpris.test"));
        source = provider.get();
        source->answer = track(QStringLiteral("Song"), state);
        MediaService::Providers providers;
        providers.push_back(std::move(provider));
        service = std::make_unique<MediaService>(n.f.scheduler, std::move(providers), [] { return true; });
        n.f.environment->packageServices().publish(*service);
        n.f.environment->packageServices().publish<MediaControlling>(*service);
        compact = std::make_unique<MediaCompactSource>(*service);
        auto &pages = n.f.environment->packageServices().get<NotchPages>();
        NotchPage page = *pages.find(QStringLiteral("media"));
        page.compact.source = compact.get();
        pages.add(std::move(page));
        service->refresh();
        n.f.scheduler.runPending();
    }
};

//! A notch resting in persistent mode with its panel made and the logs cleared. The package's own
//! media service, which finds nothing playing here, is detached: the test tells the notch what plays.
inline void rest(Notch &n)
{
    n.f.environment->packageServices().get<MediaService>().onPlayingItemChanged = {};
    n.f.environment->packageServices().get<MediaService>().onSnapshotUpdated = {};
    n.notch->showResting(false);
    n.f.scheduler.runPending();
    n.clearLogs();
}

//! A notch showing the pop-up for \a title, logs cleared.
inline void popUp(Notch &n, const QString &title = QStringLiteral("First"))
{
    rest(n);
    n.media().handlePlayingItemChanged(newTrack(title));
    QCOMPARE(n.notch->presentationState(), VeskPresentationState::mediaTransient);
    n.clearLogs();
}

//! Another application, as the desktop announces it coming to the front.
inline RunningApplication application(qint32 pid, const char *id = "org.example.Editor")
{
    RunningApplication app;
    app.processIdentifier = pid;
    app.bundleIdentifier = QString::fromLatin1(id);
    app.isRegular = true;
    return app;
}
