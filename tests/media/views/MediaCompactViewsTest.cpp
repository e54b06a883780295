// SPDX-License-Identifier: GPL-3.0-or-later
// Now playing's compact slot as the notch shows it, light and dark: the squares beside the resting
// notch, the hover preview's track and the announcement's, over a media service of the test's own.
#include "../../notch/views/NotchViewsFixture.h"

#include <QQmlProperty>
#include <QTest>

namespace
{
//! The items a track-identity view holds: the current one and any still fading out.
int trackItems(QQuickItem *slot)
{
    QQuickItem *loader = findItem(slot, QStringLiteral("compactArtwork"));
    QQuickItem *identity = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    return identity ? int(identity->childItems().size()) : 0;
}

//! How many pixels of \a image inside \a item are light.
int lightPixels(const QImage &image, const QQuickItem *item)
{
    const qreal ratio = image.devicePixelRatio();
    const QRect area = QRectF(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).topLeft() * ratio,
                              QSizeF(item->width(), item->height()) * ratio)
                           .toRect()
                           .intersected(image.rect());
    int light = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            light += QColor(image.pixel(x, y)).lightness() > 128 ? 1 : 0;
    return light;
}
} // namespace

class MediaCompactViewsTest : public QObject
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
        // Shown, not only said: the two lines over the black, light on it.
        QQuickItem *idleTitle = findItem(hover, QStringLiteral("hoverPreviewIdleTitle"));
        QVERIFY(idleTitle && idleTitle->isVisible());
        QCOMPARE(idleTitle->property("text").toString(), QStringLiteral("Nothing playing"));
        QQuickItem *idleHint = findItem(hover, QStringLiteral("hoverPreviewIdleHint"));
        QVERIFY(idleHint && idleHint->isVisible());
        QCOMPARE(idleHint->property("text").toString(), QStringLiteral("Open Tavikly Notch"));
        const QImage nothing = v.harness.grabAndSave(QStringLiteral("NotchHoverNothing"));
        QVERIFY(lightPixels(nothing, hover) > 50);

        // Paused, from a player that names no artist: its name instead, the play glyph, still bars.
        v.play(MediaPlaybackState::paused, QStringLiteral("A title long enough that it cannot fit in the preview"), QString());
        QVERIFY(!findItem(hover, QStringLiteral("hoverPreviewIdle"))->isVisible());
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

    // Under the artwork, the title line spans the row to its right padding, below the indicator,
    // so a scrolling title runs to 12 from the notch's content edge, not to the indicator's left.
    void theTitleRunsToTheRightPadding_data()
    {
        QTest::addColumn<bool>("popUp");
        QTest::newRow("pop-up") << true;
        QTest::newRow("hover preview") << false;
    }
    void theTitleRunsToTheRightPadding()
    {
        QFETCH(bool, popUp);
        Views v;
        QVERIFY(v.load());
        const QString title = QStringLiteral("A title long enough that it cannot fit in the notch however wide it opens");
        v.play(MediaPlaybackState::playing, title, QStringLiteral("Artist"));
        QQuickItem *content = nullptr;
        if (popUp) {
            v.n.notch->showResting(false);
            v.n.media().handlePlayingItemChanged(newTrack(title));
            content = v.content("tavik-notch-media-transient");
        } else {
            v.n.notch->pointerEntered();
            v.n.advance(TavikNotchController::hoverChromeSettleDelay);
            content = v.content("tavik-notch-hover-preview");
        }
        QTRY_COMPARE(content->opacity(), 1.0);
        const auto rectIn = [content](const QQuickItem *item) { return item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height())); };
        const QRectF line = rectIn(findItem(content, QStringLiteral("compactTitleLine")));
        const QRectF indicator = rectIn(findItem(content, QStringLiteral("compactPlaybackIndicator")));
        const QRectF artwork = rectIn(findItem(content, QStringLiteral("compactArtwork")));
        QCOMPARE(line.left(), 12.0);
        QCOMPARE(line.right(), content->width() - 12);
        QVERIFY(line.top() >= indicator.bottom());
        QCOMPARE(line.top(), artwork.bottom() + 3);
        QQuickItem *marquee = findItem(content, QStringLiteral("marqueeTitle"));
        QVERIFY(marquee);
        QVERIFY(findItem(marquee, QStringLiteral("marqueeScroller"))->isVisible());
        const QRectF scrolled = rectIn(marquee);
        if (popUp) {
            QCOMPARE(scrolled.right(), content->width() - 12);
        } else {
            // The artist keeps its place at the line's end.
            const QRectF secondary = rectIn(findItem(content, QStringLiteral("compactSecondary")));
            QCOMPARE(secondary.right(), content->width() - 12);
            QCOMPARE(scrolled.right() + 7, secondary.left());
        }
        v.harness.grabAndSave(popUp ? QStringLiteral("NotchPopUpLongTitle") : QStringLiteral("NotchHoverLongTitle"));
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
};

QTEST_MAIN(MediaCompactViewsTest)
#include "MediaCompactViewsTest.moc"
