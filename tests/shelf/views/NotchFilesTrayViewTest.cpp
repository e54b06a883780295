// SPDX-License-Identifier: GPL-3.0-or-later
#include "../../notch/NotchFixture.h"

#include "AppearanceRows.h"
#include "ClipboardItem.h"
#include "MemoryPasteboard.h"
#include "NotchRouteTask.h"
#include "NotchViewServices.h"
#include "QmlHarness.h"
#include "QmlTesting.h"
#include "ShelfManaging.h"
#include "ShelfThumbnailProvider.h"
#include "TrayPageModel.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QJSValue>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// The text must match the ids held in the view state's selection letter for letter, as
// tilesArePickedByATap compares the two as strings: no braces, upper case.
QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

/*!
 * The tray page as the pinned notch's route stack holds it (486 × 120, on black), over a whole
 * environment's notch and its real shelf, with the services the shelf made for the notch's
 * views, and files made in a folder of the test's own.
 */
struct TrayPage {
    QmlHarness harness;
    MemoryPasteboard pasteboard;
    // The notch is handed the address of the pasteboard, and the services below take references to
    // the notch and its environment. Members are built in the order they are declared, so this
    // order has to stay.
    Notch n{allPages, VeskPresentationMode::persistent, &pasteboard};
    NotchViewServices services{*n.notch, *n.f.environment};
    QTemporaryDir folder;

    // Brings the notch to the tray route and runs the work this scheduled before any QML exists,
    // so that load() starts from a settled notch. Files can be added before or after load().
    explicit TrayPage(AppearancePreference preference = AppearancePreference::dark)
    {
        n.notch->showResting(false);
        n.notch->expand(QStringLiteral("tray"));
        n.f.scheduler.runPending();
        harness.setPreference(preference);
        // The engine takes ownership of the provider, so nothing here deletes it.
        harness.engine().addImageProvider(ShelfThumbnailProvider::providerName, new ShelfThumbnailProvider);
        // Has to be set before load(): the QML text there refers to testServices by name.
        harness.engine().rootContext()->setContextProperty(QStringLiteral("testServices"), services.pageServices(QStringLiteral("tray")));
    }

    // The window leaves an even margin round the page: 7 + 486 + 7 = 500 across and 6 + 120 + 6 =
    // 132 down. A test may call this again to have the page built afresh over the same shelf.
    bool load()
    {
        return harness.load(QStringLiteral(R"(
            Rectangle { color: "black"
                NotchFilesTrayPage { objectName: "page"; x: 7; y: 6; width: 486; height: 120
                    services: testServices
                    viewState: NotchViewState { objectName: "viewState" }
                }
            }
        )"),
                            QSize(500, 132));
    }

    [[nodiscard]] ShelfManaging &shelf() const { return n.f.environment->packageServices().get<ShelfManaging>(); }
    //! Puts a new file of \a size bytes named \a name on the shelf and answers its id.
    QString add(const QString &name, qint64 size = 3)
    {
        QFile file(folder.filePath(name));
        // An empty id stands for failure, both here and when the shelf takes nothing. Tests that
        // ignore the answer notice it later, when the tile or the item count is not as expected.
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(QByteArray(size, 'x'));
        // Closing writes out what is buffered, so the file has its full size on disk before the
        // shelf or a tile looks at it.
        file.close();
        const QList<ShelfItem> added = shelf().add({QUrl::fromLocalFile(file.fileName())});
        return added.isEmpty() ? QString() : idText(added.constFirst().id);
    }
    //! Through the visual tree, where the strip's tiles are.
    [[nodiscard]] QQuickItem *find(const QString &name) const { return findItem(harness.root(), name); }
    // Tiles are named after their item's title, which for a file is its name with the extension.
    // Titles within one test should therefore differ.
    [[nodiscard]] QQuickItem *tile(const QString &title) const { return find(QStringLiteral("trayTile-") + title); }
    // A missing item and a hidden one both answer false, so a negated check passes for either. An
    // item inside a hidden parent counts as hidden, but one that is merely transparent counts as
    // visible.
    [[nodiscard]] bool shows(const QString &name) const
    {
        QQuickItem *item = find(name);
        return item && item->isVisible();
    }
    // The result is in scene coordinates, which the mouse events in click() and hover() use as
    // window positions. The item is not checked, so it must not be null.
    [[nodiscard]] QPoint centreOf(QQuickItem *item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    void click(QQuickItem *item) const { QTest::mouseClick(harness.window(), Qt::LeftButton, {}, centreOf(item)); }
    // The pointer stays where it was put, and so does the hover, until a later move or click takes
    // it elsewhere.
    void hover(QQuickItem *item) const { QTest::mouseMove(harness.window(), centreOf(item)); }
    // Needs a loaded page, as the item found is used unchecked.
    [[nodiscard]] QObject *viewState() const
    {
        return find(QStringLiteral("page"))->property("viewState").value<QObject *>();
    }
};

// A JavaScript array held by a QML property can arrive wrapped in a QJSValue, which has to be
// turned into a plain variant first. A value that is already a list is converted directly.
QStringList selectedIn(QObject *viewState)
{
    const QVariant value = viewState->property("selectedShelfItems");
    return value.metaType() == QMetaType::fromType<QJSValue>() ? value.value<QJSValue>().toVariant().toStringList() : value.toStringList();
}

QColor cardFill(QQuickItem *card)
{
    return card->property("fillColor").value<QColor>();
}
} // namespace

