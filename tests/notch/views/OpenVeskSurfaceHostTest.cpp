// SPDX-License-Identifier: GPL-3.0-or-later
#include "../NotchFixture.h"

#include "FakeVeskPanel.h"
#include "NotchSettingsModel.h"
#include "NotchViewServices.h"
#include "OpenVeskSurfaceHost.h"
#include "QmlHarness.h"
#include "ShelfManaging.h"
#include "Vesk.h"
#include "VeskHaptics.h"

#include <QFile>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace
{
/*!
 * The notch of a whole environment on the real surface, over a recording panel and the manual
 * clock, with a stand-in panel window (1920 × 540 at the origin) and a pointer the test moves.
 * The package's media service is detached: a test tells the notch what plays.
 */
struct Hosted {
    QmlHarness harness;
    Notch n;
    FakeVeskPanel panel{n.f.scheduler};
    VeskHaptics haptics;
    QQuickWindow window;
    QPointF pointer;
    OpenVeskSurfaceHost *host = nullptr;

    Hosted()
    {
        n.f.environment->packageServices().get<MediaService>().onPlayingItemChanged = {};
        n.f.environment->packageServices().get<MediaService>().onSnapshotUpdated = {};
        window.setGeometry(0, 0, 1920, 540);
        n.notch->setSurfaceHostFactory([this](TavikNotchController &controller, AppServices &environment) {
            const NotchSurfaceStage stage{harness.engine(), panel, haptics, nullptr, [this] { return &window; },
                                          [this] { return pointer; }, {}};
            auto made = std::make_unique<OpenVeskSurfaceHost>(controller, environment, stage);
            host = made.get();
            return std::unique_ptr<NotchSurfaceHosting>(std::move(made));
        });
        n.notch->startPersistentSurface();
        settle();
    }

    [[nodiscard]] Vesk &surface() const { return host->surface(); }
    //! Long enough for every transition and its animation.
    void settle()
    {
        for (int i = 0; i < 8; ++i)
            n.advance(100ms);
    }
};

//! Whether a left press at \a point of \a window was kept from the window by the application's filters.
bool pressIsConsumed(QQuickWindow &window, QPointF point)
{
    struct Probe : QObject {
        bool reached = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            reached |= event->type() == QEvent::MouseButtonPress;
            return false;
        }
    } probe;
    window.installEventFilter(&probe);
    QMouseEvent event(QEvent::MouseButtonPress, point, window.mapToGlobal(point), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
    window.removeEventFilter(&probe);
    return !probe.reached;
}
} // namespace

Q_DECLARE_METATYPE(VeskPresentationState)
Q_DECLARE_METATYPE(VeskPanelInteractionMode)
Q_DECLARE_METATYPE(NotchDropTarget)

