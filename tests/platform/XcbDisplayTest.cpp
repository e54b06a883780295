// SPDX-License-Identifier: GPL-3.0-or-later
#include "xcb/XcbConnection.h"
#include "xcb/XcbDisplay.h"

#include <QTest>

// The display every X11 backend is handed: the request-only ones share one connection, the
// event readers get connections of their own, and all of them reach the same server.
class XcbDisplayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backendsShareOneRequestConnectionAndOpenTheirOwn()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("needs the test session's X server");
        const XcbDisplay display;
        const XcbDisplay handedOn = display;
        const std::shared_ptr<XcbConnection> requests = display.requests();
        QVERIFY(requests->isConnected());
        QCOMPARE(handedOn.requests(), requests);

        const std::shared_ptr<XcbConnection> own = handedOn.openConnection();
        QVERIFY(own->isConnected());
        QVERIFY(own != requests);
        QVERIFY(own->get() != requests->get());
    }

    void connectionsGoWhereTheDisplayWasMade()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("needs the test session's X server");
        const XcbDisplay display;
        const QByteArray session = qgetenv("DISPLAY");
        // A display number no server listens on, set after the display was made.
        qputenv("DISPLAY", ":4093");
        const auto restore = qScopeGuard([&session] { qputenv("DISPLAY", session); });
        QCOMPARE(display.name(), session);
        QVERIFY(display.openConnection()->isConnected());
        QVERIFY(display.requests()->isConnected());
    }

    void aBrokenRequestConnectionIsMadeAnewForTheNextCaller()
    {
        const XcbDisplay nowhere(":4093");
        const std::shared_ptr<XcbConnection> first = nowhere.requests();
        QVERIFY(first->hasError());
        QVERIFY(nowhere.requests() != first);
        QVERIFY(nowhere.openConnection()->hasError());
    }
};

QTEST_GUILESS_MAIN(XcbDisplayTest)
#include "XcbDisplayTest.moc"
