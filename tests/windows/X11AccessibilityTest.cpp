// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibilityReaders.h"

#include "X11Fixture.h"

#include "accessibility/X11Accessibility.h"
#include "xcb/XcbDisplay.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>

using namespace AccessibilityReaders;

namespace
{
//! Another client watching the root for the activation requests that name one window.
class ActivationRequests
{
public:
    explicit ActivationRequests(xcb_window_t window)
        : m_window(window)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_ACTIVE_WINDOW";
        auto *reply = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        m_type = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
    }
    ~ActivationRequests() { xcb_disconnect(m_connection); }
    ActivationRequests(const ActivationRequests &) = delete;
    ActivationRequests &operator=(const ActivationRequests &) = delete;

    //! How many requests the server has passed on so far.
    int count()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message->type == m_type && message->window == m_window)
                ++m_count;
            std::free(event);
        }
        return m_count;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window;
    xcb_atom_t m_type = XCB_ATOM_NONE;
    int m_count = 0;
};
//! Two test clients side by side, the right one started last and in front; none when either failed.
std::optional<std::pair<xcb_window_t, xcb_window_t>> startSideBySide(X11Fixture &x11, X11Fixture::TestClientOptions options,
                                                                      const QString &leftTitle, const QString &rightTitle)
{
    options.title = leftTitle;
    options.position = QPoint(100, 100);
    const xcb_window_t left = x11.startTestClient(options);
    options.title = rightTitle;
    options.position = QPoint(700, 100);
    const xcb_window_t right = x11.startTestClient(options);
    if (left == XCB_WINDOW_NONE || right == XCB_WINDOW_NONE || !x11.turnTo(right))
        return std::nullopt;
    return std::pair(left, right);
}

} // namespace

