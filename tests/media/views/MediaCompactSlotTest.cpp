// SPDX-License-Identifier: GPL-3.0-or-later
// Now playing's compact source as the notch announces what it asks: the cover read after a track,
// the same track going on, another track, and a track paused or gone, on the manual scheduler
// with a recording panel.
#include "../../notch/NotchFixture.h"

#include <QSignalSpy>
#include <QTest>

class MediaCompactSlotTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void snapshotsDuringThePopUp()
    {
        Notch n;
        popUp(n);
        QSignalSpy swaps(&n.notch->announcement(), &NotchAnnouncement::itemChanged);
        // The same track further on: nothing changes.
        n.media().handleSnapshotUpdated(track(QStringLiteral("First"), MediaPlaybackState::playing, 42));
        QCOMPARE(swaps.count(), 0);
        QCOMPARE(n.announced()->progress, std::optional<double>(0));
        // Its cover, read after the track: the pop-up takes the cover, and only the cover.
        MediaSessionSnapshot withCover = track(QStringLiteral("First"), MediaPlaybackState::playing, 43);
        withCover.artwork = QByteArray("cover");
        withCover.artworkSource = MediaArtworkSource::embedded;
        n.media().handleSnapshotUpdated(withCover);
        QCOMPARE(swaps.count(), 1);
        QCOMPARE(n.announced()->artwork, std::optional(QByteArray("cover")));
        QCOMPARE(n.announced()->artworkSource, MediaArtworkSource::embedded);
        QCOMPARE(n.announced()->progress, std::optional<double>(0));
        QCOMPARE(n.notch->transitionAnimation(), NotchTransitionAnimation::transientIn);
        n.media().handleSnapshotUpdated(withCover);
        QCOMPARE(swaps.count(), 1);
        // Another track swaps in place; the 3 s are not restarted.
        n.advance(1s);
        n.media().handleSnapshotUpdated(track(QStringLiteral("Other")));
        QCOMPARE(swaps.count(), 2);
        QCOMPARE(n.announced()->title, QStringLiteral("Other"));
        n.advance(2s);
        QVERIFY(n.notch->announcement().isDismissing());
    }

    void pausingOrStoppingEndsThePopUp_data()
    {
        QTest::addColumn<bool>("nothing");
        QTest::newRow("paused") << false;
        QTest::newRow("nothing plays") << true;
    }

    void pausingOrStoppingEndsThePopUp()
    {
        QFETCH(bool, nothing);
        Notch n;
        popUp(n);
        n.media().handleSnapshotUpdated(nothing ? std::nullopt : std::optional(track(QStringLiteral("First"), MediaPlaybackState::paused)));
        QVERIFY(n.notch->announcement().isDismissing());
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::mediaTransient);
        n.advance(180ms);
        QCOMPARE(n.notch->presentationState(), VeskPresentationState::resting);
        // The 3 s timer was replaced by the fade's.
        QVERIFY(!n.notch->announcement().isPending());
    }
};

QTEST_MAIN(MediaCompactSlotTest)
#include "MediaCompactSlotTest.moc"
