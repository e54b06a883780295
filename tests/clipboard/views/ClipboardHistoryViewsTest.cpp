// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard page as drawn, over the views' services with a clipboard that has a key: empty,
// the split view with every kind of entry, the storage error, no results, the detail at its
// narrowest with and without the shelf, the clear confirmation, and a double click that copies.
#include "AppearanceRows.h"
#include "ClipboardHistoryPageModel.h"
#include "ClipboardImageProvider.h"
#include "ClipboardPageFixture.h"
#include "QmlTesting.h"

#include "AppSettings.h"

#include <QAccessible>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTest>

namespace
{
// Loads the clipboard page's QML into a window, finds its items by object name and checks what is
// shown, what is enabled and what a click or key does. Page joins the fixture, the QML harness and
// the page's own model: a test fills page.f, loads, then looks or clicks, and compares with the
// service behind the page. Looking up an item renders a frame first, so the answer follows the
// latest layout. Tests with appearance rows repeat for each appearance and save their pictures.
// The colour here is the one expected in the left half of a fixture picture.
const QColor left(0x2a, 0x9d, 0x8f);
} // namespace

class ClipboardHistoryViewsTest : public QObject
{
    Q_OBJECT

private:
    // One page under test with its surroundings. Set up f before load(), so that the page is first
    // laid out with its entries and modules in place.
    struct Page {
        ClipboardPageFixture f;
        // Declared after f and so destroyed before it: the QML goes while the services and the
        // clipboard it refers to still exist.
        QmlHarness harness;

        explicit Page(AppearancePreference preference, bool withKey = true)
            : f(withKey)
        {
            harness.setPreference(preference);
            // The engine takes ownership of the provider, so nothing here deletes it.
            harness.engine().addImageProvider(ClipboardImageProvider::providerName, new ClipboardImageProvider(f.clipboard()));
            // Set before any QML is loaded, because the loaded text refers to testServices by
            // name.
            harness.engine().rootContext()->setContextProperty(QStringLiteral("testServices"), &f.services);
        }

        // Returns whether the QML could be loaded. Tests check it at once, since view() and
        // model() rely on a loaded page.
        bool load(QSize size = QSize(1100, 720))
        {
            // Through the module's page URL in a view host, as the main window shows it.
            return harness.load(QStringLiteral("ModuleViewHost { anchors.fill: parent; services: testServices\n"
                                               "source: \"qrc:/qt/qml/Tavikly/Clipboard/views/ClipboardHistoryView.qml\" }"),
                                size)
                != nullptr;
        }

        // The root is the ModuleViewHost made by load() and its item is the page. After a direct
        // harness.load(), as in narrowDetail, there is no such item and neither view() nor model()
        // may be used.
        [[nodiscard]] QQuickItem *view() const { return harness.root()->property("item").value<QQuickItem *>(); }
        [[nodiscard]] ClipboardHistoryPageModel &model() const { return *view()->property("model").value<ClipboardHistoryPageModel *>(); }

        //! The item named \a objectName, in the page or in a dialog over it, once laid out.
        [[nodiscard]] QQuickItem *find(const QString &objectName, QQuickItem *from = nullptr)
        {
            (void)harness.grab();
            // The grab above is made for its effect, not its picture: it renders a frame, so that
            // positions and newly created items are up to date. The search starts at the window's
            // content item, which also holds what is drawn over the page.
            return findItem(from ? from : harness.window()->contentItem(), objectName);
        }
        [[nodiscard]] bool shows(const QString &objectName, QQuickItem *from = nullptr)
        {
            QQuickItem *item = find(objectName, from);
            // False both for an item that does not exist and for one that is hidden, be it by
            // itself or through a parent. Tests that care about the difference use find().
            return item && item->isVisible();
        }
        [[nodiscard]] QString text(const QString &objectName, QQuickItem *from = nullptr)
        {
            QQuickItem *item = find(objectName, from);
            return item ? item->property("text").toString() : QStringLiteral("<none>");
        }
        [[nodiscard]] QPoint centre(QQuickItem *item) const
        {
            // Mouse events are sent in window coordinates, so the middle of the item is mapped to
            // the scene, through any scrolling.
            return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        }
        void click(QQuickItem *item)
        {
            // On failure QVERIFY marks the test as failed but returns only from this helper; the
            // calling test goes on.
            QVERIFY(item && item->isVisible());
            QTest::mouseClick(harness.window(), Qt::LeftButton, {}, centre(item));
        }
        void click(const QString &objectName) { click(find(objectName)); }

