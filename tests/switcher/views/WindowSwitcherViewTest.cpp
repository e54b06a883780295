// SPDX-License-Identifier: GPL-3.0-or-later
#include "../SwitcherFakes.h"

#include "FakeKeySymbols.h"
#include "FakeScreens.h"
#include "ManualScheduler.h"
#include "QmlTesting.h"
#include "WindowSwitcherController.h"
#include "views/SwitcherKeyTranslator.h"
#include "views/WindowSwitcherItemModel.h"

#include <QAccessible>
#include <QPointer>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTest>

namespace
{
// Drives the switcher view, loaded from QML, through a real controller whose windows, previews,
// screens, keyboard and scheduler are fakes, and checks what the view shows and what input does to
// the session. A test fills the catalogue, starts a session and loads the view, then sends keys or
// mouse events, or changes the controller, and reads the items back by name. The fixture holds
// everything one test shares; its member order matters, since the controller is handed the fakes
// declared above it. Previews arrive only when a test runs the scheduler and answers the waiting
// batch itself.
struct Fixture {
    FakeWindowCataloging catalog;
    FakeWindowPreviews previews;
    // The controller gets a lambda that reads this field, so a test may change it after
    // construction, but before the session starts, to have thumbnails captured.
    WindowPreviewKind kind = WindowPreviewKind::icon;
    ManualScheduler scheduler;
    FakeScreens screens;
    FakeKeySymbols keyboard;
    // Declared after the fakes it is given, so that they are built before it and destroyed after
    // it.
    WindowSwitcherController controller{catalog, &previews, [this] { return kind; }, scheduler, screens, keyboard, [] { return true; }, false};
    // Declared after the controller, so the loaded QML is torn down while the controller it is
    // bound to still exists.
    QmlHarness harness;
    //! The panel's keyboard edge, on the harness's window as on the panel's.
    SwitcherKeyTranslator keys{controller};

    // Sets up one screen of the given size and makes the controller and its pictures known to the
    // QML engine. Nothing is loaded and no session runs until a test asks for it.
    explicit Fixture(QSize frame = QSize(1440, 900))
    {
        screens.addScreen(1, Rect(0, 0, frame.width(), frame.height()), Rect(0, 0, frame.width(), frame.height()));
        // Inside the screen whatever frame a test passes, so the pointer is on the one screen
        // there is.
        screens.mouse = Point{10, 10};
        // The engine takes ownership of the provider, so nothing here deletes it. It must be
        // registered before the view loads, or the cards' image sources would not resolve.
        harness.engine().addImageProvider(WindowSwitcherItemModel::providerName,
                                          new WindowSwitcherImageProvider(controller.itemModel()));
        // The QML given to the harness names testController, so the property has to be set before
        // loading. The engine does not own the controller.
        harness.engine().rootContext()->setContextProperty(QStringLiteral("testController"), &controller);
    }

    // Replaces the catalogue; call it before the session starts. Numbering starts at 1 while cards
    // start at 0: with a count of 3, card 0 is "Window 1" with id 1 and card 2 is "Window 3" with
    // id 3.
    void setWindows(int count)
    {
        catalog.catalogue.clear();
        for (int i = 0; i < count; ++i)
            catalog.catalogue.append(switcherItem(QStringLiteral("Window %1").arg(i + 1), i + 1));
    }

    //! Starts a session and loads the view over \a frame, else a frame of the panel's size plus a margin.
    QQuickItem *show(bool backdrop = true, std::optional<QSize> frame = std::nullopt)
    {
        // The session comes first: the size of the frame below is taken from the layout the
        // controller has for the session's windows.
        controller.activate(false);
        const QSizeF panel = controller.gridLayout().panelQSize();
        // The 80 added to each side length leaves space around the panel, where a point such as
        // (5, 5) is on no card. A fractional panel size is rounded up so that it is not cut.
        QQuickItem *root = harness.load(QStringLiteral("WindowSwitcherView { controller: testController; showsBackdrop: %1 }")
                                            .arg(backdrop ? QStringLiteral("true") : QStringLiteral("false")),
                                        frame.value_or(QSize(qCeil(panel.width()) + 80, qCeil(panel.height()) + 80)));
        // A view that failed to load gives null, which the caller has to check. The key filter
        // sits on the window, so it sees key events before the items do.
        if (root) {
            harness.window()->installEventFilter(&keys);
            root->forceActiveFocus();
        }
        return root;
    }

