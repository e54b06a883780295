// SPDX-License-Identifier: GPL-3.0-or-later
// The surface answering the pointer on the manual clock: hover and the layout grace, file-drag
// sessions, the rectangles that take the pointer and drops, and which clicks it captures.
#include "VeskFixture.h"

#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(VeskState)

namespace
{
// A screen 1512 wide: its panel's content is 1512 × 491; every rectangle below is centred on 756.
QRectF centred(double width, double height)
{
    return QRectF(756 - width / 2, 0, width, height);
}
QRectF grown(const QRectF &rect)
{
    return rect.adjusted(-8, -8, 8, 8);
}
} // namespace

class VeskInteractionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hoverIsIgnoredWhileHidden();
    void hover_data();
    void hover();
    void layoutGraceOutsideExpanded_data();
    void layoutGraceOutsideExpanded();
    void dragSessions_data();
    void dragSessions();
    void interactiveBounds_data();
    void interactiveBounds();
    void primaryClicks_data();
    void primaryClicks();
    void clickRulesHoldTheSurfaceWeakly();
    void interactionModeReachesThePanel();
};

void VeskInteractionTest::hoverIsIgnoredWhileHidden()
{
    VeskFixture f(VeskHoverBehavior::all);
    QSignalSpy announced(f.vesk.get(), &Vesk::isHoveringWillChange);
    f.vesk->handleHover(true);
    f.settle();
    QVERIFY(!f.vesk->isHovering());
    QCOMPARE(announced.count(), 0);
    QCOMPARE(f.haptics.alignments, 0);
    QCOMPARE(f.vesk->transitionGeneration(), 0);
    QVERIFY(f.panel.calls.isEmpty());

    // Also in the hidden middle of an intermediate hide.
    f.start(VeskState::compact);
    f.vesk->expand(1);
    f.scheduler.runPending();
    QCOMPARE(f.vesk->state(), VeskState::hidden);
    f.vesk->handleHover(true);
    QVERIFY(!f.vesk->isHovering());
    QCOMPARE(f.haptics.alignments, 0);
}

void VeskInteractionTest::hover_data()
{
    QTest::addColumn<qint64>("behavior");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<VeskState>("state");
    QTest::addColumn<int>("haptics");

    // Hover moves never pass through hidden: the conversion spring, no onHide.
    QTest::newRow("enter expands, exit compacts") << qint64(0) << QStringList{"hover", "wait 1000", "unhover"}
                                                  << QStringList{"0 onExpand conversion", "1000 onCompact conversion"}
                                                  << VeskState::compact << 0;
    QTest::newRow("haptics on each change") << qint64(2) << QStringList{"hover", "wait 1000", "unhover", "unhover"}
                                            << QStringList{"0 onExpand conversion", "1000 onCompact conversion"}
                                            << VeskState::compact << 2;
    QTest::newRow("hold alone plays no haptics") << qint64(1) << QStringList{"hover", "wait 1000", "unhover"}
                                                 << QStringList{"0 onExpand conversion", "1000 onCompact conversion"}
                                                 << VeskState::compact << 0;
    QTest::newRow("pinned exit") << qint64(3) << QStringList{"hover", "wait 1000", "pin", "unhover"}
                                 << QStringList{"0 onExpand conversion"} << VeskState::expanded << 2;
    // The end of the grace starts nothing: the surface stays expanded.
    QTest::newRow("exit 0.3 s into the grace") << qint64(0) << QStringList{"hover", "wait 1000", "grow", "wait 300", "unhover"}
                                               << QStringList{"0 onExpand conversion"} << VeskState::expanded << 0;
    QTest::newRow("exit after the grace") << qint64(0) << QStringList{"hover", "wait 1000", "grow", "wait 600", "unhover"}
                                          << QStringList{"0 onExpand conversion", "1600 onCompact conversion"} << VeskState::compact
                                          << 0;
    QTest::newRow("growing while compact starts no grace") << qint64(0) << QStringList{"grow", "hover", "wait 1000", "unhover"}
                                                           << QStringList{"0 onExpand conversion", "1000 onCompact conversion"}
                                                           << VeskState::compact << 0;
    // A hide waits while hovered; the exit's compact supersedes it, ending its poll early.
    QTest::newRow("held hide superseded by the exit") << qint64(1) << QStringList{"hover", "wait 1000", "hide", "wait 350", "unhover"}
                                                      << QStringList{"0 onExpand conversion", "1350 hide done", "1350 onCompact conversion"}
                                                      << VeskState::compact << 0;
    // Pinned or in its grace, the exit starts nothing and the hide goes on at its next poll.
    QTest::newRow("held hide, pinned exit") << qint64(1) << QStringList{"hover", "wait 1000", "hide", "wait 350", "pin", "unhover"}
                                            << QStringList{"0 onExpand conversion", "1400 onHide closing", "1800 hide done"}
                                            << VeskState::hidden << 0;
    QTest::newRow("held hide, exit in the grace") << qint64(1) << QStringList{"hover", "wait 1000", "grow", "hide", "wait 350", "unhover"}
                                                  << QStringList{"0 onExpand conversion", "1400 onHide closing", "1800 hide done"}
                                                  << VeskState::hidden << 0;
    QTest::newRow("without hold the hide goes at once") << qint64(2) << QStringList{"hover", "wait 1000", "hide"}
                                                        << QStringList{"0 onExpand conversion", "1000 onHide closing", "1400 hide done"}
                                                        << VeskState::hidden << 1;
}