        //! Rows from the top: their titles, "*" for the selected one, "^" for a pin mark.
        QStringList rows()
        {
            QStringList rows;
            // Stops at the first index without an item. A row far outside the visible part may
            // have none, so this lists what the view has created, not what the store holds.
            for (int i = 0;; ++i) {
                QQuickItem *row = find(QStringLiteral("clipboard-row-%1").arg(i));
                if (!row)
                    return rows;
                // A selected row reads "beta*", a pinned one "title^", and one that is both would
                // end in "*^".
                rows << text(QStringLiteral("rowTitle"), row) + (row->property("selected").toBool() ? QStringLiteral("*") : QString())
                        + (shows(QStringLiteral("rowPin"), row) ? QStringLiteral("^") : QString());
            }
        }
    };

private Q_SLOTS:
    void nothingCopiedYet_data() { addAppearanceRows(); }
    void nothingCopiedYet()
    {
        QFETCH(AppearancePreference, preference);
        Page page(preference);
        QVERIFY(page.load());
        QCOMPARE(page.view()->property("title").toString(), QStringLiteral("Clipboard"));
        QVERIFY(page.shows(QStringLiteral("clipboardEmpty")));
        QVERIFY(!page.shows(QStringLiteral("clipboardSplit")));
        // Looked up inside clipboardEmpty because the no-results state uses the same object name
        // for its own title.
        QCOMPARE(page.text(QStringLiteral("emptyStateTitle"), page.find(QStringLiteral("clipboardEmpty"))), QStringLiteral("Nothing copied yet"));
        QVERIFY(!page.find(QStringLiteral("clipboardClearHistory"))->isEnabled());
        // Nothing has started capture in this fixture, so the page opens as paused and offers to
        // resume.
        QCOMPARE(page.find(QStringLiteral("clipboardMonitoringState"))->property("title").toString(), QStringLiteral("Paused"));
        QCOMPARE(page.text(QStringLiteral("clipboardMonitoringToggle")), QStringLiteral("Resume"));
        QVERIFY(!page.shows(QStringLiteral("clipboardStorageError")));
        page.harness.grabAndSave(QStringLiteral("ClipboardNothingCopied"));
    }

