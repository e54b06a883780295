// SPDX-License-Identifier: GPL-3.0-or-later
// The surface's commands on the manual clock: which path each takes, when its callbacks fire and
// under which spring, when it completes, what happens to the panel, and how a newer command
// supersedes a running one; then the feedback events it emits.
#include "VeskFixture.h"

#include <QQmlContext>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(VeskState)

namespace
{
const char *stateName(VeskState state)
{
    switch (state) {
    case VeskState::expanded:
        return "expanded";
    case VeskState::compact:
        return "compact";
    case VeskState::hidden:
        return "hidden";
    }
    return "?";
}
} // namespace

class VeskTransitionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void transitions_data();
    void transitions();
    void noScreenStartsNothing_data();
    void noScreenStartsNothing();
    void callbacksSeeThePreviousState();
    void contentsAreMadeOnceEach();
    void releasedSurfaceStillCompletesItsCommand();
    void shownSurfaceFollowsPresentationAndScreens();
    void feedbackWaitsForTheSurfaceToShow();
    void feedbackIsClearedAfterItsDuration();
    void repeatingFeedbackIsDroppedByExpand();
    void feedbackDurations_data();
    void feedbackDurations();
};

void VeskTransitionsTest::transitions_data()
{
    QTest::addColumn<bool>("expandedOnly");
    QTest::addColumn<VeskState>("from");
    QTest::addColumn<double>("animationDuration");
    QTest::addColumn<bool>("skip");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("panel");
    QTest::addColumn<VeskState>("state");
    QTest::addColumn<bool>("hasWindow");

    const double absent = std::nan("");
    // The present path: set up, opening spring, fade in, wait d + 0.15 s.
    QTest::newRow("expand from hidden") << false << VeskState::hidden << absent << false << QStringList{"expand"}
                                        << QStringList{"0 onExpand opening", "550 expand done"} << QStringList{"setUp 1", "fadeIn"}
                                        << VeskState::expanded << true;
    QTest::newRow("compact from hidden") << false << VeskState::hidden << absent << false << QStringList{"compact"}
                                         << QStringList{"0 onCompact opening", "550 compact done"}
                                         << QStringList{"setUp 1", "fadeIn"} << VeskState::compact << true;
    // The intermediate hide: closing spring at once, conversion after 0.625 × d, the panel kept.
    QTest::newRow("intermediate hide to expanded")
        << false << VeskState::compact << absent << false << QStringList{"expand"}
        << QStringList{"0 onHide closing", "250 onExpand conversion", "650 expand done"} << QStringList{} << VeskState::expanded << true;
    QTest::newRow("intermediate hide to compact")
        << false << VeskState::expanded << absent << false << QStringList{"compact"}
        << QStringList{"0 onHide closing", "250 onCompact conversion", "650 compact done"} << QStringList{} << VeskState::compact << true;
    QTest::newRow("skipping the intermediate hide") << false << VeskState::compact << absent << true << QStringList{"expand"}
                                                    << QStringList{"0 onExpand conversion", "400 expand done"} << QStringList{}
                                                    << VeskState::expanded << true;
    QTest::newRow("expand when expanded") << false << VeskState::expanded << absent << false << QStringList{"expand"}
                                          << QStringList{"0 expand done"} << QStringList{} << VeskState::expanded << true;
    QTest::newRow("compact when compact") << false << VeskState::compact << absent << false << QStringList{"compact"}
                                          << QStringList{"0 compact done"} << QStringList{} << VeskState::compact << true;
    // Another screen presents afresh: the old panel goes at once, no state callback fires.
    QTest::newRow("expand onto another screen") << false << VeskState::expanded << absent << false << QStringList{"expand 2"}
                                                << QStringList{"550 expand 2 done"} << QStringList{"close", "setUp 2", "fadeIn"}
                                                << VeskState::expanded << true;
    // Hide: closing spring, 0.625 × d, a 0.15 s fade, then the panel closes.
    QTest::newRow("hide") << false << VeskState::expanded << absent << false << QStringList{"hide"}
                          << QStringList{"0 onHide closing", "400 hide done"} << QStringList{"fadeOut", "fadeOut done", "close"}
                          << VeskState::hidden << false;
    QTest::newRow("hide when hidden") << false << VeskState::hidden << absent << false << QStringList{"hide"}
                                      << QStringList{"0 hide done"} << QStringList{} << VeskState::hidden << false;
    // A duration of -1 counts as 0: only the fade of the present path still takes its time.
    QTest::newRow("duration -1, expand from hidden") << false << VeskState::hidden << -1.0 << false << QStringList{"expand"}
                                                     << QStringList{"0 onExpand opening", "150 expand done"}
                                                     << QStringList{"setUp 1", "fadeIn"} << VeskState::expanded << true;
    QTest::newRow("duration -1, intermediate hide") << false << VeskState::compact << -1.0 << false << QStringList{"expand"}
                                                    << QStringList{"0 onHide closing", "0 onExpand conversion", "0 expand done"}
                                                    << QStringList{} << VeskState::expanded << true;
    QTest::newRow("duration -1, hide") << false << VeskState::compact << -1.0 << false << QStringList{"hide"}
                                       << QStringList{"0 onHide closing", "150 hide done"}
                                       << QStringList{"fadeOut", "fadeOut done", "close"} << VeskState::hidden << false;
    QTest::newRow("duration 1, intermediate hide") << false << VeskState::compact << 1.0 << false << QStringList{"expand"}
                                                   << QStringList{"0 onHide closing", "625 onExpand conversion", "1625 expand done"}
                                                   << QStringList{} << VeskState::expanded << true;
    // Both compact slots disabled: a compact is a hide once a screen is found.
    QTest::newRow("compact without compact slots") << true << VeskState::expanded << absent << false << QStringList{"compact"}
                                                   << QStringList{"0 onHide closing", "400 compact done"}
                                                   << QStringList{"fadeOut", "fadeOut done", "close"} << VeskState::hidden << false;
    QTest::newRow("compact without compact slots, hidden") << true << VeskState::hidden << absent << false << QStringList{"compact"}
                                                           << QStringList{"0 compact done"} << QStringList{} << VeskState::hidden << false;

    // Superseding. A hide whose task has not run yet finds its generation stale; the expand
    // after it sees the state from before.
    QTest::newRow("hide then expand at once") << false << VeskState::expanded << absent << false << QStringList{"hide", "expand"}
                                              << QStringList{"0 hide done", "0 expand done"} << QStringList{} << VeskState::expanded
                                              << true;
    // An expand during the hide's wait ends that wait early; the hide stops before its fade and
    // the expand presents in a fresh panel (the set-up closes the old one).
    QTest::newRow("expand during the hide's wait")
        << false << VeskState::expanded << absent << false << QStringList{"hide", "wait 100", "expand"}
        << QStringList{"0 onHide closing", "100 hide done", "100 onExpand opening", "650 expand done"}
        << QStringList{"close", "setUp 1", "fadeIn"} << VeskState::expanded << true;
    // A second hide stops the first and does nothing itself: the panel stays open.
    QTest::newRow("second hide during the wait") << false << VeskState::expanded << absent << false
                                                 << QStringList{"hide", "wait 100", "hide"}
                                                 << QStringList{"0 onHide closing", "100 hide done", "100 hide done"} << QStringList{}
                                                 << VeskState::hidden << true;
    QTest::newRow("second hide during the fade") << false << VeskState::expanded << absent << false
                                                 << QStringList{"hide", "wait 300", "hide"}
                                                 << QStringList{"0 onHide closing", "300 hide done", "400 hide done"}
                                                 << QStringList{"fadeOut", "fadeOut done"} << VeskState::hidden << true;
    // A compact during an intermediate hide's wait: the expand stops; the surface reads hidden,
    // so the compact presents afresh.
    QTest::newRow("compact during an intermediate hide")
        << false << VeskState::compact << absent << false << QStringList{"expand", "wait 100", "compact"}
        << QStringList{"0 onHide closing", "100 expand done", "100 onCompact opening", "650 compact done"}
        << QStringList{"close", "setUp 1", "fadeIn"} << VeskState::compact << true;
}

