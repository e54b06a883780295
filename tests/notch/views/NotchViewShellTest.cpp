// SPDX-License-Identifier: GPL-3.0-or-later
#include "../NotchFixture.h"

#include "AppearanceRows.h"
#include "NotchMotion.h"
#include "NotchViewServices.h"
#include "QmlHarness.h"
#include "QmlTesting.h"
#include "VeskEnvironment.h"

#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace
{
/*!
 * The notch's views over a whole environment's notch (on a recording panel) and a media service
 * of the test's own, on a black notch-sized stage: the open view at the top centre of a 600 × 200
 * area, the two compact slots in a row below it.
 */
struct Views {
    QmlHarness harness;
    Notch n;
    TestMedia media{n, MediaPlaybackState::stopped};
    NotchViewServices services{*n.notch, *n.f.environment};

    explicit Views(AppearancePreference preference = AppearancePreference::dark)
    {
        n.f.environment->packageServices().get<MediaService>().onPlayingItemChanged = {};
        n.f.environment->packageServices().get<MediaService>().onSnapshotUpdated = {};
        n.notch->showResting(false);
        n.f.scheduler.runPending();
        harness.setPreference(preference);
        harness.engine().rootContext()->setContextProperty(QStringLiteral("testServices"), &services);
    }

    bool load()
    {
        return harness.load(QStringLiteral(R"(
            Rectangle {
                color: "#3a4150"
                Rectangle { objectName: "stage"; x: 10; y: 10; width: 600; height: 200; color: "black"
                    Item { objectName: "insets"; width: 600; height: 200
                        TavikNotchView { objectName: "view"; width: 600; services: testServices }
                    }
                }
                Rectangle { x: 10; y: 220; width: 120; height: 44; radius: 14; color: "black"
                    Row { x: 14; y: 8; spacing: 36
                        NotchCompactSlot { objectName: "leading"; side: "leading"; services: testServices }
                        NotchCompactSlot { objectName: "trailing"; side: "trailing"; services: testServices }
                    }
                }
            }
        )"),
                            QSize(620, 274));
    }

    //! Only the home page, \a width wide and 140 tall, on black.
    bool loadHomePage(int width)
    {
        return harness.load(QStringLiteral(R"(
            Rectangle { color: "black"
                NotchHomePage { objectName: "home"; x: 8; y: 8; width: %1; height: 140; services: testServices }
            }
        )").arg(width),
                            QSize(width + 16, 156));
    }

    [[nodiscard]] QQuickItem *find(const char *name) const { return harness.find(QString::fromLatin1(name)); }
    [[nodiscard]] QQuickItem *view() const { return find("view"); }
    //! The item of one of the view's three contents.
    [[nodiscard]] QQuickItem *content(const char *name) const { return findItem(view(), QString::fromLatin1(name)); }
    void play(MediaPlaybackState state, const QString &title = QStringLiteral("Song"), const QString &artist = QStringLiteral("Artist"))
    {
        media.source->answer = track(title, state);
        media.source->answer->artist = artist;
        media.service->refresh();
        n.f.scheduler.runPending();
    }
    //! Whether the trailing slot's bars move.
    [[nodiscard]] bool barsMove() const
    {
        QQuickItem *loader = findItem(find("trailing"), QStringLiteral("compactBars"));
        QQuickItem *bars = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
        return bars && bars->property("isPlaying").toBool();
    }
    [[nodiscard]] bool showsArtwork() const
    {
        QQuickItem *loader = findItem(find("leading"), QStringLiteral("compactArtwork"));
        return loader && loader->property("item").value<QQuickItem *>();
    }
    [[nodiscard]] QString shown() const { return view()->property("shown").toString(); }
};

//! The items a track-identity view holds: the current one and any still fading out.
int trackItems(QQuickItem *slot)
{
    QQuickItem *loader = findItem(slot, QStringLiteral("compactArtwork"));
    QQuickItem *identity = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    return identity ? int(identity->childItems().size()) : 0;
}
} // namespace