    // Null while the grid has not made that card yet, so tests wait for a card with QTRY_VERIFY
    // before they use it.
    QQuickItem *card(int index) const { return findItem(harness.root(), QStringLiteral("switcher-card-%1").arg(index)); }
    QQuickItem *inCard(int index, const QString &name) const { return findItem(card(index), name); }

    // Goes through the filtered items, which are what the view lists. With no selection the empty
    // optional equals no id, and the result is an empty string.
    QString selectedTitle() const
    {
        for (const WindowCatalogItem &item : controller.filteredItems()) {
            if (controller.selectedID() == item.id())
                return item.title;
        }
        return {};
    }
};

// Each call makes a new image: two calls with the same colour and size give equal pixels but
// separate pictures, which the tests of image sources rely on. The format has an alpha channel, so
// a transparent colour stays transparent.
QImage solid(QColor color, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}
} // namespace

// Each test builds its own Fixture, so no session, selection or focused window carries over to the
// next. A slot ending in _data supplies the rows for the slot of the same name, which runs once
// for each row.
class WindowSwitcherViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowCounts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("countText");
        // Five counts in both appearances give ten rows: 0 for the empty message, 1 for the
        // singular text, 3 and 7 for a grid that fits, 16 for one that needs its scroll bar.
        for (bool dark : {false, true}) {
            const char *look = dark ? "dark" : "light";
            QTest::addRow("0 %s", look) << 0 << dark << "0 windows";
            QTest::addRow("1 %s", look) << 1 << dark << "1 window";
            QTest::addRow("3 %s", look) << 3 << dark << "3 windows";
            QTest::addRow("7 %s", look) << 7 << dark << "7 windows";
            QTest::addRow("16 %s", look) << 16 << dark << "16 windows";
        }
    }

    void windowCounts()
    {
        QFETCH(int, count);
        QFETCH(bool, dark);
        QFETCH(QString, countText);
        Fixture f;
        // Set before the view loads, so it is drawn in this appearance from the start.
        f.harness.setPreference(dark ? AppearancePreference::dark : AppearancePreference::light);
        f.setWindows(count);
        QQuickItem *root = f.show();
        QVERIFY(root);
        QCOMPARE(accessibleName(root), QStringLiteral("cmd-tab-cycle-view"));
        QCOMPARE(findItem(root, QStringLiteral("switcher-count"))->property("text").toString(), countText);
        // The message and the grid exclude each other: exactly one of them shows for any count.
        QCOMPARE(findItem(root, QStringLiteral("switcher-empty"))->isVisible(), count == 0);
        QCOMPARE(findItem(root, QStringLiteral("switcher-grid"))->isVisible(), count > 0);
        QQuickItem *panel = findItem(root, QStringLiteral("switcher-panel"));
        // The layout's width; its height at least, grown to hold the visible rows.
        QCOMPARE(panel->width(), f.controller.gridLayout().panelQSize().width());
        QVERIFY(panel->height() >= f.controller.gridLayout().panelQSize().height());
        QCOMPARE(panel->height(), root->property("panelHeight").toReal());
        const QVariant policy = findItem(root, QStringLiteral("switcher-scrollbar"))->property("policy");
        // Only 16 windows force the bar on. On this same frame size 11 still fit without
        // scrolling, as lastCardOfThreeRowsLiesInsideThePanel checks.
        QCOMPARE(policy.toInt() == 2 /* AlwaysOn */, count == 16);
        if (count > 0) {
            // A session starts on the second window, or on the first if it is alone: 1 % 3 is card
            // 1, 1 % 1 is card 0. The check on count also keeps the remainder from dividing by
            // zero.
            QTRY_VERIFY(f.card(1 % count));
            QVERIFY(f.card(1 % count)->property("selected").toBool());
            QCOMPARE(accessibleName(f.card(0)), QStringLiteral("Window 1, App Window 1"));
        }
        f.harness.grabAndSave(QStringLiteral("switcher-%1-windows").arg(count));
    }

    void firstCardIsSelectedWhenShownWithoutSelection()
    {
        Fixture f;
        f.setWindows(3);
        // Not done through show(), whose activation would choose a window. The selection is
        // cleared before the view exists, so the choice found afterwards was made as the view
        // loaded.
        f.controller.showStaticPanel();
        f.controller.setSelectedID(std::nullopt);
        QVERIFY(f.harness.load(QStringLiteral("WindowSwitcherView { controller: testController }"), QSize(1200, 500)));
        QCOMPARE(f.selectedTitle(), QStringLiteral("Window 1"));
        QTRY_VERIFY(f.card(0) && f.card(0)->property("selected").toBool());
    }

    void errorLineFollowsTheController()
    {
        Fixture f;
        f.setWindows(3);
        // Makes the fake refuse to focus a window, so the commit below fails and the session has
        // an error to show.
        f.catalog.focusResult = false;
        QQuickItem *root = f.show();
        QQuickItem *line = findItem(root, QStringLiteral("switcher-error"));
        QVERIFY(!line->isVisible());
        // The line must appear at once, with no wait: it is bound to the controller's state. It
        // goes the same way when the session is dismissed.
        f.controller.commit();
        QVERIFY(line->isVisible());
        QCOMPARE(findItem(root, QStringLiteral("switcher-error-text"))->property("text").toString(),
                 WindowSwitcherController::focusFailureMessage());
        // A screen reader announces the line as an alert, reading its message.
        QAccessibleInterface *alert = QAccessible::queryAccessibleInterface(findItem(root, QStringLiteral("switcher-error-text")));
        QVERIFY(alert);
        QCOMPARE(alert->role(), QAccessible::AlertMessage);
        QCOMPARE(alert->text(QAccessible::Name), WindowSwitcherController::focusFailureMessage());
        f.harness.grabAndSave(QStringLiteral("switcher-error"));
        f.harness.setPreference(AppearancePreference::dark);
        f.harness.grabAndSave(QStringLiteral("switcher-error"));
        f.controller.dismiss();
        QVERIFY(!line->isVisible());
    }

    void previewsAndBadges()
    {
        Fixture f;
        // The two flags make the window minimised and hidden at once; the next one is only hidden.
        // Together the three windows cover a thumbnail with an icon, an icon alone, and neither.
        WindowCatalogItem both = switcherItem(QStringLiteral("Thumbnail and icon"), 1, true, true);
        // Put straight into the catalogue item, so the card has its picture without any capture
        // being run.
        both.thumbnail = solid(Qt::darkCyan, QSize(320, 200));
        both.icon = solid(Qt::magenta, QSize(64, 64));
        WindowCatalogItem iconOnly = switcherItem(QStringLiteral("Icon only"), 2, false, true);
        iconOnly.icon = solid(Qt::magenta, QSize(64, 64));
        // The markup in the title would turn bold if the label read it as rich text.
        WindowCatalogItem neither = switcherItem(QStringLiteral("Neither <b>bold</b>"), 3);
        f.catalog.catalogue = {both, iconOnly, neither};
        QQuickItem *root = f.show();
        QVERIFY(root);
        // The cards are made after loading, so the test waits for the last one before looking into
        // any of them.
        QTRY_VERIFY(f.card(2));
        const auto visible = [&](int index, const char *name) { return f.inCard(index, QString::fromLatin1(name))->isVisible(); };
        QVERIFY(visible(0, "switcher-thumbnail"));
        QVERIFY(!visible(0, "switcher-large-icon"));
        QVERIFY(visible(0, "switcher-icon-badge"));
        QVERIFY(!visible(1, "switcher-thumbnail"));
        QVERIFY(visible(1, "switcher-large-icon"));
        // An icon without a thumbnail is drawn twice, large in the preview and again as the badge.
        QVERIFY(visible(1, "switcher-icon-badge"));
        QVERIFY(visible(2, "switcher-placeholder"));
        QVERIFY(!visible(2, "switcher-icon-badge"));
        // Minimised and hidden shows "Minimized" only; neither shows no badge.
        QCOMPARE(f.inCard(0, QStringLiteral("switcher-state-badge"))->property("text").toString(), QStringLiteral("Minimized"));
        QCOMPARE(f.inCard(1, QStringLiteral("switcher-state-badge"))->property("text").toString(), QStringLiteral("Hidden"));
        QVERIFY(!visible(2, "switcher-state-badge"));
        // Titles are plain text.
        QCOMPARE(f.inCard(2, QStringLiteral("switcher-title"))->property("textFormat").toInt(), int(Qt::PlainText));
        const QImage image = f.harness.grabAndSave(QStringLiteral("switcher-previews"));
        QQuickItem *thumbnail = f.inCard(0, QStringLiteral("switcher-thumbnail"));
        // The first grab may come before the picture has loaded, so the pixel is read from a
        // second one, taken once the image reports that it is ready.
        QTRY_COMPARE(thumbnail->property("status").toInt(), 1 /* Image.Ready */);
        const QImage again = f.harness.grab();
        VERIFY_COLOR(QmlHarness::pixel(again, thumbnail, QPointF(thumbnail->width() / 2, thumbnail->height() / 2)), QColor(Qt::darkCyan), 8);
        Q_UNUSED(image);
        f.harness.setPreference(AppearancePreference::dark);
        f.harness.grabAndSave(QStringLiteral("switcher-previews"));
    }

    // A window without a picture shows its application's icon, and one whose application has
    // none (or an icon with nothing drawn) the generic application symbol: never an empty square.
    void cardWithoutPictureShowsIconOrSymbol_data()
    {
        QTest::addColumn<std::optional<QImage>>("icon");
        QTest::addColumn<bool>("showsIcon");
        QTest::newRow("icon") << std::optional(solid(Qt::magenta, QSize(64, 64))) << true;
        QTest::newRow("no icon") << std::optional<QImage>() << false;
        QTest::newRow("clear icon") << std::optional(solid(Qt::transparent, QSize(64, 64))) << false;
    }

    void cardWithoutPictureShowsIconOrSymbol()
    {
        QFETCH(std::optional<QImage>, icon);
        QFETCH(bool, showsIcon);
        Fixture f;
        // With this kind the session asks for a capture, so the card is judged after an answer
        // without a picture and not merely before one.
        f.kind = WindowPreviewKind::stillThumbnail;
        WindowCatalogItem item = switcherItem(QStringLiteral("Terminal"), 1);
        item.icon = icon;
        // The second window takes the starting selection, so card 0 is looked at unselected.
        f.catalog.catalogue = {item, switcherItem(QStringLiteral("Other"), 2)};
        QQuickItem *root = f.show();
        QVERIFY(root);
        QTRY_VERIFY(f.card(0));
        // The capture gave no picture of it.
        f.scheduler.runPending();
        QCOMPARE(f.previews.pendingBatches.size(), 1);
        // Each pending batch is the callback that takes the result. Calling it with an empty batch
        // completes the capture with no thumbnail for either window.
        f.previews.pendingBatches.takeFirst()(WindowPreviewBatch{});
        const auto visible = [&](const char *name) { return f.inCard(0, QString::fromLatin1(name))->isVisible(); };
        QVERIFY(!visible("switcher-thumbnail"));
        QCOMPARE(visible("switcher-large-icon"), showsIcon);
        QCOMPARE(visible("switcher-icon-badge"), showsIcon);
        QCOMPARE(visible("switcher-placeholder"), !showsIcon);
        QQuickItem *preview = f.inCard(0, QStringLiteral("switcher-preview"));
        const QImage image = f.harness.grab();
        const QColor middle = QmlHarness::pixel(image, preview, QPointF(preview->width() / 2, preview->height() / 2));
        if (showsIcon) {
            VERIFY_COLOR(middle, QColor(Qt::magenta), 8);
        } else {
            // The symbol is drawn: the preview's middle differs from its empty corner.
            const QColor corner = QmlHarness::pixel(image, preview, QPointF(16, 16));
            // Lightness runs from 0 to 255, so a middle of 120 against a corner of 90 passes with
            // a difference of 30. Comparing the two spots needs no fixed colour and holds in
            // either appearance.
            QVERIFY2(std::abs(middle.lightness() - corner.lightness()) > 20,
                     qPrintable(QStringLiteral("middle %1, corner %2").arg(middle.name(), corner.name())));
        }
    }

    // With windows enough for three rows, the selected last card lies wholly inside the panel and
    // inside the grid's visible part, on frames where the panel is capped and where it is not.
    void lastCardOfThreeRowsLiesInsideThePanel_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("backdrop");
        QTest::newRow("1920x1080, 15") << QSize(1920, 1080) << 15 << true;
        // Seven windows give four columns on this frame in keysReachTheController; at that width
        // 11 fill rows of 4, 4 and 3.
        QTest::newRow("1440x900, 11") << QSize(1440, 900) << 11 << true;
        QTest::newRow("1440x900, 11, no compositor") << QSize(1440, 900) << 11 << false;
        QTest::newRow("1920x1080, 11") << QSize(1920, 1080) << 11 << true;
        QTest::newRow("1280x1024, 9") << QSize(1280, 1024) << 9 << true;
        QTest::newRow("1280x800, 9") << QSize(1280, 800) << 9 << true;
    }

    void lastCardOfThreeRowsLiesInsideThePanel()
    {
        QFETCH(QSize, frame);
        QFETCH(int, count);
        QFETCH(bool, backdrop);
        Fixture f(frame);
        f.setWindows(count);
        // Over the visible frame, as with a compositor; without one the panel's window is as
        // high as the view asks (panelHeight), which must fit the frame.
        QQuickItem *root = f.show(backdrop, frame);
        QVERIFY(root);
        // Without a compositor the window takes this height, so a larger value would put the last
        // row off the screen.
        QVERIFY(root->property("panelHeight").toReal() <= frame.height());
        QCOMPARE(f.controller.gridLayout().visibleRows, 3);
        QVERIFY(!f.controller.gridLayout().requiresScrolling);
        // Goes through the property system, as an assignment from QML does, so the view hears of
        // the change by the property's notification.
        f.controller.setProperty("selectedID", f.controller.itemModel()->itemIDAt(count - 1));
        QQuickItem *panel = findItem(root, QStringLiteral("switcher-panel"));
        QQuickItem *grid = findItem(root, QStringLiteral("switcher-grid"));
        const QRectF panelRect(0, 0, panel->width(), panel->height());
        // Brings every rectangle into the panel's coordinates so they can be compared. The mapping
        // includes the item's scale: a selected card 200 wide at scale 1.015 counts as 203.
        const auto inPanel = [&](QQuickItem *item) { return item->mapRectToItem(panel, QRectF(0, 0, item->width(), item->height())); };
        QTRY_VERIFY(f.card(count - 1) && f.card(count - 1)->property("selected").toBool());
        // Past the selection's scroll, whether eased or not.
        QTRY_VERIFY(!grid->property("moving").toBool() && !findItem(root, QStringLiteral("switcher-grid"))->property("flicking").toBool());
        // The selected card grows to this scale, so it is measured only when it is at its largest;
        // earlier it could pass while still too small.
        QTRY_COMPARE(f.card(count - 1)->scale(), 1.015);
        const QRectF card = inPanel(f.card(count - 1));
        QVERIFY2(panelRect.contains(card), qPrintable(QStringLiteral("card %1,%2 %3x%4 in a panel of %5x%6")
                                                           .arg(card.x()).arg(card.y()).arg(card.width()).arg(card.height())
                                                           .arg(panel->width()).arg(panel->height())));
        const QRectF visibleGrid = inPanel(grid);
        QVERIFY2(visibleGrid.contains(card), qPrintable(QStringLiteral("card %1,%2 %3x%4 in a grid at %5,%6 %7x%8")
                                                             .arg(card.x()).arg(card.y()).arg(card.width()).arg(card.height())
                                                             .arg(visibleGrid.x()).arg(visibleGrid.y()).arg(visibleGrid.width()).arg(visibleGrid.height())));
        // Every row is held: the first card shows at the same time, and nothing scrolls.
        const QRectF first = inPanel(f.card(0));
        QVERIFY2(visibleGrid.contains(first), qPrintable(QStringLiteral("first card %1,%2 %3x%4 in a grid at %5,%6 %7x%8")
                                                              .arg(first.x()).arg(first.y()).arg(first.width()).arg(first.height())
                                                              .arg(visibleGrid.x()).arg(visibleGrid.y()).arg(visibleGrid.width()).arg(visibleGrid.height())));
        // With all rows visible the grid must not be draggable either.
        QVERIFY(!grid->property("interactive").toBool());
        f.harness.grabAndSave(QStringLiteral("switcher-three-rows"));
    }

    void unchangedIconKeepsItsSourceAcrossSessions()
    {
        // An icon's source names the picture, so a later session finds it in Qt Quick's cache;
        // a thumbnail's changes with every new capture, so a new picture is always fetched.
        Fixture f;
        WindowCatalogItem item = switcherItem(QStringLiteral("Editor"), 1);
        item.icon = solid(Qt::magenta, QSize(64, 64));
        item.thumbnail = solid(Qt::darkCyan, QSize(320, 200));
        f.catalog.catalogue = {item};
        // Reads the first row straight from the model. No view is loaded in this test, so only
        // sessions are started and dismissed.
        const auto source = [&](int role) { return f.controller.itemModel()->data(f.controller.itemModel()->index(0), role).toString(); };
        f.controller.activate(false);
        const QString icon = source(WindowSwitcherItemModel::IconSourceRole);
        const QString thumbnail = source(WindowSwitcherItemModel::ThumbnailSourceRole);
        QVERIFY(!icon.isEmpty());
        f.controller.dismiss();
        // The pixels are the same as before but the image is new, so the thumbnail's source has to
        // change, while the untouched icon keeps its own.
        f.catalog.catalogue[0].thumbnail = solid(Qt::darkCyan, QSize(320, 200));
        f.controller.activate(false);
        QCOMPARE(source(WindowSwitcherItemModel::IconSourceRole), icon);
        QVERIFY(source(WindowSwitcherItemModel::ThumbnailSourceRole) != thumbnail);
        // Another picture for the same window gets another source.
        f.controller.dismiss();
        // Same colour and size again: what counts is that it is another image, not that it looks
        // different.
        f.catalog.catalogue[0].icon = solid(Qt::magenta, QSize(64, 64));
        f.controller.activate(false);
        QVERIFY(source(WindowSwitcherItemModel::IconSourceRole) != icon);
    }

    void cardsOfWindowsThatStayAreKeptAcrossSessions()
    {
        // The next session updates the cards in place: a closed window's card goes, the others
        // are the same items in their new places, and the chord's choice is drawn selected.
        Fixture f;
        f.setWindows(4);
        QQuickItem *root = f.show();
        QVERIFY(root);
        QTRY_VERIFY(f.card(3));
        // These pointers turn null by themselves when a card is destroyed, so they tell a card
        // that was kept from one that was made again in its place.
        const QPointer<QQuickItem> before[] = {f.card(0), f.card(1), f.card(2), f.card(3)};
        f.controller.dismiss();
        // Takes out "Window 2". Windows 1, 3 and 4 remain, so the old cards 0, 2 and 3 must become
        // cards 0, 1 and 2, and the session's starting choice, card 1, is now "Window 3".
        f.catalog.catalogue.removeAt(1);

        // Activated directly, since show() would load a second view and with it new cards.
        f.controller.activate(false);

        // The removed card may go only after events are processed, hence the wait. Once it is gone
        // and the last card has its new index, the rest is compared without waiting.
        QTRY_VERIFY(!before[1]);
        QTRY_COMPARE(f.card(2), before[3].data());
        QCOMPARE(f.card(0), before[0].data());
        QCOMPARE(f.card(1), before[2].data());
        QCOMPARE(accessibleName(f.card(1)), QStringLiteral("Window 3, App Window 3"));
        QCOMPARE(f.selectedTitle(), QStringLiteral("Window 3"));
        QVERIFY(f.card(1)->property("selected").toBool());
        QVERIFY(!f.card(0)->property("selected").toBool());
    }

    void thumbnailArrivingKeepsTheCards()
    {
        // The picture lands in its card; no card is made again, the selection stays drawn.
        Fixture f;
        f.kind = WindowPreviewKind::stillThumbnail;
        f.setWindows(3);
        QQuickItem *root = f.show();
        QVERIFY(root);
        QTRY_VERIFY(f.card(2));
        const QPointer<QQuickItem> cards[] = {f.card(0), f.card(1), f.card(2)};
        QVERIFY(cards[1]->property("selected").toBool());
        // The thumbnail item exists while it is hidden, so this pointer still serves after the
        // picture arrives.
        QQuickItem *thumbnail = f.inCard(1, QStringLiteral("switcher-thumbnail"));
        QVERIFY(!thumbnail->isVisible());
        f.scheduler.runPending();
        QCOMPARE(f.previews.pendingBatches.size(), 1);
        WindowPreviewBatch batch;
        // The key is the window's id, not its index: 2 belongs to "Window 2", which is card 1. No
        // other window is in the batch, so card 0 must stay without a thumbnail.
        batch.thumbnails.insert(2, solid(Qt::darkCyan, QSize(320, 200)));
        f.previews.pendingBatches.takeFirst()(batch);
        // The item shows at once, but its image may still be loading, so the pixel is read only
        // after the status is ready.
        QVERIFY(thumbnail->isVisible());
        QTRY_COMPARE(thumbnail->property("status").toInt(), 1 /* Image.Ready */);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(f.card(i), cards[i].data());
        QVERIFY(cards[1]->property("selected").toBool());
        QVERIFY(!f.inCard(0, QStringLiteral("switcher-thumbnail"))->isVisible());
        const QImage image = f.harness.grab();
        VERIFY_COLOR(QmlHarness::pixel(image, thumbnail, QPointF(thumbnail->width() / 2, thumbnail->height() / 2)), QColor(Qt::darkCyan), 8);
    }

    void keysReachTheController()
    {
        Fixture f;
        f.setWindows(7);
        QQuickItem *root = f.show();
        QVERIFY(root && root->hasActiveFocus());
        // Seven windows in four columns: 1 to 4 in the first row, 5 to 7 in the second. The
        // expected moves below depend on this shape.
        QCOMPARE(f.controller.gridLayout().columns, 4);
        QCOMPARE(f.selectedTitle(), QStringLiteral("Window 2"));
        QTest::keyClick(f.harness.window(), Qt::Key_Right);
        QCOMPARE(f.selectedTitle(), QStringLiteral("Window 3"));
        QTest::keyClick(f.harness.window(), Qt::Key_Left);
        QTest::keyClick(f.harness.window(), Qt::Key_Left);
        QCOMPARE(f.selectedTitle(), QStringLiteral("Window 1"));
        // Left from the first window wraps to the last.
        QTest::keyClick(f.harness.window(), Qt::Key_Left);
        QCOMPARE(f.selectedTitle(), QStringLiteral("Window 7"));
        // Down moves by one row of four and wraps by count: from index 6, (6 + 4) % 7 = 3, which
        // is "Window 4". Up takes the same step back, 3 - 4 + 7 = 6, to "Window 7".
        QTest::keyClick(f.harness.window(), Qt::Key_Down);
        QCOMPARE(f.selectedTitle(), QStringLiteral("Window 4"));
        QTest::keyClick(f.harness.window(), Qt::Key_Up);
        QCOMPARE(f.selectedTitle(), QStringLiteral("Window 7"));
        // The chord pressed again while the panel holds the keyboard: Tab forward, Shift-Tab back.
        QTest::keyClick(f.harness.window(), Qt::Key_Tab, Qt::AltModifier);
        QCOMPARE(f.selectedTitle(), QStringLiteral("Window 1"));
        // Qt reports Tab with Shift held as Backtab, so that is the key sent for stepping back.
        QTest::keyClick(f.harness.window(), Qt::Key_Backtab, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(f.selectedTitle(), QStringLiteral("Window 7"));
        QTRY_VERIFY(f.card(6) && f.card(6)->property("selected").toBool());
        f.harness.grabAndSave(QStringLiteral("switcher-selection"));
        f.harness.setPreference(AppearancePreference::dark);
        f.harness.grabAndSave(QStringLiteral("switcher-selection"));
        QTest::keyClick(f.harness.window(), Qt::Key_Return);
        QCOMPARE(f.catalog.focused, QStringList{QStringLiteral("Window 7")});
        QCOMPARE(f.controller.sessionState(), SwitcherSessionState::inactive);

        // A second session on the view already loaded. Escape must end it without focusing a
        // window, so the list still holds just the one from Return.
        f.controller.activate(false);
        QTest::keyClick(f.harness.window(), Qt::Key_Escape);
        QCOMPARE(f.controller.sessionState(), SwitcherSessionState::inactive);
        QCOMPARE(f.catalog.focused.size(), 1);
    }

    void hoverSelectsAndClicksCommitOrDismiss()
    {
        Fixture f;
        f.setWindows(3);
        QQuickItem *root = f.show();
        QTRY_VERIFY(f.card(2));
        QQuickWindow *window = f.harness.window();
        // Scene coordinates are those of the window, which the mouse functions of Qt Test expect.
        const auto centre = [&](QQuickItem *item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); };
        QTest::mouseMove(window, centre(f.card(2)));
        QTRY_COMPARE(f.selectedTitle(), QStringLiteral("Window 3"));
        // Leaving every card keeps the selection.
        QTest::mouseMove(window, QPoint(5, 5));
        QCOMPARE(f.selectedTitle(), QStringLiteral("Window 3"));
        // The click is on another card than the selected "Window 3", so the window focused must be
        // the one under the pointer.
        QTest::mouseClick(window, Qt::LeftButton, {}, centre(f.card(0)));
        QCOMPARE(f.catalog.focused, QStringList{QStringLiteral("Window 1")});

        f.controller.activate(false);
        QVERIFY(root);
        // A click beside the cards ends the session and focuses nothing: the count stays at the
        // one from the click before.
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(f.controller.sessionState(), SwitcherSessionState::inactive);
        QCOMPARE(f.catalog.focused.size(), 1);
    }

    void emptyListIgnoresArrows()
    {
        // The catalogue is left without windows, so there is nothing to select. The arrow must
        // neither make a selection nor end the session, which stays open on its empty message.
        Fixture f;
        QQuickItem *root = f.show();
        QVERIFY(root);
        QTest::keyClick(f.harness.window(), Qt::Key_Right);
        QCOMPARE(f.controller.selectedID(), std::nullopt);
        QCOMPARE(f.controller.sessionState(), SwitcherSessionState::cycling);
    }
};

// The view needs a window and rendering, so the test runs with a GUI application.
QTEST_MAIN(WindowSwitcherViewTest)
#include "WindowSwitcherViewTest.moc"