void VeskTransitionsTest::transitions()
{
    QFETCH(bool, expandedOnly);
    QFETCH(VeskState, from);
    QFETCH(double, animationDuration);
    QFETCH(bool, skip);
    QFETCH(QStringList, script);

    VeskFixture f({}, expandedOnly);
    VeskTransitionConfiguration configuration;
    if (!std::isnan(animationDuration))
        configuration.animationDuration = animationDuration;
    configuration.skipIntermediateHides = skip;
    f.vesk->setTransitionConfiguration(configuration);
    f.start(from);
    QCOMPARE(f.vesk->state(), expandedOnly && from == VeskState::compact ? VeskState::hidden : from);

    f.run(script);
    f.settle();

    QTEST(f.log, "log");
    QTEST(f.panel.calls, "panel");
    QTEST(f.vesk->state(), "state");
    QTEST(f.panel.hasWindow(), "hasWindow");
    // Every transition ran to its end: none is left behind as the running task.
    QVERIFY(!f.vesk->hasTransitionTask());
    QCOMPARE(f.scheduler.pendingCount(), 0);
}

void VeskTransitionsTest::noScreenStartsNothing_data()
{
    QTest::addColumn<bool>("screensPresent");
    QTest::addColumn<QString>("command");

    QTest::newRow("no screens, expand") << false << "expand";
    QTest::newRow("no screens, compact") << false << "compact";
    QTest::newRow("unknown display, expand") << true << "expand 7";
    QTest::newRow("unknown display, compact") << true << "compact 7";
}