// Qt Test runs a slot once for every row its _data companion adds, and just once when there is
// none. Each test builds its own notch, shelf and folder, so none depends on what another left
// behind.
class NotchFilesTrayViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void anEmptyTrayShowsTheLargeCards_data() { addAppearanceRows(); }
    void anEmptyTrayShowsTheLargeCards();
    void tilesArePickedByATap_data() { addAppearanceRows(); }
    void tilesArePickedByATap();
    void aHoveredTileOffersRemove_data() { addAppearanceRows(); }
    void aHoveredTileOffersRemove();
    void aPictureFillsTheTileToItsRoundedCorners();
    void theChosenCardLightsDuringADrag_data() { addAppearanceRows(); }
    void theChosenCardLightsDuringADrag();
    void missingNearbySharingShowsOnItsCard_data();
    void missingNearbySharingShowsOnItsCard();
    void theMenuActsOnItsItem();
    void aTileDragsOutItsFile();
    void aTileKeepsTheSizeReadWhenShown();
    void theTrayTabShowsThePage();
    void arrivingOnThePageDropsGoneFiles();
};

// Loads the page over an empty shelf and then adds a file while it is showing, which checks that
// the page follows the shelf without being loaded again.
void NotchFilesTrayViewTest::anEmptyTrayShowsTheLargeCards()
{
    QFETCH(AppearancePreference, preference);
    TrayPage p(preference);
    QVERIFY(p.load());
    QVERIFY(p.shows(QStringLiteral("trayEmptyState")));
    QVERIFY(!p.shows(QStringLiteral("trayListState")));
    QVERIFY(!p.shows(QStringLiteral("trayHeader")));

    QQuickItem *large = p.find(QStringLiteral("trayEmptyState"));
    // The search starts at the empty state and not at the page, because the small cards of the
    // list state carry the same object names.
    QQuickItem *tray = findItem(large, QStringLiteral("tavik-notch-drop-target-tray"));
    QQuickItem *nearby = findItem(large, QStringLiteral("tavik-notch-drop-target-airDrop"));
    QVERIFY(tray && nearby);
    QCOMPARE(accessibleName(tray), QStringLiteral("Files Tray drop area"));
    QCOMPARE(accessibleName(nearby), QStringLiteral("Nearby sharing drop area"));
    QVERIFY(tray->isVisible() && nearby->isVisible());
    QVERIFY(!tray->property("compact").toBool());
    QCOMPARE(tray->property("subtitle").toString(), QStringLiteral("Drop files here"));
    // Side by side, the same size.
    QCOMPARE(tray->y(), nearby->y());
    QCOMPARE(tray->width(), nearby->width());
    QVERIFY(nearby->x() > tray->x() + tray->width());
    p.harness.grabAndSave(QStringLiteral("NotchTrayEmpty"));

    // The first item switches to the list with its header and the small cards.
    p.add(QStringLiteral("a.txt"));
    // There is no waiting here: the page must have switched by the time add() has returned.
    QVERIFY(p.shows(QStringLiteral("trayListState")));
    QVERIFY(!p.shows(QStringLiteral("trayEmptyState")));
    QVERIFY(p.shows(QStringLiteral("trayClear")));
    QCOMPARE(accessibleName(p.find(QStringLiteral("trayCountBadge"))), QStringLiteral("1 files"));
}