    void historyWithEveryKind_data() { addAppearanceRows(); }
    void historyWithEveryKind()
    {
        QFETCH(AppearancePreference, preference);
        Page page(preference);
        // Entries are added oldest first and listed in reverse: the text is row 0, the picture 1,
        // the link 2, the unreadable entry 3 and the files 4.
        page.f.addFiles({QUrl::fromLocalFile(QStringLiteral("/home/user/Launch-brief.md")), QUrl::fromLocalFile(QStringLiteral("/home/user/Roadmap.txt"))});
        page.f.addUnreadable(ClipboardKind::image);
        const QString pinned = page.f.addLink(QStringLiteral("https://tavikly.example/features"));
        // Pinning marks the link without moving it; it is still found at row 2 below.
        page.f.clipboard().togglePin(QUuid(pinned));
        const QString picture = page.f.addImage(ClipboardPageFixture::png({320, 120}));
        const QString text = page.f.addText(QStringLiteral("Product roadmap notes \u2014 Q3 launch, with a second line that runs on and on "
                                                           "until it has to be cut at the end of its second line in the row"),
                                            QStringLiteral("org.example.Notes.desktop"));
        QVERIFY(page.load());
        QVERIFY(page.shows(QStringLiteral("clipboardSplit")));
        QCOMPARE(page.text(QStringLiteral("clipboardCount")), QStringLiteral("5 items"));
        QVERIFY(page.find(QStringLiteral("clipboardClearHistory"))->isEnabled());

        // The newest is selected; the link is pinned; the unreadable entry shows the placeholder.
        const QStringList rows = page.rows();
        QCOMPARE(rows.size(), 5);
        // Only the end is compared, as the title is long; the star marks the default selection of
        // the newest entry.
        QVERIFY(rows.at(0).endsWith(QLatin1Char('*')));
        QVERIFY(rows.at(1).startsWith(QStringLiteral("Image ")));
        QCOMPARE(rows.at(2), QStringLiteral("https://tavikly.example/features^"));
        QCOMPARE(rows.at(3), ClipboardService::unreadablePreview);
        QCOMPARE(page.model().selectedID(), text);

        // The picture fills its thumbnail; the unreadable picture falls back to its symbol.
        QQuickItem *imageRow = page.find(QStringLiteral("clipboard-row-1"));
        QVERIFY(page.shows(QStringLiteral("thumbnailPicture"), imageRow));
        QVERIFY(!page.shows(QStringLiteral("thumbnailSymbol"), imageRow));
        // The contents cannot be opened but the kind is still known, so the row can choose the
        // image symbol and name the kind.
        QQuickItem *unreadableRow = page.find(QStringLiteral("clipboard-row-3"));
        QVERIFY(!page.shows(QStringLiteral("thumbnailPicture"), unreadableRow));
        QVERIFY(page.shows(QStringLiteral("thumbnailSymbol"), unreadableRow));
        QCOMPARE(page.text(QStringLiteral("rowKind"), unreadableRow), QStringLiteral("Image"));

        // The long text is cut at two lines; the detail shows the text and its source.
        QQuickItem *title = page.find(QStringLiteral("rowTitle"), page.find(QStringLiteral("clipboard-row-0")));
        // The title must both report that it was cut and stop at two lines; a short text would
        // meet neither check.
        QVERIFY(title->property("truncated").toBool());
        QCOMPARE(title->property("lineCount").toInt(), 2);
        QVERIFY(page.shows(QStringLiteral("clipboardDetail")));
        QVERIFY(page.shows(QStringLiteral("detailSource")));
        // The source reads as stored, its label and value both secondary, unlike the kind's title.
        QCOMPARE(page.text(QStringLiteral("detailSourceLabel")), QStringLiteral("Likely source"));
        QCOMPARE(page.text(QStringLiteral("detailSourceValue")), QStringLiteral("org.example.Notes.desktop"));
        const QColor sourceLabelColor = page.find(QStringLiteral("detailSourceLabel"))->property("color").value<QColor>();
        QCOMPARE(sourceLabelColor, page.find(QStringLiteral("detailSourceValue"))->property("color").value<QColor>());
        // The colours are compared with each other and not with fixed values, so the same checks
        // hold in light and dark.
        QVERIFY(sourceLabelColor != page.find(QStringLiteral("detailKind"))->property("color").value<QColor>());
        QVERIFY(page.shows(QStringLiteral("detailPreview")));
        QVERIFY(!page.shows(QStringLiteral("detailPictureBox")));
        QCOMPARE(page.text(QStringLiteral("detailKind")), QStringLiteral("Text"));
        page.harness.grabAndSave(QStringLiteral("ClipboardHistory"));

        // Selecting the picture shows it in the detail, without a source row.
        page.click(imageRow);
        QCOMPARE(page.model().selectedID(), picture);
        QVERIFY(page.shows(QStringLiteral("detailPictureBox")));
        QVERIFY(!page.shows(QStringLiteral("detailPreview")));
        // The picture was added without a source application, so there is nothing for the row to
        // name.
        QVERIFY(!page.shows(QStringLiteral("detailSource")));
        QVERIFY(page.shows(QStringLiteral("detailNote")));
        const QImage shot = page.harness.grabAndSave(QStringLiteral("ClipboardHistoryImage"));
        QQuickItem *detailPicture = page.find(QStringLiteral("detailPicture"));
        // A point 20 pixels in from the top left corner lies in the left half of the picture.
        // Finding its colour there shows that the picture was drawn, not only that its box is
        // visible.
        VERIFY_COLOR(QmlHarness::pixel(shot, detailPicture, QPointF(20, 20)), left, 6);

        // The pinned link's detail offers "Unpin".
        page.click(page.find(QStringLiteral("clipboard-row-2")));
        // The button names what a press would do, not the present state, so a pinned entry reads
        // "Unpin".
        QCOMPARE(page.text(QStringLiteral("detailPin")), QStringLiteral("Unpin"));
        page.click(QStringLiteral("detailPin"));
        QCOMPARE(page.text(QStringLiteral("detailPin")), QStringLiteral("Pin"));
        // The same entry is still at row 2 after unpinning; only its mark has gone.
        QVERIFY(!page.shows(QStringLiteral("rowPin"), page.find(QStringLiteral("clipboard-row-2"))));
    }

