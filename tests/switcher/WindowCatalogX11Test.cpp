// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeEventMonitors.h"
#include "ManualScheduler.h"
#include "WindowCatalogService.h"
#include "WindowControlling.h"
#include "WindowInteractionTracker.h"
#include "WindowManagerService.h"
#include "ScreensWindowControlling.h"
#include "X11Fixture.h"

#include "accessibility/X11Accessibility.h"
#include "screens/X11Screens.h"
#include "xcb/XcbDisplay.h"

#include <QScopeGuard>
#include <QTest>
#include <QWindow>

#include <xcb/xcb_icccm.h>

namespace
{

// Runs the window catalogue against a live X server: each test opens real windows, refreshes the
// catalogue, picks a window's entry by its X id and checks the entry or the effect of an action on
// it. The catalogue and the fixture watch the server over separate connections, and the window
// manager answers in its own time, so expectations about its work poll with waitFor. An entry is a
// copy from the last refresh, so a test refreshes again before relying on new state. The fixture,
// layers, tracker and catalogue are rebuilt for every test; the display connection is shared by
// all.
std::optional<WindowCatalogItem> itemOf(const QList<WindowCatalogItem> &items, xcb_window_t window)
{
    for (const WindowCatalogItem &item : items) {
        if (item.identity.windowNumber == qint64(window))
            return item;
    }
    return std::nullopt;
}
} // namespace

// The catalogue over the real accessibility layer, against test clients and xterm under openbox
// on the session's two monitors; what it did is read back through the fixture's own connection.
class WindowCatalogX11Test : public QObject
{
    Q_OBJECT

    std::unique_ptr<X11Fixture> m_x11;
    // Declared ahead of the layers built on it, so that it outlives them: members are destroyed in
    // reverse order of declaration.
    XcbDisplay m_display;
    std::unique_ptr<X11Accessibility> m_ax;
    std::unique_ptr<X11Screens> m_screens;
    std::unique_ptr<ScreensWindowControlling> m_windowManager;
    // No test drives this or the scheduler; they are here because the tracker cannot be built
    // without them.
    FakeEventMonitors m_monitors;
    ManualScheduler m_scheduler;
    std::unique_ptr<WindowInteractionTracker> m_tracker;
    // Declared last because it is built from the layers and the tracker above, and so has to be
    // destroyed before them.
    std::unique_ptr<WindowCatalogService> m_catalog;

    // The position is in X root coordinates, counted from the top left, so x 2100 lands on the
    // second monitor. Callers check the returned id for zero before using it.
    xcb_window_t start(const QString &title, QPoint position, const QString &type = QStringLiteral("normal"),
                       const QString &className = QStringLiteral("TavikTestClient"))
    {
        X11Fixture::TestClientOptions options;
        options.title = title;
        options.position = position;
        options.size = QSize(400, 300);
        options.type = type;
        options.className = className;
        return m_x11->startTestClient(options);
    }

    //! The outer frame in global coordinates (the primary monitor's top is 1080).
    Rect globalFrame(xcb_window_t window) const
    {
        // X counts y downwards from the top, Rect upwards from the primary monitor's bottom, so
        // the bottom edge becomes the origin. An outer frame at y 100 that is 320 high gives 1080
        // - 100 - 320 = 660. The window must still exist, since the result is dereferenced
        // directly.
        const QRect frame = *m_x11->frame(window);
        return Rect(frame.x(), 1080 - frame.y() - frame.height(), frame.width(), frame.height());
    }