void VeskInteractionTest::hover()
{
    QFETCH(qint64, behavior);
    QFETCH(QStringList, script);

    VeskFixture f{VeskHoverBehavior(behavior)};
    f.start(VeskState::compact);
    f.run(script);
    f.settle();

    QTEST(f.log, "log");
    QTEST(f.vesk->state(), "state");
    QTEST(f.haptics.alignments, "haptics");
    // The hide clears hovering with the move to hidden; every row ends with the pointer gone.
    QVERIFY(!f.vesk->isHovering());
    QVERIFY(!f.vesk->isLayoutGraceActive());
    QVERIFY(!f.vesk->hasTransitionTask());
}

void VeskInteractionTest::layoutGraceOutsideExpanded_data()
{
    QTest::addColumn<bool>("expandedOnly");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("graceAfterChange");

    // Content that shows only expanded ends its grace as the surface leaves that state; with
    // compact content the grace runs its time.
    QTest::newRow("expanded only, hide") << true << "hide" << false;
    QTest::newRow("expanded only, compact") << true << "compact" << false;
    QTest::newRow("three contents, hide") << false << "hide" << true;
    QTest::newRow("three contents, compact") << false << "compact" << true;
}

void VeskInteractionTest::layoutGraceOutsideExpanded()
{
    QFETCH(bool, expandedOnly);
    QFETCH(QString, command);
    QFETCH(bool, graceAfterChange);

    VeskFixture f({}, expandedOnly);
    f.start(VeskState::expanded);
    f.step("grow");
    QVERIFY(f.vesk->isLayoutGraceActive());
    bool graceInCallback = true;
    f.vesk->setOnHide([&] { graceInCallback = f.vesk->isLayoutGraceActive(); });
    f.step(command);
    f.advanceMs(100);
    QCOMPARE(f.vesk->state(), VeskState::hidden);
    QCOMPARE(f.vesk->isLayoutGraceActive(), graceAfterChange);
    // Ended after the callbacks of the same change.
    QVERIFY(graceInCallback);
    f.settle();
    QVERIFY(!f.vesk->isLayoutGraceActive());
    // Growing while not expanded starts none.
    f.step("grow");
    QVERIFY(!f.vesk->isLayoutGraceActive());
}