    void undecodablePictureShowsItsText()
    {
        Page page(AppearancePreference::light);
        // The entry opens with the key but its bytes are no picture. That differs from an
        // unreadable entry, whose contents cannot be opened at all.
        page.f.addImage(QByteArray("not a picture at all"));
        QVERIFY(page.load());
        QQuickItem *row = page.find(QStringLiteral("clipboard-row-0"));
        QVERIFY(page.shows(QStringLiteral("thumbnailSymbol"), row));
        QVERIFY(!page.shows(QStringLiteral("thumbnailPicture"), row));
        QVERIFY(!page.shows(QStringLiteral("detailPictureBox")));
        // With no picture to show, the detail falls back to the text preview used for other kinds.
        QVERIFY(page.shows(QStringLiteral("detailPreview")));
        QVERIFY(page.text(QStringLiteral("detailPreview")).startsWith(QStringLiteral("Image")));
    }

    void storageError_data() { addAppearanceRows(); }
    void storageError()
    {
        QFETCH(AppearancePreference, preference);
        // Builds the clipboard without a key, which is what produces the storage error.
        Page page(preference, false);
        QVERIFY(page.load());
        QVERIFY(page.shows(QStringLiteral("clipboardStorageError")));
        QCOMPARE(page.text(QStringLiteral("clipboardStorageErrorText")), ClipboardService::noEncryptorStorageError);
        // A screen reader announces the strip as an alert, reading its message.
        QAccessibleInterface *alert = QAccessible::queryAccessibleInterface(page.find(QStringLiteral("clipboardStorageErrorText")));
        QVERIFY(alert);
        QCOMPARE(alert->role(), QAccessible::AlertMessage);
        QCOMPARE(alert->text(QAccessible::Name), ClipboardService::noEncryptorStorageError);
        // The strip does not replace the page: the empty state is shown along with it.
        QVERIFY(page.shows(QStringLiteral("clipboardEmpty")));
        // The content starts under the strip.
        QQuickItem *strip = page.find(QStringLiteral("clipboardStorageError"));
        QVERIFY(page.find(QStringLiteral("clipboardEmpty"))->mapToScene({0, 0}).y() >= strip->mapToScene({0, strip->height()}).y());
        page.harness.grabAndSave(QStringLiteral("ClipboardStorageError"));
    }