void VeskTransitionsTest::noScreenStartsNothing()
{
    QFETCH(bool, screensPresent);
    QFETCH(QString, command);

    VeskFixture f;
    if (!screensPresent)
        f.screens.screenList.clear();
    if (command.endsWith(QLatin1String(" 7")))
        QTest::ignoreMessage(QtWarningMsg, "No screen has display number 7; the surface stays as it is");

    f.step(command);

    // The command completes at once, before any turn of the clock, and starts nothing.
    QCOMPARE(f.log, QStringList{"0 " + command + " done"});
    QCOMPARE(f.vesk->transitionGeneration(), 0);
    QVERIFY(!f.vesk->hasTransitionTask());
    f.settle();
    QCOMPARE(f.vesk->state(), VeskState::hidden);
    QVERIFY(f.panel.calls.isEmpty());
}

void VeskTransitionsTest::callbacksSeeThePreviousState()
{
    VeskFixture f;
    QStringList seen;
    // A subscriber of the announcement reads the property: it still holds the old value.
    connect(f.vesk.get(), &Vesk::stateWillChange, f.vesk.get(), [&](VeskState next) {
        seen << QStringLiteral("%1 -> %2").arg(stateName(f.vesk->state()), stateName(next));
    });
    connect(f.vesk.get(), &Vesk::stateChanged, f.vesk.get(), [&] { seen << QStringLiteral("now %1").arg(stateName(f.vesk->state())); });
    f.vesk->setOnExpand([&] { seen << QStringLiteral("onExpand in %1").arg(stateName(f.vesk->state())); });
    f.vesk->setOnHide([&] { seen << QStringLiteral("onHide in %1").arg(stateName(f.vesk->state())); });

    f.vesk->compact(1);
    f.settle();
    seen.clear();
    f.vesk->expand(1);
    f.settle();
    QCOMPARE(seen, (QStringList{"onHide in compact", "compact -> hidden", "now hidden", "onExpand in hidden", "hidden -> expanded",
                                "now expanded"}));

    // The same state again fires nothing, and neither does a hover that changes no state.
    seen.clear();
    f.vesk->expand(1);
    f.settle();
    QVERIFY(seen.isEmpty());

    QList<bool> hovering;
    connect(f.vesk.get(), &Vesk::isHoveringWillChange, f.vesk.get(), [&](bool next) { hovering << f.vesk->isHovering() << next; });
    f.vesk->handleHover(true);
    f.vesk->handleHover(true);
    QCOMPARE(hovering, (QList<bool>{false, true}));
    QVERIFY(f.vesk->isHovering());
}