void VeskInteractionTest::dragSessions_data()
{
    QTest::addColumn<VeskState>("from");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<VeskState>("state");
    QTest::addColumn<QList<bool>>("inFlight");

    const QList<bool> onOff{true, false};
    QTest::newRow("compact: enter, exit") << VeskState::compact << QStringList{"enter", "wait 1000", "exit"}
                                          << QStringList{"0 onExpand conversion", "1000 onCompact conversion"} << VeskState::compact
                                          << onOff;
    QTest::newRow("compact: drop accepted") << VeskState::compact << QStringList{"enter", "wait 1000", "drop yes"}
                                            << QStringList{"0 onExpand conversion", "1000 drop accepted"} << VeskState::expanded << onOff;
    QTest::newRow("compact: drop refused")
        << VeskState::compact << QStringList{"enter", "wait 1000", "drop no"}
        << QStringList{"0 onExpand conversion", "1000 drop refused", "1000 onCompact conversion"} << VeskState::compact << onOff;
    QTest::newRow("compact: drop with no handler")
        << VeskState::compact << QStringList{"enter", "wait 1000", "drop unset"}
        << QStringList{"0 onExpand conversion", "1000 drop refused", "1000 onCompact conversion"} << VeskState::compact << onOff;
    QTest::newRow("hidden: enter, exit") << VeskState::hidden << QStringList{"enter", "wait 1000", "exit"}
                                         << QStringList{"0 onExpand opening", "1000 onHide closing"} << VeskState::hidden << onOff;
    QTest::newRow("expanded: enter, exit") << VeskState::expanded << QStringList{"enter", "wait 1000", "exit"} << QStringList{}
                                           << VeskState::expanded << onOff;
    // The drag moving inside the area enters again: the session keeps the state it began in.
    QTest::newRow("second enter") << VeskState::compact << QStringList{"enter", "wait 100", "enter", "wait 1000", "exit"}
                                  << QStringList{"0 onExpand conversion", "1100 onCompact conversion"} << VeskState::compact << onOff;
    // A place the host would refuse a drop at is answered with no action, each time it is asked;
    // the surface opens all the same, to show why.
    QTest::newRow("refused, then offered") << VeskState::compact << QStringList{"offer no", "enter", "wait 1000", "offer yes", "enter", "exit"}
                                           << QStringList{"0 onExpand conversion", "1000 onCompact conversion"} << VeskState::compact << onOff;
    // The end of a drag after its drop finds no session.
    QTest::newRow("exit after a drop") << VeskState::compact << QStringList{"enter", "wait 1000", "drop yes", "exit"}
                                       << QStringList{"0 onExpand conversion", "1000 drop accepted"} << VeskState::expanded << onOff;
    QTest::newRow("exit with no session") << VeskState::compact << QStringList{"exit"} << QStringList{} << VeskState::compact
                                          << QList<bool>{};
    // A drop with no session still asks the host and answers; nothing moves.
    QTest::newRow("drop with no session, accepted") << VeskState::compact << QStringList{"drop yes"}
                                                    << QStringList{"0 drop accepted"} << VeskState::compact << QList<bool>{};
    QTest::newRow("drop with no session, refused") << VeskState::compact << QStringList{"drop no"} << QStringList{"0 drop refused"}
                                                   << VeskState::compact << QList<bool>{};
}

void VeskInteractionTest::dragSessions()
{
    QFETCH(VeskState, from);
    QFETCH(QStringList, script);

    VeskFixture f;
    f.start(from);
    QList<bool> inFlight;
    connect(f.vesk.get(), &Vesk::isDragInFlightWillChange, f.vesk.get(), [&](bool next) {
        QCOMPARE(f.vesk->isDragInFlight(), !next); // announced before it is stored
        inFlight << next;
    });
    // Every URL reaches the host as it came, files or not.
    const QList<QUrl> urls{QUrl("file:///tmp/report.pdf"), QUrl("https://example.org/page")};
    Qt::DropAction offered = Qt::CopyAction;
    for (const QString &command : script) {
        const QStringList words = command.split(QLatin1Char(' '));
        if (words.first() == QLatin1String("enter")) {
            QCOMPARE(f.vesk->dragEntered(urls), offered);
        } else if (words.first() == QLatin1String("offer")) {
            const bool takes = words.at(1) == QLatin1String("yes");
            offered = takes ? Qt::CopyAction : Qt::IgnoreAction;
            f.vesk->setDropOffer([takes] { return takes; });
        } else if (words.first() == QLatin1String("exit")) {
            f.vesk->dragExited();
        } else if (words.first() == QLatin1String("drop")) {
            const QString answer = words.at(1);
            if (answer == QLatin1String("unset")) {
                f.vesk->setOnFileDrop({});
            } else {
                f.vesk->setOnFileDrop([&, accept = answer == QLatin1String("yes")](const QList<QUrl> &dropped) {
                    [&] { QCOMPARE(dropped, urls); }();
                    return accept;
                });
            }
            f.record(f.vesk->dropFiles(urls) ? QStringLiteral("drop accepted") : QStringLiteral("drop refused"));
        } else {
            f.step(command);
        }
    }
    f.settle();

    QTEST(f.log, "log");
    QTEST(f.vesk->state(), "state");
    QTEST(inFlight, "inFlight");
    QVERIFY(!f.vesk->isDragInFlight());
    QVERIFY(f.vesk->dragSession() == Vesk::DragSession::idle());
    QCOMPARE(f.panel.hasWindow(), f.vesk->state() != VeskState::hidden);
}