    void noResults_data() { addAppearanceRows(); }
    void noResults()
    {
        QFETCH(AppearancePreference, preference);
        Page page(preference);
        page.f.addText(QStringLiteral("alpha"));
        page.f.addText(QStringLiteral("beta"));
        QVERIFY(page.load());
        QVERIFY(!page.shows(QStringLiteral("clipboardClearSearch")));
        QQuickItem *search = page.find(QStringLiteral("clipboardSearch"));
        // The click gives the search field the focus; the keys below go to the window and from
        // there to the focused item.
        page.click(search);
        for (const char c : QByteArrayLiteral("zeta"))
            QTest::keyClick(page.harness.window(), c);
        // Typed text has to arrive in the model, not only in the field, since the model does the
        // filtering.
        QCOMPARE(page.model().query(), QStringLiteral("zeta"));
        QVERIFY(page.shows(QStringLiteral("clipboardNoResults")));
        QCOMPARE(page.text(QStringLiteral("emptyStateTitle"), page.find(QStringLiteral("clipboardNoResults"))), QStringLiteral("No Results"));
        QCOMPARE(page.text(QStringLiteral("clipboardCount")), QStringLiteral("0 items"));
        QVERIFY(!page.shows(QStringLiteral("clipboardList")));
        QVERIFY(!page.shows(QStringLiteral("clipboardDetail")));
        // No results stands in for the whole split content. Without this check, the hint for a
        // missing selection could appear beside it.
        QVERIFY(!page.shows(QStringLiteral("clipboardNoSelection")));
        // Clearing follows what is stored, not what the search shows, so it stays possible with no
        // row in sight.
        QVERIFY(page.find(QStringLiteral("clipboardClearHistory"))->isEnabled());
        QVERIFY(page.shows(QStringLiteral("clipboardClearSearch")));
        page.harness.grabAndSave(QStringLiteral("ClipboardNoResults"));

        // "Clear search" lists everything again.
        page.click(QStringLiteral("clipboardClearSearch"));
        QCOMPARE(page.model().query(), QString());
        QCOMPARE(page.text(QStringLiteral("clipboardSearch")), QString());
        // The selection was lost when nothing matched, so it returns to the newest entry, "beta".
        QCOMPARE(page.rows(), (QStringList{"beta*", "alpha"}));
    }

    void narrowDetail_data()
    {
        QTest::addColumn<AppearancePreference>("preference");
        QTest::addColumn<bool>("shelf");
        QTest::newRow("light, shelf on") << AppearancePreference::light << true;
        QTest::newRow("dark, shelf on") << AppearancePreference::dark << true;
        QTest::newRow("light, shelf off") << AppearancePreference::light << false;
        QTest::newRow("dark, shelf off") << AppearancePreference::dark << false;
    }
    void narrowDetail()
    {
        QFETCH(AppearancePreference, preference);
        QFETCH(bool, shelf);
        Page page(preference);
        QSet<ModuleID> modules{ModuleID("clipboardHistory")};
        if (shelf)
            modules.insert(ModuleID("shelf"));
        // Set before loading so that the detail is laid out from the start with or without the
        // shelf button.
        page.f.settings.setEnabledModules(modules);
        page.f.addText(QStringLiteral("A short note"), QStringLiteral("org.example.Notes.desktop"));
        // Loads the detail alone with a model of its own, which fixes its width at 360; in the
        // full page the list would take part of the window.
        QVERIFY(page.harness.load(QStringLiteral("Rectangle { color: TToken.surface\n"
                                                 "ClipboardHistoryPageModel { id: pageModel; services: testServices }\n"
                                                 "ClipboardDetail { objectName: \"narrowDetail\"; anchors.fill: parent\n"
                                                 "  item: pageModel.selectedItem; model: pageModel } }"),
                                  QSize(360, 520)));
        QCOMPARE(page.shows(QStringLiteral("detailShelf")), shelf);
        // At 360 the secondary group goes under the primary one, at the leading edge.
        QQuickItem *copy = page.find(QStringLiteral("detailCopy"));
        QQuickItem *secondary = page.find(QStringLiteral("detailSecondary"));
        // Strictly below the bottom edge of the copy button, so the two groups may not touch.
        QVERIFY(secondary->mapToScene({0, 0}).y() > copy->mapToScene({0, copy->height()}).y());
        QCOMPARE(secondary->mapToScene({0, 0}).x(), copy->mapToScene({0, 0}).x());
        page.harness.grabAndSave(shelf ? QStringLiteral("ClipboardDetailNarrowShelf") : QStringLiteral("ClipboardDetailNarrow"));
    }

