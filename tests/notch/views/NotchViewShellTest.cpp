// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchViewsFixture.h"

#include "NotchMotion.h"
#include "VeskEnvironment.h"

#include <QPointer>
#include <QQuickWindow>
#include <QTest>

// The notch's open view as it draws, light and dark (the notch looks the same in both): what
// shows in each state, at which size, with which motion; its home page.
class NotchViewShellTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        v.n.notch->expand(QStringLiteral("home"));
        QCOMPARE(v.shown(), QStringLiteral("shell"));
        QQuickItem *shell = v.content("tavik-notch-expanded");
        QCOMPARE(QSizeF(shell->width(), shell->height()), QSizeF(500, 160));
        QTRY_COMPARE(v.content("tavik-notch-shell-layer")->opacity(), 1.0);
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
        v.n.notch->expand(QStringLiteral("home"));
        QCOMPARE(v.content("tavik-notch-expanded")->property("topPadding").toDouble(), padding);
        QQuickItem *column = v.content("tavik-notch-expanded-column");
        QCOMPARE(column->mapToItem(v.content("tavik-notch-expanded"), QPointF()), QPointF(7, padding));
        QCOMPARE(column->height(), 160 - padding - 4);
    }

    void dismissingFadesAndTheNextStateComesWithoutMotion()
    {
        Views v;
        QVERIFY(v.load());
        v.n.notch->expand(QStringLiteral("home"));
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

    // The shell and its pages exist only while the notch is open: made in the background under
    // the pointer's preview, at once when pinned from rest, let go once back at rest and made
    // anew on the next opening.
    void theShellLivesOnlyWhileTheNotchIsOpen()
    {
        Views v;
        QVERIFY(v.load());
        // As the notch's panel gives the engine its window's, for content made in the background.
        v.harness.engine().setIncubationController(v.harness.window()->incubationController());
        QVERIFY(!v.content("tavik-notch-expanded"));
        QVERIFY(!v.content("notchRouteStack"));

        v.n.notch->pointerEntered();
        QCOMPARE(v.shown(), QStringLiteral("hover"));
        QTRY_VERIFY(v.content("notchRouteStack"));
        QVERIFY(!v.content("tavik-notch-shell-layer")->isVisible());
        v.n.notch->pointerExited();
        v.n.advance(300ms);
        QCOMPARE(v.shown(), QString());
        QTRY_VERIFY(!v.content("tavik-notch-expanded"));

        // Pinned from rest (a chord, a link): there at once, home page and all.
        v.n.notch->expand(QStringLiteral("home"));
        const QPointer<QQuickItem> stack = v.content("notchRouteStack");
        QVERIFY(stack);
        QVERIFY(findItem(stack, QStringLiteral("tavik-notch-home")));
        QTRY_COMPARE(v.content("tavik-notch-shell-layer")->opacity(), 1.0);

        v.n.notch->collapse();
        v.n.advance(300ms);
        QVERIFY(v.n.notch->presentationState() != VeskPresentationState::pinnedExpanded);
        QTRY_VERIFY(!stack);
        QVERIFY(!v.content("tavik-notch-expanded"));
        // What the engine and the heap give back once it is gone runs on later turns, and the
        // next opening finds all it needs.
        v.n.f.scheduler.runPending();
        v.n.f.scheduler.runPending();

        v.n.notch->expand(QStringLiteral("home"));
        QVERIFY(v.content("notchRouteStack"));
        QTRY_COMPARE(v.content("tavik-notch-shell-layer")->opacity(), 1.0);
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
        QCOMPARE(v.n.notch->contentRoute(), QStringLiteral("camera"));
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
        v.n.notch->selectRoute(QStringLiteral("tray"));
        QVERIFY(!timeline->property("running").toBool());
        v.n.notch->selectRoute(QStringLiteral("home"));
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
        v.n.notch->expand(QStringLiteral("home"));
        v.harness.window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(v.harness.window()));
        QTest::keyClick(v.harness.window(), Qt::Key_Escape);
        v.n.advance(200ms);
        QVERIFY(v.n.notch->presentationState() != VeskPresentationState::pinnedExpanded);
    }
};

QTEST_MAIN(NotchViewShellTest)
#include "NotchViewShellTest.moc"
