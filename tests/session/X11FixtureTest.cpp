// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11Fixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <xcb/xcb_icccm.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr QRect primaryMonitor(0, 0, 1920, 1080);
constexpr QRect secondaryMonitor(1920, 0, 1280, 1024);

//! The window manager's top-level window holding \a window, with its border: the real frame.
std::optional<QRect> topLevelRect(xcb_connection_t *connection, xcb_window_t root,
                                  xcb_window_t window)
{
    for (;;) {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr),
            &std::free);
        if (!tree)
            return std::nullopt;
        if (tree->parent == root)
            break;
        window = tree->parent;
    }
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
        &std::free);
    if (!geometry)
        return std::nullopt;
    const int border = geometry->border_width;
    return QRect(geometry->x, geometry->y, geometry->width + 2 * border,
                 geometry->height + 2 * border);
}

} // namespace

Q_DECLARE_METATYPE(X11Fixture::TestClientOptions)

// The fixture against the session's real X server and openbox: frames, hints and monitors.
class X11FixtureTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("opens windows, so it runs only inside scripts/test-session");
    }

    void xtermFrameIncludesDecorations()
    {
        X11Fixture x11;
        QVERIFY(x11.isConnected());
        const xcb_window_t window = x11.startXterm();
        QVERIFY(window != XCB_WINDOW_NONE);
        QCOMPARE(x11.title(window), QStringLiteral("xterm"));

        const auto client = x11.clientGeometry(window);
        const auto extents = x11.frameExtents(window);
        const auto frame = x11.frame(window);
        QVERIFY(client && extents && frame);
        QVERIFY2(extents->top() > 0, "openbox draws a title bar above the client");
        QVERIFY(frame->contains(*client));
        QVERIFY(frame->height() > client->height());
        // The frame read from the extents is the window manager's real frame window.
        QCOMPARE(topLevelRect(x11.connection(), x11.root(), window), frame);
        // New windows land on the primary monitor and take the focus.
        QVERIFY(primaryMonitor.contains(*frame));
        QVERIFY(X11Fixture::waitFor([&] { return x11.activeWindow() == window; }));

        // A terminal resizes in character cells.
        const auto hints = x11.normalHints(window);
        QVERIFY(hints && hints->increment);
        QVERIFY(hints->increment->width() > 1 && hints->increment->height() > 1);
    }

    void testClientFrameAndHints_data()
    {
        QTest::addColumn<X11Fixture::TestClientOptions>("options");
        QTest::addColumn<QSize>("expectedSize");

        // Filled by assignment: g++ 12 warns on designated initializers that leave members out.
        X11Fixture::TestClientOptions plain;
        plain.title = "Plain client";
        plain.instance = "plain";
        plain.className = "TavikPlain";
        plain.size = QSize(400, 300);
        plain.position = QPoint(100, 120);
        QTest::newRow("plain") << plain << QSize(400, 300);

        // Off the increment grid: openbox rounds the size down onto it.
        X11Fixture::TestClientOptions hinted;
        hinted.title = "Hinted client";
        hinted.instance = "hinted";
        hinted.className = "TavikHinted";
        hinted.size = QSize(409, 315);
        hinted.position = QPoint(300, 200);
        hinted.minSize = QSize(104, 86);
        hinted.maxSize = QSize(804, 606);
        hinted.increment = QSize(10, 20);
        hinted.baseSize = QSize(4, 6);
        QTest::newRow("hinted") << hinted << QSize(404, 306);

        X11Fixture::TestClientOptions noPid;
        noPid.title = "Client without pid ✓";
        noPid.instance = "nopid";
        noPid.className = "TavikNoPid";
        noPid.size = QSize(320, 240);
        noPid.position = QPoint(2000, 50);
        noPid.setPid = false;
        QTest::newRow("on the second monitor, no pid") << noPid << QSize(320, 240);
    }

    void testClientFrameAndHints()
    {
        QFETCH(X11Fixture::TestClientOptions, options);
        QFETCH(QSize, expectedSize);
        X11Fixture x11;
        const xcb_window_t window = x11.startTestClient(options);
        QVERIFY(window != XCB_WINDOW_NONE);

        QCOMPARE(x11.title(window), options.title);
        xcb_icccm_get_wm_class_reply_t wmClass{};
        QVERIFY(xcb_icccm_get_wm_class_reply(
            x11.connection(), xcb_icccm_get_wm_class(x11.connection(), window), &wmClass, nullptr));
        const QString instance = QString::fromLatin1(wmClass.instance_name);
        const QString className = QString::fromLatin1(wmClass.class_name);
        xcb_icccm_get_wm_class_reply_wipe(&wmClass);
        QCOMPARE(instance, options.instance);
        QCOMPARE(className, options.className);

        // A user-specified position places the outer frame's top-left corner there.
        const auto frame = x11.frame(window);
        QVERIFY(frame);
        QCOMPARE(frame->topLeft(), *options.position);
        QCOMPARE(x11.clientGeometry(window)->size(), expectedSize);
        QCOMPARE(topLevelRect(x11.connection(), x11.root(), window), frame);

        const auto hints = x11.normalHints(window);
        QVERIFY(hints);
        QVERIFY(hints->userPosition && hints->userSize);
        QCOMPARE(hints->minSize, options.minSize);
        QCOMPARE(hints->maxSize, options.maxSize);
        QCOMPARE(hints->increment, options.increment);
        QCOMPARE(hints->baseSize, options.baseSize);
    }

    void windowTypeReachesTheWindowManager_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("decorated");
        QTest::newRow("normal") << "normal" << true;
        QTest::newRow("dialog") << "dialog" << true;
        QTest::newRow("utility") << "utility" << true;
        QTest::newRow("dock") << "dock" << false;
        QTest::newRow("splash") << "splash" << false;
    }

    void windowTypeReachesTheWindowManager()
    {
        QFETCH(QString, type);
        QFETCH(bool, decorated);
        X11Fixture x11;
        X11Fixture::TestClientOptions options;
        options.title = "Typed " + type;
        options.position = QPoint(40, 40);
        options.type = type;
        const xcb_window_t window = x11.startTestClient(options);
        QVERIFY(window != XCB_WINDOW_NONE);
        const auto extents = x11.frameExtents(window);
        QVERIFY(extents);
        QCOMPARE(!extents->isNull(), decorated);
    }

    void clientsGoWithTheFixture()
    {
        xcb_window_t window = XCB_WINDOW_NONE;
        {
            X11Fixture x11;
            X11Fixture::TestClientOptions options;
            options.title = "Short-lived";
            window = x11.startTestClient(options);
            QVERIFY(window != XCB_WINDOW_NONE);
        }
        X11Fixture observer;
        QVERIFY(X11Fixture::waitFor([&] {
            const auto clients = observer.clientList();
            return std::find(clients.begin(), clients.end(), window) == clients.end();
        }));
    }

    // The window manager holds no key grab on Alt+Tab, so the app's switcher can take it.
    void altTabIsFree()
    {
        X11Fixture x11;
        std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(
            xcb_key_symbols_alloc(x11.connection()), &xcb_key_symbols_free);
        std::unique_ptr<xcb_keycode_t, decltype(&std::free)> codes(
            xcb_key_symbols_get_keycode(symbols.get(), 0xff09 /* XK_Tab */), &std::free);
        QVERIFY(codes && codes.get()[0] != XCB_NO_SYMBOL);
        const xcb_keycode_t tab = codes.get()[0];
        std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(x11.connection(),
                              xcb_grab_key_checked(x11.connection(), 1, x11.root(),
                                                   XCB_MOD_MASK_1, tab, XCB_GRAB_MODE_ASYNC,
                                                   XCB_GRAB_MODE_ASYNC)),
            &std::free);
        QVERIFY2(!error, "another client already grabs Alt+Tab");
        xcb_ungrab_key(x11.connection(), tab, x11.root(), XCB_MOD_MASK_1);
        xcb_flush(x11.connection());
    }

    void sessionHasTwoMonitors()
    {
        X11Fixture x11;
        const QList<X11Fixture::Monitor> expected = {
            {"primary", primaryMonitor, true},
            {"secondary", secondaryMonitor, false},
        };
        QCOMPARE(x11.monitors(), expected);

        const QList<QScreen *> screens = QGuiApplication::screens();
        QCOMPARE(screens.size(), 2);
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), primaryMonitor);
        QList<QRect> geometries;
        for (const QScreen *screen : screens)
            geometries << screen->geometry();
        std::sort(geometries.begin(), geometries.end(),
                  [](QRect a, QRect b) { return a.x() < b.x(); });
        QCOMPARE(geometries, QList<QRect>({primaryMonitor, secondaryMonitor}));
    }
};

QTEST_MAIN(X11FixtureTest)
#include "X11FixtureTest.moc"