void VeskInteractionTest::interactiveBounds_data()
{
    QTest::addColumn<VeskState>("from");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QRectF>("interactive");
    QTest::addColumn<QRectF>("drag");

    // Before any report: 4 × the top radius 15 + the 300-wide stand-in block + 40, as tall as
    // the 37-point top panel. Applied while the state still reads hidden, so the drag
    // rectangle is the same until the next update.
    const QRectF block = grown(centred(400, 37));
    QTest::newRow("compact, before any report") << VeskState::compact << QStringList{} << block << block;
    QTest::newRow("compact, updated") << VeskState::compact << QStringList{"update"} << block << grown(centred(500, 190));
    QTest::newRow("compact, chrome reported") << VeskState::compact << QStringList{"report 606 0 300 37"} << grown(centred(300, 37))
                                              << grown(centred(500, 190));
    // Hovering widens the chrome to the 360 × 72 hover rectangle.
    QTest::newRow("hovering") << VeskState::compact << QStringList{"report 656 0 200 37", "hover"} << grown(centred(360, 72))
                              << grown(centred(500, 190));
    QTest::newRow("hovering, chrome wider than the hover size")
        << VeskState::expanded << QStringList{"hover", "report 556 0 400 40"} << QRectF(548, -8, 416, 88) << QRectF(548, -8, 416, 88);
    // Pinned and expanded, the pointer outside: the union takes the pinned 500 × 190.
    QTest::newRow("pinned, pointer outside") << VeskState::expanded << QStringList{"pin", "report 606 0 300 120"}
                                             << grown(centred(500, 190)) << grown(centred(500, 190));
    QTest::newRow("expanded, pointer outside") << VeskState::expanded << QStringList{"report 606 0 300 120"}
                                               << grown(centred(300, 120)) << grown(centred(300, 120));
    QTest::newRow("a zero report is ignored") << VeskState::compact
                                              << QStringList{"report 606 0 300 37", "report 606 0 0 37", "report 606 0 300 0"}
                                              << grown(centred(300, 37)) << grown(centred(500, 190));
    QTest::newRow("hover size setter") << VeskState::expanded << QStringList{"hover", "report 606 0 300 37", "hoverSize 400 100"}
                                       << grown(centred(400, 100)) << grown(centred(400, 100));
    QTest::newRow("pinned size setter") << VeskState::compact << QStringList{"report 606 0 300 37", "pinnedSize 600 200"}
                                        << grown(centred(300, 37)) << grown(centred(600, 200));
    QTest::newRow("pinned size setter, pinned") << VeskState::expanded << QStringList{"pin", "report 606 0 300 37", "pinnedSize 600 80"}
                                                << grown(centred(600, 80)) << grown(centred(600, 80));
    // A container not yet laid out has no width to centre on: the chrome alone counts.
    QTest::newRow("container not measured") << VeskState::compact << QStringList{"container 0 0", "hover", "report 606 0 300 37"}
                                            << grown(centred(300, 37)) << grown(centred(300, 37));
}