void NotchFilesTrayViewTest::tilesArePickedByATap()
{
    QFETCH(AppearancePreference, preference);
    TrayPage p(preference);
    p.add(QStringLiteral("report.pdf"), 1600);
    const QString notes = p.add(QStringLiteral("notes.txt"), 12);
    p.add(QStringLiteral("README"), 5);
    QVERIFY(p.load());
    QObject *viewState = p.viewState();
    QVERIFY(viewState);

    QQuickItem *tile = p.tile(QStringLiteral("notes.txt"));
    QVERIFY(tile);
    // The detail is the extension in capitals, or "File" when the name has none, followed by the
    // size. The 12 bytes written to notes.txt give "TXT · 12 bytes", and README gives "File · 5
    // bytes".
    QCOMPARE(findItem(tile, QStringLiteral("shelfTileDetail"))->property("text").toString(), QStringLiteral("TXT \u00B7 12 bytes"));
    QCOMPARE(findItem(p.tile(QStringLiteral("README")), QStringLiteral("shelfTileDetail"))->property("text").toString(),
             QStringLiteral("File \u00B7 5 bytes"));

    p.click(tile);
    QCOMPARE(selectedIn(viewState), QStringList{notes});
    // A selection changes the header: the clear button gives way to the count and the three
    // buttons checked below.
    QVERIFY(!p.shows(QStringLiteral("trayClear")));
    QVERIFY(p.shows(QStringLiteral("traySelectedCount")));
    QCOMPARE(p.find(QStringLiteral("traySelectedCount"))->property("text").toString(), QStringLiteral("1 selected"));
    for (const char *button : {"traySendNearby", "trayRemoveSelected", "trayDone"})
        QVERIFY2(p.shows(QString::fromLatin1(button)), button);
    QQuickItem *accessible = findItem(tile, QStringLiteral("shelfTileAccessible"));
    // Accessible.selected is an attached property, which QObject::property() cannot reach.
    // QQmlProperty can, given the item's QML context to look the name up in.
    QVERIFY(QQmlProperty(accessible, QStringLiteral("Accessible.selected"), qmlContext(accessible)).read().toBool());
    QQuickItem *ring = findItem(tile, QStringLiteral("shelfTileRing"));
    // Waits, because the ring need not have its final colour at the moment of the click.
    QTRY_COMPARE(QQmlProperty(ring, QStringLiteral("border.color")).read().value<QColor>(), QColor(0x0a, 0x84, 0xff));
    p.harness.grabAndSave(QStringLiteral("NotchTrayWithSelection"));

    // "Done" ends the pick; two taps pick and let go again.
    p.click(p.find(QStringLiteral("trayDone")));
    QVERIFY(selectedIn(viewState).isEmpty());
    QVERIFY(p.shows(QStringLiteral("trayClear")));

    // Two clicks with no pause between them must count as two separate taps, the first picking the
    // tile and the second letting it go.
    p.click(tile);
    p.click(tile);
    QVERIFY(selectedIn(viewState).isEmpty());
    QVERIFY(p.shows(QStringLiteral("trayClear")));
}

void NotchFilesTrayViewTest::aHoveredTileOffersRemove()
{
    QFETCH(AppearancePreference, preference);
    TrayPage p(preference);
    p.add(QStringLiteral("keep.txt"));
    p.add(QStringLiteral("drop.txt"));
    QVERIFY(p.load());
    QQuickItem *tile = p.tile(QStringLiteral("drop.txt"));
    QQuickItem *remove = findItem(tile, QStringLiteral("shelfTileRemove"));
    QVERIFY(remove);
    QVERIFY(!remove->isVisible());

    p.hover(tile);
    QTRY_VERIFY(remove->isVisible());
    QCOMPARE(accessibleName(remove), QStringLiteral("Remove drop.txt"));
    // It fades in with the hover motion, and goes with the pointer, pressable no more as it fades.
    QTRY_COMPARE(remove->opacity(), 1.0);
    p.harness.grabAndSave(QStringLiteral("NotchTrayTileHovered"));
    // This point lies in the margin outside the page, which starts at 7,6, so no tile is under the
    // pointer.
    QTest::mouseMove(p.harness.window(), QPoint(2, 2));
    QTRY_VERIFY(!remove->isEnabled());
    QTRY_VERIFY(!remove->isVisible());
    // The button cannot be pressed while it fades out, so the test hovers again and waits for full
    // opacity before clicking it.
    p.hover(tile);
    QTRY_COMPARE(remove->opacity(), 1.0);

    p.click(remove);
    QCOMPARE(p.shelf().items().size(), 1);
    QCOMPARE(p.shelf().items().constFirst().title, QStringLiteral("keep.txt"));
    // Removing takes the item off the shelf and leaves the file itself on disk.
    QVERIFY(QFile::exists(p.folder.filePath(QStringLiteral("drop.txt"))));
}