    void wideDetailKeepsOneRow()
    {
        Page page(AppearancePreference::light);
        page.f.settings.setEnabledModules({ModuleID("clipboardHistory"), ModuleID("shelf")});
        page.f.addText(QStringLiteral("wide"));
        QVERIFY(page.load(QSize(1400, 720)));
        QQuickItem *copy = page.find(QStringLiteral("detailCopy"));
        QQuickItem *secondary = page.find(QStringLiteral("detailSecondary"));
        // Equal tops mean one row; in narrowDetail the second group lies lower.
        QCOMPARE(secondary->mapToScene({0, 0}).y(), copy->mapToScene({0, 0}).y());
        // Pushed to the trailing edge.
        QQuickItem *actions = page.find(QStringLiteral("detailActions"));
        // The right edges are compared in scene coordinates, because the two items need not share
        // a parent.
        QCOMPARE(secondary->mapToScene({secondary->width(), 0}).x(), actions->mapToScene({actions->width(), 0}).x());
    }

    void doubleClickCopies()
    {
        Page page(AppearancePreference::light);
        page.f.addText(QStringLiteral("older entry"));
        const QString newer = page.f.addText(QStringLiteral("newer entry"));
        QVERIFY(page.load());
        QQuickItem *older = page.find(QStringLiteral("clipboard-row-1"));
        page.click(older);
        // A single click selects and nothing more; copying takes the double click below.
        QVERIFY(page.f.pasteboard.writes().isEmpty());
        QVERIFY(page.model().selectedID() != newer);
        QTest::mouseDClick(page.harness.window(), Qt::LeftButton, {}, page.centre(older));
        // A double click consists of two presses, yet the entry may be written only once.
        QCOMPARE(page.f.pasteboard.writes().size(), 1);
        QCOMPARE(page.f.bannerText(), QStringLiteral("Copied to the clipboard"));
    }

    void contextMenu_data()
    {
        QTest::addColumn<bool>("shelf");
        QTest::newRow("shelf on") << true;
        QTest::newRow("shelf off") << false;
    }
    void contextMenu()
    {
        QFETCH(bool, shelf);
        Page page(AppearancePreference::light);
        QSet<ModuleID> modules{ModuleID("clipboardHistory")};
        if (shelf)
            modules.insert(ModuleID("shelf"));
        page.f.settings.setEnabledModules(modules);
        page.f.addText(QStringLiteral("older"));
        const QString newer = page.f.addText(QStringLiteral("newer"));
        // Pins the selected entry and leaves the other unpinned, so that the menu's wording shows
        // which of the two it speaks for.
        page.f.clipboard().togglePin(QUuid(newer));
        QVERIFY(page.load());
        QTest::mouseClick(page.harness.window(), Qt::RightButton, {}, page.centre(page.find(QStringLiteral("clipboard-row-1"))));
        // The menu may take a moment to open, so this retries instead of checking once.
        QTRY_VERIFY(page.shows(QStringLiteral("clipboardMenuCopy")));
        // The menu was opened on the unpinned "older". "Unpin" here would mean that it followed
        // the selected entry instead of the clicked row.
        QCOMPARE(page.text(QStringLiteral("clipboardMenuPin")), QStringLiteral("Pin"));
        QCOMPARE(page.shows(QStringLiteral("clipboardMenuShelf")), shelf);
        page.harness.grabAndSave(shelf ? QStringLiteral("ClipboardRowMenuShelf") : QStringLiteral("ClipboardRowMenu"));

        // Delete at once, without a question; the selection stays on the newest.
        page.click(QStringLiteral("clipboardMenuDelete"));
        QCOMPARE(page.f.clipboard().items().size(), 1);
        // The deleted row was not the selected one, so the selection must not move.
        QCOMPARE(page.model().selectedID(), newer);
    }

    void selectionIsCentred()
    {
        Page page(AppearancePreference::light);
        QStringList ids;
        for (int i = 0; i < 40; ++i)
            ids.prepend(page.f.addText(QStringLiteral("Entry %1").arg(i)));
        QVERIFY(page.load());
        QQuickItem *list = page.find(QStringLiteral("clipboardList"));
        // A list view's content need not begin at 0, so being at the top means that contentY
        // equals originY.
        QCOMPARE(list->property("contentY").toReal(), list->property("originY").toReal());
        page.model().select(ids.at(25));
        // Row 25 lies far below the first screen and may have no item until the list has scrolled
        // to it, hence the waiting.
        QTRY_VERIFY(page.find(QStringLiteral("clipboard-row-25")) != nullptr);
        QQuickItem *row = page.find(QStringLiteral("clipboard-row-25"));
        // Mapped into the list's own coordinates, where the scroll position is already accounted
        // for and the middle is half the height.
        const qreal rowCentre = row->mapToItem(list, QPointF(0, row->height() / 2)).y();
        // One pixel of tolerance leaves room for rounding; a row that was merely scrolled into
        // view would sit at an edge and fail.
        QVERIFY2(qAbs(rowCentre - list->height() / 2) <= 1, qPrintable(QString::number(rowCentre)));
    }

