// SPDX-License-Identifier: GPL-3.0-or-later
#include "SwitcherFakes.h"

#include "AppearanceController.h"
#include "FakeDesktopAppearance.h"
#include "FakeEventMonitors.h"
#include "KeyChord.h"
#include "ManualScheduler.h"
#include "QmlTesting.h"
#include "WindowCatalogService.h"
#include "WindowControlling.h"
#include "WindowInteractionTracker.h"
#include "WindowManagerService.h"
#include "WindowSwitcherController.h"
#include "ScreensWindowControlling.h"
#include "X11Fixture.h"
#include "XTestKeyboard.h"
#include "views/WindowSwitcherItemModel.h"
#include "views/WindowSwitcherPanel.h"
#include "windowserver/ModifierState.h"

#include "accessibility/X11Accessibility.h"
#include "hotkeys/X11KeySymbols.h"
#include "screens/X11Screens.h"
#include "xcb/XcbDisplay.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtMath>
#include <QSignalSpy>

#include <atomic>
#include <QTest>

#include <X11/keysym.h>

// The switcher over the real catalogue and five test clients under openbox on the session's two
// monitors: the panel, its grabs and the focus it gives are read back on the fixture's connection.
// The modifier counts as held throughout, so only the keys and the controller's calls commit.
class WindowSwitcherX11Test : public QObject
{
    Q_OBJECT

    std::unique_ptr<X11Fixture> m_x11;
    // One connection for the whole run: the accessibility, screen and key objects are rebuilt on
    // it for each test, apart from the fixture's own connection.
    XcbDisplay m_display;
    std::unique_ptr<X11Accessibility> m_ax;
    std::unique_ptr<X11Screens> m_screens;
    std::unique_ptr<X11KeySymbols> m_keys;
    std::unique_ptr<ScreensWindowControlling> m_windowManager;
    FakeEventMonitors m_monitors;
    ManualScheduler m_scheduler;
    // The appearance the application hands the panel.
    FakeDesktopAppearance m_desktop;
    // Holds on to m_desktop, so it must be declared after it.
    AppearanceController m_appearance{m_desktop};
    std::unique_ptr<WindowInteractionTracker> m_tracker;
    std::unique_ptr<WindowCatalogService> m_catalog;
    std::unique_ptr<WindowSwitcherController> m_controller;
    // In the order they were started, so the front one lies beneath the others where they overlap.
    std::vector<xcb_window_t> m_clients;

    // Needs a panel, so call it only after activate() or showStaticPanel(). The panel outlives
    // dismiss(), which lets the tests ask afterwards whether it is unmapped.
    xcb_window_t panelWindow() const { return xcb_window_t(m_controller->panel()->window()->winId()); }

    // With the root as destination, the position counts across both monitors, and with no source
    // window the pointer moves from wherever it is.
    void warpPointer(QPoint position) const
    {
        xcb_warp_pointer(m_x11->connection(), XCB_NONE, m_x11->root(), 0, 0, 0, 0, int16_t(position.x()), int16_t(position.y()));
        m_x11->sync();
    }

    // A failing QVERIFY here returns from this helper only; the calling test is marked as failed
    // but runs on.
    void tap(XTestKeyboard &keyboard, xcb_keysym_t keysym) const
    {
        const xcb_keycode_t code = keyboard.keycode(keysym);
        QVERIFY(code);
        keyboard.press(code);
        keyboard.release(code);
    }

    // Null while there is no panel, no view or no such card, so a wait can use it to ask whether a
    // card has been made or has gone.
    [[nodiscard]] QQuickItem *card(int index) const
    {
        QQuickItem *view = m_controller->panel() ? m_controller->panel()->view() : nullptr;
        return view ? findItem(view, QStringLiteral("switcher-card-%1").arg(index)) : nullptr;
    }

    //! Whether the pointer is over \a card as its hover area sees it.
    [[nodiscard]] static bool isHovered(QQuickItem *card)
    {
        // Only direct children are asked. A child without the property yields an invalid variant,
        // which reads as false.
        const QList<QQuickItem *> children = card->childItems();
        return std::any_of(children.cbegin(), children.cend(), [](QQuickItem *child) { return child->property("containsMouse").toBool(); });
    }