// A picture fills the tile's 52-point square and is cut to its rounded corners (radius 10):
// the corner shows the notch's black, the middle and the edges' middles the picture.
void NotchFilesTrayViewTest::aPictureFillsTheTileToItsRoundedCorners()
{
    TrayPage p;
    // The picture is deliberately not square. Merely fitted into 52 points it would be 52 × 80 /
    // 120, about 34.7 high, leaving bands of about 8.7 above and below, and the point 26,2 checked
    // later would be black instead of red.
    QImage red(120, 80, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(p.folder.filePath(QStringLiteral("red.png"))));
    // Goes to the shelf directly, since the fixture's add() would write its own filler bytes in
    // place of a picture.
    QVERIFY(!p.shelf().add({QUrl::fromLocalFile(p.folder.filePath(QStringLiteral("red.png")))}).isEmpty());
    QVERIFY(p.load());
    QQuickItem *tile = p.tile(QStringLiteral("red.png"));
    QVERIFY(tile);
    QQuickItem *thumbnail = findItem(tile, QStringLiteral("shelfTileThumbnail"));
    QQuickItem *picture = findItem(tile, QStringLiteral("shelfThumbnailPicture"));
    // The grab below is worth nothing until the picture is showing, so this waits for it.
    QTRY_VERIFY(picture->isVisible());
    const QImage shot = p.harness.grabAndSave(QStringLiteral("NotchTrayPictureTile"));
    const auto isRed = [](const QColor &c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
    // The centre, and points 2 in from the left, top and right edges, in the thumbnail's own
    // coordinates. They lie on the straight part of each edge, away from the rounding.
    for (const QPointF at : {QPointF(26, 26), QPointF(2, 26), QPointF(26, 2), QPointF(50, 26)})
        QVERIFY2(isRed(QmlHarness::pixel(shot, thumbnail, at)), qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
    // With a radius of 10 the rounding at the top left is centred on 10,10. The point 1,1 is about
    // 12.7 away from it, so it falls outside the curve; the other three corners are checked in the
    // same way.
    for (const QPointF at : {QPointF(1, 1), QPointF(51, 1), QPointF(1, 51), QPointF(51, 51)}) {
        const QColor corner = QmlHarness::pixel(shot, thumbnail, at);
        QVERIFY2(!isRed(corner), qPrintable(corner.name()));
    }
}

void NotchFilesTrayViewTest::theChosenCardLightsDuringADrag()
{
    QFETCH(AppearancePreference, preference);
    TrayPage p(preference);
    // Without this the nearby card is unavailable and would not light up at all, as
    // missingNearbySharingShowsOnItsCard shows.
    p.n.sharing.offersNearbySharing = true;
    p.add(QStringLiteral("a.txt"));
    QVERIFY(p.load());
    QQuickItem *small = p.find(QStringLiteral("trayListState"));
    QQuickItem *tray = findItem(small, QStringLiteral("tavik-notch-drop-target-tray"));
    QQuickItem *nearby = findItem(small, QStringLiteral("tavik-notch-drop-target-airDrop"));
    QQuickItem *tile = p.tile(QStringLiteral("a.txt"));
    QVERIFY(tray && nearby && tile);
    QVERIFY(tray->property("compact").toBool());
    QCOMPARE(tray->property("title").toString(), QStringLiteral("Add"));
    // The tolerance is wider than one step of an 8-bit alpha, about 0.0039, yet narrow enough to
    // tell neighbouring fills such as 0.10 and 0.12 apart.
    const auto near = [](double actual, double expected) { return qAbs(actual - expected) < 0.005; };
    QObject *trayOutline = findItem(tray, QStringLiteral("dropTargetOutline"));

    // Idle: nothing lights, whatever the target; hovering only brightens the fill.
    p.n.notch->drops().setSelectedTarget(NotchDropTarget::airDrop);
    QVERIFY(!tray->property("highlighted").toBool() && !nearby->property("highlighted").toBool());
    QVERIFY(near(cardFill(tray).alphaF(), 0.08));
    QVERIFY(near(cardFill(nearby).alphaF(), 0.055));
    // Kept so that it can be compared after both cards have been hovered: hovering may change the
    // fill but not the outline.
    const QColor restingStroke = trayOutline->property("stroke").value<QColor>();
    p.hover(tray);
    QTRY_VERIFY(near(cardFill(tray).alphaF(), 0.12));
    p.hover(nearby);
    QTRY_VERIFY(near(cardFill(nearby).alphaF(), 0.10));
    QTRY_VERIFY(near(cardFill(tray).alphaF(), 0.08));
    QCOMPARE(trayOutline->property("stroke").value<QColor>(), restingStroke);
    // Moves the pointer off both cards, so that the hover fill does not mix with the highlight
    // measured next.
    p.hover(tile);

    // A drag over the notch lights the tray first, then the side the pointer is on.
    p.n.notch->drops().setDragTargeted(true);
    // Nearby sharing was the selected target before the drag began, and still the tray lights: the
    // start of a drag puts the target back on the tray. A test that wants the other card has to
    // select it after this call.
    QVERIFY(tray->property("highlighted").toBool());
    QVERIFY(!nearby->property("highlighted").toBool());
    p.n.notch->drops().setSelectedTarget(NotchDropTarget::airDrop);
    QVERIFY(!tray->property("highlighted").toBool());
    QVERIFY(nearby->property("highlighted").toBool());
    QTRY_COMPARE(findItem(nearby, QStringLiteral("dropTargetOutline"))->property("stroke").value<QColor>(), QColor(0x0a, 0x84, 0xff));
    QVERIFY(near(cardFill(nearby).alphaF(), 0.22));
    p.harness.grabAndSave(QStringLiteral("NotchTrayCardHighlighted"));

    p.n.notch->drops().setDragTargeted(false);
    // Runs what the end of the drag may have left with the scheduler, before checking that the
    // light is out.
    p.n.f.scheduler.runPending();
    QVERIFY(!nearby->property("highlighted").toBool());
}

void NotchFilesTrayViewTest::missingNearbySharingShowsOnItsCard_data()
{
    QTest::addColumn<bool>("withItems");
    QTest::newRow("empty tray, large cards") << false;
    QTest::newRow("with items, small cards") << true;
}

// Without nearby sharing (as on this desktop) its card says so, dimmed, and a drag headed for it
// lights neither card: the drop there is refused, so nothing may look as if it would take it.
void NotchFilesTrayViewTest::missingNearbySharingShowsOnItsCard()
{
    QFETCH(bool, withItems);
    // The fixture's nearby sharing is left as it comes, which is not offered. Compare
    // theChosenCardLightsDuringADrag, which turns it on.
    TrayPage p;
    if (withItems)
        p.add(QStringLiteral("a.txt"));
    QVERIFY(p.load());
    // Both layouts hold cards with the same object names, so the search is limited to the one that
    // shows for this row.
    QQuickItem *cards = p.find(withItems ? QStringLiteral("trayListState") : QStringLiteral("trayEmptyState"));
    QQuickItem *tray = findItem(cards, QStringLiteral("tavik-notch-drop-target-tray"));
    QQuickItem *nearby = findItem(cards, QStringLiteral("tavik-notch-drop-target-airDrop"));
    QVERIFY(tray && nearby);
    QVERIFY(tray->property("available").toBool());
    QVERIFY(!nearby->property("available").toBool());
    const QString unavailable = QStringLiteral("Not available on this desktop");
    // The reason is given as the accessible description at both card sizes, while the visible
    // subtitle is checked below for the large card only. The tray's card, being available, has an
    // empty description.
    QCOMPARE(QQmlProperty(nearby, QStringLiteral("Accessible.description"), qmlContext(nearby)).read().toString(), unavailable);
    QCOMPARE(QQmlProperty(tray, QStringLiteral("Accessible.description"), qmlContext(tray)).read().toString(), QString());
    QQuickItem *content = findItem(nearby, withItems ? QStringLiteral("dropTargetCompactContent") : QStringLiteral("dropTargetFullContent"));
    QVERIFY(content && content->isVisible());
    QVERIFY(content->opacity() < 0.5);
    if (!withItems)
        QCOMPARE(findItem(nearby, QStringLiteral("dropTargetSubtitle"))->property("text").toString(), unavailable);

    // Dashes are drawn only while a drag is headed for the card.
    QObject *dashes = findItem(nearby, QStringLiteral("dropTargetDashes"));
    // The object is there from the start but its "item" is null until dashes are needed, so a null
    // item means that nothing dashed has been built.
    QVERIFY(dashes && !dashes->property("item").value<QObject *>());
    p.n.notch->drops().setDragTargeted(true);
    // Selected after the drag has started, since the start of a drag moves the target to the tray.
    p.n.notch->drops().setSelectedTarget(NotchDropTarget::airDrop);
    QVERIFY(!nearby->property("highlighted").toBool() && !tray->property("highlighted").toBool());
    // The two properties part ways here: headedFor follows the drag even when the card cannot take
    // the drop, while highlighted needs an available card.
    QVERIFY(nearby->property("headedFor").toBool());
    QObject *dashShape = dashes->property("item").value<QObject *>();
    QVERIFY(dashShape);
    // Its path is dashed, 5 on and 4 off at a stroke of 1.5.
    QObject *path = nullptr;
    // The path is a plain child object of the shape and not an item, so it is looked for among
    // children() by its class name. Should there be several, the last one is used.
    for (QObject *child : dashShape->children())
        path = child->inherits("QQuickShapePath") ? child : path;
    QVERIFY(path);
    QCOMPARE(path->property("strokeStyle").toInt(), int(Qt::DashLine));
    const QVector<qreal> pattern = path->property("dashPattern").value<QVector<qreal>>();
    QCOMPARE(pattern.size(), 2);
    // Dash lengths are given in multiples of the stroke width, so each is multiplied by 1.5 to get
    // points: 5 on is stored as about 3.33 and 4 off as about 2.67.
    QVERIFY(qAbs(pattern[0] * 1.5 - 5) < 0.01 && qAbs(pattern[1] * 1.5 - 4) < 0.01);
    // Dashed as a highlight is, in the faint white of a refusal rather than the blue of a target.
    QObject *outline = findItem(nearby, QStringLiteral("dropTargetOutline"));
    QTRY_VERIFY(qAbs(outline->property("stroke").value<QColor>().alphaF() - 0.4) < 0.01);
    // rgb() leaves the alpha out, so this compares the colour alone; the line above has dealt with
    // the alpha.
    QCOMPARE(outline->property("stroke").value<QColor>().rgb(), QColor(Qt::white).rgb());
    p.harness.grabAndSave(QStringLiteral("NotchTrayNearbyMissing"));
    // The tray's card lights again as soon as the drag turns back to it.
    p.n.notch->drops().setSelectedTarget(NotchDropTarget::tray);
    QVERIFY(tray->property("highlighted").toBool() && !nearby->property("headedFor").toBool());
}

void NotchFilesTrayViewTest::theMenuActsOnItsItem()
{
    TrayPage p;
    p.add(QStringLiteral("a.txt"));
    // An entry with a preview text and no file, to set beside the file's tile. Its preview becomes
    // the title the tile is found by.
    ClipboardItem entry;
    entry.id = QUuid::createUuid();
    entry.preview = QStringLiteral("copied");
    p.shelf().add(entry);
    QVERIFY(p.load());
    // The clipboard entry's tile says what it is, not "File".
    QCOMPARE(findItem(p.tile(QStringLiteral("copied")), QStringLiteral("shelfTileDetail"))->property("text").toString(), QStringLiteral("Clipboard"));
    // The menu a right click on the tile named \a title opens, or null.
    const auto open = [&](const QString &title) -> QMenu * {
        if (!p.tile(title))
            return nullptr;
        QTest::mouseClick(p.harness.window(), Qt::RightButton, {}, p.centreOf(p.tile(title)));
        QMenu *shown = nullptr;
        // The menu is a top-level widget of its own and not part of the QML scene, so it is looked
        // for by name among the application's widgets while events are processed. Only a visible
        // one counts, which passes over menus that are closed but not yet deleted.
        const bool opened = QTest::qWaitFor([&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->objectName() == TrayPageModel::menuName && widget->isVisible())
                    shown = qobject_cast<QMenu *>(widget);
            }
            return shown != nullptr;
        });
        return opened ? shown : nullptr;
    };
    // Separators are written as "-", so one comparison covers the entries, their order and their
    // grouping.
    const auto titles = [](QMenu *menu) {
        QStringList found;
        for (QAction *action : menu->actions())
            found << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return found;
    };
    // Triggers the action directly, with no mouse click, and then closes the menu itself, so that
    // the next open() cannot mistake this menu for the new one. Answers false when no entry has
    // that title.
    const auto trigger = [](QMenu *menu, const QString &title) {
        for (QAction *action : menu->actions()) {
            if (action->text() == title) {
                action->trigger();
                menu->close();
                return true;
            }
        }
        return false;
    };

    // A clipboard entry: pin and remove only.
    QMenu *menu = open(QStringLiteral("copied"));
    QVERIFY(menu);
    // With no file behind the entry there is nothing to reveal, share or copy the path of.
    QCOMPARE(titles(menu), (QStringList{QStringLiteral("Pin"), QStringLiteral("-"), QStringLiteral("Remove")}));
    menu->close();
    // Has to be gone before the next right click, because open() takes any visible menu of that
    // name.
    QTRY_VERIFY(!menu->isVisible());

    // A file: its entries reach the shelf with that file.
    menu = open(QStringLiteral("a.txt"));
    QVERIFY(menu);
    QCOMPARE(titles(menu), (QStringList{QStringLiteral("Pin"), QStringLiteral("Reveal in File Manager"), QStringLiteral("Copy Path"),
                                        QStringLiteral("Share"), QStringLiteral("Nearby Sharing"), QStringLiteral("-"),
                                        QStringLiteral("Remove")}));
    // "Remove" is drawn in the critical red, the other entries are not.
    const auto reddish = [menu](const QString &title) {
        const QImage shot = menu->grab().toImage();
        for (QAction *action : menu->actions()) {
            if (action->text() != title)
                continue;
            // An empty rectangle ends at -1, before its own start, so the loops below do not run
            // for a separator.
            const QRect area = action->isSeparator() ? QRect() : menu->actionGeometry(action);
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    // The action's geometry is in logical points and the grabbed image in device
                    // pixels. At a ratio of 2 the point 10,4 is read from pixel 20,8.
                    const QColor pixel = shot.pixelColor(shot.devicePixelRatio() * QPointF(x, y).toPoint());
                    // Red must lead both other channels by more than 80, which keeps out light
                    // text: a grey of 200,200,200 is bright enough in red but has no lead at all.
                    if (pixel.red() > 150 && pixel.red() > pixel.green() + 80 && pixel.red() > pixel.blue() + 80)
                        return true;
                }
            }
        }
        return false;
    };
    QVERIFY(reddish(QStringLiteral("Remove")));
    QVERIFY(!reddish(QStringLiteral("Copy Path")));
    QVERIFY(trigger(menu, QStringLiteral("Reveal in File Manager")));
    const QUrl file = QUrl::fromLocalFile(p.folder.filePath(QStringLiteral("a.txt")));
    // One request that names exactly one file. It leaves no notice in the notch, as success shows
    // itself in the file manager.
    QCOMPARE(p.n.sharing.shownInFileManager, QList<QList<QUrl>>{{file}});
    QVERIFY(!p.shows(QStringLiteral("trayNotice")));

    // Copy Path and a Reveal that nothing could show say so in the notch, where the user is.
    menu = open(QStringLiteral("a.txt"));
    QVERIFY(menu);
    QVERIFY(trigger(menu, QStringLiteral("Copy Path")));
    QTRY_VERIFY(p.shows(QStringLiteral("trayNotice")));
    QCOMPARE(accessibleName(p.find(QStringLiteral("trayNotice"))), QStringLiteral("Copied"));
    // What is copied is the plain local path in UTF-8, not the file's URL.
    QCOMPARE(p.pasteboard.data(QStringLiteral("text/plain;charset=utf-8")), std::optional(file.toLocalFile().toUtf8()));
    // Stays in force for the rest of the test, so the same menu entry now takes its failing path
    // and its message replaces "Copied".
    p.pasteboard.setRefusesWrites(true);
    menu = open(QStringLiteral("a.txt"));
    QVERIFY(menu);
    QVERIFY(trigger(menu, QStringLiteral("Copy Path")));
    QTRY_COMPARE(accessibleName(p.find(QStringLiteral("trayNotice"))), QStringLiteral("The path could not be copied."));
    // Both ways of showing a file are turned off here, the file manager's and the opening of a URL
    // through the workspace.
    p.n.sharing.fileManagerShows = false;
    p.n.f.workspace.acceptsURLs = false;
    menu = open(QStringLiteral("a.txt"));
    QVERIFY(menu);
    QVERIFY(trigger(menu, QStringLiteral("Reveal in File Manager")));
    QTRY_COMPARE(accessibleName(p.find(QStringLiteral("trayNotice"))), QStringLiteral("No file manager could show the file."));
    // Moves the fixture's clock on by the notice's whole lifetime, so it runs out without any real
    // waiting.
    p.n.advance(TrayPageModel::noticeLifetime);
    QVERIFY(!p.shows(QStringLiteral("trayNotice")));

    menu = open(QStringLiteral("a.txt"));
    QVERIFY(menu);
    QVERIFY(trigger(menu, QStringLiteral("Remove")));
    QCOMPARE(p.shelf().items().size(), 1);
    QCOMPARE(p.shelf().items().constFirst().title, QStringLiteral("copied"));
}