void VeskTransitionsTest::contentsAreMadeOnceEach()
{
    QQmlEngine engine;
    // Each content notes its making on the recorder's name, so order and count show.
    QObject recorder;
    engine.rootContext()->setContextProperty(QStringLiteral("recorder"), &recorder);
    auto component = [&](const QString &name) {
        auto *c = new QQmlComponent(&engine, &engine);
        c->setData(QStringLiteral("import QtQuick\nItem { objectName: \"%1\"; Component.onCompleted: recorder.objectName += \"%1 \" }")
                       .arg(name)
                       .toUtf8(),
                   QUrl());
        return c;
    };
    ManualScheduler scheduler;
    FakeScreens screens;
    FakeVeskPanel panel(scheduler);
    VeskHaptics haptics;
    const VeskPlatform platform{scheduler, screens, panel, haptics};

    Vesk three(platform, VeskHoverBehavior::all, VeskStyle::standard, component("wide"), component("left"), component("right"));
    QCOMPARE(recorder.objectName(), "wide left right ");
    QCOMPARE(three.expandedContent()->objectName(), "wide");
    QCOMPARE(three.compactLeadingContent()->objectName(), "left");
    QCOMPARE(three.compactTrailingContent()->objectName(), "right");
    QCOMPARE(three.expandedContent()->parent(), &three);
    QVERIFY(!three.disableCompactLeading());
    QVERIFY(!three.disableCompactTrailing());
    QCOMPARE(three.hoverBehavior(), VeskHoverBehavior::all);
    // Made once: the property hands out the same object every time.
    QCOMPARE(three.property("expandedContent").value<QObject *>(), three.expandedContent());
    QCOMPARE(three.state(), VeskState::hidden);
    QVERIFY(panel.calls.isEmpty());

    recorder.setObjectName(QString());
    Vesk one(platform, {}, VeskStyle::standard, component("only"));
    QCOMPARE(recorder.objectName(), "only ");
    QCOMPARE(one.expandedContent()->objectName(), "only");
    QVERIFY(!one.compactLeadingContent());
    QVERIFY(!one.compactTrailingContent());
    QVERIFY(one.disableCompactLeading());
    QVERIFY(one.disableCompactTrailing());

    // A component that cannot make its object leaves the slot empty and says why.
    auto *broken = new QQmlComponent(&engine, &engine);
    broken->setData("import QtQuick\nItem { notAProperty: 1 }", QUrl());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("The expanded content could not be made; the slot stays empty.*"));
    QTest::ignoreMessage(QtWarningMsg, "No component for the compact leading content; the slot stays empty");
    Vesk faulty(platform, {}, VeskStyle::standard, broken, nullptr, component("right"));
    QVERIFY(!faulty.expandedContent());
    QVERIFY(!faulty.compactLeadingContent());
    QCOMPARE(faulty.compactTrailingContent()->objectName(), "right");
}

void VeskTransitionsTest::releasedSurfaceStillCompletesItsCommand()
{
    VeskFixture f;
    f.start(VeskState::expanded);
    f.step("hide");
    f.advanceMs(300); // in the fade
    f.vesk.reset();
    f.settle();
    QCOMPARE(f.log, (QStringList{"0 onHide closing", "400 hide done"}));

    VeskFixture g;
    g.step("expand");
    g.vesk.reset(); // before the task first ran
    g.settle();
    QCOMPARE(g.log, QStringList{"0 expand done"});
    QVERIFY(g.panel.calls.isEmpty());
}