void VeskInteractionTest::interactiveBounds()
{
    QFETCH(VeskState, from);
    QFETCH(QStringList, script);

    VeskFixture f;
    // The first rectangles come with the panel, before the state changes.
    f.vesk->compact(1);
    f.scheduler.runPending();
    f.settle();
    if (from == VeskState::expanded)
        f.start(VeskState::expanded);

    for (const QString &command : script) {
        const QStringList words = command.split(QLatin1Char(' '));
        const QString verb = words.first();
        auto number = [&](int i) { return words.at(i).toDouble(); };
        if (verb == QLatin1String("report")) {
            f.vesk->reportChromeBounds(QRectF(number(1), number(2), number(3), number(4)));
        } else if (verb == QLatin1String("update")) {
            f.vesk->updateInteractiveBounds();
        } else if (verb == QLatin1String("hoverSize")) {
            f.vesk->setHoverExpandedInteractiveSize(QSizeF(number(1), number(2)));
        } else if (verb == QLatin1String("pinnedSize")) {
            f.vesk->setPinnedExpandedInteractiveSize(QSizeF(number(1), number(2)));
        } else if (verb == QLatin1String("container")) {
            f.panel.containerOverride = QSizeF(number(1), number(2));
        } else if (verb == QLatin1String("hover")) {
            // The pointer is over the chrome; what the move to expanded reports comes after.
            f.vesk->handleHover(true);
        } else {
            f.step(command);
        }
    }

    QTEST(f.panel.interactiveBounds, "interactive");
    QTEST(f.panel.dragReceptionBounds, "drag");
}

void VeskInteractionTest::primaryClicks_data()
{
    QTest::addColumn<VeskState>("state");
    QTest::addColumn<bool>("pinned");
    QTest::addColumn<bool>("captured");

    QTest::newRow("hidden") << VeskState::hidden << false << false;
    QTest::newRow("compact") << VeskState::compact << false << true;
    QTest::newRow("compact, pinned") << VeskState::compact << true << true;
    QTest::newRow("expanded") << VeskState::expanded << false << true;
    // Pinned open, clicks go to the content.
    QTest::newRow("expanded, pinned") << VeskState::expanded << true << false;
}

void VeskInteractionTest::primaryClicks()
{
    QFETCH(VeskState, state);
    QFETCH(bool, pinned);
    QFETCH(bool, captured);

    VeskFixture f;
    f.start(VeskState::compact);
    if (state != VeskState::compact) {
        state == VeskState::hidden ? f.vesk->hide() : f.vesk->expand(1);
        f.settle();
    }
    f.vesk->setStaysExpandedOnHoverExit(pinned);
    int taps = 0;
    f.vesk->setOnChromeTap([&] { ++taps; });

    // The rules the panel was handed at set-up.
    QVERIFY(f.panel.capturesPrimaryClick && f.panel.onPrimaryClick);
    QCOMPARE(f.panel.capturesPrimaryClick(), captured);
    QCOMPARE(f.vesk->capturesPrimaryClick(), captured);
    f.panel.onPrimaryClick();
    QCOMPARE(taps, captured ? 1 : 0);

    // Without a tap callback, a captured click does nothing.
    f.vesk->setOnChromeTap({});
    f.panel.onPrimaryClick();
}

void VeskInteractionTest::clickRulesHoldTheSurfaceWeakly()
{
    VeskFixture f;
    f.start(VeskState::compact);
    const auto captures = f.panel.capturesPrimaryClick;
    const auto click = f.panel.onPrimaryClick;
    QVERIFY(captures());
    f.vesk.reset();
    QVERIFY(!captures());
    click();
}

void VeskInteractionTest::interactionModeReachesThePanel()
{
    VeskFixture f;
    f.vesk->setPanelInteractionMode(VeskPanelInteractionMode::interactive);
    QVERIFY(f.panel.calls.isEmpty()); // no panel: only stored
    QCOMPARE(f.vesk->panelInteractionMode(), VeskPanelInteractionMode::interactive);

    f.start(VeskState::compact);
    f.vesk->reportChromeBounds(QRectF(606, 0, 300, 37));
    f.panel.interactiveBounds = QRectF();
    f.vesk->setPanelInteractionMode(VeskPanelInteractionMode::passive);
    QCOMPARE(f.panel.calls, QStringList{"mode passive"});
    QCOMPARE(f.panel.interactionMode, VeskPanelInteractionMode::passive);
    QCOMPARE(f.panel.interactiveBounds, grown(centred(300, 37))); // recomputed
}

QTEST_MAIN(VeskInteractionTest)
#include "VeskInteractionTest.moc"