void NotchFilesTrayViewTest::aTileDragsOutItsFile()
{
    TrayPage p;
    p.add(QStringLiteral("a.txt"));
    p.add(QStringLiteral("b.txt"));
    // Deleted after it went on the shelf and before the page loads. The item stays on the shelf,
    // so a tile is still built for it.
    QVERIFY(QFile::remove(p.folder.filePath(QStringLiteral("a.txt"))));
    QVERIFY(p.load());

    QQuickItem *tile = p.tile(QStringLiteral("b.txt"));
    QVERIFY(tile);
    const QVariantMap mime = QQmlProperty(tile, QStringLiteral("Drag.mimeData"), qmlContext(tile)).read().toMap();
    // The file's URL is the only format offered, in its fully encoded form, so a space or other
    // special character in the path would be percent-encoded.
    QCOMPARE(mime.keys(), QStringList{QStringLiteral("text/uri-list")});
    QCOMPARE(mime.value(QStringLiteral("text/uri-list")).toString(), QUrl::fromLocalFile(p.folder.filePath(QStringLiteral("b.txt"))).toString(QUrl::FullyEncoded));
    // Looked up with findChild() among the tile's child objects and not among its visual items.
    QVERIFY(tile->findChild<QObject *>(QStringLiteral("shelfTileDrag"))->property("enabled").toBool());

    // A tile whose file is gone cannot be dragged.
    QQuickItem *gone = p.tile(QStringLiteral("a.txt"));
    QVERIFY(gone);
    QVERIFY(!gone->findChild<QObject *>(QStringLiteral("shelfTileDrag"))->property("enabled").toBool());
    QVERIFY(QQmlProperty(gone, QStringLiteral("Drag.mimeData"), qmlContext(gone)).read().toMap().isEmpty());
}

