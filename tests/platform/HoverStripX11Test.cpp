// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11Fixture.h"

#include "panel/X11HoverStrip.h"
#include "xcb/XcbDisplay.h"

#include <QSignalSpy>
#include <QTest>

// The hover strip on the test session's X server with its window manager: the pointer coming
// onto it and moving off it, as XTest moves it, and a window beneath that gets its clicks again
// the moment the strip is down.
class HoverStripX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tellsThePointerComingAndLeavingAndTakesNothingOnceDown()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("needs the test session's X server");
        X11Fixture x11;
        QVERIFY(x11.isConnected());
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Beneath the strip");
        options.position = QPoint(200, 60);
        options.size = QSize(600, 300);
        options.printButtons = true;
        const xcb_window_t beneath = x11.startTestClient(options);
        QVERIFY(beneath != XCB_WINDOW_NONE);
        const QRect client = *x11.clientGeometry(beneath);

        const XcbDisplay display;
        X11HoverStrip strip(display);
        QVERIFY(strip.isAvailable());
        QSignalSpy entered(&strip, &HoverStrip::pointerEntered);
        QSignalSpy left(&strip, &HoverStrip::pointerLeft);
        const QRect place(client.x() + 100, client.y() + 20, 185, 28);
        x11.movePointerTo(place.center() + QPoint(0, 200));

        // Up over the window, above it: the pointer coming onto it is told, moving within it is not.
        strip.show(place);
        QVERIFY(x11.movePointerOnto(place.topLeft() + QPoint(10, 5), strip.window()));
        QTRY_COMPARE(entered.count(), 1);
        x11.movePointerTo(place.topLeft() + QPoint(150, 20));
        QCOMPARE(x11.windowUnderPointer(), strip.window());
        x11.movePointerTo(place.center() + QPoint(0, 200));
        QTRY_COMPARE(left.count(), 1);
        QCOMPARE(entered.count(), 1);

        // Coming up under a pointer that stands still is the pointer coming too.
        x11.movePointerTo(place.center());
        strip.hide();
        strip.show(place);
        QTRY_COMPARE(entered.count(), 2);

        // Down: a click where it stood reaches the window beneath, and nothing more is told.
        strip.hide();
        QVERIFY(x11.movePointerOnto(place.center(), beneath));
        x11.clickAt(place.center());
        QVERIFY(X11Fixture::waitFor([&] { return !x11.printedLines(beneath).isEmpty(); }));
        QCOMPARE(x11.printedLines(beneath).constFirst(),
                 QStringLiteral("button 1 %1 %2").arg(place.center().x() - client.x()).arg(place.center().y() - client.y()));
        x11.movePointerTo(place.center() + QPoint(0, 200));
        // Served in order: any crossing of the strip's is on its socket once the server has done the move.
        x11.sync();
        QCoreApplication::processEvents();
        QCOMPARE(entered.count(), 2);
        QCOMPARE(left.count(), 1);
        QVERIFY(!strip.isShown());
    }
};

QTEST_GUILESS_MAIN(HoverStripX11Test)
#include "HoverStripX11Test.moc"