    // Reads the property straight from the server on the fixture's connection, so the answer does
    // not depend on what the catalogue believes. A failed request or a missing property counts as
    // the state being off.
    bool stateHas(xcb_window_t window, const char *state) const
    {
        const xcb_atom_t wanted = m_x11->atom(state);
        auto *reply = xcb_get_property_reply(m_x11->connection(),
                                             xcb_get_property(m_x11->connection(), 0, window, m_x11->atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
                                             nullptr);
        bool found = false;
        if (reply) {
            const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
            // The value length is in bytes and an atom takes four, so 12 bytes mean three atoms.
            // The request asks for at most 64 of them.
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                found = found || atoms[i] == wanted;
            // xcb hands over replies allocated with malloc, so the caller frees them, and only
            // after the last use of the atoms, which lie inside the reply.
            std::free(reply);
        }
        return found;
    }

    // Gives nullopt when the property is missing, so a caller comparing with a number keeps
    // waiting instead of taking absence for zero.
    std::optional<uint32_t> rootCardinal(const char *property) const
    {
        auto *reply = xcb_get_property_reply(m_x11->connection(),
                                             xcb_get_property(m_x11->connection(), 0, m_x11->root(), m_x11->atom(property), XCB_ATOM_CARDINAL, 0, 1),
                                             nullptr);
        std::optional<uint32_t> value;
        // Exactly four bytes is one 32-bit value; a property that does not exist comes back with
        // length 0 and is left out here.
        if (reply && xcb_get_property_value_length(reply) == 4)
            value = *static_cast<const uint32_t *>(xcb_get_property_value(reply));
        std::free(reply);
        return value;
    }

    // Asks the window manager's client list, which a window enters once it is managed and leaves
    // once it is gone.
    bool isListed(xcb_window_t window) const
    {
        const auto clients = m_x11->clientList();
        return std::find(clients.begin(), clients.end(), window) != clients.end();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase() skips every test of the class, so no window is opened on a
        // developer's own desktop.
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("opens windows, so it runs only inside scripts/test-session");
    }

    void init()
    {
        // The order follows the constructor arguments: each object takes references to ones made
        // before it, and the catalogue, which needs nearly all of them, comes last.
        m_x11 = std::make_unique<X11Fixture>();
        m_ax = std::make_unique<X11Accessibility>(m_display);
        m_screens = std::make_unique<X11Screens>(m_display);
        m_windowManager = std::make_unique<ScreensWindowControlling>(*m_screens);
        m_tracker = std::make_unique<WindowInteractionTracker>(*m_ax, *m_screens, m_monitors, m_scheduler);
        // Windows whose class is in this set must not be listed; listsRealWindowsOnBothMonitors()
        // opens one with that class to prove it.
        m_catalog = std::make_unique<WindowCatalogService>(*m_ax, *m_screens, *m_windowManager, *m_tracker,
                                                           [] { return QSet<QString>{QStringLiteral("TavikIgnored")}; });
    }

    void cleanup()
    {
        // The users go before what they use: the catalogue refers to the tracker. The layers below
        // stay until the next init() replaces them.
        m_catalog.reset();
        m_tracker.reset();
        m_x11.reset();
    }

    void listsRealWindowsOnBothMonitors()
    {
        // A window of the test process itself, kept on the stack so that it is still open when the
        // catalogue is read.
        QWindow own;
        own.setTitle(QStringLiteral("Own window"));
        own.setGeometry(200, 600, 300, 200);
        own.show();
        const xcb_window_t left = start(QStringLiteral("Left ✓"), QPoint(100, 100));
        const xcb_window_t right = start(QStringLiteral("Right"), QPoint(2100, 150));
        const xcb_window_t dock = start(QStringLiteral("Dock"), QPoint(600, 600), QStringLiteral("dock"));
        const xcb_window_t utility = start(QStringLiteral("Utility"), QPoint(700, 600), QStringLiteral("utility"));
        const xcb_window_t ignored = start(QStringLiteral("Ignored"), QPoint(800, 600), QStringLiteral("normal"), QStringLiteral("TavikIgnored"));
        const xcb_window_t terminal = m_x11->startXterm({QStringLiteral("-T"), QStringLiteral("Terminal")});
        QVERIFY(left && right && dock && utility && ignored && terminal);
        // Without this wait the window might not be on screen yet, and its absence from the list
        // would prove nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&own));
        // An icon as a client sets it: 16 × 16 pictures, opaque green.
        std::vector<uint32_t> icon{16, 16};
        // The property holds width, height and then one ARGB value per pixel: 2 + 16 × 16 = 258
        // values. 0xff20a040 is full alpha, red 0x20, green 0xa0, blue 0x40.
        icon.insert(icon.end(), 256, 0xff20a040);
        xcb_change_property(m_x11->connection(), XCB_PROP_MODE_REPLACE, left, m_x11->atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32,
                            uint32_t(icon.size()), icon.data());
        // Makes sure the server has the icon before the catalogue asks for it over its other
        // connection.
        m_x11->sync();

        m_catalog->refresh();
        const QList<WindowCatalogItem> items = m_catalog->items();
        const auto leftItem = itemOf(items, left);
        const auto rightItem = itemOf(items, right);
        const auto terminalItem = itemOf(items, terminal);
        QVERIFY(leftItem && rightItem && terminalItem);
        QCOMPARE(leftItem->title, QStringLiteral("Left ✓"));
        // The identifier listed for an X client is the class name that start() gave it.
        QCOMPARE(leftItem->bundleIdentifier, QStringLiteral("TavikTestClient"));
        QCOMPARE(leftItem->frame, globalFrame(left));
        QCOMPARE(rightItem->frame, globalFrame(right));
        QCOMPARE(terminalItem->frame, globalFrame(terminal));
        QCOMPARE(terminalItem->title, QStringLiteral("Terminal"));
        const QList<DisplayGeometry> displays = m_windowManager->currentDisplays();
        QCOMPARE(displays.size(), 2);
        // Left opened at x 100 and Right at x 2100, so they must fall on the first and second
        // display in this order.
        QCOMPARE(leftItem->displayID, displays[0].id);
        QCOMPARE(rightItem->displayID, displays[1].id);
        QVERIFY(!leftItem->isMinimized && !leftItem->isFullScreen && !leftItem->isHidden);
        QVERIFY(leftItem->icon);
        // The 16 × 16 picture comes out at 64 × 64. As it is one flat colour, the centre pixel is
        // the same however it was scaled.
        QCOMPARE(leftItem->icon->size(), QSize(64, 64));
        QCOMPARE(QColor(leftItem->icon->pixel(32, 32)), QColor(0x20, 0xa0, 0x40));
        // openbox gives a window without an icon a picture of its own.
        QVERIFY(!rightItem->icon || QColor(rightItem->icon->pixel(32, 32)) != QColor(0x20, 0xa0, 0x40));
        // The latest window is in front.
        const auto position = [&](xcb_window_t window) {
            // The index in the list, or items.size() for a window that is not listed.
            return std::find_if(items.begin(), items.end(), [&](const WindowCatalogItem &i) { return i.identity.windowNumber == qint64(window); }) - items.begin();
        };
        QVERIFY(position(terminal) < position(left));
        // Four reasons to be left out: the dock type, the utility type, an ignored class, and
        // belonging to this process.
        for (const xcb_window_t excluded : {dock, utility, ignored, xcb_window_t(own.winId())})
            QVERIFY(!itemOf(items, excluded));
        // The check by id would miss the own window if it were listed under another number, so the
        // title is checked too.
        for (const WindowCatalogItem &item : items)
            QVERIFY(item.title != QLatin1String("Own window"));
    }

    void focusMakesTheWindowActiveAndFirst()
    {
        const xcb_window_t first = start(QStringLiteral("First"), QPoint(100, 100));
        // Started last, so it lies in front and the focus action has real work to do on the first
        // window.
        const xcb_window_t second = start(QStringLiteral("Second"), QPoint(2100, 100));
        QVERIFY(first && second);
        m_catalog->refresh();
        const auto item = itemOf(m_catalog->items(), first);
        QVERIFY(item);
        QVERIFY(m_catalog->perform(WindowCatalogAction::focus, *item));
        // The layer saw it active before answering; openbox may yet handle a focus event of the window
        // started a moment ago and hand the focus back to this one after it.
        QVERIFY(X11Fixture::waitFor([&] { return m_x11->activeWindow() == first; }));
        QVERIFY(m_x11->isStackedAbove(first, second));
        // A successful focus is also recorded as an interaction, although no input event took
        // place.
        QCOMPARE(m_tracker->lastInteraction()->windowNumber, qint64(first));
        m_catalog->refresh();
        QCOMPARE(m_catalog->items().first().identity.windowNumber, qint64(first));
    }

    void minimiseFullScreenAndBack()
    {
        const xcb_window_t window = start(QStringLiteral("Shifting"), QPoint(100, 100));
        QVERIFY(window);
        m_catalog->refresh();
        auto item = itemOf(m_catalog->items(), window);
        QVERIFY(item);
        QVERIFY(m_catalog->perform(WindowCatalogAction::minimize, *item));
        // openbox moves the focus off a minimised window some time after unmapping it; focusing it again
        // before then would race that move.
        QVERIFY(X11Fixture::waitFor([&] { return !m_x11->isViewable(window) && m_x11->activeWindow() != window; }));
        // The catalogue's connection learns of a change from its own events, which may come a moment after
        // this connection's: read until it has.
        const auto readUntil = [&](const std::function<bool(const WindowCatalogItem &)> &holds) {
            return X11Fixture::waitFor([&] {
                m_catalog->refresh();
                item = itemOf(m_catalog->items(), window);
                return item && holds(*item);
            });
        };
        QVERIFY(readUntil([](const WindowCatalogItem &i) { return i.isMinimized; }));
        // Focus un-minimises first.
        QVERIFY(m_catalog->perform(WindowCatalogAction::focus, *item));
        // Checked without waiting: the window has to be mapped again by the time perform()
        // returns.
        QVERIFY(m_x11->isViewable(window));
        QVERIFY(X11Fixture::waitFor([&] { return m_x11->activeWindow() == window; }));

        m_catalog->refresh();
        item = itemOf(m_catalog->items(), window);
        QVERIFY(m_catalog->perform(WindowCatalogAction::toggleFullScreen, *item));
        QVERIFY(X11Fixture::waitFor([&] { return stateHas(window, "_NET_WM_STATE_FULLSCREEN"); }));
        // The second toggle is thus handed an entry that already says full screen.
        QVERIFY(readUntil([](const WindowCatalogItem &i) { return i.isFullScreen; }));
        QVERIFY(m_catalog->perform(WindowCatalogAction::toggleFullScreen, *item));
        QVERIFY(X11Fixture::waitFor([&] { return !stateHas(window, "_NET_WM_STATE_FULLSCREEN"); }));
    }

    void windowOnAnotherDesktopListsAsMinimised()
    {
        // The session has one desktop: a second one for this test, taken away again whatever happens.
        m_x11->sendToRoot(m_x11->root(), "_NET_NUMBER_OF_DESKTOPS", {2, 0, 0, 0, 0});
        // Set up before the first QVERIFY, because a failing QVERIFY returns from the function at
        // once.
        const auto oneDesktopAgain = qScopeGuard([this] {
            // Back to the first desktop before the second is removed. The wait below keeps the
            // next test from starting with two.
            m_x11->sendToRoot(m_x11->root(), "_NET_CURRENT_DESKTOP", {0, 0, 0, 0, 0});
            m_x11->sendToRoot(m_x11->root(), "_NET_NUMBER_OF_DESKTOPS", {1, 0, 0, 0, 0});
            X11Fixture::waitFor([&] { return rootCardinal("_NET_NUMBER_OF_DESKTOPS") == 1u; });
        });
        QVERIFY(X11Fixture::waitFor([&] { return rootCardinal("_NET_NUMBER_OF_DESKTOPS") == 2u; }));
        const xcb_window_t here = start(QStringLiteral("Here"), QPoint(100, 100));
        const xcb_window_t away = start(QStringLiteral("Away"), QPoint(600, 100));
        QVERIFY(here && away);
        // Desktops count from 0, so 1 is the second; the 2 is the source indication for a pager,
        // meaning a direct request of the user.
        m_x11->sendToRoot(away, "_NET_WM_DESKTOP", {1, 2, 0, 0, 0});
        QVERIFY(X11Fixture::waitFor([&] { return !m_x11->isViewable(away); }));

        m_catalog->refresh();
        const auto item = itemOf(m_catalog->items(), away);
        QVERIFY(item);
        QVERIFY(item->isMinimized);
        QCOMPARE(item->title, QStringLiteral("Away"));
        // The window left on the current desktop is the counterpart: being listed alone does not
        // make an entry minimised.
        QVERIFY(!itemOf(m_catalog->items(), here)->isMinimized);
        // Focusing it takes the user to its desktop.
        QVERIFY(m_catalog->perform(WindowCatalogAction::focus, *item));
        QVERIFY(X11Fixture::waitFor([&] { return m_x11->activeWindow() == away; }));
        // Index 1, the desktop the window was sent to.
        QCOMPARE(rootCardinal("_NET_CURRENT_DESKTOP"), std::optional<uint32_t>(1));
    }

    void closeAndQuit()
    {
        const xcb_window_t client = start(QStringLiteral("Closing"), QPoint(100, 100));
        const xcb_window_t terminal = m_x11->startXterm({QStringLiteral("-T"), QStringLiteral("Quitting")});
        QVERIFY(client && terminal);
        m_catalog->refresh();
        // These copies are kept past the end of their windows, to be used again for the last two
        // checks.
        const auto clientItem = itemOf(m_catalog->items(), client);
        const auto terminalItem = itemOf(m_catalog->items(), terminal);
        QVERIFY(clientItem && terminalItem);
        QVERIFY(m_catalog->perform(WindowCatalogAction::close, *clientItem));
        QVERIFY(X11Fixture::waitFor([&] { return !isListed(client); }));
        QVERIFY(m_catalog->perform(WindowCatalogAction::quit, *terminalItem));
        QVERIFY(X11Fixture::waitFor([&] { return !isListed(terminal); }));
        // Gone: nothing more to do to either.
        QVERIFY(!m_catalog->perform(WindowCatalogAction::close, *clientItem));
        // An action on a stale entry has to report failure rather than success.
        QVERIFY(!m_catalog->perform(WindowCatalogAction::quit, *terminalItem));
    }

    void windowThatRefusesFocusGivesFalse()
    {
        const xcb_window_t parent = start(QStringLiteral("Blocked"), QPoint(100, 100));
        const xcb_window_t other = start(QStringLiteral("Other"), QPoint(600, 100));
        QVERIFY(parent && other);
        // A modal dialog of the window (made here, so it is none of the catalogue's) takes every
        // request to activate or raise its parent: the window manager never shows the parent in front.
        xcb_connection_t *c = m_x11->connection();
        // The id is chosen on the client's side, so the properties below can be sent without
        // waiting for the window to be created.
        const xcb_window_t dialog = xcb_generate_id(c);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, dialog, m_x11->root(), 150, 150, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        // Both the parent and the modal state are set before mapping, since the window manager
        // reads them when it takes the window on.
        xcb_icccm_set_wm_transient_for(c, dialog, parent);
        const xcb_atom_t modal = m_x11->atom("_NET_WM_STATE_MODAL");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, dialog, m_x11->atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &modal);
        xcb_map_window(c, dialog);
        m_x11->sync();
        // Only once the dialog is managed does it block its parent; focusing earlier could
        // succeed.
        QVERIFY(X11Fixture::waitFor([&] { return isListed(dialog); }));
        m_catalog->refresh();
        const auto item = itemOf(m_catalog->items(), parent);
        QVERIFY(item);
        QVERIFY(!m_catalog->perform(WindowCatalogAction::focus, *item));
        QVERIFY(m_x11->activeWindow() != parent);
        // A refused focus must leave no trace, neither in the recent windows nor in the tracker.
        // Both started out fresh in init(), so empty is the right expectation.
        QVERIFY(m_catalog->recentWindowIDs().isEmpty());
        QCOMPARE(m_tracker->lastInteraction(), std::nullopt);
        xcb_destroy_window(c, dialog);
        m_x11->sync();
    }
};

// This main sets up a GUI application, which the QWindow in the first test needs.
QTEST_MAIN(WindowCatalogX11Test)
#include "WindowCatalogX11Test.moc"