void NotchFilesTrayViewTest::aTileKeepsTheSizeReadWhenShown()
{
    TrayPage p;
    p.add(QStringLiteral("log.txt"), 5);
    const QString other = p.add(QStringLiteral("other.txt"));
    QVERIFY(p.load());
    QQuickItem *detail = findItem(p.tile(QStringLiteral("log.txt")), QStringLiteral("shelfTileDetail"));
    QCOMPARE(detail->property("text").toString(), QStringLiteral("TXT \u00B7 5 bytes"));

    // The file grows and the shelf changes around it: the tile keeps what it read.
    QFile file(p.folder.filePath(QStringLiteral("log.txt")));
    // Appending 2000 bytes to the first 5 makes 2005, enough for the shown size to change from "5
    // bytes" to "2 kB" once it is read again.
    QVERIFY(file.open(QIODevice::Append));
    file.write(QByteArray(2000, 'y'));
    file.close();
    // Pinning the other item changes the shelf without touching log.txt. The same detail item is
    // read again afterwards, so the tile also has to survive the change and not be rebuilt.
    p.shelf().togglePin(QUuid::fromString(other));
    QCOMPARE(detail->property("text").toString(), QStringLiteral("TXT \u00B7 5 bytes"));

    // Shown again, it reads the file afresh.
    QVERIFY(p.load());
    QCOMPARE(findItem(p.tile(QStringLiteral("log.txt")), QStringLiteral("shelfTileDetail"))->property("text").toString(),
             QStringLiteral("TXT \u00B7 2 kB"));
}