void VeskTransitionsTest::shownSurfaceFollowsPresentationAndScreens()
{
    VeskFixture f;
    QCOMPARE(f.vesk->layoutForm(), VeskChromeForm::notch);
    f.vesk->setPresentation(VeskPresentation::notch); // hidden: only stored
    QVERIFY(f.panel.calls.isEmpty());

    f.start(VeskState::compact);
    // Measured at set-up: the stand-in block (X11 has no notch) and the top panel's height.
    QCOMPARE(f.vesk->notchSize(), QSizeF(300, 37));
    QCOMPARE(f.vesk->menubarHeight(), 37.0);
    QCOMPARE(f.vesk->layoutForm(), VeskChromeForm::notch);

    // A change of presentation while shown cancels the running transition and rebuilds the panel.
    f.step("expand");
    f.vesk->setPresentation(VeskPresentation::notch); // unchanged: nothing
    f.vesk->setPresentation(VeskPresentation::automatic);
    QCOMPARE(f.panel.calls, (QStringList{"close", "setUp 1", "fadeIn"}));
    QCOMPARE(f.vesk->layoutForm(), VeskChromeForm::floating);
    f.settle();
    QCOMPARE(f.log, QStringList{"0 expand done"});
    QCOMPARE(f.vesk->state(), VeskState::compact);

    // The screens change: a shown surface is rebuilt where it resolves, without a state callback.
    f.mark();
    f.screens.screenList.removeFirst();
    f.screens.mainDisplay = 2;
    f.vesk->handleScreenParametersChange();
    QCOMPARE(f.panel.calls, (QStringList{"close", "setUp 2", "fadeIn"}));
    QCOMPARE(f.vesk->notchSize(), QSizeF(300, 28));
    QVERIFY(f.log.isEmpty());

    // A hide cut short by a second one leaves its panel open; a change of screens drops it.
    f.step("hide");
    f.advanceMs(100);
    f.step("hide");
    f.settle();
    QVERIFY(f.panel.hasWindow());
    f.mark();
    f.vesk->handleScreenParametersChange();
    QCOMPARE(f.panel.calls, QStringList{"close"});
    QVERIFY(!f.vesk->hasWindow());
}

void VeskTransitionsTest::feedbackWaitsForTheSurfaceToShow()
{
    VeskFixture f;
    QSignalSpy changes(f.vesk.get(), &Vesk::feedbackEventChanged);
    f.vesk->emitFeedback(VeskFeedback::none, Qt::white, 1, false);
    QVERIFY(!f.vesk->pendingFeedback());

    f.vesk->emitFeedback(VeskFeedback::shimmer, Qt::green, 1, false);
    f.vesk->emitFeedback(VeskFeedback::shimmer, Qt::cyan, 2, false);
    QVERIFY(!f.vesk->feedbackEvent());
    QCOMPARE(changes.count(), 0);
    const VeskFeedbackEvent pending = *f.vesk->pendingFeedback();
    QCOMPARE(pending.tint, QColor(Qt::cyan)); // the later one replaced the earlier
    QCOMPARE(pending.effect, VeskFeedback::shimmer);
    QCOMPARE(pending.duration, 2.0);
    QVERIFY(pending.respectsReduceMotion);
    QVERIFY(!pending.repeats);
    QVERIFY(!pending.id.isNull());
    QVERIFY(pending.startedAt.isValid());

    // Shown as the state changes, before the host's callback runs.
    std::optional<VeskFeedbackEvent> seenByCallback;
    f.vesk->setOnCompact([&] { seenByCallback = f.vesk->feedbackEvent(); });
    f.vesk->compact(1);
    f.scheduler.runPending();
    QVERIFY(seenByCallback == pending);
    QVERIFY(f.vesk->feedbackEvent() == pending);
    QVERIFY(!f.vesk->pendingFeedback());
    QCOMPARE(f.vesk->feedbackEventValue().value<VeskFeedbackEvent>(), pending);

    // While shown, an event is drawn at once and has a fresh identity.
    f.vesk->emitFeedback(VeskFeedback::shimmer, Qt::cyan, 2, false);
    QVERIFY(f.vesk->feedbackEvent()->id != pending.id);
    QVERIFY(!(*f.vesk->feedbackEvent() == pending));
    QVERIFY(!f.vesk->pendingFeedback());
}