// The notch's open view and its compact slots as they draw, light and dark (the notch looks the
// same in both): what shows in each state, at which size, with which motion.
class NotchViewShellTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compactSlots_data() { addAppearanceRows(); }
    void compactSlots()
    {
        QFETCH(AppearancePreference, preference);
        Views v(preference);
        QVERIFY(v.load());
        QQuickItem *leading = v.find("leading");
        QQuickItem *trailing = v.find("trailing");
        QCOMPARE(accessibleName(leading), QStringLiteral("Open Tavikly Notch"));
        QCOMPARE(accessibleName(trailing), QStringLiteral("Open Tavikly Notch tray"));
        QCOMPARE(QSizeF(leading->implicitWidth(), leading->implicitHeight()), QSizeF(28, 28));

        // Nothing, and a stopped player: two clear squares of the same size.
        v.harness.grabAndSave(QStringLiteral("NotchCompactSlotsEmpty"));
        v.play(MediaPlaybackState::stopped);
        QVERIFY(!v.showsArtwork());
        QVERIFY(!v.barsMove());
        QCOMPARE(QSizeF(trailing->implicitWidth(), trailing->implicitHeight()), QSizeF(28, 28));

        // Paused: the cover, and bars that stand still.
        v.play(MediaPlaybackState::paused);
        QVERIFY(v.showsArtwork());
        QVERIFY(findItem(trailing, QStringLiteral("compactBars"))->property("item").value<QQuickItem *>());
        QVERIFY(!v.barsMove());
        v.harness.grabAndSave(QStringLiteral("NotchCompactSlotsPaused"));

        // Playing: the bars move at rest only.
        v.play(MediaPlaybackState::playing);
        QVERIFY(v.barsMove());
        v.harness.grabAndSave(QStringLiteral("NotchCompactSlotsPlaying"));
        v.n.notch->pointerEntered();
        QCOMPARE(v.n.notch->presentationState(), VeskPresentationState::hoverPreview);
        QVERIFY(!v.barsMove());
        v.n.notch->showResting(false);
        QVERIFY(v.barsMove());

        // The next track: the old cover fades while the new one rises into place.
        QCOMPARE(trackItems(leading), 1);
        v.play(MediaPlaybackState::playing, QStringLiteral("Next"));
        QCOMPARE(trackItems(leading), 2);
        QTRY_COMPARE(trackItems(leading), 1);

        // The media module off: nothing shows, whatever plays.
        v.n.f.environment->setEnabledModules(allPages - moduleIDs({"media"}) + moduleIDs({"vesk"}));
        QVERIFY(!v.showsArtwork());
        QVERIFY(!v.barsMove());
    }

    void openStates_data() { addAppearanceRows(); }
    void openStates()
    {
        QFETCH(AppearancePreference, preference);
        Views v(preference);
        QVERIFY(v.load());
        QQuickItem *view = v.view();
        QCOMPARE(v.shown(), QString());
        QCOMPARE(view->implicitHeight(), 0.0);

        // The hover preview at the placement's size; with media it is taller at once.
        v.n.notch->pointerEntered();
        QCOMPARE(v.shown(), QStringLiteral("hover"));
        QQuickItem *hover = v.content("tavik-notch-hover-preview");
        QCOMPARE(QSizeF(hover->width(), hover->height()), QSizeF(364, 52));
        QCOMPARE(QSizeF(view->implicitWidth(), view->implicitHeight()), QSizeF(364, 52));
        QCOMPARE(hover->x(), (600 - 364) / 2.0);
        QTRY_COMPARE(hover->opacity(), 1.0);
        v.harness.grabAndSave(QStringLiteral("NotchHoverEmpty"));
        v.play(MediaPlaybackState::paused);
        QCOMPARE(hover->height(), 72.0);
        v.harness.grabAndSave(QStringLiteral("NotchHoverPaused"));

        // The pop-up grows from 96 % at its top edge as it fades in.
        v.n.notch->pointerExited();
        v.n.advance(300ms);
        v.n.notch->showResting(false);
        v.n.media().handlePlayingItemChanged(newTrack(QStringLiteral("Song")));
        QCOMPARE(v.n.notch->presentationState(), VeskPresentationState::mediaTransient);
        QQuickItem *popUp = v.content("tavik-notch-media-transient");
        QCOMPARE(popUp->transformOrigin(), QQuickItem::Top);
        QVERIFY(popUp->scale() < 1.0 && popUp->scale() >= 0.96);
        QCOMPARE(view->property("motionDuration").toInt(), NotchMotion::curve(NotchMotion::Motion::transientIn).duration);
        QTRY_COMPARE(popUp->scale(), 1.0);
        QCOMPARE(QSizeF(popUp->width(), popUp->height()), QSizeF(364, 72));
        v.harness.grabAndSave(QStringLiteral("NotchMediaPopUp"));

        // Pinned: the shell at the pinned size.
        v.n.notch->expand(NotchContentRoute::home);
        QCOMPARE(v.shown(), QStringLiteral("shell"));
        QQuickItem *shell = v.content("tavik-notch-expanded");
        QCOMPARE(QSizeF(shell->width(), shell->height()), QSizeF(500, 160));
        QTRY_COMPARE(shell->parentItem()->parentItem()->opacity(), 1.0);
        QTRY_VERIFY(!popUp->isVisible());
        v.harness.grabAndSave(QStringLiteral("NotchExpandedShell"));
    }

    void shellTopPaddingKeepsOffTheTopBand_data()
    {
        QTest::addColumn<double>("insetTop");
        QTest::addColumn<double>("padding");
        QTest::newRow("none") << 0.0 << 0.0;
        QTest::newRow("below the cap") << 4.0 << 4.0;
        QTest::newRow("deep band") << 12.0 << 6.0;
    }
    void shellTopPaddingKeepsOffTheTopBand()
    {
        QFETCH(double, insetTop);
        QFETCH(double, padding);
        Views v;
        QVERIFY(v.load());
        auto *environment = qobject_cast<VeskEnvironmentAttached *>(qmlAttachedPropertiesObject<VeskEnvironment>(v.find("insets"), true));
        QVERIFY(environment);
        VeskContentInsets insets;
        insets.top = insetTop;
        environment->setContentInsets(insets);
        v.n.notch->expand(NotchContentRoute::home);
        QCOMPARE(v.content("tavik-notch-expanded")->property("topPadding").toDouble(), padding);
        QQuickItem *column = v.content("tavik-notch-expanded-column");
        QCOMPARE(column->mapToItem(v.content("tavik-notch-expanded"), QPointF()), QPointF(7, padding));
        QCOMPARE(column->height(), 160 - padding - 4);
    }

    void dismissingFadesAndTheNextStateComesWithoutMotion()
    {
        Views v;
        QVERIFY(v.load());
        v.n.notch->expand(NotchContentRoute::home);
        QQuickItem *fade = v.content("tavik-notch-expanded")->parentItem();
        QTRY_COMPARE(fade->opacity(), 1.0);

        v.n.notch->pointerEntered();
        v.n.notch->pointerExited();
        QVERIFY(v.n.notch->isExpandedContentDismissing());
        QVERIFY(fade->opacity() > 0.0);
        QTRY_COMPARE(fade->opacity(), 0.0);
        v.n.advance(200ms);
        QVERIFY(v.n.notch->presentationState() != VeskPresentationState::pinnedExpanded);
        QCOMPARE(v.shown(), QString());
        QCOMPARE(v.view()->property("motionDuration").toInt(), 0);
    }

    void aFileDragShowsTheShell()
    {
        Views v;
        QVERIFY(v.load());
        v.n.notch->drops().setDragTargeted(true);
        QCOMPARE(v.n.notch->drops().session().kind(), NotchDragSession::Case::choosing);
        QCOMPARE(v.shown(), QStringLiteral("shell"));
        QCOMPARE(v.content("tavik-notch-expanded")->height(), 160.0);
    }

    void hoverPreview_data() { addAppearanceRows(); }
    void hoverPreview()
    {
        QFETCH(AppearancePreference, preference);
        Views v(preference);
        QVERIFY(v.load());
        v.n.notch->pointerEntered();
        QQuickItem *hover = v.content("tavik-notch-hover-preview");
        QTRY_COMPARE(hover->opacity(), 1.0);
        QQuickItem *empty = findItem(hover, QStringLiteral("hoverPreviewContent"));
        QVERIFY(empty);
        QCOMPARE(accessibleName(empty), QStringLiteral("Open Tavikly Notch"));
        QCOMPARE(QQmlProperty(empty, QStringLiteral("Accessible.description"), qmlContext(empty)).read().toString(),
                 QStringLiteral("Nothing playing"));
        v.harness.grabAndSave(QStringLiteral("NotchHoverNothing"));

        // Paused, from a player that names no artist: its name instead, the play glyph, still bars.
        v.play(MediaPlaybackState::paused, QStringLiteral("A title long enough that it cannot fit in the preview"), QString());
        QCOMPARE(findItem(hover, QStringLiteral("compactSecondary"))->property("text").toString(), QStringLiteral("Test Player"));
        QQuickItem *glyph = findItem(hover, QStringLiteral("tavik-notch-play-pause"));
        QCOMPARE(glyph->property("systemImage").toString(), QStringLiteral("play.fill"));
        QCOMPARE(accessibleName(glyph), QStringLiteral("Play"));
        QVERIFY(!findItem(hover, QStringLiteral("compactIndicatorBars"))->property("isPlaying").toBool());
        // Plain text until the hover settles, then the marquee.
        QVERIFY(findItem(hover, QStringLiteral("plainTitle")));
        QVERIFY(!findItem(hover, QStringLiteral("marqueeTitle")));
        v.harness.grabAndSave(QStringLiteral("NotchHoverPausedSettling"));
        v.n.advance(TavikNotchController::hoverChromeSettleDelay);
        QVERIFY(findItem(hover, QStringLiteral("marqueeTitle")));
        v.harness.grabAndSave(QStringLiteral("NotchHoverPausedSettled"));

        // Playing: the bars move once settled, and stop while the open notch closes.
        v.play(MediaPlaybackState::playing, QStringLiteral("Song"));
        QCOMPARE(findItem(hover, QStringLiteral("tavik-notch-play-pause"))->property("systemImage").toString(), QStringLiteral("pause.fill"));
        QVERIFY(findItem(hover, QStringLiteral("compactIndicatorBars"))->property("isPlaying").toBool());
        v.harness.grabAndSave(QStringLiteral("NotchHoverPlaying"));
        v.n.notch->pointerExited();
        QVERIFY(v.n.notch->isExpandedContentDismissing());
        QVERIFY(!findItem(hover, QStringLiteral("compactIndicatorBars"))->property("isPlaying").toBool());
    }

    // The glyph is drawn where the notch's click hit test looks for it: 22 square, 12 from the
    // right edge, 13 down in the preview and 12 in the pop-up.
    void theGlyphIsWhereClicksFindIt()
    {
        Views v;
        QVERIFY(v.load());
        v.play(MediaPlaybackState::playing);
        v.n.notch->pointerEntered();
        QQuickItem *hover = v.content("tavik-notch-hover-preview");
        QQuickItem *glyph = findItem(hover, QStringLiteral("tavik-notch-play-pause"));
        QCOMPARE(glyph->mapRectToItem(hover, QRectF(0, 0, glyph->width(), glyph->height())), QRectF(hover->width() - 12 - 22, 13, 22, 22));

        v.n.notch->pointerExited();
        v.n.advance(300ms);
        v.n.notch->showResting(false);
        v.n.media().handlePlayingItemChanged(newTrack(QStringLiteral("First")));
        QQuickItem *popUp = v.content("tavik-notch-media-transient");
        glyph = findItem(popUp, QStringLiteral("tavik-notch-play-pause"));
        QCOMPARE(glyph->mapRectToItem(popUp, QRectF(0, 0, glyph->width(), glyph->height())), QRectF(popUp->width() - 12 - 22, 12, 22, 22));
    }

    void popUpShowsItsOwnTrack_data() { addAppearanceRows(); }
    void popUpShowsItsOwnTrack()
    {
        QFETCH(AppearancePreference, preference);
        Views v(preference);
        QVERIFY(v.load());
        v.play(MediaPlaybackState::playing, QStringLiteral("Playing now"));
        v.n.notch->showResting(false);
        v.n.media().handlePlayingItemChanged(newTrack(QStringLiteral("First")));
        QQuickItem *popUp = v.content("tavik-notch-media-transient");
        QTRY_COMPARE(popUp->scale(), 1.0);
        // Nothing hovers, so the title moves at once when it does not fit.
        QVERIFY(findItem(popUp, QStringLiteral("marqueeTitle")));
        QCOMPARE(findItem(popUp, QStringLiteral("marqueeTitle"))->property("text").toString(), QStringLiteral("First"));
        QVERIFY(!findItem(popUp, QStringLiteral("compactSecondary"))->isVisible());
        v.harness.grabAndSave(QStringLiteral("NotchPopUpOwnTrack"));
    }

    void homePage_data()
    {
        QTest::addColumn<AppearancePreference>("preference");
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("media");
        QTest::addColumn<double>("clipboard");
        QTest::newRow("600 light") << AppearancePreference::light << 600 << 245.0 << 299.0;
        QTest::newRow("600 dark") << AppearancePreference::dark << 600 << 245.0 << 299.0;
        QTest::newRow("400 dark") << AppearancePreference::dark << 400 << 190.0 << 165.0;
    }
    void homePage()
    {
        QFETCH(AppearancePreference, preference);
        QFETCH(int, width);
        QFETCH(double, media);
        QFETCH(double, clipboard);
        Views v(preference);
        v.n.f.environment->settings().setNotchContents({ModuleID(QStringLiteral("media")), ModuleID(QStringLiteral("calendar")),
                                                        ModuleID(QStringLiteral("cameraMirror"))});
        v.media.source->answer.reset();
        v.media.service->refresh();
        v.n.f.scheduler.runPending();
        QVERIFY(v.loadHomePage(width));
        QQuickItem *home = v.find("home");
        QCOMPARE(accessibleName(home), QStringLiteral("tavik-notch-home"));
        QCOMPARE(findItem(home, QStringLiteral("homeMainTile"))->width(), media);
        QCOMPARE(findItem(home, QStringLiteral("homeClipboardTile"))->width(), clipboard);
        QCOMPARE(findItem(home, QStringLiteral("homeLauncher-cameraMirror"))->width(), 42.0);
        // Nothing published: the empty state.
        QVERIFY(findItem(home, QStringLiteral("homeMediaEmpty")));
        v.harness.grabAndSave(QStringLiteral("NotchHomeEmpty%1").arg(width));

        // A paused track still shows as a card; the camera launcher opens the camera page.
        v.play(MediaPlaybackState::paused);
        QVERIFY(!findItem(home, QStringLiteral("homeMediaEmpty")));
        QVERIFY(findItem(home, QStringLiteral("homeMediaProgress"))->property("active").toBool());
        v.harness.grabAndSave(QStringLiteral("NotchHome%1").arg(width));
        QMetaObject::invokeMethod(v.find("home"), [&] { v.services.selectRoute(QStringLiteral("camera")); });
        QCOMPARE(v.n.notch->contentRoute(), NotchContentRoute::camera);
    }

    void mediaCardProgress()
    {
        Views v;
        QVERIFY(v.loadHomePage(600));
        QQuickItem *home = v.find("home");

        // No position and no length: no progress row.
        v.media.source->answer = track(QStringLiteral("Stream"), MediaPlaybackState::playing);
        v.media.source->answer->duration.reset();
        v.media.source->answer->progress.reset();
        v.media.service->refresh();
        v.n.f.scheduler.runPending();
        QVERIFY(!findItem(home, QStringLiteral("homeMediaProgress"))->property("active").toBool());
        v.harness.grabAndSave(QStringLiteral("NotchHomeCardNoProgress"));

        // Playing on the home page: the clock runs; off it, or paused, it stands.
        v.play(MediaPlaybackState::playing);
        QObject *timeline = home->findChild<QObject *>(QStringLiteral("homeProgressClock"));
        QVERIFY(timeline);
        QVERIFY(timeline->property("running").toBool());
        v.n.notch->selectRoute(NotchContentRoute::tray);
        QVERIFY(!timeline->property("running").toBool());
        v.n.notch->selectRoute(NotchContentRoute::home);
        QVERIFY(timeline->property("running").toBool());
        v.play(MediaPlaybackState::paused);
        timeline = home->findChild<QObject *>(QStringLiteral("homeProgressClock"));
        QVERIFY(!timeline->property("running").toBool());
        QCOMPARE(findItem(home, QStringLiteral("homeMediaElapsed"))->property("text").toString(), QStringLiteral("0:00"));
        QCOMPARE(findItem(home, QStringLiteral("homeMediaLength"))->property("text").toString(), QStringLiteral("3:20"));
    }

    void escapeClosesThePinnedNotch()
    {
        Views v;
        QVERIFY(v.load());
        v.n.notch->expand(NotchContentRoute::home);
        v.harness.window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(v.harness.window()));
        QTest::keyClick(v.harness.window(), Qt::Key_Escape);
        v.n.advance(200ms);
        QVERIFY(v.n.notch->presentationState() != VeskPresentationState::pinnedExpanded);
    }
};

QTEST_MAIN(NotchViewShellTest)
#include "NotchViewShellTest.moc"
