// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaPackage.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "MediaCompactSource.h"
#include "MediaModule.h"
#include "MediaPageServices.h"
#include "MediaService.h"
#include "NotchPages.h"
#include "NowPlayingScriptRunner.h"
#include "PackageServices.h"

// Builds the media feature and plugs it into the notch. Control runs in two steps that share
// m_service: initialize creates and publishes the service, then extensionsInitialized hooks the
// compact source to it and registers the page. The second dereferences m_service, so initialize
// has to come first.
MediaPackage::MediaPackage() = default;
MediaPackage::~MediaPackage() = default;

QList<const ModuleDescriptor *> MediaPackage::moduleDescriptors() const
{
    return {&MediaModule::staticDescriptor()};
}

void MediaPackage::initialize(AppServices &app)
{
    NowPlayingPlayers &players = app.nowPlayingPlayers();
    // Made before the service, because the default providers built below are given this runner.
    m_scripts = std::make_unique<NowPlayingScriptRunner>(players);
    AppSettings *settings = &app.settings();
    // The lambda reads the setting each time it is called, so a later change is seen without
    // rebuilding the service. It holds a plain pointer, so the settings must outlive the service.
    m_service = std::make_unique<MediaService>(
        app.scheduler(),
        MediaService::defaultProviders({players, app.systemWorkspace(), *m_scripts, app.scheduler()}),
        [settings] { return settings->enhancedMediaDetectionEnabled(); }, &players);
    app.packageServices().publish(*m_service);
    // Other features reach it through its face.
    app.packageServices().publish<MediaControlling>(*m_service);
}

void MediaPackage::extensionsInitialized(AppServices &app)
{
    // Without a page registry, nothing below happens: no compact source is made and the service's
    // two hooks stay unset.
    NotchPages *pages = app.packageServices().find<NotchPages>();
    if (!pages)
        return;
    // The service is looked up when the notch's views are made, so the page reads the one published then.
    PackageServices *published = &app.packageServices();
    Scheduler *scheduler = &app.scheduler();
    NotchPage page;
    page.id = QStringLiteral("media");
    page.order = 30;
    page.module = MediaModule::staticDescriptor().id;
    page.component = QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Media/views/NotchMediaRoute.qml"));
    // Runs find on each call and passes on null if no service is published. The new object gets
    // host as its QObject parent, which deletes it. Both captured pointers must stay valid for as
    // long as the page can call this.
    page.makeViewServices = [published, scheduler](QObject *host) -> QObject * {
        return new MediaPageServices(published->find<MediaControlling>(), *scheduler, host);
    };
    page.homeCard = QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Media/views/MediaHomeCard.qml"));
    // What plays shows in the closed notch, and each new playing track is announced there.
    m_compact = std::make_unique<MediaCompactSource>(*m_service);
    // The package keeps ownership through m_compact, while both hooks and the page hold this plain
    // pointer. The source must therefore live as long as any of them can use it.
    MediaCompactSource *compact = m_compact.get();
    m_service->onPlayingItemChanged = [compact](const MediaChangeEvent &event) { compact->handlePlayingItemChanged(event); };
    m_service->onSnapshotUpdated = [compact](const std::optional<MediaSessionSnapshot> &snapshot) { compact->handleSnapshotUpdated(snapshot); };
    page.compact.squares = QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Media/views/MediaCompactSquare.qml"));
    page.compact.hoverPreview = QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Media/views/MediaHoverPreview.qml"));
    page.compact.announcement = QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Media/views/MediaAnnouncement.qml"));
    page.compact.source = compact;
    // Comes last because the page is moved from: fields set after this line would not reach the
    // registry.
    pages->add(std::move(page));
}

std::vector<std::unique_ptr<TavikModule>> MediaPackage::makeModules(AppServices &)
{
    return makeModuleList<MediaModule>();
}
