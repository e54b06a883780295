// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11Fixture.h"

#include "accessibility/X11Accessibility.h"
#include "xcb/XcbDisplay.h"

#include <QSignalSpy>
#include <QTest>

// The accessibility layer's watch of launches, quits, hides and unhides, against test clients
// under openbox; the changes are made through the fixture's own connection.
class ApplicationsChangedX11Test : public QObject
{
    Q_OBJECT

    std::unique_ptr<X11Fixture> m_x11;

    // Each client is 400 × 300, so the test's positions put the first at x 40 to 440 and the
    // second from x 500, side by side without overlap. Failure comes back as XCB_WINDOW_NONE,
    // which the caller has to check.
    xcb_window_t start(const QString &title, QPoint position)
    {
        X11Fixture::TestClientOptions options;
        options.title = title;
        options.position = position;
        options.size = QSize(400, 300);
        return m_x11->startTestClient(options);
    }

    // Asks the server for _NET_WM_STATE on the fixture's connection, so the answer does not depend
    // on what the accessibility layer believes.
    bool isHidden(xcb_window_t window) const
    {
        const xcb_atom_t hidden = m_x11->atom("_NET_WM_STATE_HIDDEN");
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_x11->connection(), xcb_get_property(m_x11->connection(), 0, window, m_x11->atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr);
        // No reply, as for a window that no longer exists, counts as not hidden.
        if (!reply)
            return false;
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        // The length is in bytes and an atom takes four, so 8 bytes are two atoms. An empty
        // property gives an empty range and so false.
        const bool found = std::find(atoms, atoms + xcb_get_property_value_length(reply) / 4, hidden) != atoms + xcb_get_property_value_length(reply) / 4;
        // The atoms point into the reply, so it is freed only once the search is over; xcb leaves
        // that to the caller.
        std::free(reply);
        return found;
    }

private Q_SLOTS:
    void init()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("opens windows, so it runs only inside scripts/test-session");
        m_x11 = std::make_unique<X11Fixture>();
        QVERIFY(m_x11->isConnected());
    }
    void cleanup() { m_x11.reset(); }

    void launchHideUnhideAndQuit()
    {
        X11Accessibility ax{XcbDisplay()};
        QVERIFY(ax.isConnected());
        // The spy has to listen before the first client starts, or that launch could go uncounted.
        QSignalSpy changes(&ax, &Accessibility::applicationsChanged);

        const xcb_window_t first = start(QStringLiteral("Watched One"), QPoint(40, 60));
        QVERIFY(first != XCB_WINDOW_NONE);
        QVERIFY2(X11Fixture::waitFor([&] { return changes.size() >= 1; }), "first launch");
        const xcb_window_t second = start(QStringLiteral("Watched Two"), QPoint(500, 60));
        QVERIFY(second != XCB_WINDOW_NONE);
        QVERIFY2(X11Fixture::waitFor([&] { return changes.size() >= 2; }), "second launch");

        // Activation and restacking alone are no change of the set: only the hide after it counts.
        qsizetype before = changes.size();
        m_x11->sendToRoot(first, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0, 0, 0});
        QVERIFY(X11Fixture::waitFor([&] { return m_x11->activeWindow() == first; }));
        m_x11->sendToRoot(second, "WM_CHANGE_STATE", {3 /* IconicState */, 0, 0, 0, 0});
        // The window state and the signal reach the test by different connections in no fixed
        // order, so each gets its own wait.
        QVERIFY(X11Fixture::waitFor([&] { return isHidden(second); }));
        QVERIFY2(X11Fixture::waitFor([&] { return changes.size() > before; }), "hide");
        // Exactly one more since before the activation: a signal for the activation or the
        // restacking would make it two.
        QCOMPARE(changes.size(), before + 1);

        // Shown again.
        before = changes.size();
        m_x11->sendToRoot(second, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0, 0, 0});
        QVERIFY(X11Fixture::waitFor([&] { return !isHidden(second); }));
        QVERIFY2(X11Fixture::waitFor([&] { return changes.size() > before; }), "unhide");

        // Both quit.
        before = changes.size();
        // Both clients stop in one step, so one signal or more is accepted.
        m_x11->stopClients();
        QVERIFY2(X11Fixture::waitFor([&] { return changes.size() > before; }), "quit");
    }
};

QTEST_MAIN(ApplicationsChangedX11Test)
#include "ApplicationsChangedX11Test.moc"
