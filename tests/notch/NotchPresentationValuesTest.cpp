// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchDragSession.h"
#include "NotchDropTarget.h"
#include "NotchlessRestingStyle.h"
#include "RawEnumTesting.h"
#include "VeskPresentationMode.h"
#include "VeskPresentationState.h"
#include "WindowPreviewKind.h"

#include <QTest>

using RawEnumTesting::checkRawValues;

// Pins down the small values the notch's presentation is described with: the raw strings of its
// enums, which states count as expanded, and when two drag sessions are equal. The checks are
// independent of each other and need no set-up.
class NotchPresentationValuesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rawValuesInCaseOrder()
    {
        checkRawValues<VeskPresentationState>({QStringLiteral("hidden"), QStringLiteral("resting"), QStringLiteral("hoverPreview"),
                                               QStringLiteral("mediaTransient"), QStringLiteral("pinnedExpanded")});
        checkRawValues<VeskPresentationMode>({QStringLiteral("persistent"), QStringLiteral("onDemand")});
        checkRawValues<NotchlessRestingStyle>({QStringLiteral("fakeNotch"), QStringLiteral("hideUntilHover")});
        checkRawValues<NotchDropTarget>({QStringLiteral("tray"), QStringLiteral("airDrop")});
        checkRawValues<WindowPreviewKind>({QStringLiteral("icon"), QStringLiteral("stillThumbnail"), QStringLiteral("livePreview")});
        // Raw values are matched with their case: onDemand is known, ondemand gives nothing. The
        // same goes for airDrop on the next line.
        QVERIFY(!fromRawValue<VeskPresentationMode>(QStringLiteral("ondemand")));
        QVERIFY(!fromRawValue<NotchDropTarget>(QStringLiteral("airdrop")));
    }

    void onlyHoverMediaAndPinnedAreExpanded()
    {
        QVERIFY(!isExpanded(VeskPresentationState::hidden));
        QVERIFY(!isExpanded(VeskPresentationState::resting));
        QVERIFY(isExpanded(VeskPresentationState::hoverPreview));
        QVERIFY(isExpanded(VeskPresentationState::mediaTransient));
        QVERIFY(isExpanded(VeskPresentationState::pinnedExpanded));
    }

    void dragSessionEquality()
    {
        // A session that is choosing carries a route, and equality takes in both the kind and that
        // route.
        const auto shelf = NotchDragSession::choosing(QStringLiteral("shelf"));
        QVERIFY(shelf == NotchDragSession::choosing(QStringLiteral("shelf")));
        QVERIFY(!(shelf == NotchDragSession::choosing(QStringLiteral("media"))));
        QVERIFY(!(shelf == NotchDragSession::idle()));
        QVERIFY(!(shelf == NotchDragSession::sharing()));
        // An empty route does not turn choosing into idle: the kind still tells them apart.
        QVERIFY(!(NotchDragSession::choosing(QString()) == NotchDragSession::idle()));
        // A default-constructed session is the idle one, so a fresh member needs no explicit start
        // value.
        QVERIFY(NotchDragSession::idle() == NotchDragSession());
        QVERIFY(NotchDragSession::sharing() == NotchDragSession::sharing());
        QVERIFY(!(NotchDragSession::sharing() == NotchDragSession::idle()));
        QCOMPARE(shelf.previousRoute(), QStringLiteral("shelf"));
        QCOMPARE(NotchDragSession().kind(), NotchDragSession::Case::idle);
    }
};

// None of these checks needs a GUI, so a core application is enough.
QTEST_GUILESS_MAIN(NotchPresentationValuesTest)

#include "NotchPresentationValuesTest.moc"