namespace
{
/*!
 * The pinned notch's column over \a services, its route tasks running, with the Tray tab pressed;
 * false when it cannot be loaded or has no such tab.
 */
bool pressTheTrayTab(QmlHarness &harness, Notch &n, NotchViewServices &services)
{
    n.notch->showResting(false);
    // Starts on another page, so that pressing the tab is a real change of route and sets off the
    // page's arrival.
    n.notch->expand(QStringLiteral("home"));
    n.f.scheduler.runPending();
    harness.engine().addImageProvider(ShelfThumbnailProvider::providerName, new ShelfThumbnailProvider);
    // The column gets the whole services object, whereas TrayPage hands its page only the services
    // made for the tray.
    harness.engine().rootContext()->setContextProperty(QStringLiteral("testServices"), &services);
    if (!harness.load(QStringLiteral(R"(
        Rectangle { color: "black"
            NotchExpandedColumn { x: 7; y: 6; width: 486; height: 150
                services: testServices; active: true
                viewState: NotchViewState {}
            }
        }
    )"),
                      QSize(500, 160)))
        return false;
    QQuickItem *tab = findItem(harness.root(), QStringLiteral("tavik-notch-mode-tray"));
    if (!tab)
        return false;
    const QPointF onTab = tab->mapToScene(QPointF(tab->width() / 2, tab->height() / 2));
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, onTab.toPoint());
    // True says only that the tab was clicked; whether the route changed is for the caller to
    // check.
    return true;
}