    void monitoringToggleFollowsCapture()
    {
        Page page(AppearancePreference::light);
        QVERIFY(page.load());
        QQuickItem *toggle = page.find(QStringLiteral("clipboardMonitoringToggle"));
        QQuickItem *state = page.find(QStringLiteral("clipboardMonitoringState"));
        QCOMPARE(toggle->property("text").toString(), QStringLiteral("Resume"));
        QCOMPARE(state->property("title").toString(), QStringLiteral("Paused"));
        // Starts capture on the service itself, past the toggle, so the labels can change only by
        // following the service.
        page.f.clipboard().startMonitoring();
        QCOMPARE(toggle->property("text").toString(), QStringLiteral("Pause"));
        QCOMPARE(state->property("title").toString(), QStringLiteral("Monitoring"));
        // The help text is looked up among the toggle's child objects; findChild() also reaches
        // objects that are no visual items.
        QCOMPARE(toggle->findChild<QObject *>(QStringLiteral("clipboardMonitoringHelp"))->property("text").toString(),
                 QStringLiteral("Pause clipboard monitoring"));
        // The toggle writes the setting; the module's start decides about capture.
        const bool before = page.f.settings.clipboardMonitoringEnabled();
        page.click(toggle);
        // Compared with the value before the click, so the check does not depend on the setting's
        // default.
        QCOMPARE(page.f.settings.clipboardMonitoringEnabled(), !before);
    }

    void clearConfirmation_data() { addAppearanceRows(); }
    void clearConfirmation()
    {
        QFETCH(AppearancePreference, preference);
        Page page(preference);
        page.f.addText(QStringLiteral("keep?"));
        // One pinned entry and one that is not, matching the two sorts the message names.
        page.f.clipboard().togglePin(QUuid(page.f.addText(QStringLiteral("pinned too"))));
        QVERIFY(page.load());
        page.click(QStringLiteral("clipboardClearHistory"));
        // The button only raises the question; the records stay until the answer, as the check
        // after cancelling shows.
        QVERIFY(page.model().confirmReset());
        QVERIFY(page.shows(QStringLiteral("clipboardClearConfirm")));
        QCOMPARE(page.text(QStringLiteral("clipboardClearMessage")),
                 QStringLiteral("This permanently removes pinned and unpinned encrypted clipboard items from this computer."));
        page.harness.grabAndSave(QStringLiteral("ClipboardClearConfirmation"));

        // Cancel keeps everything.
        page.click(QStringLiteral("clipboardClearCancel"));
        // Waited for, because a dialog may close a little after the click that dismisses it.
        QTRY_VERIFY(!page.model().confirmReset());
        QCOMPARE(page.f.clipboard().records().size(), 2);

        page.click(QStringLiteral("clipboardClearHistory"));
        QTRY_VERIFY(page.shows(QStringLiteral("clipboardClearConfirm")));
        page.click(QStringLiteral("clipboardClearConfirm"));
        // Checked without waiting: the records are gone as soon as the click has been handled,
        // while the dialog may still be closing.
        QVERIFY(page.f.clipboard().records().isEmpty());
        QTRY_VERIFY(!page.model().confirmReset());
        // With no entry and no query left, the page changes from the split view to the empty state
        // by itself.
        QVERIFY(page.shows(QStringLiteral("clipboardEmpty")));
        QVERIFY(!page.model().hasSelection());
    }
};

QTEST_MAIN(ClipboardHistoryViewsTest)
#include "ClipboardHistoryViewsTest.moc"
