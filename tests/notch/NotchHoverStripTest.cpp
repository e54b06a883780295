// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeHoverStrip.h"
#include "NotchFixture.h"
#include "NotchHoverStrip.h"

#include <QTest>

namespace
{
//! Where the resting notch would stand on the fixture's screen: 185 wide, the 24-point panel raised to 28, top centre.
const QRect restingPlace(868, 0, 185, 28);

//! A notch hidden at rest ("Hide until hover or media") with a strip over its place; the panel's
//! requests go to the host log as "showHoverPreview".
struct HiddenRest {
    Notch n;
    FakeHoverStrip strip;
    std::unique_ptr<NotchHoverStrip> reveal;

    HiddenRest()
    {
        n.f.environment->settings().setNotchlessRestingStyle(NotchlessRestingStyle::hideUntilHover);
        rest(n);
        reveal = std::make_unique<NotchHoverStrip>(*n.notch, strip, n.f.screens,
                                                   [this] { n.hostLog << QStringLiteral("showHoverPreview"); });
    }
    [[nodiscard]] VeskPresentationState state() const { return n.notch->presentationState(); }
};
} // namespace

// The hidden resting notch comes out under the pointer through the desktop's hover strip, which
// stands only while it is needed.
class NotchHoverStripTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theStripStandsOnlyWhileTheNotchRestsHidden()
    {
        HiddenRest h;
        QVERIFY(h.n.notch->restingSurfaceHiddenByPlacement());
        QCOMPARE(h.strip.shownRect, std::optional(restingPlace));

        // Opened by a click or a key: no strip; back at rest: the strip again.
        h.n.notch->toggle();
        QVERIFY(!h.strip.isShown());
        h.n.notch->toggle();
        h.n.advance(200ms);
        QCOMPARE(h.state(), VeskPresentationState::resting);
        QCOMPARE(h.strip.shownRect, std::optional(restingPlace));

        // The fake notch shows at rest: it has its own hovering.
        h.n.f.environment->settings().setNotchlessRestingStyle(NotchlessRestingStyle::fakeNotch);
        h.n.notch->refreshPlacement();
        QVERIFY(!h.n.notch->restingSurfaceHiddenByPlacement());
        QVERIFY(!h.strip.isShown());
        h.n.f.environment->settings().setNotchlessRestingStyle(NotchlessRestingStyle::hideUntilHover);
        h.n.notch->refreshPlacement();
        QVERIFY(h.strip.isShown());

        // Hidden altogether (the module stops, or on demand): nothing brings it out.
        h.n.notch->hide();
        QVERIFY(!h.strip.isShown());

        // A new track pops the notch up on its own panel: no strip meanwhile.
        h.n.notch->showResting(false);
        QVERIFY(h.strip.isShown());
        h.n.media().handlePlayingItemChanged(newTrack(QStringLiteral("First")));
        QCOMPARE(h.state(), VeskPresentationState::mediaTransient);
        QVERIFY(!h.strip.isShown());
    }

    void thePointerOnTheStripBringsTheNotchOutUntilItLeavesThePanel()
    {
        HiddenRest h;
        h.strip.enter();
        QCOMPARE(h.state(), VeskPresentationState::hoverPreview);
        QVERIFY(h.n.notch->pointerIsInside());
        QCOMPARE(h.n.hostLog, (QStringList{restingSizes, QStringLiteral("apply hoverPreview"), QStringLiteral("showHoverPreview")}));
        QVERIFY(h.reveal->isRevealing());
        // Until the panel is on the screen the strip holds the place, so a quick leaving is seen.
        QCOMPARE(h.strip.shownRect, std::optional(restingPlace));
        h.reveal->panelShown();
        QVERIFY(!h.strip.isShown());

        // The panel's hovering takes over: the strip's late news no longer counts.
        h.reveal->setPanelHovering(true);
        h.n.notch->pointerEntered();
        QVERIFY(!h.reveal->isRevealing());
        Q_EMIT h.strip.pointerLeft();
        h.n.advance(1s);
        QCOMPARE(h.state(), VeskPresentationState::hoverPreview);

        // Leaving the panel closes the notch as over the resting one; hidden at rest, the strip is back.
        h.reveal->setPanelHovering(false);
        h.n.notch->pointerExited();
        h.n.advance(170ms);
        QCOMPARE(h.state(), VeskPresentationState::hoverPreview);
        QVERIFY(!h.strip.isShown());
        h.n.advance(20ms);
        QCOMPARE(h.state(), VeskPresentationState::resting);
        QCOMPARE(h.strip.shownRect, std::optional(restingPlace));
        QCOMPARE(h.strip.history, (QList<QRect>{restingPlace, QRect(), restingPlace}));
    }

    void leavingBeforeThePanelHadThePointerClosesTheNotch_data()
    {
        QTest::addColumn<bool>("panelShown");
        QTest::newRow("the panel still coming") << false;
        // The leaving happened before the strip went down; its news comes after.
        QTest::newRow("the panel just shown") << true;
    }

    void leavingBeforeThePanelHadThePointerClosesTheNotch()
    {
        QFETCH(bool, panelShown);
        HiddenRest h;
        h.strip.enter();
        if (panelShown)
            h.reveal->panelShown();
        Q_EMIT h.strip.pointerLeft();
        QVERIFY(!h.reveal->isRevealing());
        QVERIFY(!h.n.notch->pointerIsInside());
        QVERIFY(h.n.notch->isExpandedContentDismissing());
        QVERIFY(h.n.hostLog.contains(QStringLiteral("compact")));
        h.n.advance(180ms);
        QCOMPARE(h.state(), VeskPresentationState::resting);
        QVERIFY(h.n.notch->restingSurfaceHiddenByPlacement());
        QCOMPARE(h.strip.shownRect, std::optional(restingPlace));

        // And it comes out again the next time.
        h.strip.enter();
        QCOMPARE(h.state(), VeskPresentationState::hoverPreview);
    }

    void aClickOrAKeyWhileComingOutEndsTheStrip()
    {
        HiddenRest h;
        h.strip.enter();
        h.n.notch->activateFromClick();
        QCOMPARE(h.state(), VeskPresentationState::pinnedExpanded);
        QVERIFY(!h.reveal->isRevealing());
        QVERIFY(!h.strip.isShown());
        // A leaving seen before the pin is no reason to close the pinned page.
        Q_EMIT h.strip.pointerLeft();
        QCOMPARE(h.state(), VeskPresentationState::pinnedExpanded);
        QVERIFY(h.n.notch->pointerIsInside());
    }

    void theStripFollowsTheNotchsDisplay()
    {
        HiddenRest h;
        // A second, taller-panelled display to the right, chosen for the notch.
        h.n.f.screens.addScreen(2, Rect(1920, 0, 1280, 1080), Rect(1920, 0, 1280, 1048), QStringLiteral("Second"), QStringLiteral("second"));
        h.n.f.environment->settings().setNotchDisplayID(QStringLiteral("second"));
        h.n.notch->refreshPlacement();
        QCOMPARE(h.strip.shownRect, std::optional(QRect(1920 + 640 - 92, 0, 185, 32)));

        h.reveal.reset();
        QVERIFY(!h.strip.isShown());
    }
};

QTEST_MAIN(NotchHoverStripTest)
#include "NotchHoverStripTest.moc"