    // Returns 0 when nothing is selected or the selection is not in the list; no X window has that
    // number.
    [[nodiscard]] qint64 selectedWindow() const
    {
        for (const WindowCatalogItem &item : m_controller->filteredItems()) {
            if (m_controller->selectedID() == item.id())
                return item.identity.windowNumber;
        }
        return 0;
    }

private Q_SLOTS:
    // Skipping here skips all the tests of the class.
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("opens windows, so it runs only inside scripts/test-session");
    }

    void init()
    {
        // Built from the bottom up, since each object takes references to those before it: the
        // tracker needs the accessibility and screens, the catalogue the tracker, and the
        // controller the catalogue.
        m_x11 = std::make_unique<X11Fixture>();
        m_ax = std::make_unique<X11Accessibility>(m_display);
        m_screens = std::make_unique<X11Screens>(m_display);
        m_keys = std::make_unique<X11KeySymbols>(m_display);
        m_windowManager = std::make_unique<ScreensWindowControlling>(*m_screens);
        m_tracker = std::make_unique<WindowInteractionTracker>(*m_ax, *m_screens, m_monitors, m_scheduler);
        m_catalog = std::make_unique<WindowCatalogService>(*m_ax, *m_screens, *m_windowManager, *m_tracker, [] { return QSet<QString>(); });
        // No preview service is passed, as icons need none; the tests about pictures build their
        // own controller. The last function reports the modifier as held.
        m_controller = std::make_unique<WindowSwitcherController>(*m_catalog, nullptr, [] { return WindowPreviewKind::icon; }, m_scheduler,
                                                                  *m_screens, *m_keys, [] { return true; });
        m_controller->setAppearance(&m_appearance);
        m_clients.clear();
        // At 400 x 300 neighbours overlap: the first client spans 100…499 by 100…399 and the
        // second starts at (300, 200), so the first keeps its top-left corner uncovered.
        // escapeUnmapsAndReleasesTheGrabs() clicks there.
        const QList<QPoint> places{{100, 100}, {300, 200}, {500, 300}, {2100, 150}, {2300, 250}};
        for (int i = 0; i < places.size(); ++i) {
            X11Fixture::TestClientOptions options;
            options.title = QStringLiteral("Client %1").arg(i + 1);
            options.position = places.at(i);
            options.size = QSize(400, 300);
            options.type = QStringLiteral("normal");
            options.className = QStringLiteral("TavikTestClient");
            const xcb_window_t window = m_x11->startTestClient(options);
            QVERIFY(window);
            m_clients.push_back(window);
        }
    }

    // The reverse of init(): the controller goes before the catalogue it reads, and the catalogue
    // before its tracker. The remaining objects stay until the next init() replaces them.
    void cleanup()
    {
        m_controller.reset();
        m_catalog.reset();
        m_tracker.reset();
        m_x11.reset();
    }

    void panelMapsOnTheMonitorUnderThePointer_data()
    {
        QTest::addColumn<int>("monitor");
        QTest::newRow("first") << 0;
        QTest::newRow("second") << 1;
    }

    void panelMapsOnTheMonitorUnderThePointer()
    {
        QFETCH(int, monitor);
        const QList<X11Fixture::Monitor> monitors = m_x11->monitors();
        // The second row needs a second monitor; without it the test fails here instead of reading
        // past the list.
        QVERIFY(monitors.size() > monitor);
        const QRect area = monitors.at(monitor).geometry;
        warpPointer(area.center());
        m_controller->activate(false);
        QVERIFY(m_controller->hasPanel());
        // Mapping passes through the server and the window manager, so it is waited for, not
        // expected when activate() returns.
        QVERIFY(X11Fixture::waitFor([&] { return m_x11->isViewable(panelWindow()); }));
        const std::optional<QRect> geometry = m_x11->clientGeometry(panelWindow());
        QVERIFY(geometry);
        // The whole panel must lie on the pointer's monitor, not just its corner. The message
        // gives the geometry in case it does not.
        QVERIFY2(area.contains(*geometry), qPrintable(QStringLiteral("panel at %1,%2 %3x%4").arg(geometry->x()).arg(geometry->y())
                                                          .arg(geometry->width()).arg(geometry->height())));
        QCOMPARE(m_controller->panel()->window()->objectName(), QStringLiteral("cmd-tab-panel"));
        // Without a compositor the window is the card panel: as high as its rows need.
        if (!m_controller->panel()->coversVisibleFrame())
            QCOMPARE(geometry->height(), qCeil(m_controller->panel()->view()->property("panelHeight").toReal()));
        m_controller->dismiss();
        QVERIFY(X11Fixture::waitFor([&] { return !m_x11->isViewable(panelWindow()); }));
    }

    void arrowsAndReturnFocusTheChosenClient()
    {
        XTestKeyboard keyboard;
        QVERIFY(keyboard.isConnected());
        // A known starting place: the pointer's monitor decides where the panel opens, and a
        // pointer moving over a card would change the selection.
        warpPointer(QPoint(900, 700));
        m_controller->activate(false);
        QVERIFY(X11Fixture::waitFor([&] { return m_x11->isViewable(panelWindow()); }));
        const qint64 first = selectedWindow();
        tap(keyboard, XK_Right);
        // The key travels through the server to the panel, so the selection changes some time
        // after tap() returns.
        QVERIFY(X11Fixture::waitFor([&] { return selectedWindow() != first; }));
        const qint64 chosen = selectedWindow();
        // The choice must be one of the test's own clients before its focus is worth checking.
        QVERIFY(std::find(m_clients.cbegin(), m_clients.cend(), xcb_window_t(chosen)) != m_clients.cend());
        tap(keyboard, XK_Return);
        // Return ends the session first and the focus follows through the window manager, hence
        // two waits. By then the panel must already be unmapped, so that check does not wait.
        QVERIFY(X11Fixture::waitFor([&] { return m_controller->sessionState() == SwitcherSessionState::inactive; }));
        QVERIFY(X11Fixture::waitFor([&] { return qint64(m_x11->activeWindow()) == chosen; }));
        QVERIFY(!m_x11->isViewable(panelWindow()));
    }

    void restingPointerLeavesTheChordsChoice()
    {
        // Where the first card lies: the same list gives the same grid at the next session.
        warpPointer(QPoint(900, 700));
        m_controller->activate(false);
        QVERIFY(X11Fixture::waitFor([&] { return m_x11->isViewable(panelWindow()) && card(0); }));
        // The centre of the card in global coordinates, taken while the panel is up, as the
        // pointer needs it before the next session opens.
        const QPoint firstCard = card(0)->mapToGlobal(QPointF(card(0)->width() / 2, card(0)->height() / 2)).toPoint();
        const qint64 firstWindow = m_controller->filteredItems().first().identity.windowNumber;
        m_controller->dismiss();
        QVERIFY(X11Fixture::waitFor([&] { return !m_x11->isViewable(panelWindow()); }));

        // The panel appears with the first card under the resting pointer: the chord's choice stands.
        warpPointer(firstCard);
        m_controller->activate(false);
        const qint64 chosen = selectedWindow();
        // If the chord had chosen the first card itself, the checks below could not tell its
        // choice from the pointer's.
        QVERIFY(chosen && chosen != firstWindow);
        // Waiting until the hover area has noticed the pointer makes sure that the entry was
        // handled before the selection is compared.
        QVERIFY(X11Fixture::waitFor([&] { return m_x11->isViewable(panelWindow()) && card(0) && isHovered(card(0)); }));
        QCOMPARE(selectedWindow(), chosen);

        // The pointer moves: the card under it takes the selection.
        warpPointer(firstCard + QPoint(3, 2));
        // A shift of 3 and 2 pixels stays on the same card, so it is the movement and not a new
        // card that takes the selection.
        QVERIFY(X11Fixture::waitFor([&] { return selectedWindow() == firstWindow; }));
        m_controller->dismiss();
    }

    void customChordRepeatedInThePanelMoves()
    {
        // A chord set in the settings (Control-K) reaches the panel, which holds the keyboard, as a key.
        m_controller->setSwitcherChord([] { return KeyChord{40, KeyChord::control}; });
        XTestKeyboard keyboard;
        QVERIFY(keyboard.isConnected());
        warpPointer(QPoint(900, 700));
        m_controller->activate(false);
        QVERIFY(X11Fixture::waitFor([&] { return m_x11->isViewable(panelWindow()); }));
        const QList<WindowCatalogItem> items = m_controller->filteredItems();
        QVERIFY(items.size() >= 3);
        // A new session starts on the second entry, index 1; the moves below count from there.
        QCOMPARE(selectedWindow(), items.at(1).identity.windowNumber);
        const xcb_keycode_t k = keyboard.keycode(XK_k);
        QVERIFY(k);
        // One chord moves from index 1 to 2. With Shift it goes backwards, so the two that follow
        // lead from 2 over 1 to 0.
        keyboard.tap({XK_Control_L}, k);
        QVERIFY(X11Fixture::waitFor([&] { return selectedWindow() == items.at(2).identity.windowNumber; }));
        keyboard.tap({XK_Control_L, XK_Shift_L}, k);
        keyboard.tap({XK_Control_L, XK_Shift_L}, k);
        QVERIFY(X11Fixture::waitFor([&] { return selectedWindow() == items.at(0).identity.windowNumber; }));
        // Another key with the same modifier is no chord: after it, the chord and Right make two moves.
        QSignalSpy moves(m_controller.get(), &WindowSwitcherController::selectedIDChanged);
        keyboard.tap({XK_Control_L}, keyboard.keycode(XK_j));
        keyboard.tap({XK_Control_L}, k);
        tap(keyboard, XK_Right);
        // From index 0 the chord leads to 1 and Right to 2. The spy's count of two leaves no move
        // for J.
        QVERIFY(X11Fixture::waitFor([&] { return selectedWindow() == items.at(2).identity.windowNumber; }));
        QCOMPARE(moves.count(), 2);
        // The keyboard's Control went up after each tap, yet the session is still open: the
        // controller asks the function it was given, which says held.
        QCOMPARE(m_controller->sessionState(), SwitcherSessionState::cycling);
        m_controller->dismiss();
    }

    void thumbnailPassWaitsForThePanelsFirstFrame()
    {
        // Capture would hold up the display server that draws the panel: the pass follows the first frame.
        FakeWindowPreviews previews;
        WindowSwitcherController controller(*m_catalog, &previews, [] { return WindowPreviewKind::stillThumbnail; }, m_scheduler, *m_screens,
                                            *m_keys, [] { return true; });
        controller.setAppearance(&m_appearance);
        warpPointer(QPoint(900, 700));
        controller.activate(false);
        QVERIFY(controller.hasPanel());
        std::atomic<int> frames = 0;
        // Qt Quick may emit this signal from its render thread. The direct connection counts the
        // frame there at once, without waiting for this thread's event loop, and so the counter is
        // atomic.
        connect(controller.panel()->window(), &QQuickWindow::frameSwapped, this, [&frames] { ++frames; }, Qt::DirectConnection);
        // activate() itself has asked for nothing; the request may come only after a frame.
        QVERIFY(previews.batchRequests.isEmpty());
        QVERIFY(X11Fixture::waitFor([&] { return !previews.batchRequests.isEmpty(); }));
        QVERIFY(frames >= 1);
        QCOMPARE(previews.batchRequests.size(), 1);
        // One batch covers the whole list; it is not split here.
        QCOMPARE(previews.batchRequests.first().size(), controller.filteredItems().size());
        // Takes the waiting callback out and answers it, here with no pictures. One prune is on
        // record after that.
        previews.pendingBatches.takeFirst()(WindowPreviewBatch{});
        QCOMPARE(previews.prunes.size(), 1);
        controller.dismiss();
    }

    void preparedPanelTakesItsPicturesBeforeTheFirstChord()
    {
        // The panel made ahead of the first chord asks for the pictures of the windows it lists
        // then, in the background; the first chord shows them at once.
        FakeWindowPreviews previews;
        WindowSwitcherController controller(*m_catalog, &previews, [] { return WindowPreviewKind::stillThumbnail; }, m_scheduler, *m_screens,
                                            *m_keys, [] { return true; });
        controller.setAppearance(&m_appearance);
        controller.preparePanel();
        // The preparation waits on the manual scheduler, so its delay passes here without real
        // time going by.
        m_scheduler.advance(WindowSwitcherController::panelPreparationDelay);
        m_scheduler.runPending();
        QCOMPARE(previews.batchRequests.size(), 1);
        QVERIFY(previews.batchRequests.first().size() >= int(m_clients.size()));
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        WindowPreviewBatch batch;
        // Each window asked for gets a picture, so that any row left without one below points to
        // the model. Its size and colour do not matter, only that a source exists.
        for (const WindowCatalogItem &item : previews.batchRequests.first())
            batch.thumbnails.insert(item.identity.windowNumber, picture);
        previews.pendingBatches.takeFirst()(batch);
        // Making the panel and filling it with pictures has not opened a session.
        QCOMPARE(controller.sessionState(), SwitcherSessionState::inactive);

        warpPointer(QPoint(900, 700));
        controller.activate(false);

        // Read straight after activate() with no wait between, as the pictures have to be there
        // from the start.
        const WindowSwitcherItemModel &model = *controller.itemModel();
        // Without this an empty model would pass the loop.
        QVERIFY(model.rowCount() >= int(m_clients.size()));
        for (int row = 0; row < model.rowCount(); ++row)
            QVERIFY(!model.data(model.index(row), WindowSwitcherItemModel::ThumbnailSourceRole).toString().isEmpty());
        controller.dismiss();
    }

    void laterChordShowsTheKeptListThenReadsTheWindows()
    {
        // A later chord shows the panel with the list it keeps (read again as the session before
        // ended) and reads the windows once it has drawn: a window closed in between leaves its
        // card, and the chord's choice is made again from the fresh list.
        warpPointer(QPoint(900, 700));
        m_controller->activate(false);
        QVERIFY(X11Fixture::waitFor([&] { return m_x11->isViewable(panelWindow()); }));
        m_controller->dismiss();
        // Runs what dismissing left on the scheduler, so that the kept list is settled before it
        // is copied.
        m_scheduler.runPending();
        QVERIFY(X11Fixture::waitFor([&] { return !m_x11->isViewable(panelWindow()); }));
        const QList<WindowCatalogItem> kept = m_controller->filteredItems();
        QVERIFY(kept.size() >= 3);
        // Index 1 is what the next chord will choose, so closing this window strikes both the list
        // and the selection.
        const auto second = xcb_window_t(kept.at(1).identity.windowNumber);
        m_x11->destroyWindow(second);
        // Until the window manager has dropped the window from its client list, a fresh read could
        // still find it.
        QVERIFY(X11Fixture::waitFor([&] {
            const std::vector<xcb_window_t> clients = m_x11->clientList();
            return std::find(clients.cbegin(), clients.cend(), second) == clients.cend();
        }));

        m_controller->activate(false);
        // Still the closed window: the choice was made from the kept list, before the windows are
        // read.
        QCOMPARE(selectedWindow(), qint64(second));
        // In the fresh list the old third entry has moved up to index 1, where the chord's choice
        // falls.
        QVERIFY(X11Fixture::waitFor([&] { return selectedWindow() == kept.at(2).identity.windowNumber; }));
        QCOMPARE(m_controller->filteredItems().size(), kept.size() - 1);
        // The view follows the list in its own time. With five windows kept, four remain: the card
        // at index 3 must exist and the one at index 4 must be gone.
        QVERIFY(X11Fixture::waitFor([&] { return card(int(kept.size()) - 2) && !card(int(kept.size()) - 1); }));
        m_controller->dismiss();
    }

    void laterChordShowsItsSelectionInPlace()
    {
        // The chord's choice is drawn as it stands in the panel's first frame: never eased in
        // from where the last session left the selection, which would keep the panel drawing
        // after it showed. Once shown, a move eases as before.
        warpPointer(QPoint(900, 700));
        m_controller->activate(false);
        QVERIFY(X11Fixture::waitFor([&] { return m_x11->isViewable(panelWindow()); }));
        // From index 1 to 3. The selected card is drawn at scale 1.015, so reaching it means the
        // easing has ended.
        m_controller->moveSelection(2);
        QVERIFY(X11Fixture::waitFor([&] { return card(3) && qFuzzyCompare(card(3)->scale(), 1.015); }));
        m_controller->dismiss();
        QVERIFY(X11Fixture::waitFor([&] { return !m_x11->isViewable(panelWindow()); }));

        m_controller->activate(false);

        // No wait before these two: card 1 must be at full size and card 3 back at 1.0 as soon as
        // activate() returns.
        QCOMPARE(card(1)->scale(), 1.015);
        QCOMPARE(card(3)->scale(), 1.0);
        // Easing comes back only once the panel has shown; a move made earlier would jump to its
        // final scale and fail the next check.
        QVERIFY(X11Fixture::waitFor([&] { return m_controller->panel()->view()->property("animates").toBool(); }));
        m_controller->moveSelection(1);
        // Just after the move the card is still short of its final scale, which shows that it
        // eases; the wait after it shows that it arrives.
        QVERIFY(card(2)->scale() < 1.015);
        QVERIFY(X11Fixture::waitFor([&] { return qFuzzyCompare(card(2)->scale(), 1.015); }));
        m_controller->dismiss();
    }

    void escapeUnmapsAndReleasesTheGrabs()
    {
        XTestKeyboard keyboard;
        QVERIFY(keyboard.isConnected());
        warpPointer(QPoint(900, 700));
        m_controller->activate(false);
        QVERIFY(X11Fixture::waitFor([&] { return m_x11->isViewable(panelWindow()); }));
        tap(keyboard, XK_Escape);
        QVERIFY(X11Fixture::waitFor([&] { return m_controller->sessionState() == SwitcherSessionState::inactive; }));
        QVERIFY(X11Fixture::waitFor([&] { return !m_x11->isViewable(panelWindow()); }));
        // Another client takes the focus with a click: no grab of ours holds the pointer.
        const xcb_window_t other = m_clients.front();
        const std::optional<QRect> frame = m_x11->clientGeometry(other);
        QVERIFY(frame);
        // Its top-left corner: the clients started later overlap the rest of it.
        m_x11->clickAt(frame->topLeft() + QPoint(30, 30));
        QVERIFY(X11Fixture::waitFor([&] { return m_x11->activeWindow() == other; }));
        // And the keyboard is free for anyone to grab.
        xcb_grab_keyboard_reply_t *grab = xcb_grab_keyboard_reply(
            m_x11->connection(), xcb_grab_keyboard(m_x11->connection(), 0, m_x11->root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr);
        QVERIFY(grab);
        // The reply belongs to the caller, so the status is copied out before it is freed.
        const uint8_t status = grab->status;
        std::free(grab);
        // Released before the comparison: a failing QCOMPARE returns at once and would leave the
        // keyboard grabbed.
        xcb_ungrab_keyboard(m_x11->connection(), XCB_CURRENT_TIME);
        m_x11->sync();
        QCOMPARE(status, uint8_t(XCB_GRAB_STATUS_SUCCESS));
    }

    void staticPanelShowsVisibleClientsWithoutWatching()
    {
        warpPointer(QPoint(900, 700));
        m_controller->showStaticPanel();
        QVERIFY(X11Fixture::waitFor([&] { return m_x11->isViewable(panelWindow()); }));
        // With no watcher for the modifier's release, the panel stays up until it is dismissed.
        QVERIFY(!m_controller->hasReleaseWatcher());
        // Exactly the five test clients, so no other window of the session may be listed.
        QCOMPARE(m_controller->filteredItems().size(), qsizetype(m_clients.size()));
        m_controller->dismiss();
        QVERIFY(X11Fixture::waitFor([&] { return !m_x11->isViewable(panelWindow()); }));
    }

    // The columns are quint32 because QFETCH needs the very type the column was declared with, so
    // the keysyms and modifier flags are converted.
    void modifierStateReadsTheServer_data()
    {
        QTest::addColumn<quint32>("keysym");
        QTest::addColumn<quint32>("modifier");
        QTest::newRow("Alt") << quint32(XK_Alt_L) << quint32(ModifierState::alt);
        QTest::newRow("Control") << quint32(XK_Control_L) << quint32(ModifierState::control);
    }

    void modifierStateReadsTheServer()
    {
        QFETCH(quint32, keysym);
        QFETCH(quint32, modifier);
        XTestKeyboard keyboard;
        // Reads over m_display while the keys are pressed through the keyboard's own object, so
        // what it reports has come by way of the server.
        X11ModifierState state(m_display);
        const xcb_keycode_t code = keyboard.keycode(keysym);
        QVERIFY(code);
        // If the modifier were already down, the wait after the press would prove nothing.
        QVERIFY(!state.isAnyHeld(modifier));
        keyboard.press(code);
        QVERIFY(X11Fixture::waitFor([&] { return state.isAnyHeld(modifier); }));
        // Holding Alt must not read as Control, nor Control as Alt.
        const quint32 other = modifier == ModifierState::alt ? quint32(ModifierState::control) : quint32(ModifierState::alt);
        QVERIFY(!state.isAnyHeld(other));
        keyboard.release(code);
        // The release has to be seen as well, which also leaves the modifier up for the next row.
        QVERIFY(X11Fixture::waitFor([&] { return !state.isAnyHeld(modifier); }));
    }
};

// The panel is a Qt Quick window, so this test needs a GUI application.
QTEST_MAIN(WindowSwitcherX11Test)
#include "WindowSwitcherX11Test.moc"
