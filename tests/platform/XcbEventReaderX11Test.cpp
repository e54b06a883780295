// SPDX-License-Identifier: GPL-3.0-or-later
#include "xcb/XcbConnection.h"
#include "xcb/XcbDisplay.h"
#include "xcb/XcbEventReader.h"
#include "xcb/XcbReply.h"

#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
//! A window of the reading connection with its property changes selected, and a second
//! connection that changes them.
struct Watched {
    XcbDisplay display;
    std::shared_ptr<XcbConnection> reading = display.openConnection();
    std::shared_ptr<XcbConnection> other = display.openConnection();
    xcb_window_t window = XCB_WINDOW_NONE;
    std::vector<xcb_window_t> changed;

    Watched()
    {
        window = xcb_generate_id(reading->get());
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(reading->get(), XCB_COPY_FROM_PARENT, window, reading->root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        roundTrip(reading->get());
    }

    static void roundTrip(xcb_connection_t *connection)
    {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }

    //! Changes the window's name from the other connection; returns once the server has sent the notice.
    void changeFromOutside() const
    {
        xcb_change_property(other->get(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 1, "x");
        roundTrip(other->get());
    }

    XcbEventReader::Handler handler()
    {
        return [this](const xcb_generic_event_t &event) {
            if ((event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
                changed.push_back(reinterpret_cast<const xcb_property_notify_event_t &>(event).window);
        };
    }
};
} // namespace

class XcbEventReaderX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("needs the test session's X server");
    }

    void eventsComeFromTheSocketAndFromXcbsQueue()
    {
        Watched watched;
        int passes = 0;
        XcbEventReader reader(watched.reading->get(), watched.handler(), [&passes] { ++passes; });

        // Arriving on the socket.
        watched.changeFromOutside();
        QTRY_COMPARE(watched.changed, std::vector<xcb_window_t>{watched.window});
        QCOMPARE(passes, 1);

        // Read with a reply the connection waited for: the socket then shows nothing, and
        // nothing else comes after it.
        watched.changeFromOutside();
        Watched::roundTrip(watched.reading->get());
        QTRY_COMPARE(watched.changed.size(), size_t(2));

        // Left where they are while disabled, read once enabled again.
        reader.setEnabled(false);
        watched.changeFromOutside();
        Watched::roundTrip(watched.reading->get());
        watched.changeFromOutside();
        QTest::qWait(50);
        QCOMPARE(watched.changed.size(), size_t(2));
        reader.setEnabled(true);
        QTRY_COMPARE(watched.changed.size(), size_t(4));
    }

    void aBrokenConnectionIsToldOnceAndStopsTheReader()
    {
        Watched watched;
        XcbEventReader reader(watched.reading->get(), watched.handler());
        QSignalSpy broken(&reader, &XcbEventReader::connectionBroken);
        // The server closes the connection of the client that made the window.
        xcb_kill_client(watched.other->get(), watched.window);
        Watched::roundTrip(watched.other->get());
        QTRY_COMPARE(broken.size(), 1);
        QVERIFY(!reader.isEnabled());
        reader.setEnabled(true);
        QVERIFY(!reader.isEnabled());
        reader.read();
        QTest::qWait(50);
        QCOMPARE(broken.size(), 1);
    }
};

QTEST_GUILESS_MAIN(XcbEventReaderX11Test)
#include "XcbEventReaderX11Test.moc"
