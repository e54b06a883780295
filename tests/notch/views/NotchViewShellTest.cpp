// SPDX-License-Identifier: GPL-3.0-or-later
#include "../NotchFixture.h"

#include "AppearanceRows.h"
#include "NotchMotion.h"
#include "NotchViewServices.h"
#include "QmlHarness.h"
#include "QmlTesting.h"
#include "VeskEnvironment.h"

#include <QQmlContext>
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
    NotchViewServices services{*n.notch, n.f.environment->settings(), n.f.environment->modules(), media.service.get(), n.f.scheduler};

    explicit Views(AppearancePreference preference = AppearancePreference::dark)
    {
        n.f.environment->media().onPlayingItemChanged = {};
        n.f.environment->media().onSnapshotUpdated = {};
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

    [[nodiscard]] QQuickItem *find(const char *name) const { return harness.find(QString::fromLatin1(name)); }
    [[nodiscard]] QQuickItem *view() const { return find("view"); }
    //! The item of one of the view's three contents.
    [[nodiscard]] QQuickItem *content(const char *name) const { return findItem(view(), QString::fromLatin1(name)); }
    void play(MediaPlaybackState state, const QString &title = QStringLiteral("Song"))
    {
        media.source->answer = track(title, state);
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
        v.n.notch->handlePlayingItemChanged(newTrack(QStringLiteral("Song")));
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
        v.n.notch->setDragTargeted(true);
        QCOMPARE(v.n.notch->dragSession().kind(), NotchDragSession::Case::choosing);
        QCOMPARE(v.shown(), QStringLiteral("shell"));
        QCOMPARE(v.content("tavik-notch-expanded")->height(), 160.0);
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
