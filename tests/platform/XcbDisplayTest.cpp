// SPDX-License-Identifier: GPL-3.0-or-later
#include "xcb/XcbConnection.h"
#include "xcb/XcbDisplay.h"

#include <QTest>

#include <xcb/res.h>

#include <cstdlib>

namespace
{
//! How many clients the server has, this connection among them.
int clientCount(xcb_connection_t *connection)
{
    xcb_res_query_clients_reply_t *reply = xcb_res_query_clients_reply(connection, xcb_res_query_clients(connection), nullptr);
    const int count = reply ? int(reply->num_clients) : -1;
    std::free(reply);
    return count;
}
} // namespace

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

    // The start opens the backends' connections ahead, on a thread of their own.
    void connectionsOpenedAheadAreHandedOutUntilClosed()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("needs the test session's X server");
        const XcbDisplay display;
        const std::shared_ptr<XcbConnection> counter = display.openConnection();
        const int before = clientCount(counter->get());
        QVERIFY(before > 0);

        XcbDisplay::openAhead({}, 2);
        const std::shared_ptr<XcbConnection> first = display.openConnection();
        QVERIFY(first->isConnected());
        // Both were opened, the second for a later caller.
        QTRY_COMPARE(clientCount(counter->get()), before + 2);

        // One nobody took is closed; the next caller opens its own.
        XcbDisplay::closeAhead();
        QTRY_COMPARE(clientCount(counter->get()), before + 1);
        const std::shared_ptr<XcbConnection> own = display.openConnection();
        QVERIFY(own->isConnected());
        QCOMPARE(clientCount(counter->get()), before + 2);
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