void VeskTransitionsTest::feedbackIsClearedAfterItsDuration()
{
    VeskFixture f;
    f.start(VeskState::compact);
    f.vesk->emitFeedback(VeskFeedback::shimmer, Qt::white, 2, false);
    f.advanceMs(1999);
    QVERIFY(f.vesk->feedbackEvent());
    f.advanceMs(1);
    QVERIFY(!f.vesk->feedbackEvent());
    QCOMPARE(f.vesk->feedbackEventValue(), QVariant());

    // A replacement restarts the clock: the first event's time runs out without touching it.
    f.vesk->emitFeedback(VeskFeedback::shimmer, Qt::white, 2, false);
    f.advanceMs(1000);
    f.vesk->emitFeedback(VeskFeedback::shimmer, Qt::red, 2, false);
    const QUuid second = f.vesk->feedbackEvent()->id;
    f.advanceMs(1500);
    QCOMPARE(f.vesk->feedbackEvent()->id, second);
    f.advanceMs(500);
    QVERIFY(!f.vesk->feedbackEvent());
    QCOMPARE(f.scheduler.pendingCount(), 0);
}

void VeskTransitionsTest::repeatingFeedbackIsDroppedByExpand()
{
    VeskFixture f;
    f.start(VeskState::compact);
    f.vesk->emitFeedback(VeskFeedback::shimmer, Qt::white, 1, true);
    f.advanceMs(60000);
    QVERIFY(f.vesk->feedbackEvent()); // never cleared by time
    // A compact keeps it; the next expand drops it, even one that changes nothing.
    f.vesk->compact(1);
    f.settle();
    QVERIFY(f.vesk->feedbackEvent());
    f.vesk->expand(1);
    f.scheduler.runPending();
    QVERIFY(!f.vesk->feedbackEvent());
    f.settle();

    // A non-repeating one survives the expand.
    f.vesk->emitFeedback(VeskFeedback::shimmer, Qt::white, 2, false);
    f.vesk->expand(1);
    f.scheduler.runPending();
    QVERIFY(f.vesk->feedbackEvent());

    // A repeating event waiting for a hidden surface is dropped by an expand, not by a compact.
    VeskFixture g;
    g.vesk->emitFeedback(VeskFeedback::shimmer, Qt::white, 1, true);
    g.vesk->expand(1);
    g.settle();
    QVERIFY(!g.vesk->feedbackEvent());
    QVERIFY(!g.vesk->pendingFeedback());
    g.vesk->hide();
    g.settle();
    g.vesk->emitFeedback(VeskFeedback::shimmer, Qt::white, 1, true);
    g.vesk->compact(1);
    g.settle();
    QVERIFY(g.vesk->feedbackEvent());
    QVERIFY(g.vesk->feedbackEvent()->repeats);
}

void VeskTransitionsTest::feedbackDurations_data()
{
    QTest::addColumn<double>("duration");
    QTest::addColumn<qint64>("clearedAfterSeconds"); // -1: stays until replaced

    QTest::newRow("2 s") << 2.0 << qint64(2);
    QTest::newRow("a day") << 86400.0 << qint64(86400);
    QTest::newRow("zero") << 0.0 << qint64(-1);
    QTest::newRow("negative") << -1.0 << qint64(-1);
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << qint64(-1);
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << qint64(-1);
    QTest::newRow("beyond 64-bit nanoseconds") << 1e10 << qint64(-1);
}

void VeskTransitionsTest::feedbackDurations()
{
    QFETCH(double, duration);
    QFETCH(qint64, clearedAfterSeconds);

    VeskFixture f;
    f.start(VeskState::expanded);
    f.vesk->emitFeedback(VeskFeedback::shimmer, Qt::white, duration, false);
    QVERIFY(f.vesk->feedbackEvent());
    if (clearedAfterSeconds < 0) {
        QCOMPARE(f.scheduler.pendingCount(), 0); // nothing scheduled
        f.scheduler.advance(std::chrono::hours(24 * 365));
        QVERIFY(f.vesk->feedbackEvent());
        return;
    }
    f.scheduler.advance(std::chrono::seconds(clearedAfterSeconds) - std::chrono::milliseconds(1));
    QVERIFY(f.vesk->feedbackEvent());
    f.advanceMs(1);
    QVERIFY(!f.vesk->feedbackEvent());
}

QTEST_MAIN(VeskTransitionsTest)
#include "VeskTransitionsTest.moc"
