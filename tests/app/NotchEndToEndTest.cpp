// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "DrivenApp.h"
#include "FakeMprisPlayer.h"
#include "NotchDrag.h"
#include "PrivateXdgFolders.h"
#include "RunProgram.h"
#include "ShelfItem.h"
#include "ShelfService.h"
#include "SilentPlayers.h"
#include "StoredShelfItem.h"
#include "XTestKeyboard.h"

#include "defaults/JsonFileDefaults.h"

#include <QFile>
#include <QFileInfo>
#include <QRegion>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <cstdlib>

using namespace std::chrono_literals;

namespace
{
//! The notch panel's window title, which is also its accessible name.
const QString shellName = QStringLiteral("tavik-notch-shell");
//! The primary monitor of the test session.
const QRect primary(0, 0, 1920, 1080);
const QByteArray stripName = QByteArrayLiteral("tavik-notch-hover-strip");

//! The strip standing in for the hidden notch among the root's windows, found by its name.
xcb_window_t findStrip(const X11Fixture &x11)
{
    xcb_connection_t *c = x11.connection();
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, x11.root()), nullptr);
    if (!tree)
        return XCB_WINDOW_NONE;
    xcb_window_t found = XCB_WINDOW_NONE;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_WINDOW_NONE; ++i) {
        xcb_get_property_reply_t *name = xcb_get_property_reply(
            c, xcb_get_property(c, false, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 16), nullptr);
        if (name && QByteArray(static_cast<const char *>(xcb_get_property_value(name)), xcb_get_property_value_length(name)) == stripName)
            found = children[i];
        std::free(name);
    }
    std::free(tree);
    return found;
}

//! Where \a window stands, in root coordinates.
QRect geometry(const X11Fixture &x11, xcb_window_t window)
{
    xcb_connection_t *c = x11.connection();
    xcb_get_geometry_reply_t *reply = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    const QRect rect = reply ? QRect(reply->x, reply->y, reply->width, reply->height) : QRect();
    std::free(reply);
    return rect;
}
} // namespace