// The notch's host on the real surface: which transitions its operations start, the surface's
// flags and sizes per state, and what the surface, the panel window and the desktop hand back
// to the notch.
class OpenVeskSurfaceHostTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtWithTheNotchsShapeMotionsAndViews()
    {
        Hosted h;
        QVERIFY(h.host);
        const Vesk &surface = h.surface();
        QCOMPARE(surface.state(), VeskState::compact);
        QCOMPARE(surface.topCornerRadius(), 19.0);
        QCOMPARE(surface.bottomCornerRadius(), 24.0);
        QCOMPARE(surface.expandedInsetTop(), 0.0);
        QCOMPARE(surface.expandedInsetBottom(), 4.0);
        QCOMPARE(surface.expandedInsetLeading(), 4.0);
        QCOMPARE(surface.hoverBehavior(), VeskHoverBehavior::all);
        QCOMPARE(surface.presentation(), VeskPresentation::notch);
        QCOMPARE(surface.resolvedOpeningAnimation(), VeskSpring(0.22, 0.88));
        QCOMPARE(surface.resolvedClosingAnimation(), VeskSpring(0.22, 1.0));
        QCOMPARE(surface.resolvedConversionAnimation(), VeskSpring(0.22, 0.88));
        QCOMPARE(surface.resolvedAnimationDuration(), 0.22);
        QCOMPARE(surface.resolvedLayoutGraceDuration(), 0.2);
        QVERIFY(surface.transitionConfiguration().skipIntermediateHides);
        QVERIFY(surface.expandedContent());
        QCOMPARE(surface.compactLeadingContent()->objectName(), QStringLiteral("tavik-notch-resting"));
        QCOMPARE(surface.compactTrailingContent()->objectName(), QStringLiteral("tavik-notch-compact-trailing"));
        // The placement's open sizes replaced the stand-ins.
        QCOMPARE(h.host->configuredHoverSize(), QSizeF(364, 52));
        QCOMPARE(surface.hoverExpandedInteractiveSize(), QSizeF(364, 52));
        QCOMPARE(surface.pinnedExpandedInteractiveSize(), QSizeF(500, 160));
        // Once the surface rests, its window carries the notch's name.
        QCOMPARE(h.window.objectName(), OpenVeskSurfaceHost::panelIdentifier);
        QCOMPARE(h.window.title(), OpenVeskSurfaceHost::panelIdentifier);
    }

    void expandOnAnOpenSurfacePinsWithoutATransition()
    {
        Hosted h;
        h.surface().handleHover(true);
        h.settle();
        QCOMPARE(h.n.notch->presentationState(), VeskPresentationState::hoverPreview);
        QCOMPARE(h.surface().state(), VeskState::expanded);
        QVERIFY(!h.surface().staysExpandedOnHoverExit());

        const qint64 generation = h.surface().transitionGeneration();
        h.host->expand();
        QCOMPARE(h.surface().transitionGeneration(), generation);
        // Synced with the notch (still the preview), then pinned at once.
        QVERIFY(h.surface().staysExpandedOnHoverExit());
        QCOMPARE(h.surface().panelInteractionMode(), VeskPanelInteractionMode::interactive);

        // From rest it opens with a transition.
        Hosted rested;
        const qint64 before = rested.surface().transitionGeneration();
        rested.n.notch->expand(QStringLiteral("home"));
        QCOMPARE(rested.surface().transitionGeneration(), before + 1);
        rested.settle();
        QCOMPARE(rested.surface().state(), VeskState::expanded);
    }

    void compactionsDoNotPileUp()
    {
        Hosted h;
        h.n.notch->expand(QStringLiteral("home"));
        h.settle();
        QCOMPARE(h.surface().state(), VeskState::expanded);

        const qint64 before = h.surface().transitionGeneration();
        h.host->compact();
        h.host->compact();
        QCOMPARE(h.surface().transitionGeneration(), before + 1);
        QVERIFY(h.host->isCompactInFlight());
        h.host->showResting(); // the shrink runs: nothing more
        QCOMPARE(h.surface().transitionGeneration(), before + 1);
        h.settle();
        QCOMPARE(h.surface().state(), VeskState::compact);
        QVERIFY(!h.host->isCompactInFlight());

        // Compact already: the panel is only configured again.
        h.window.setObjectName(QString());
        h.host->showResting();
        h.host->compact();
        QCOMPARE(h.surface().transitionGeneration(), before + 1);
        QCOMPARE(h.window.objectName(), OpenVeskSurfaceHost::panelIdentifier);
    }

    void applyFollowsTheState_data()
    {
        QTest::addColumn<VeskPresentationState>("state");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<VeskPanelInteractionMode>("mode");
        QTest::newRow("resting") << VeskPresentationState::resting << false << VeskPanelInteractionMode::passive;
        QTest::newRow("hover preview") << VeskPresentationState::hoverPreview << false << VeskPanelInteractionMode::passive;
        QTest::newRow("media pop-up") << VeskPresentationState::mediaTransient << true << VeskPanelInteractionMode::passive;
        QTest::newRow("pinned") << VeskPresentationState::pinnedExpanded << true << VeskPanelInteractionMode::interactive;
        QTest::newRow("hidden") << VeskPresentationState::hidden << false << VeskPanelInteractionMode::passive;
    }
    void applyFollowsTheState()
    {
        QFETCH(VeskPresentationState, state);
        QFETCH(bool, staysOpen);
        QFETCH(VeskPanelInteractionMode, mode);
        Hosted h;
        h.host->apply(VeskPresentationState::pinnedExpanded);
        h.host->apply(state);
        QCOMPARE(h.surface().staysExpandedOnHoverExit(), staysOpen);
        QCOMPARE(h.surface().panelInteractionMode(), mode);
        QCOMPARE(h.panel.interactionMode, mode);
    }

    void thePopUpKeepsItsSizeThroughAPlacementChange()
    {
        Hosted h;
        h.host->updateSizes({300, 60}, {340, 80}, {520, 170});
        QCOMPARE(h.surface().hoverExpandedInteractiveSize(), QSizeF(300, 60));
        QCOMPARE(h.surface().pinnedExpandedInteractiveSize(), QSizeF(520, 170));

        h.n.media().handlePlayingItemChanged(newTrack(QStringLiteral("First")));
        QCOMPARE(h.n.notch->presentationState(), VeskPresentationState::mediaTransient);
        QCOMPARE(h.surface().pinnedExpandedInteractiveSize(), QSizeF(364, 72));
        h.host->updateSizes({300, 60}, {350, 90}, {520, 170});
        QCOMPARE(h.surface().pinnedExpandedInteractiveSize(), QSizeF(350, 90));
        QCOMPARE(h.host->configuredPinnedSize(), QSizeF(520, 170));
    }

    void hoverReachesTheNotchOncePerChange()
    {
        Hosted h;
        QSignalSpy states(h.n.notch, &TavikNotchController::presentationStateChanged);
        h.surface().handleHover(true);
        h.surface().handleHover(true);
        QCOMPARE(h.n.notch->presentationState(), VeskPresentationState::hoverPreview);
        QCOMPARE(states.size(), 1);
        QVERIFY(h.n.notch->pointerIsInside());

        h.surface().handleHover(false);
        QVERIFY(!h.n.notch->pointerIsInside());
        h.settle();
        QCOMPARE(h.n.notch->presentationState(), VeskPresentationState::resting);
    }

    // Left presses on the panel are the notch's at rest, in the preview and in the pop-up; the
    // pinned page's own controls get them, as do other windows.
    void primaryClicksOnThePanel()
    {
        Hosted h;
        QQuickWindow other;
        QVERIFY(!pressIsConsumed(other, {960, 10}));
        QVERIFY(pressIsConsumed(h.window, {960, 10}));
        QCOMPARE(h.n.notch->presentationState(), VeskPresentationState::pinnedExpanded);
        QVERIFY(!pressIsConsumed(h.window, {960, 10}));
        QCOMPARE(h.n.notch->presentationState(), VeskPresentationState::pinnedExpanded);

        // The chrome tap reads the pointer: here over the pinned notch, which it closes.
        h.pointer = QPointF(960, 10);
        h.n.notch->collapse();
        h.settle();
        h.surface().handleHover(true);
        QCOMPARE(h.n.notch->presentationState(), VeskPresentationState::hoverPreview);
        QVERIFY(pressIsConsumed(h.window, {960, 10}));
        QCOMPARE(h.n.notch->presentationState(), VeskPresentationState::pinnedExpanded);
    }

    void dropTargetFollowsThePointer_data()
    {
        QTest::addColumn<bool>("nearby");
        QTest::addColumn<double>("x");
        QTest::addColumn<NotchDropTarget>("target");
        QTest::newRow("left of the centre") << true << 959.5 << NotchDropTarget::tray;
        QTest::newRow("on the centre") << true << 960.0 << NotchDropTarget::airDrop;
        // Headed for the card that shows nearby sharing missing, whose drop is refused.
        QTest::newRow("right, nobody nearby") << false << 1400.0 << NotchDropTarget::airDrop;
    }
    void dropTargetFollowsThePointer()
    {
        QFETCH(bool, nearby);
        QFETCH(double, x);
        QFETCH(NotchDropTarget, target);
        Hosted h;
        h.n.sharing.offersNearbySharing = nearby;
        h.pointer = QPointF(100, 10);
        h.surface().dragEntered({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
        QVERIFY(h.host->isTrackingDropTarget());
        QCOMPARE(h.n.notch->drops().session().kind(), NotchDragSession::Case::choosing);
        QCOMPARE(h.n.notch->drops().selectedTarget(), NotchDropTarget::tray);

        h.pointer = QPointF(x, 10);
        h.n.advance(OpenVeskSurfaceHost::dropTargetInterval);
        QCOMPARE(h.n.notch->drops().selectedTarget(), target);

        h.surface().dragExited();
        QVERIFY(!h.host->isTrackingDropTarget());
    }

    void filesDroppedOnTheSurfaceReachTheShelf()
    {
        Hosted h;
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("notes.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QList<QUrl> urls{QUrl::fromLocalFile(file.fileName())};
        h.surface().dragEntered(urls);
        QVERIFY(h.surface().dropFiles(urls));
        QCOMPARE(h.n.f.environment->packageServices().get<ShelfManaging>().items().size(), 1);

        // Nothing local: the drop is not taken.
        h.surface().dragEntered({QUrl(QStringLiteral("https://example.com/a.txt"))});
        QVERIFY(!h.surface().dropFiles({QUrl(QStringLiteral("https://example.com/a.txt"))}));
    }

    // A menu or dialog the notch opened (a window transient for its panel, or for such a window)
    // holds the pinned notch when the pointer leaves, as its grab makes it; other windows do not,
    // and once the last such window has gone, leaving closes the notch again.
    void aWindowTheNotchOpenedHoldsItOpen()
    {
        Hosted h;
        h.n.notch->expand(QStringLiteral("home"));
        h.settle();
        QCOMPARE(h.n.notch->presentationState(), VeskPresentationState::pinnedExpanded);
        const auto leaveAndComeBack = [&] {
            h.n.notch->pointerEntered();
            h.n.notch->pointerExited();
            const bool collapsing = h.n.notch->isCollapsePending();
            h.n.notch->pointerEntered();
            return collapsing;
        };

        QWindow menu;
        menu.setTransientParent(&h.window);
        menu.show();
        QVERIFY(h.n.notch->isHeldByOpenedWindow());
        QVERIFY(!leaveAndComeBack());
        QWindow share;
        share.setTransientParent(&menu);
        share.show();
        menu.hide();
        QVERIFY(h.n.notch->isHeldByOpenedWindow());
        share.hide();
        QVERIFY(!h.n.notch->isHeldByOpenedWindow());
        {
            QWindow dialog;
            dialog.setTransientParent(&h.window);
            dialog.show();
            QVERIFY(h.n.notch->isHeldByOpenedWindow());
        }
        QVERIFY(!h.n.notch->isHeldByOpenedWindow());
        QWindow other;
        other.show();
        QVERIFY(!h.n.notch->isHeldByOpenedWindow());
        QVERIFY(leaveAndComeBack());
    }

    // The side where the button goes up decides, though the pointer moved since the last look:
    // the nearby side without nearby sharing refuses the drop, the tray's side keeps it.
    void theDropGoesWhereTheButtonWentUp()
    {
        Hosted h;
        QTemporaryDir folder;
        const QList<QUrl> urls{QUrl::fromLocalFile(folder.path())};
        ShelfManaging &shelf = h.n.f.environment->packageServices().get<ShelfManaging>();
        h.pointer = QPointF(100, 10);
        h.surface().dragEntered(urls);
        h.pointer = QPointF(1400, 10);
        QVERIFY(!h.surface().dropFiles(urls));
        QVERIFY(shelf.items().isEmpty());

        h.surface().dragEntered(urls);
        h.pointer = QPointF(100, 10);
        QVERIFY(h.surface().dropFiles(urls));
        QCOMPARE(shelf.items().size(), 1);
    }

    // The display picker's choice moves the resting notch at once, and so does going back to
    // the automatic choice, without the notch being opened in between.
    void aChosenDisplayTakesTheRestingNotchAtOnce()
    {
        Hosted h;
        h.n.f.screens.addScreen(2, Rect(1920, 0, 2560, 1440), Rect(1920, 0, 2560, 1400), QStringLiteral("Wide"), QStringLiteral("wide-id"));
        QCOMPARE(h.panel.screen()->number, std::optional<quint32>(1));
        NotchSettingsModel settings;
        settings.setServices(h.n.f.environment.get());

        settings.chooseDisplay(QStringLiteral("wide-id"));
        h.settle();
        QCOMPARE(h.n.notch->presentationState(), VeskPresentationState::resting);
        QCOMPARE(h.panel.screen()->number, std::optional<quint32>(2));
        QCOMPARE(h.surface().state(), VeskState::compact);

        settings.chooseDisplay(QString());
        h.settle();
        QCOMPARE(h.panel.screen()->number, std::optional<quint32>(1));
        QCOMPARE(h.surface().state(), VeskState::compact);
    }

    void anotherApplicationClosesThePinnedNotch()
    {
        Hosted h;
        h.n.notch->expand(QStringLiteral("home"));
        h.settle();
        h.n.f.accessibility.addApplication(4242, QStringLiteral("Editor"));
        h.n.f.accessibility.activate(4242);
        QCOMPARE(h.n.notch->presentationState(), VeskPresentationState::pinnedExpanded); // on a later turn
        h.settle();
        QCOMPARE(h.n.notch->presentationState(), VeskPresentationState::resting);
    }

    void aReleasedNotchIsNoLongerReached()
    {
        Hosted h;
        Vesk *surface = &h.surface();
        QPointer<Vesk> alive(surface);
        h.n.notch->releaseSurfaceHost();
        QVERIFY(!alive);
        QVERIFY(!h.n.notch->surfaceHost());
        // Nothing the desktop does afterwards reaches a host.
        QVERIFY(!pressIsConsumed(h.window, {960, 10}));
    }
};

QTEST_MAIN(OpenVeskSurfaceHostTest)
#include "OpenVeskSurfaceHostTest.moc"