//! \a item's opacity as drawn: its own times that of every item it lies in (the page's frame fades).
double shownOpacity(const QQuickItem *item)
{
    // Opacities multiply down the tree: an opaque tile in a frame at 0.5 is drawn at 0.5, although
    // its own opacity() still says 1.
    double opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

//! A new empty file named \a name in \a folder, as a URL.
QUrl emptyFile(const QTemporaryDir &folder, const QString &name)
{
    QFile file(folder.filePath(name));
    // The file is created by being opened and is closed when the function returns. If it cannot be
    // opened the URL is empty.
    return file.open(QIODevice::WriteOnly) ? QUrl::fromLocalFile(file.fileName()) : QUrl();
}
} // namespace

void NotchFilesTrayViewTest::theTrayTabShowsThePage()
{
    // The pinned notch, its Tray tab pressed: the page shows with the shelf's items.
    QmlHarness harness;
    Notch n;
    NotchViewServices services{*n.notch, *n.f.environment};
    QTemporaryDir folder;
    n.f.environment->packageServices().get<ShelfManaging>().add({emptyFile(folder, QStringLiteral("seen.txt"))});
    QVERIFY(pressTheTrayTab(harness, n, services));
    QCOMPARE(n.notch->contentRoute(), QStringLiteral("tray"));
    QQuickItem *tile = findItem(harness.root(), QStringLiteral("trayTile-seen.txt"));
    QVERIFY(tile);
    // The product reaches exactly 1 only when the page and everything around it have finished
    // fading in, hence the wait.
    QTRY_VERIFY(tile->isVisible() && tile->opacity() > 0 && shownOpacity(findItem(harness.root(), QStringLiteral("tavik-notch-tray"))) == 1);
}

void NotchFilesTrayViewTest::arrivingOnThePageDropsGoneFiles()
{
    // The page's arrival, once the notch has settled on it: items whose files are gone leave the
    // shelf, not before.
    QmlHarness harness;
    Notch n;
    NotchViewServices services{*n.notch, *n.f.environment};
    ShelfManaging &shelf = n.f.environment->packageServices().get<ShelfManaging>();
    QTemporaryDir folder;
    shelf.add({emptyFile(folder, QStringLiteral("kept.txt")), emptyFile(folder, QStringLiteral("gone.txt"))});
    QCOMPARE(shelf.items().size(), 2);
    // Deleted only after the shelf has taken both files, so it now holds an item that points at
    // nothing.
    QVERIFY(QFile::remove(folder.filePath(QStringLiteral("gone.txt"))));

    QVERIFY(pressTheTrayTab(harness, n, services));
    QCOMPARE(n.notch->contentRoute(), QStringLiteral("tray"));
    // Stops one millisecond short of the delay, where both items must still be there. The single
    // millisecond after it completes the delay, and only then does the count fall from 2 to 1.
    n.f.scheduler.advance(NotchRouteTask::settleDelay - 1ms);
    QCOMPARE(shelf.items().size(), 2);
    n.f.scheduler.advance(1ms);
    QCOMPARE(shelf.items().size(), 1);
    QCOMPARE(shelf.items().constFirst().title, QStringLiteral("kept.txt"));
}

// The menus are widgets and need a QApplication, which this macro creates when the test is built
// with Qt Widgets. The moc output is included below because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_MAIN(NotchFilesTrayViewTest)
#include "NotchFilesTrayViewTest.moc"
