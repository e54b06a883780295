// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "ManualScheduler.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

// Drives AppState through a hand-moved clock, so that banner lifetimes are checked to the
// millisecond without waiting. Each test creates a ManualScheduler first and hands it to the
// state; showing a banner schedules its expiry there, and advance() makes it due. Signal spies
// count the notifications that go with the changes. The later tests leave time alone and check
// that setters stay silent on equal values and that the banner can be read through the property
// system.
class AppStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bannerExpiresAfterFourSeconds()
    {
        ManualScheduler scheduler;
        AppState state(scheduler);
        // The spy has to exist before the first banner is shown, as it counts only what is emitted
        // after its construction.
        QSignalSpy changes(&state, &AppState::bannerChanged);

        state.showBanner(QStringLiteral("Saved"), AppBanner::Style::success);
        QVERIFY(state.banner());
        QCOMPARE(state.banner()->message, QStringLiteral("Saved"));
        QCOMPARE(state.banner()->style, AppBanner::Style::success);
        QCOMPARE(changes.count(), 1);

        // The two steps bracket the limit: at 3999 ms the banner is still there, at exactly 4000
        // ms it is gone. The expiry notifies too, which brings the count to two.
        scheduler.advance(3999ms);
        QVERIFY(state.banner());
        scheduler.advance(1ms);
        QVERIFY(!state.banner());
        QCOMPARE(changes.count(), 2);
    }

    // Timeline: "First" at 0 s, "Second" at 1 s. The clock then stops at 4 s, where only the first
    // is due, and at 5 s, where the second has had its own four seconds.
    void laterBannerOutlivesEarlierExpiry()
    {
        ManualScheduler scheduler;
        AppState state(scheduler);

        state.showBanner(QStringLiteral("First"), AppBanner::Style::information);
        // Kept as a copy, since the next showBanner() replaces the banner it is read from.
        const QUuid first = state.banner()->id;
        scheduler.advance(1s);
        state.showBanner(QStringLiteral("Second"), AppBanner::Style::error);
        QVERIFY(state.banner()->id != first);
        QCOMPARE(state.banner()->message, QStringLiteral("Second"));

        // The first banner's expiry, 4 s after it was shown, leaves the second alone.
        scheduler.advance(3s);
        QCOMPARE(state.banner()->message, QStringLiteral("Second"));
        scheduler.advance(1s);
        QVERIFY(!state.banner());
    }

    // An expiry that recognised its banner by message would remove the second "Copied" at 4 s. It
    // has to last until 6 s, four seconds after it was shown.
    void sameMessageTwiceIsANewBanner()
    {
        ManualScheduler scheduler;
        AppState state(scheduler);
        QSignalSpy changes(&state, &AppState::bannerChanged);

        state.showBanner(QStringLiteral("Copied"), AppBanner::Style::success);
        const AppBanner first = *state.banner();
        scheduler.advance(2s);
        state.showBanner(QStringLiteral("Copied"), AppBanner::Style::success);
        QCOMPARE(changes.count(), 2);
        QVERIFY(*state.banner() != first);

        scheduler.advance(2s); // the first banner's expiry
        QVERIFY(state.banner());
        scheduler.advance(2s);
        QVERIFY(!state.banner());
    }

    // Dismissing leaves a gap with no banner. "One" is shown at 0 s and dismissed at 1 s, "Two" is
    // shown at 2 s; the old expiry time of 4 s passes without effect and "Two" goes at 6 s.
    void clearedBannerStaysCleared()
    {
        ManualScheduler scheduler;
        AppState state(scheduler);

        state.showBanner(QStringLiteral("One"), AppBanner::Style::information);
        scheduler.advance(1s);
        state.dismissBanner();
        QVERIFY(!state.banner());
        scheduler.advance(1s);
        state.showBanner(QStringLiteral("Two"), AppBanner::Style::information);

        scheduler.advance(2s); // "One"'s expiry must not touch "Two"
        QCOMPARE(state.banner()->message, QStringLiteral("Two"));
        scheduler.advance(2s);
        QVERIFY(!state.banner());
    }

    // The scheduler outlives the state here, so the expiry falls due when its target is already
    // destroyed. It must neither touch the state nor stay queued.
    void expiryAfterStateIsGoneDoesNothing()
    {
        ManualScheduler scheduler;
        {
            AppState state(scheduler);
            state.showBanner(QStringLiteral("Gone"), AppBanner::Style::error);
        }
        scheduler.advance(5s);
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    void assignmentsNotifyOnlyOnChange()
    {
        ManualScheduler scheduler;
        AppState state(scheduler);
        QSignalSpy sections(&state, &AppState::selectedSectionChanged);
        QSignalSpy banners(&state, &AppState::bannerChanged);
        QSignalSpy tokens(&state, &AppState::permissionRefreshTokenChanged);

        QCOMPARE(state.selectedSection(), AppSection::dashboard);
        state.setSelectedSection(AppSection::dashboard);
        QCOMPARE(sections.count(), 0);
        state.setSelectedSection(AppSection::clipboard);
        // Names are matched exactly, so the capital letter makes this unknown and the clipboard
        // section stays selected.
        state.setSelectedSectionName(QStringLiteral("Clipboard")); // not a section: ignored
        QCOMPARE(sections.count(), 1);
        QCOMPARE(state.selectedSectionName(), QStringLiteral("clipboard"));

        state.setBanner(std::nullopt);
        QCOMPARE(banners.count(), 0);
        // The id is part of the banner's value. Setting this one object twice is therefore no
        // change, unlike two showBanner() calls with equal text.
        const AppBanner banner{.id = QUuid::createUuid(), .message = QStringLiteral("x"), .style = AppBanner::Style::information};
        state.setBanner(banner);
        state.setBanner(banner);
        QCOMPARE(banners.count(), 1);

        const QUuid token = state.permissionRefreshToken();
        QVERIFY(!token.isNull());
        state.setPermissionRefreshToken(token);
        QCOMPARE(tokens.count(), 0);
        // Renewing gives a fresh token per call, so two calls notify twice, whereas setting the
        // current token does not notify.
        state.renewPermissionRefreshToken();
        state.renewPermissionRefreshToken();
        QCOMPARE(tokens.count(), 2);
        QVERIFY(state.permissionRefreshToken() != token);
    }

    void bannerReachesQmlAsGadget()
    {
        ManualScheduler scheduler;
        AppState state(scheduler);
        // No banner reads as an invalid QVariant. An unknown property name would read the same, so
        // the value fetched below also proves that the property exists.
        QVERIFY(!state.property("banner").isValid());
        state.showBanner(QStringLiteral("Snapping Left Half…"), AppBanner::Style::information);
        // value() returns a default-constructed AppBanner when the stored type does not fit, which
        // the message comparison would expose.
        const auto banner = state.property("banner").value<AppBanner>();
        QCOMPARE(banner.message, QStringLiteral("Snapping Left Half…"));
        QCOMPARE(banner.styleName(), QStringLiteral("information"));
    }
};

QTEST_GUILESS_MAIN(AppStateTest)
#include "AppStateTest.moc"
