// SPDX-License-Identifier: GPL-3.0-or-later
#include "../../notch/NotchFixture.h"

#include "AppearanceRows.h"
#include "FakeMprisPlayer.h"
#include "FakeSystemWorkspace.h"
#include "NotchViewServices.h"
#include "QmlHarness.h"
#include "QmlTesting.h"
#include "SystemNowPlayingMediaProvider.h"

#include "nowplaying/MprisNowPlayingPlayers.h"

#include <QDBusConnection>
#include <QFile>
#include <QImage>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <algorithm>

namespace
{
/*!
 * The media page over a whole environment's notch whose media service reads the players on the
 * test session's bus through the real now-playing layer, on the environment's manual scheduler; the page
 * 480 × 102 on black, as the pinned notch holds it.
 */
struct MediaPage {
    QmlHarness harness;
    Notch n;
    MprisNowPlayingPlayers players{n.f.scheduler};
    FakeSystemWorkspace workspace;
    std::unique_ptr<MediaService> media;
    std::unique_ptr<NotchViewServices> services;

    explicit MediaPage(AppearancePreference preference = AppearancePreference::dark)
    {
        MediaService::Providers providers;
        providers.push_back(std::make_unique<SystemNowPlayingMediaProvider>(players, workspace, n.f.scheduler));
        media = std::make_unique<MediaService>(n.f.scheduler, std::move(providers), [] { return true; });
        n.f.environment->packageServices().publish(*media);
        n.f.environment->packageServices().publish<MediaControlling>(*media);
        services = std::make_unique<NotchViewServices>(*n.notch, *n.f.environment);
        n.notch->showResting(false);
        n.notch->expand(QStringLiteral("home"));
        n.f.scheduler.runPending();
        harness.setPreference(preference);
        harness.engine().rootContext()->setContextProperty(QStringLiteral("testServices"), services.get());
    }

    bool load()
    {
        return harness.load(QStringLiteral(R"(
            Rectangle { color: "black"
                NotchMediaPage { objectName: "page"; x: 10; y: 10; width: 466; height: 82; services: testServices ? testServices.pageServices("media") : null }
            }
        )"),
                            QSize(486, 102));
    }

    //! Reads the players now and runs what the reading left on the scheduler.
    void refresh()
    {
        media->refresh();
        n.f.scheduler.runPending();
    }
    [[nodiscard]] QString title() const { return media->snapshot() ? media->snapshot()->title : QString(); }
    [[nodiscard]] QQuickItem *find(const char *name) const { return findItem(harness.root(), QString::fromLatin1(name)); }
    [[nodiscard]] QString text(const char *name) const { return find(name)->property("text").toString(); }
    [[nodiscard]] QString playPauseSymbol() const
    {
        return findItem(find("mediaPlayPause"), QStringLiteral("glyph"))->property("systemImage").toString();
    }
    //! How many texts reading \a text the page shows.
    [[nodiscard]] int shownTexts(const QString &text) const
    {
        const QList<QQuickItem *> items = harness.root()->findChildren<QQuickItem *>();
        return int(std::count_if(items.begin(), items.end(), [&](QQuickItem *item) {
            return item->property("text").toString() == text && item->isVisible() && item->opacity() > 0;
        }));
    }
    //! The opacities of the transport buttons' glyphs, previous to next.
    [[nodiscard]] QList<qreal> transportOpacities() const
    {
        QList<qreal> opacities;
        for (const char *button : {"mediaPrevious", "mediaPlayPause", "mediaNext"})
            opacities.append(findItem(find(button), QStringLiteral("glyph"))->opacity());
        return opacities;
    }
    void press(const char *name) const { QVERIFY(QMetaObject::invokeMethod(find(name), "clicked")); }
    //! The item named \a name inside the content the identity view \a view shows for its current track.
    [[nodiscard]] QQuickItem *current(const char *view, const char *name) const
    {
        auto *holder = qvariant_cast<QQuickItem *>(find(view)->property("current"));
        return holder ? findItem(holder, QString::fromLatin1(name)) : nullptr;
    }
};

//! A PNG of one colour, written to \a path.
bool writeCover(const QString &path, QColor colour)
{
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path);
}
} // namespace