// The running application past setup with the notch on: the notch rests at the top centre of
// the primary monitor, opens under the pointer, pins on a click and takes the keyboard, closes
// on Escape, and lets clicks beside it through, as a user's pointer and keys meet it; its
// dashboard button brings the one main window forward; a shelf tile's menu opens with and without
// the pointer, holds the pinned notch open, and what its Copy Path did shows in the notch; a folder
// dragged onto missing nearby sharing lands nowhere, under a notch drawn rounded; a player on the
// session bus is shown and driven in it, alone and beside three that never answer; hidden at
// rest, the pointer at the top centre brings it out.
class NotchEndToEndTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    static bool showing(const DrivenApp &driven, const QString &name)
    {
        const AtspiDriver::Element window = driven.notch();
        return window.isValid() && driven.atspi.find(window, QString(), name).isValid();
    }

    //! \a window's \a kind of shape, in root coordinates.
    static QList<QRect> shapeOnScreen(const DrivenApp &driven, xcb_window_t window, X11Fixture::ShapeKind kind)
    {
        const QPoint origin = driven.x11.clientGeometry(window).value_or(QRect()).topLeft();
        QList<QRect> rects = driven.x11.shape(window, kind);
        for (QRect &rect : rects)
            rect.translate(origin);
        return rects;
    }

    //! The one rectangle of \a window's input shape in root coordinates, or an empty one.
    static QRect inputShape(const DrivenApp &driven, xcb_window_t window)
    {
        const QList<QRect> rects = shapeOnScreen(driven, window, X11Fixture::ShapeKind::input);
        return rects.size() == 1 ? rects.constFirst() : QRect();
    }

    /*!
     * Whether the notch's \a window holds what it shows and no more: centred on the top edge,
     * over \a shown (and the rectangle taking the pointer), within the spring's overshoot
     * margin of them, where the half screen it is laid out in was once a 1920 × 540 window.
     */
    static bool holdsOnly(const DrivenApp &driven, xcb_window_t window, const QRect &shown, QRect *read)
    {
        *read = driven.x11.clientGeometry(window).value_or(QRect());
        const QRect taking = inputShape(driven, window);
        const QRect needed = (shown | taking) & QRect(0, 0, primary.width(), primary.height() / 2);
        return read->top() == 0 && qAbs(2 * read->x() + read->width() - primary.width()) <= 1 && read->contains(needed)
            && needed.adjusted(-8, 0, 8, 8).contains(*read);
    }

    //! A window at \a geometry that prints the clicks it gets, to see clicks the notch leaves reach it.
    static xcb_window_t startBeneath(DrivenApp &driven, const QRect &geometry)
    {
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Beneath the notch");
        options.position = geometry.topLeft();
        options.size = geometry.size();
        options.printButtons = true;
        return driven.x11.startTestClient(options);
    }

    //! The application's main windows the window manager lists.
    static int mainWindows(const DrivenApp &driven)
    {
        int count = 0;
        for (xcb_window_t window : driven.x11.clientList())
            count += driven.x11.title(window) == QLatin1String("Tavikly") ? 1 : 0;
        return count;
    }

    //! Pins the resting notch by pressing it once, then presses the button named \a name in it.
    static bool pressInPinnedNotch(const DrivenApp &driven, const QString &name)
    {
        AtspiDriver::Element slot;
        if (!AtspiDriver::waitUntil([&] {
                return (slot = driven.atspi.find(driven.notch(), QStringLiteral("push button"), QStringLiteral("Open Tavikly Notch"))).isValid();
            }))
            return false;
        if (!driven.atspi.doAction(slot, QStringLiteral("Press")))
            return false;
        // The notice of the window turned to before may come after the press: the notch stays pinned.
        AtspiDriver::Element button;
        return AtspiDriver::waitUntil([&] { return (button = driven.atspi.find(driven.notch(), QStringLiteral("push button"), name)).isValid(); })
            && driven.atspi.doAction(button, QStringLiteral("Press"));
    }

    //! The tile of storeOneShelfFile()'s file, on the tray page of the notch pinned for it; invalid when it never showed.
    static AtspiDriver::Element trayTile(const DrivenApp &driven)
    {
        if (!pressInPinnedNotch(driven, QStringLiteral("Tray")))
            return {};
        return driven.atspi.waitFor(driven.notch(), QStringLiteral("push button"), QStringLiteral("report.txt"));
    }

    //! Brings \a window to the front as a pager asks; the pinned notch, if any, closes as another application comes.
    static bool turnAwayTo(const DrivenApp &driven, xcb_window_t window)
    {
        // A click could land on the main window where it covers the other one.
        if (runProgram(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-a"), QStringLiteral("0x%1").arg(window, 0, 16)}) != 0)
            return false;
        return X11Fixture::waitFor([&] { return driven.x11.activeWindow() == window; })
            && AtspiDriver::waitUntil([&] { return !showing(driven, QStringLiteral("tavik-notch-expanded")); });
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("starts the application and real windows, so it runs only inside scripts/test-session");
        QVERIFY(PrivateXdgFolders::use(m_home));
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

        JsonFileDefaults defaults(JsonFileDefaults::standardPath());
        QVERIFY(defaults.path().startsWith(m_home.path()));
        AppSettings settings(defaults);
        settings.setEnabledModules({ModuleID(QStringLiteral("vesk"))});
        settings.setVeskPresentationMode(VeskPresentationMode::persistent);
        QVERIFY(defaults.synchronize());
    }

    void restsOpensPinsAndCloses()
    {
        DrivenApp driven;
        // A window beneath the notch's panel, to see clicks beside the notch reach it.
        const xcb_window_t beneath = startBeneath(driven, QRect(200, 60, 600, 300));
        QVERIFY(beneath != XCB_WINDOW_NONE);
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
        // The main window settled in front first: the focus the pinned notch gives back is its.
        QVERIFY(X11Fixture::waitFor([&] { return driven.x11.activeWindow() == driven.window; }));

        // At rest: the panel taking the pointer only at the notch, centred on the top edge, and
        // never the focus.
        xcb_window_t panel = XCB_WINDOW_NONE;
        QVERIFY2(X11Fixture::waitFor([&] { return (panel = driven.x11.findWindowByTitle(shellName)) != XCB_WINDOW_NONE; }),
                 "no notch panel came");
        QRect resting;
        QVERIFY2(X11Fixture::waitFor([&] {
                     resting = inputShape(driven, panel);
                     return !resting.isEmpty() && 2 * resting.x() + resting.width() == primary.width() && resting.top() <= 0;
                 }),
                 qPrintable(QDebug::toString(shapeOnScreen(driven, panel, X11Fixture::ShapeKind::input))));
        // Its window holds the resting notch, not the half screen the notch is laid out in.
        QRect window;
        QVERIFY2(X11Fixture::waitFor([&] { return holdsOnly(driven, panel, resting, &window); }), qPrintable(QDebug::toString(window)));
        QVERIFY2(window.width() < 600 && window.height() < 100, qPrintable(QDebug::toString(window)));
        const QRect restingWindow = window;
        QVERIFY(driven.x11.activeWindow() != panel);
        QVERIFY(AtspiDriver::waitUntil([&] { return showing(driven, QStringLiteral("Open Tavikly Notch")); }));

        // The pointer over it: the hover preview, 364 wide at the top centre; away: rest again.
        driven.x11.movePointerTo(QPoint(960, 6));
        QVERIFY2(AtspiDriver::waitUntil([&] { return showing(driven, QStringLiteral("tavik-notch-hover-preview")); }),
                 "the pointer over the notch showed no preview");
        QVERIFY(X11Fixture::waitFor([&] { return inputShape(driven, panel).width() >= 364; }));
        const std::optional<QRect> preview =
            driven.atspi.extents(driven.atspi.find(driven.notch(), QString(), QStringLiteral("tavik-notch-hover-preview")));
        QVERIFY(preview);
        QVERIFY2(X11Fixture::waitFor([&] { return holdsOnly(driven, panel, *preview, &window); }), qPrintable(QDebug::toString(window)));
        QVERIFY(driven.x11.activeWindow() != panel);
        driven.x11.movePointerTo(QPoint(960, 800));
        QVERIFY2(AtspiDriver::waitUntil([&] { return !showing(driven, QStringLiteral("tavik-notch-hover-preview")); }),
                 "the preview stayed after the pointer left");
        QVERIFY(X11Fixture::waitFor([&] { return inputShape(driven, panel) == resting; }));

        // A click on it pins it, 500 × 160, and it takes the keyboard.
        driven.x11.movePointerTo(QPoint(960, 6));
        QVERIFY(AtspiDriver::waitUntil([&] { return showing(driven, QStringLiteral("tavik-notch-hover-preview")); }));
        driven.x11.clickAt(QPoint(960, 6));
        QVERIFY2(AtspiDriver::waitUntil([&] { return showing(driven, QStringLiteral("tavik-notch-expanded")); }), "the click did not pin the notch");
        const std::optional<QRect> expanded = driven.atspi.extents(driven.atspi.find(driven.notch(), QString(), QStringLiteral("tavik-notch-expanded")));
        QVERIFY(expanded);
        QCOMPARE(expanded->size(), QSize(500, 160));
        QCOMPARE(2 * expanded->x() + expanded->width(), primary.width());
        QVERIFY2(X11Fixture::waitFor([&] { return driven.x11.activeWindow() == panel; }), "the pinned notch did not take the keyboard");
        // Its first page, the home page, with the empty now-playing card.
        QVERIFY2(AtspiDriver::waitUntil([&] { return showing(driven, QStringLiteral("tavik-notch-home")); }), "the pinned notch showed no home page");
        QVERIFY2(X11Fixture::waitFor([&] { return holdsOnly(driven, panel, *expanded, &window); }), qPrintable(QDebug::toString(window)));

        // Escape closes it.
        XTestKeyboard keyboard;
        QVERIFY(keyboard.isConnected());
        keyboard.press(keyboard.keycode(XK_Escape));
        keyboard.release(keyboard.keycode(XK_Escape));
        keyboard.sync();
        QVERIFY2(AtspiDriver::waitUntil([&] { return !showing(driven, QStringLiteral("tavik-notch-expanded")); }), "Escape left the notch open");
        QVERIFY(X11Fixture::waitFor([&] { return driven.x11.activeWindow() != panel; }));

        // Beside the notch, inside the panel's frame: the window beneath takes the click.
        driven.x11.movePointerTo(QPoint(960, 800));
        QVERIFY(X11Fixture::waitFor([&] { return inputShape(driven, panel) == resting; }));
        // Closed and settled, the window is the resting one again.
        QVERIFY2(X11Fixture::waitFor([&] { return driven.x11.clientGeometry(panel) == restingWindow; }), qPrintable(QDebug::toString(window)));
        const QRect client = *driven.x11.clientGeometry(beneath);
        QVERIFY(driven.x11.movePointerOnto(QPoint(400, 200), beneath));
        driven.x11.clickAt(QPoint(400, 200));
        QVERIFY(X11Fixture::waitFor([&] { return !driven.x11.printedLines(beneath).isEmpty(); }));
        QCOMPARE(driven.x11.printedLines(beneath).constFirst(), QStringLiteral("button 1 %1 %2").arg(400 - client.x()).arg(200 - client.y()));

        // Pressed over accessibility, as a screen reader presses it, the resting notch opens pinned.
        const AtspiDriver::Element slot = driven.atspi.find(driven.notch(), QStringLiteral("push button"), QStringLiteral("Open Tavikly Notch"));
        QVERIFY(slot.isValid());
        QVERIFY(driven.atspi.doAction(slot, QStringLiteral("Press")));
        QVERIFY(AtspiDriver::waitUntil([&] { return showing(driven, QStringLiteral("tavik-notch-expanded")); }));
    }

    // The dashboard button with the main window behind another: that window comes to the front
    // and no second opens. With the main window closed: one opens.
    void theDashboardButtonFrontsTheOneMainWindow()
    {
        DrivenApp driven;
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
        QCOMPARE(mainWindows(driven), 1);
        // The other window comes once the main window has settled in front, or the main window's
        // own activation could land after it.
        QVERIFY(X11Fixture::waitFor([&] { return driven.x11.activeWindow() == driven.window; }));
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("In front of the main window");
        options.position = QPoint(100, 100);
        options.size = QSize(1200, 800);
        const xcb_window_t other = driven.x11.startTestClient(options);
        QVERIFY(other != XCB_WINDOW_NONE);
        // The application's start can bring its window forward once more after its first
        // activation: turn away until the other window stays in front.
        QVERIFY(X11Fixture::waitFor([&] {
            return turnAwayTo(driven, other) && X11Fixture::waitFor([&] { return driven.x11.isStackedAbove(other, driven.window); }, 1s);
        }));

        QVERIFY(pressInPinnedNotch(driven, QStringLiteral("Open Tavikly Dashboard")));
        QVERIFY2(X11Fixture::waitFor([&] { return driven.x11.activeWindow() == driven.window; }), "the main window did not come forward");
        QVERIFY(X11Fixture::waitFor([&] { return driven.x11.isStackedAbove(driven.window, other); }));
        QVERIFY(!X11Fixture::waitFor([&] { return mainWindows(driven) != 1; }, 1s));

        QCOMPARE(runProgram(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QStringLiteral("0x%1").arg(driven.window, 0, 16)}), 0);
        QVERIFY2(X11Fixture::waitFor([&] { return mainWindows(driven) == 0; }), "the main window did not close");
        QVERIFY(turnAwayTo(driven, other));
        QVERIFY(pressInPinnedNotch(driven, QStringLiteral("Open Tavikly Dashboard")));
        QVERIFY2(X11Fixture::waitFor([&] { return mainWindows(driven) == 1; }), "the button opened no main window");
        const xcb_window_t reopened = driven.x11.findWindowByTitle(QStringLiteral("Tavikly"));
        QVERIFY(X11Fixture::waitFor([&] { return driven.x11.activeWindow() == reopened; }));
        QVERIFY(!X11Fixture::waitFor([&] { return mainWindows(driven) != 1; }, 1s));
    }

private:
    //! A shelf holding one file, "report.txt" in \a files, with the notch and the shelf on.
    static void storeOneShelfFile(const QTemporaryDir &files)
    {
        QFile file(files.filePath(QStringLiteral("report.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        JsonFileDefaults defaults(JsonFileDefaults::standardPath());
        AppSettings settings(defaults);
        settings.setEnabledModules({ModuleID(QStringLiteral("vesk")), ModuleID(QStringLiteral("shelf"))});
        defaults.setData(ShelfService::storageKey, ShelfItem::encodeList({storedShelfFile(file.fileName())}).value());
        QVERIFY(defaults.synchronize());
    }

    //! Whether the pinned notch closes within a second, where its collapse takes a fifth of one.
    static bool closesSoon(const DrivenApp &driven)
    {
        return AtspiDriver::waitUntil([&] { return !showing(driven, QStringLiteral("tavik-notch-expanded")); }, 1s);
    }

    //! Waits for the menu entry that takes the focus after \a before, as a screen reader hears it.
    static AtspiDriver::Element focusedMenuEntry(const DrivenApp &driven, const AtspiDriver::Element &before)
    {
        AtspiDriver::Element entry;
        AtspiDriver::waitUntil([&] {
            entry = driven.atspi.focused();
            return entry.isValid() && entry != before && driven.atspi.roleName(entry) == QLatin1String("menu item");
        });
        return entry == before ? AtspiDriver::Element() : entry;
    }

private Q_SLOTS:
    // A file on the shelf, in the pinned notch's tray, worked over accessibility only: its tile
    // opens the menu a right-click opens, the menu holds the notch open, and what is pressed
    // there reaches the shelf.
    void aShelfTilesMenuOpensOverAccessibility()
    {
        QTemporaryDir files;
        storeOneShelfFile(files);
        {
            DrivenApp driven;
            QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
            AtspiDriver &atspi = driven.atspi;
            const AtspiDriver::Element tile = trayTile(driven);
            QVERIFY(tile.isValid());
            QCOMPARE(atspi.actionNames(tile), (QStringList{QStringLiteral("Press"), QStringLiteral("ShowMenu")}));

            // As a screen reader meets the menu: its first entry takes the focus, and the menu
            // holding it lists the rest.
            QVERIFY2(atspi.followFocus(), "the registry took no focus listener");
            const auto openMenu = [&]() -> AtspiDriver::Element {
                const AtspiDriver::Element before = atspi.focused();
                if (!atspi.doAction(tile, QStringLiteral("ShowMenu")))
                    return {};
                return focusedMenuEntry(driven, before);
            };
            const AtspiDriver::Element pin = openMenu();
            QVERIFY2(pin.isValid(), "no menu entry took the focus");
            QCOMPARE(atspi.name(pin), QStringLiteral("Pin"));
            QVERIFY2(!closesSoon(driven), "the notch closed under its tile's menu");
            QVERIFY(atspi.doAction(pin, QStringLiteral("Press")));
            QVERIFY2(AtspiDriver::waitUntil([&] { return !atspi.isShowing(pin); }), "the menu stayed open");

            const AtspiDriver::Element unpin = openMenu();
            QVERIFY(unpin.isValid());
            QCOMPARE(atspi.name(unpin), QStringLiteral("Unpin"));
            QVERIFY(showing(driven, QStringLiteral("tavik-notch-expanded")));
            const AtspiDriver::Element menu = atspi.parent(unpin);
            QStringList entries;
            for (const AtspiDriver::Element &child : atspi.children(menu))
                entries << atspi.name(child);
            QCOMPARE(entries, (QStringList{QStringLiteral("Unpin"), QStringLiteral("Reveal in File Manager"), QStringLiteral("Copy Path"),
                                           QStringLiteral("Share"), QStringLiteral("Nearby Sharing"), QString(), QStringLiteral("Remove")}));
            // Copy Path says so in the notch itself, the main window being closed.
            QVERIFY(atspi.doAction(atspi.find(menu, QStringLiteral("menu item"), QStringLiteral("Copy Path")), QStringLiteral("Press")));
            QVERIFY2(AtspiDriver::waitUntil([&] {
                         return atspi.find(driven.notch(), QStringLiteral("alert message"), QStringLiteral("Copied")).isValid();
                     }),
                     "the notch did not say the path was copied");
            const AtspiDriver::Element again = openMenu();
            QVERIFY(again.isValid());
            QVERIFY(atspi.doAction(atspi.find(atspi.parent(again), QStringLiteral("menu item"), QStringLiteral("Remove")), QStringLiteral("Press")));
            QVERIFY2(AtspiDriver::waitUntil([&] {
                         return !atspi.find(driven.notch(), QStringLiteral("push button"), QStringLiteral("report.txt")).isValid();
                     }),
                     "the tile stayed");
            QVERIFY2(showing(driven, QStringLiteral("tavik-notch-expanded")), "the notch closed with the tile");
        }
        // What the shelf kept for the next start.
        JsonFileDefaults defaults(JsonFileDefaults::standardPath());
        QCOMPARE(defaults.data(ShelfService::storageKey).value_or(QByteArray()), QByteArray("[]"));
    }

    // The same menu under the pointer: pinned by a click, the tray chosen, the tile right-clicked.
    // The menu's grab takes the pointer from the notch, which stays open; an entry clicked there
    // acts on its tile.
    void aShelfTilesMenuHoldsThePinnedNotchUnderThePointer()
    {
        QTemporaryDir files;
        storeOneShelfFile(files);
        DrivenApp driven;
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
        AtspiDriver &atspi = driven.atspi;
        QVERIFY(AtspiDriver::waitUntil([&] { return showing(driven, QStringLiteral("Open Tavikly Notch")); }));
        driven.x11.movePointerTo(QPoint(960, 6));
        QVERIFY(AtspiDriver::waitUntil([&] { return showing(driven, QStringLiteral("tavik-notch-hover-preview")); }));
        driven.x11.clickAt(QPoint(960, 6));
        QVERIFY2(AtspiDriver::waitUntil([&] { return showing(driven, QStringLiteral("tavik-notch-expanded")); }), "the click did not pin the notch");
        const AtspiDriver::Element tray = atspi.waitFor(driven.notch(), QStringLiteral("push button"), QStringLiteral("Tray"));
        QVERIFY(atspi.click(tray));
        const AtspiDriver::Element tile = atspi.waitFor(driven.notch(), QStringLiteral("push button"), QStringLiteral("report.txt"));
        QVERIFY(tile.isValid());
        std::optional<QRect> at;
        QVERIFY(AtspiDriver::waitUntil([&] { return (at = atspi.extents(tile)) && !at->isEmpty(); }));

        QVERIFY2(atspi.followFocus(), "the registry took no focus listener");
        XTestKeyboard keyboard;
        QVERIFY(keyboard.isConnected());
        // The menu opens under the pointer, as its own window; Down then makes its first entry current.
        const auto openMenu = [&]() -> AtspiDriver::Element {
            const AtspiDriver::Element before = atspi.focused();
            driven.x11.movePointerTo(at->center());
            const xcb_window_t beneath = driven.x11.windowUnderPointer();
            driven.x11.rightClickAt(at->center());
            if (!X11Fixture::waitFor([&] {
                    const xcb_window_t under = driven.x11.windowUnderPointer();
                    return under != XCB_WINDOW_NONE && under != beneath;
                }))
                return {};
            keyboard.press(keyboard.keycode(XK_Down));
            keyboard.release(keyboard.keycode(XK_Down));
            keyboard.sync();
            return focusedMenuEntry(driven, before);
        };
        const AtspiDriver::Element pin = openMenu();
        QVERIFY2(pin.isValid(), "the right-click showed no menu");
        QCOMPARE(atspi.name(pin), QStringLiteral("Pin"));
        QVERIFY2(!closesSoon(driven), "the notch closed under its tile's menu");
        QVERIFY(atspi.click(pin));
        QVERIFY2(AtspiDriver::waitUntil([&] { return !atspi.isShowing(pin); }), "the menu stayed open");
        QVERIFY(showing(driven, QStringLiteral("tavik-notch-expanded")));

        // The entry reached the tile's item: its menu now offers to unpin it.
        const AtspiDriver::Element unpin = openMenu();
        QVERIFY(unpin.isValid());
        QCOMPARE(atspi.name(unpin), QStringLiteral("Unpin"));
        keyboard.press(keyboard.keycode(XK_Escape));
        keyboard.release(keyboard.keycode(XK_Escape));
        keyboard.sync();
        QVERIFY2(AtspiDriver::waitUntil([&] { return !atspi.isShowing(unpin); }), "Escape left the menu open");
        QVERIFY2(showing(driven, QStringLiteral("tavik-notch-expanded")), "the notch closed with its menu");

        // Asked for over accessibility while the pointer rests on the tile: the grab takes the
        // pointer from the notch all the same, and the notch stays.
        const AtspiDriver::Element before = atspi.focused();
        QVERIFY(atspi.doAction(tile, QStringLiteral("ShowMenu")));
        const AtspiDriver::Element first = focusedMenuEntry(driven, before);
        QVERIFY2(first.isValid(), "no menu entry took the focus");
        QCOMPARE(atspi.name(first), QStringLiteral("Unpin"));
        QVERIFY2(!closesSoon(driven), "the notch closed under its tile's menu");
    }

    // A folder dragged from another client onto the notch, with an empty shelf: over the nearby
    // side, whose card says nearby sharing is missing here, the drop is refused and nothing lands
    // on the shelf; over the tray's side it lands there.
    void aDropOnMissingNearbySharingLandsNowhere()
    {
        QTemporaryDir folder;
        const QString name = QFileInfo(folder.path()).fileName();
        {
            JsonFileDefaults defaults(JsonFileDefaults::standardPath());
            AppSettings settings(defaults);
            settings.setEnabledModules({ModuleID(QStringLiteral("vesk")), ModuleID(QStringLiteral("shelf"))});
            defaults.setData(ShelfService::storageKey, ShelfItem::encodeList({}).value());
            QVERIFY(defaults.synchronize());
        }
        DrivenApp driven;
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
        AtspiDriver &atspi = driven.atspi;
        QVERIFY(AtspiDriver::waitUntil([&] { return showing(driven, QStringLiteral("Open Tavikly Notch")); }));
        // Started after the main window, so that it is above it.
        const xcb_window_t source = driven.x11.startDragSource({QUrl::fromLocalFile(folder.path())}, QRect(100, 700, 200, 120));
        QVERIFY(source != XCB_WINDOW_NONE);
        const QPoint from = driven.x11.clientGeometry(source)->center();
        QVERIFY(driven.x11.movePointerOnto(from, source));
        // Drags the folder to \a to, where the notch has opened on the tray, runs \a over, and lets go.
        QString stalled;
        const auto dropAt = [&](QPoint to, const std::function<void()> &over = {}) {
            return dragOntoNotch(driven, source, from, to, stalled, over);
        };
        const auto ended = [&](const QString &how) {
            return X11Fixture::waitFor([&] { return driven.x11.printedLines(source).contains(how); });
        };

        // With no compositor in the session, what the panel's bounding shape holds is drawn: the
        // notch the drag opened shows rounded, with no square around it.
        QRegion drawn;
        const auto drawnRounded = [&] {
            return X11Fixture::waitFor([&] {
                drawn = QRegion();
                for (const QRect &rect : shapeOnScreen(driven, driven.x11.findWindowByTitle(shellName), X11Fixture::ShapeKind::bounding))
                    drawn += rect;
                const QRect bounds = drawn.boundingRect();
                return bounds.width() >= 500 && bounds.top() >= 0 && !drawn.contains(bounds.bottomLeft()) && !drawn.contains(bounds.bottomRight());
            });
        };
        bool rounded = false;
        const AtspiDriver::Element nearby = dropAt(QPoint(1100, 60), [&] { rounded = drawnRounded(); });
        QVERIFY2(nearby.isValid(), qPrintable(stalled));
        QVERIFY2(rounded, qPrintable(QDebug::toString(drawn.boundingRect())));
        QCOMPARE(atspi.description(nearby), QStringLiteral("Not available on this desktop"));
        QVERIFY2(ended(QStringLiteral("dropped none")), qPrintable(driven.x11.printedLines(source).join(u'\n')));
        // The drag ended refused, where the notch had answered every move: the shelf kept nothing.
        QCOMPARE(JsonFileDefaults(JsonFileDefaults::standardPath()).data(ShelfService::storageKey).value_or(QByteArray()), QByteArray("[]"));
        QVERIFY(AtspiDriver::waitUntil([&] { return !showing(driven, QStringLiteral("tavik-notch-expanded")); }));

        QVERIFY2(dropAt(QPoint(820, 60)).isValid(), qPrintable(stalled));
        QVERIFY2(ended(QStringLiteral("dropped copy")), qPrintable(driven.x11.printedLines(source).join(u'\n')));
        QVERIFY2(atspi.waitFor(driven.notch(), QStringLiteral("push button"), name).isValid(), "the folder did not land on the shelf");
    }

    // A player on the session bus, as the pinned notch's home card shows it: its title, the next
    // track as the player announces it, and play/pause pressed over accessibility reaching it; also
    // with three players that hold their names and never answer, named before it.
    void aPlayerIsShownAndDrivenInThePinnedNotch_data()
    {
        QTest::addColumn<bool>("besideSilentOnes");
        QTest::newRow("alone") << false;
        QTest::newRow("beside three silent players") << true;
    }
    void aPlayerIsShownAndDrivenInThePinnedNotch()
    {
        QFETCH(bool, besideSilentOnes);
        {
            JsonFileDefaults defaults(JsonFileDefaults::standardPath());
            AppSettings settings(defaults);
            settings.setEnabledModules({ModuleID(QStringLiteral("vesk")), ModuleID(QStringLiteral("media"))});
            QVERIFY(defaults.synchronize());
        }
        SilentPlayers silent;
        if (besideSilentOnes) {
            QVERIFY2(silent.start({QStringLiteral("aaa_silent_1"), QStringLiteral("aaa_silent_2"), QStringLiteral("aaa_silent_3")}),
                     "the silent players could not take their names");
        }
        FakeMprisPlayer player(QStringLiteral("tavik_end_to_end"), QStringLiteral("tavik-end-to-end-player"));
        player.setTrack(QStringLiteral("End to end song"), {QStringLiteral("Band")}, {}, 180'000'000);
        player.setStatus(QStringLiteral("Playing"));
        QVERIFY(player.start());

        DrivenApp driven;
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
        QVERIFY2(pressInPinnedNotch(driven, QStringLiteral("End to end song")), "the pinned notch showed no playing track");
        player.setTrack(QStringLiteral("The next song"), {QStringLiteral("Band")}, {}, 180'000'000);
        QVERIFY2(AtspiDriver::waitUntil([&] { return showing(driven, QStringLiteral("The next song")); }), "the new track did not show");
        // A new track can show a passing announcement with a Pause of its own: one that goes
        // before it is pressed is looked for again.
        QVERIFY(AtspiDriver::waitUntil([&] {
            const AtspiDriver::Element pause = driven.atspi.find(driven.notch(), QStringLiteral("push button"), QStringLiteral("Pause"));
            return pause.isValid() && driven.atspi.doAction(pause, QStringLiteral("Press"));
        }));
        QVERIFY(X11Fixture::waitFor([&] { return player.playPauseCount() == 1; }));
    }

    // A tile's menu is a widget menu. Once one has shown, the main window closed is still let go
    // of a while later, opens anew, and "Quit Tavikly" still ends the application cleanly: its
    // items going used to crash it in both.
    void theMainWindowGoesCleanlyOnceATilesMenuHasShown()
    {
        QTemporaryDir files;
        storeOneShelfFile(files);
        DrivenApp driven;
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));
        AtspiDriver &atspi = driven.atspi;
        const qint64 pid = driven.x11.pid(driven.window);
        const AtspiDriver::Element tile = trayTile(driven);
        QVERIFY(tile.isValid());
        QVERIFY2(atspi.followFocus(), "the registry took no focus listener");
        const AtspiDriver::Element before = atspi.focused();
        QVERIFY(atspi.doAction(tile, QStringLiteral("ShowMenu")));
        const AtspiDriver::Element pin = focusedMenuEntry(driven, before);
        QVERIFY2(pin.isValid(), "no menu entry took the focus");
        QVERIFY(atspi.doAction(pin, QStringLiteral("Press")));
        QVERIFY2(AtspiDriver::waitUntil([&] { return !atspi.isShowing(pin); }), "the menu stayed open");

        QCOMPARE(runProgram(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QStringLiteral("0x%1").arg(driven.window, 0, 16)}), 0);
        // Let go of 10 s after it closed.
        QVERIFY2(X11Fixture::waitFor([&] { return !driven.x11.clientGeometry(driven.window); }, 20s),
                 "the closed main window was never let go of");
        QVERIFY2(driven.notch().isValid(), "the application ended as its main window went");
        // From the notch, pinned still or pinned again.
        const AtspiDriver::Element dashboard = atspi.find(driven.notch(), QStringLiteral("push button"), QStringLiteral("Open Tavikly Dashboard"));
        QVERIFY(dashboard.isValid() ? atspi.doAction(dashboard, QStringLiteral("Press"))
                                    : pressInPinnedNotch(driven, QStringLiteral("Open Tavikly Dashboard")));
        QVERIFY2(X11Fixture::waitFor([&] { return mainWindows(driven) == 1; }), "the button opened no main window");

        const AtspiDriver::Element file = atspi.waitFor(driven.app, {}, QStringLiteral("File"));
        QVERIFY(file.isValid());
        QVERIFY(atspi.doAction(file, QStringLiteral("Press")));
        const AtspiDriver::Element quit = atspi.waitFor(driven.app, QStringLiteral("menu item"), QStringLiteral("Quit Tavikly"));
        QVERIFY(quit.isValid());
        atspi.doAction(quit, QStringLiteral("Press"));
        QString why;
        QVERIFY2(driven.x11.waitForCleanExit(pid, &why), qPrintable(why));
    }

    // With "Displays without a notch: Hide until hover or media": at rest no notch shows; the
    // pointer at the top centre brings it out, as the pointer over the resting notch does, and
    // away it hides again; clicks beside that place, and on it once the notch is out, are not
    // taken from the windows beneath.
    void thePointerAtTheTopCentreBringsTheHiddenNotchOut()
    {
        const auto restingStyle = [](NotchlessRestingStyle style) {
            JsonFileDefaults defaults(JsonFileDefaults::standardPath());
            AppSettings settings(defaults);
            settings.setEnabledModules({ModuleID(QStringLiteral("vesk"))});
            settings.setNotchlessRestingStyle(style);
            return defaults.synchronize();
        };
        QVERIFY(restingStyle(NotchlessRestingStyle::hideUntilHover));
        const auto restore = qScopeGuard([&restingStyle] { restingStyle(NotchlessRestingStyle::fakeNotch); });
        DrivenApp driven;
        // A window across the top centre, to see clicks beside the notch's place reach it.
        const xcb_window_t beneath = startBeneath(driven, QRect(600, 0, 700, 400));
        QVERIFY(beneath != XCB_WINDOW_NONE);
        const QRect client = *driven.x11.clientGeometry(beneath);
        driven.x11.movePointerTo(QPoint(960, 800));
        QVERIFY2(driven.start(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")}), qPrintable(driven.atspi.error()));

        // At rest: nothing drawn, only the strip where the resting notch would stand, 185 wide at
        // the top centre of the primary monitor.
        xcb_window_t strip = XCB_WINDOW_NONE;
        QVERIFY2(X11Fixture::waitFor([&] { return (strip = findStrip(driven.x11)) != XCB_WINDOW_NONE && driven.x11.isViewable(strip); }),
                 "no strip stands in for the hidden notch");
        const QRect place = geometry(driven.x11, strip);
        QCOMPARE(place.width(), 185);
        QCOMPARE(place.top(), 0);
        QCOMPARE(2 * place.x() + place.width(), 1920 + 1);
        QVERIFY(!showing(driven, QStringLiteral("Open Tavikly Notch")));

        // Beside it, the window beneath takes the click.
        const QPoint beside(place.left() - 12, std::max(client.top() + 4, place.center().y()));
        QVERIFY(client.contains(beside));
        QVERIFY(driven.x11.movePointerOnto(beside, beneath));
        driven.x11.clickAt(beside);
        QVERIFY(X11Fixture::waitFor([&] { return driven.x11.printedLines(beneath).size() == 1; }));
        QCOMPARE(driven.x11.printedLines(beneath).constLast(),
                 QStringLiteral("button 1 %1 %2").arg(beside.x() - client.x()).arg(beside.y() - client.y()));

        // The pointer at the top centre: the hover preview, and the strip gives way to it.
        driven.x11.movePointerTo(QPoint(960, 6));
        QVERIFY2(AtspiDriver::waitUntil([&] { return showing(driven, QStringLiteral("tavik-notch-hover-preview")); }),
                 "the pointer at the top centre did not bring the notch out");
        QVERIFY2(X11Fixture::waitFor([&] { return !driven.x11.isViewable(strip); }), "the strip stayed over the notch");
        const xcb_window_t panel = driven.x11.findWindowByTitle(shellName);
        QVERIFY(panel != XCB_WINDOW_NONE);
        QVERIFY(X11Fixture::waitFor([&] { return driven.x11.windowUnderPointer() != strip; }));

        // Away: hidden again, and the strip back.
        driven.x11.movePointerTo(QPoint(960, 800));
        QVERIFY2(AtspiDriver::waitUntil([&] { return !showing(driven, QStringLiteral("tavik-notch-hover-preview")); }),
                 "the notch stayed out after the pointer left");
        QVERIFY(X11Fixture::waitFor([&] { return driven.x11.isViewable(strip); }));

        // A second time, and a click on it pins it, as on the resting notch.
        driven.x11.movePointerTo(QPoint(960, 6));
        QVERIFY(AtspiDriver::waitUntil([&] { return showing(driven, QStringLiteral("tavik-notch-hover-preview")); }));
        QVERIFY(X11Fixture::waitFor([&] { return !driven.x11.isViewable(strip); }));
        driven.x11.clickAt(QPoint(960, 6));
        QVERIFY2(AtspiDriver::waitUntil([&] { return showing(driven, QStringLiteral("tavik-notch-expanded")); }), "the click did not pin the notch");
        QCOMPARE(driven.x11.printedLines(beneath).size(), 1);
    }
};

QTEST_MAIN(NotchEndToEndTest)
#include "NotchEndToEndTest.moc"