// The accessibility layer against real windows under openbox, checked through the fixture.
class X11AccessibilityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("opens windows, so it runs only inside scripts/test-session");
    }

    void roleFollowsTheWindowType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("role");
        QTest::addColumn<qint64>("layer");
        QTest::newRow("normal") << "normal" << "AXWindow" << qint64(0);
        QTest::newRow("dialog") << "dialog" << "AXWindow" << qint64(0);
        QTest::newRow("utility") << "utility" << "AXUnknown" << qint64(3);
        QTest::newRow("dock") << "dock" << "AXUnknown" << qint64(20);
    }

    void roleFollowsTheWindowType()
    {
        QFETCH(QString, type);
        QFETCH(QString, role);
        QFETCH(qint64, layer);
        X11Fixture x11;
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Typed ✓ ") + type;
        options.type = type;
        options.position = QPoint(60, 80);
        const xcb_window_t window = x11.startTestClient(options);
        QVERIFY(window != XCB_WINDOW_NONE);
        X11Accessibility ax{XcbDisplay()};
        const auto list = ax.windowList();
        QVERIFY(list);
        const auto entry = std::find_if(list->begin(), list->end(), [&](const WindowListEntry &e) { return e.number == qint64(window); });
        QVERIFY(entry != list->end());
        QCOMPARE(entry->layer, std::optional(layer));
        QCOMPARE(entry->name, std::optional(options.title));
        QVERIFY(entry->ownerPID.has_value());

        const AXElement element{AXElement::Kind::window, qint32(*entry->ownerPID), window};
        QCOMPARE(axStringAttribute(ax, element, QStringLiteral("AXRole")), std::optional(role));
        QCOMPARE(axStringAttribute(ax, element, QStringLiteral("AXTitle")), std::optional(options.title));
        QCOMPARE(axBoolAttribute(ax, element, QStringLiteral("AXFullScreen")), std::optional(false));
        QCOMPARE(axBoolAttribute(ax, element, QStringLiteral("AXMinimized")), std::optional(false));
        // There is no enhanced user interface on X11.
        AXValue value;
        QCOMPARE(ax.copyAttributeValue(ax.createApplication(element.processIdentifier), QStringLiteral("AXEnhancedUserInterface"), value),
                 AXError::attributeUnsupported);
    }

    void applicationsAndTheirWindows()
    {
        X11Fixture x11;
        X11Fixture::TestClientOptions options;
        options.className = QStringLiteral("TavikPair");
        options.instance = QStringLiteral("pair");
        options.size = QSize(400, 300);
        const auto pair = startSideBySide(x11, options, QStringLiteral("Older"), QStringLiteral("Newer"));
        QVERIFY(pair);
        const auto [older, newer] = *pair;

        X11Accessibility ax{XcbDisplay()};
        QVERIFY(ax.isProcessTrusted());
        const auto front = ax.frontmostApplication();
        QVERIFY(front);
        QCOMPARE(front->bundleIdentifier, std::optional(QStringLiteral("TavikPair")));
        QVERIFY(front->isRegular);
        QCOMPARE(ax.runningApplication(front->processIdentifier), front);

        const AXElement app = ax.createApplication(front->processIdentifier);
        const auto focused = copyElementAttribute(ax, app, QStringLiteral("AXFocusedWindow"));
        QVERIFY(focused);
        QCOMPARE(focused->window, quint64(newer));

        // The outer frame, decorations included, relative to the primary monitor.
        const auto position = copyPointAttribute(ax, *focused, QStringLiteral("AXPosition"));
        const auto size = copySizeAttribute(ax, *focused, QStringLiteral("AXSize"));
        QVERIFY(position && size);
        const QRect frame = *x11.frame(newer);
        QCOMPARE(*position, (Point{double(frame.x()), double(frame.y())}));
        QCOMPARE(*size, (Size{double(frame.width()), double(frame.height())}));
        QCOMPARE(ax.sizeIncrement(*focused), (Size{1, 1}));

        // A process without windows that no longer runs has no element.
        AXValue value;
        QCOMPARE(ax.copyAttributeValue(ax.createApplication(999999), QStringLiteral("AXWindows"), value), AXError::invalidUIElement);
        QCOMPARE(ax.runningApplication(999999), std::nullopt);
        // A window that has gone reads as an invalid element.
        x11.stopClients();
        QCOMPARE(ax.copyAttributeValue(*focused, QStringLiteral("AXRole"), value), AXError::invalidUIElement);
    }

    void focusingAsksOnceWhileTheWindowStaysActive_data()
    {
        QTest::addColumn<bool>("lostBetween");
        QTest::addColumn<int>("requests");
        QTest::newRow("stays active") << false << 1;
        // Another window took the focus between the two writes: the second asks again.
        QTest::newRow("lost in between") << true << 2;
    }

    void focusingAsksOnceWhileTheWindowStaysActive()
    {
        QFETCH(bool, lostBetween);
        QFETCH(int, requests);
        X11Fixture x11;
        const auto pair = startSideBySide(x11, {}, QStringLiteral("Focus target"), QStringLiteral("Focus other"));
        QVERIFY(pair);
        const auto [target, other] = *pair;

        ActivationRequests watch(target);
        X11Accessibility ax{XcbDisplay()};
        const AXElement element{AXElement::Kind::window, qint32(x11.pid(target)), target};
        // What is counted here is requests, not the window manager's speed: a busy one may take
        // longer than the second the layer waits by default.
        QCOMPARE(ax.setMessagingTimeout(element, 10), AXError::success);
        // Both writes in one turn of the loop, as the catalogue's focus makes them.
        QCOMPARE(ax.setAttributeValue(element, QStringLiteral("AXMain"), true), AXError::success);
        QCOMPARE(x11.activeWindow(), target);
        if (lostBetween) {
            x11.sendToRoot(other, "_NET_ACTIVE_WINDOW", {2, 0, 0, 0, 0});
            // Polled without running the loop, so the writes stay in one turn.
            QElapsedTimer waited;
            waited.start();
            while (x11.activeWindow() != other && waited.elapsed() < 10000)
                QThread::msleep(5);
            QCOMPARE(x11.activeWindow(), other);
        }
        QCOMPARE(ax.setAttributeValue(element, QStringLiteral("AXFocused"), true), AXError::success);
        QCOMPARE(x11.activeWindow(), target);
        QCOMPARE(watch.count(), requests);
    }

    void anActivationArrivingDuringAReadIsAnnounced()
    {
        X11Fixture x11;
        const auto pair = startSideBySide(x11, {}, QStringLiteral("Older"), QStringLiteral("Newer"));
        QVERIFY(pair);
        const auto [older, newer] = *pair;
        X11Accessibility ax{XcbDisplay()};
        QList<RunningApplication> activated;
        connect(&ax, &Accessibility::applicationActivated, this, [&](const RunningApplication &app) { activated.append(app); });

        // Another client holds the server while the layer waits for a title, and activates the
        // older window before letting go: the notice reaches the layer inside its wait.
        xcb_connection_t *other = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(other));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        const char name[] = "_NET_ACTIVE_WINDOW";
        auto *atom = xcb_intern_atom_reply(other, xcb_intern_atom(other, 0, sizeof name - 1, name), nullptr);
        QVERIFY(atom);
        const xcb_atom_t activeWindow = atom->atom;
        std::free(atom);
        xcb_grab_server(other);
        std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr)); // held from here
        std::thread holder([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            xcb_change_property(other, XCB_PROP_MODE_REPLACE, root, activeWindow, XCB_ATOM_WINDOW, 32, 1, &older);
            xcb_ungrab_server(other);
            xcb_flush(other);
        });
        const std::optional<QString> title = axStringAttribute(ax, AXElement{AXElement::Kind::window, 0, older}, QStringLiteral("AXTitle"));
        holder.join();
        QCOMPARE(title, std::optional(QStringLiteral("Older")));
        QTRY_VERIFY_WITH_TIMEOUT(!activated.isEmpty(), 5000);
        QCOMPARE(activated.last().processIdentifier, qint32(x11.pid(older)));
        xcb_disconnect(other);
    }

    void activationsAreAnnounced()
    {
        X11Fixture x11;
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("First");
        const xcb_window_t first = x11.startTestClient(options);
        QVERIFY(first != XCB_WINDOW_NONE);
        // Only the second activation is the one under test: let the first one settle before the
        // layer starts listening.
        QVERIFY(x11.turnTo(first));
        X11Accessibility ax{XcbDisplay()};
        QList<RunningApplication> activated;
        connect(&ax, &Accessibility::applicationActivated, this, [&](const RunningApplication &app) { activated.append(app); });
        options.title = QStringLiteral("Second");
        const xcb_window_t second = x11.startTestClient(options);
        QVERIFY(second != XCB_WINDOW_NONE);
        QVERIFY(x11.turnTo(second));
        QTRY_VERIFY_WITH_TIMEOUT(!activated.isEmpty() && activated.last() == ax.frontmostApplication(), 5000);
        QCOMPARE(activated.size(), 1);
    }
};

QTEST_MAIN(X11AccessibilityTest)
#include "X11AccessibilityTest.moc"