// The notch's media page over the media service and a player on the session bus: what shows
// with nothing playing, the track's cover and texts, the play/pause symbol and its flip on a
// press, a new track replacing cover and texts together, and the home card's controls and way in.
class NotchMediaPageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeMprisPlayer> m_player;
    QTemporaryDir m_folder;

    //! A player of a desktop entry named after it, playing "First" by "Artist".
    bool startPlayer(const QString &status = QStringLiteral("Playing"))
    {
        m_player = std::make_unique<FakeMprisPlayer>(QStringLiteral("taviknotchpage"), QStringLiteral("tavik-notch-player"));
        m_player->setTrack(QStringLiteral("First"), {QStringLiteral("Artist")}, QStringLiteral("Album"), 180'000'000);
        m_player->setStatus(status);
        return m_player->start();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("No session bus: run inside scripts/test-session");
        QVERIFY(m_folder.isValid());
    }
    void cleanup() { m_player.reset(); }

    void nothingPlaying_data() { addAppearanceRows(); }
    void nothingPlaying()
    {
        QFETCH(AppearancePreference, preference);
        MediaPage p(preference);
        p.refresh();
        QVERIFY(!p.media->snapshot());
        QVERIFY(p.load());
        QVERIFY(p.find("mediaPlaceholderTile")->isVisible());
        QVERIFY(!p.find("mediaArtworkTrack")->isVisible());
        QCOMPARE(p.text("mediaEmptyTitle"), QStringLiteral("Nothing playing"));
        QCOMPARE(p.text("mediaStatus"), p.media->status());
        QVERIFY(!p.text("mediaStatus").isEmpty());
        QCOMPARE(p.shownTexts(QStringLiteral("Nothing playing")), 1);
        QCOMPARE(p.playPauseSymbol(), QStringLiteral("play.fill"));
        // Every button is there and pressable, and a press has nothing to act on.
        for (const char *button : {"mediaPrevious", "mediaPlayPause", "mediaNext"}) {
            QVERIFY(p.find(button)->isEnabled());
            p.press(button);
        }
        p.n.f.scheduler.runPending();
        QVERIFY(!p.media->snapshot());
        QCOMPARE(p.playPauseSymbol(), QStringLiteral("play.fill"));
        QCOMPARE(accessibleName(p.find("mediaPlayPause")), QStringLiteral("Play"));
        p.harness.grabAndSave(QStringLiteral("NotchMediaPagePlaceholder"));
    }

    // The last player quits: the page says "Nothing playing" once, and its buttons, still
    // pressable, no longer look as if they would act.
    void everyPlayerQuits()
    {
        QVERIFY(startPlayer());
        MediaPage p;
        QTRY_COMPARE_WITH_TIMEOUT((p.refresh(), p.title()), QStringLiteral("First"), 10000);
        QVERIFY(p.load());
        QCOMPARE(p.transportOpacities(), QList<qreal>({1, 1, 1}));
        m_player.reset();
        QTRY_VERIFY_WITH_TIMEOUT((p.refresh(), !p.media->snapshot()), 10000);
        QCOMPARE(p.media->status(), QStringLiteral("Nothing playing"));
        QCOMPARE(p.shownTexts(QStringLiteral("Nothing playing")), 1);
        for (qreal opacity : p.transportOpacities())
            QVERIFY2(opacity < 0.5, qPrintable(QString::number(opacity)));
        for (const char *button : {"mediaPrevious", "mediaPlayPause", "mediaNext"})
            QVERIFY(p.find(button)->isEnabled());
        p.harness.grabAndSave(QStringLiteral("NotchMediaPageAfterQuit"));
    }

    void trackWithCover_data() { addAppearanceRows(); }
    void trackWithCover()
    {
        QFETCH(AppearancePreference, preference);
        const QString cover = m_folder.filePath(QStringLiteral("cover.png"));
        QVERIFY(writeCover(cover, QColor(0xe7, 0x6f, 0x51)));
        QVERIFY(startPlayer());
        m_player->setArtUrl(QUrl::fromLocalFile(cover).toString());
        MediaPage p(preference);
        QTRY_VERIFY_WITH_TIMEOUT((p.refresh(), p.media->snapshot() && p.media->snapshot()->artwork), 10000);
        QVERIFY(p.load());
        QVERIFY(!p.find("mediaPlaceholderTile")->isVisible());
        // The cover is decoded on a worker: it shows when the picture arrives.
        QQuickItem *artwork = p.current("mediaArtworkTrack", "mediaArtwork");
        QSignalSpy shown(artwork, SIGNAL(kindChanged()));
        QVERIFY(artwork->property("kind").toString() == QLatin1String("artwork") || shown.wait());
        QCOMPARE(artwork->property("kind").toString(), QStringLiteral("artwork"));
        QCOMPARE(p.current("mediaTrackTexts", "mediaTitle")->property("text").toString(), QStringLiteral("First"));
        QCOMPARE(p.current("mediaTrackTexts", "mediaSubtitle")->property("text").toString(), QStringLiteral("Artist"));
        QCOMPARE(p.playPauseSymbol(), QStringLiteral("pause.fill"));
        const QImage shot = p.harness.grabAndSave(QStringLiteral("NotchMediaPageArtwork"));
        VERIFY_COLOR(QmlHarness::pixel(shot, p.find("mediaArtworkSlot"), {41, 41}), QColor(0xe7, 0x6f, 0x51), 6);
    }

    void playPauseFollowsTheState_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("playing") << "Playing" << "pause.fill" << "play.fill";
        QTest::newRow("paused") << "Paused" << "play.fill" << "pause.fill";
    }
    void playPauseFollowsTheState()
    {
        QFETCH(QString, status);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QVERIFY(startPlayer(status));
        MediaPage p;
        QTRY_COMPARE_WITH_TIMEOUT((p.refresh(), p.title()), QStringLiteral("First"), 10000);
        QVERIFY(p.load());
        QCOMPARE(p.playPauseSymbol(), before);
        p.press("mediaPlayPause");
        // Flipped at once, before the player has said anything, and the press reached the player.
        QCOMPARE(p.playPauseSymbol(), after);
        QTRY_COMPARE_WITH_TIMEOUT(m_player->playPauseCount(), 1, 10000);
        p.press("mediaNext");
        QTRY_COMPARE_WITH_TIMEOUT(m_player->nextCount(), 1, 10000);
        p.press("mediaPrevious");
        QTRY_COMPARE_WITH_TIMEOUT(m_player->previousCount(), 1, 10000);
    }

    void anEmptyArtistShowsTheSource()
    {
        QVERIFY(startPlayer());
        m_player->setTrack(QStringLiteral("Talk"), {}, {}, 60'000'000);
        MediaPage p;
        QTRY_COMPARE_WITH_TIMEOUT((p.refresh(), p.title()), QStringLiteral("Talk"), 10000);
        QVERIFY(p.media->snapshot()->artist.isEmpty());
        QVERIFY(p.load());
        const QString source = p.media->snapshot()->sourceName;
        QVERIFY(!source.isEmpty());
        QCOMPARE(p.current("mediaTrackTexts", "mediaSubtitle")->property("text").toString(), source);
    }

    void aNewTrackSwapsCoverAndTextsTogether()
    {
        const QString first = m_folder.filePath(QStringLiteral("first.png"));
        const QString second = m_folder.filePath(QStringLiteral("second.png"));
        QVERIFY(writeCover(first, QColor(0x2a, 0x9d, 0x8f)));
        QVERIFY(writeCover(second, QColor(0xe9, 0xc4, 0x6a)));
        QVERIFY(startPlayer());
        m_player->setArtUrl(QUrl::fromLocalFile(first).toString());
        MediaPage p;
        QTRY_VERIFY_WITH_TIMEOUT((p.refresh(), p.media->snapshot() && p.media->snapshot()->artwork), 10000);
        QVERIFY(p.load());
        QQuickItem *oldCover = p.current("mediaArtworkTrack", "mediaArtwork");
        QQuickItem *oldTitle = p.current("mediaTrackTexts", "mediaTitle");
        QVERIFY(oldCover && oldTitle);

        m_player->setArtUrl(QUrl::fromLocalFile(second).toString());
        m_player->setTrack(QStringLiteral("Second"), {QStringLiteral("Other")}, QStringLiteral("Album"), 200'000'000);
        QTRY_COMPARE_WITH_TIMEOUT((p.refresh(), p.title()), QStringLiteral("Second"), 10000);
        // Both views made new content for the new track at the same publication; the leaving
        // content keeps showing the first track while it fades.
        QQuickItem *newCover = p.current("mediaArtworkTrack", "mediaArtwork");
        QQuickItem *newTitle = p.current("mediaTrackTexts", "mediaTitle");
        QVERIFY(newCover && newTitle);
        QVERIFY(newCover != oldCover);
        QVERIFY(newTitle != oldTitle);
        QCOMPARE(newTitle->property("text").toString(), QStringLiteral("Second"));
        QCOMPARE(p.current("mediaTrackTexts", "mediaSubtitle")->property("text").toString(), QStringLiteral("Other"));
        QCOMPARE(p.find("mediaArtworkTrack")->property("currentIdentity"), p.find("mediaTrackTexts")->property("currentIdentity"));
        QPointer<QQuickItem> leaving(oldTitle);
        if (leaving)
            QCOMPARE(leaving->property("text").toString(), QStringLiteral("First"));
        // The cover follows once read, in the new track's content.
        QTRY_VERIFY_WITH_TIMEOUT((p.refresh(), p.media->snapshot()->artwork.has_value()), 10000);
        QTRY_COMPARE(newCover->property("kind").toString(), QStringLiteral("artwork"));
        QTRY_VERIFY(!leaving);
    }

    // The user's way: the pinned notch's home card plays and pauses, and its cover opens the page.
    void theHomeCardControlsAndOpensThePage()
    {
        QVERIFY(startPlayer());
        MediaPage p;
        QTRY_COMPARE_WITH_TIMEOUT((p.refresh(), p.title()), QStringLiteral("First"), 10000);
        QVERIFY(p.harness.load(QStringLiteral(R"(
            Rectangle { color: "black"
                NotchExpandedColumn { x: 7; y: 6; width: 486; height: 150; services: testServices; active: true
                    viewState: NotchViewState {}
                }
            }
        )"),
                               QSize(500, 160)));
        QQuickItem *transport = p.find("homeMediaTransport");
        QVERIFY(transport && transport->isVisible());
        QQuickItem *playPause = findItem(transport, QStringLiteral("mediaPlayPause"));
        QCOMPARE(findItem(playPause, QStringLiteral("glyph"))->property("systemImage").toString(), QStringLiteral("pause.fill"));
        QVERIFY(QMetaObject::invokeMethod(playPause, "clicked"));
        QCOMPARE(findItem(playPause, QStringLiteral("glyph"))->property("systemImage").toString(), QStringLiteral("play.fill"));
        QTRY_COMPARE_WITH_TIMEOUT(m_player->playPauseCount(), 1, 10000);

        QQuickItem *cover = p.find("homeMediaArtwork");
        QVERIFY(cover);
        QTest::mouseClick(p.harness.window(), Qt::LeftButton, {}, cover->mapToScene({40, 40}).toPoint());
        p.n.f.scheduler.runPending();
        QCOMPARE(p.services->contentRoute(), QStringLiteral("media"));
        QTRY_VERIFY(p.find("notchMediaRoute")->isVisible());
        QTRY_VERIFY(p.current("mediaTrackTexts", "mediaTitle"));
        QCOMPARE(p.current("mediaTrackTexts", "mediaTitle")->property("text").toString(), QStringLiteral("First"));
    }
};

QTEST_MAIN(NotchMediaPageTest)
#include "NotchMediaPageTest.moc"
