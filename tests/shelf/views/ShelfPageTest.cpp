// SPDX-License-Identifier: GPL-3.0-or-later
// The shelf page as drawn, over a real shelf on memory defaults and real files: empty, with a
// pinned file, a folder and a clipboard entry, every button, "Add File" and drops delivered as
// the window system delivers them.
#include "../ShelfParts.h"

#include "AppearanceRows.h"
#include "ClipboardItem.h"
#include "FakeSharingServices.h"
#include "QmlTesting.h"
#include "ShelfPageModel.h"
#include "ShelfService.h"
#include "ShelfThumbnailProvider.h"
#include "ShelfViewServices.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

class ShelfPageTest : public QObject
{
    Q_OBJECT

private:
    struct Page : ShelfParts {
        FakeSharingServices sharing;
        ShelfService shelf{defaults, clipboard, workspace, pasteboard, sharing};
        QList<QUrl> chosen;
        int dialogs = 0;
        QList<ShelfViewServices::Choice> asked;
        ShelfViewServices services{shelf, [this](ShelfViewServices::Choice choice, const ShelfViewServices::FilesChosen &done) {
                                       ++dialogs;
                                       asked << choice;
                                       done(chosen);
                                   }};
        QmlHarness harness;

        explicit Page(AppearancePreference preference)
        {
            harness.setPreference(preference);
            harness.engine().addImageProvider(ShelfThumbnailProvider::providerName, new ShelfThumbnailProvider);
            harness.engine().rootContext()->setContextProperty(QStringLiteral("testServices"), &services);
        }

        bool load()
        {
            // Through the page's URL in a view host, as the main window shows it.
            return harness.load(QStringLiteral("ModuleViewHost { anchors.fill: parent; services: testServices\n"
                                               "source: \"qrc:/qt/qml/Tavikly/Shelf/views/ShelfView.qml\" }"),
                                QSize(900, 620))
                != nullptr;
        }

        QUrl subfolder(const QString &name) const
        {
            QDir(folder.path()).mkdir(name);
            return QUrl::fromLocalFile(folder.filePath(name));
        }

        [[nodiscard]] QQuickItem *find(const QString &objectName, QQuickItem *from = nullptr)
        {
            (void)harness.grab();
            return findItem(from ? from : harness.window()->contentItem(), objectName);
        }
        [[nodiscard]] bool shows(const QString &objectName, QQuickItem *from = nullptr)
        {
            QQuickItem *item = find(objectName, from);
            return item && item->isVisible();
        }
        [[nodiscard]] QQuickItem *row(int index) { return find(QStringLiteral("shelf-row-%1").arg(index)); }
        [[nodiscard]] QPoint centre(QQuickItem *item) const
        {
            return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        }
        void click(QQuickItem *item)
        {
            QVERIFY(item && item->isVisible());
            QTest::mouseClick(harness.window(), Qt::LeftButton, {}, centre(item));
        }
        //! The titles of the shelf in order, "^" after a pinned one.
        [[nodiscard]] QStringList titles() const
        {
            QStringList titles;
            for (const ShelfItem &item : shelf.items())
                titles << item.title + (item.isPinned ? QStringLiteral("^") : QString());
            return titles;
        }

        //! Drags \a mime over the page and drops it, as the window system delivers a drop; answers whether it was taken.
        bool drop(QMimeData &mime)
        {
            QQuickWindow *window = harness.window();
            const QPoint at(window->width() / 2, window->height() - 80);
            QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &enter);
            QDragMoveEvent move(at, Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &move);
            if (!move.isAccepted())
                return false;
            QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &drop);
            return drop.isAccepted();
        }
    };

private Q_SLOTS:
    void anEmptyShelfShowsWhereFilesGo_data() { addAppearanceRows(); }
    void anEmptyShelfShowsWhereFilesGo()
    {
        QFETCH(AppearancePreference, preference);
        Page page(preference);
        QVERIFY(page.load());
        QVERIFY(page.shows(QStringLiteral("shelfAddFile")));
        QVERIFY(page.shows(QStringLiteral("shelfDropZone")));
        QVERIFY(page.shows(QStringLiteral("shelfEmpty")));
        QVERIFY(!page.shows(QStringLiteral("shelfList")));
        page.harness.grabAndSave(QStringLiteral("ShelfEmpty"));

        // The first file replaces the empty state with the list.
        page.shelf.add(QList<QUrl>{page.file(QStringLiteral("first.txt"))});
        QVERIFY(!page.shows(QStringLiteral("shelfEmpty")));
        QVERIFY(page.shows(QStringLiteral("shelf-row-0")));
    }

    void rowsShowTheirEntryAndOnlyItsButtons_data() { addAppearanceRows(); }
    void rowsShowTheirEntryAndOnlyItsButtons()
    {
        QFETCH(AppearancePreference, preference);
        Page page(preference);
        ClipboardItem entry;
        entry.id = QUuid::createUuid();
        entry.kind = ClipboardKind::text;
        entry.preview = QStringLiteral("Copied words");
        QVERIFY(page.shelf.add(entry));
        page.shelf.add(QList<QUrl>{page.subfolder(QStringLiteral("Projects"))});
        const QList<ShelfItem> files = page.shelf.add(QList<QUrl>{page.file(QStringLiteral("report.pdf"))});
        page.shelf.togglePin(files.constFirst().id);
        QVERIFY(page.load());
        QCOMPARE(page.titles(), (QStringList{QStringLiteral("report.pdf^"), QStringLiteral("Projects"), QStringLiteral("Copied words")}));

        // The pinned file: "pin.fill", named and helped "Unpin", with reveal and copy path.
        QQuickItem *file = page.row(0);
        QVERIFY(file);
        QQuickItem *pin = page.find(QStringLiteral("shelfPin"), file);
        QCOMPARE(pin->property("systemImage").toString(), QStringLiteral("pin.fill"));
        QCOMPARE(pin->property("text").toString(), QStringLiteral("Unpin"));
        QCOMPARE(page.find(QStringLiteral("shelfRowValue"), file)->property("text").toString(), page.folder.filePath(QStringLiteral("report.pdf")));
        QVERIFY(page.shows(QStringLiteral("shelfReveal"), file));
        QVERIFY(page.shows(QStringLiteral("shelfCopyPath"), file));

        // The folder: unpinned, its folder symbol until a picture comes.
        QQuickItem *folder = page.row(1);
        QCOMPARE(page.find(QStringLiteral("shelfPin"), folder)->property("systemImage").toString(), QStringLiteral("pin"));
        QVERIFY(page.shows(QStringLiteral("shelfReveal"), folder));

        // The clipboard entry: its kind's symbol, its text, its kind (not its id) as the second
        // line, only pin and remove.
        QQuickItem *clip = page.row(2);
        QCOMPARE(page.find(QStringLiteral("shelfThumbnailSymbol"), clip)->property("systemImage").toString(), QStringLiteral("clipboard.fill"));
        QVERIFY(page.shows(QStringLiteral("shelfThumbnailSymbol"), clip));
        QCOMPARE(page.find(QStringLiteral("shelfRowTitle"), clip)->property("text").toString(), QStringLiteral("Copied words"));
        QCOMPARE(page.find(QStringLiteral("shelfRowValue"), clip)->property("text").toString(), QStringLiteral("Clipboard"));
        QVERIFY(page.shows(QStringLiteral("shelfPin"), clip));
        QVERIFY(page.shows(QStringLiteral("shelfRemove"), clip));
        QVERIFY(!page.shows(QStringLiteral("shelfReveal"), clip));
        QVERIFY(!page.shows(QStringLiteral("shelfCopyPath"), clip));
        page.harness.grabAndSave(QStringLiteral("ShelfEntries"));
    }

    // Pin and Unpin differ at a glance: an outlined pin on an unpinned entry, the filled one on a
    // pinned entry, each button named for what it does. Its first action, as an assistive
    // technology presses it, pins the entry and turns the one look into the other.
    void pinAndUnpinLookApart_data() { addAppearanceRows(); }
    void pinAndUnpinLookApart()
    {
        QFETCH(AppearancePreference, preference);
        Page page(preference);
        page.shelf.add(QList<QUrl>{page.file(QStringLiteral("a.txt"))});
        page.shelf.add(QList<QUrl>{page.file(QStringLiteral("b.txt"))});
        QVERIFY(page.load());
        // The symbol's pixels that carry its colour, in the button's square.
        const auto ink = [&page](QQuickItem *button) {
            const QImage shot = page.harness.grab();
            const QColor background = QmlHarness::pixel(shot, button, {1, 1});
            int count = 0;
            for (int y = 0; y < int(button->height()); ++y) {
                for (int x = 0; x < int(button->width()); ++x) {
                    const QColor pixel = QmlHarness::pixel(shot, button, {x + 0.5, y + 0.5});
                    const int distance = qAbs(pixel.red() - background.red()) + qAbs(pixel.green() - background.green())
                        + qAbs(pixel.blue() - background.blue());
                    count += distance > 150 ? 1 : 0;
                }
            }
            return count;
        };
        const auto press = [](QQuickItem *button) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
            QVERIFY(accessible && accessible->actionInterface());
            QCOMPARE(accessible->actionInterface()->actionNames().value(0), QAccessibleActionInterface::pressAction());
            accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        };

        QQuickItem *outlined = page.find(QStringLiteral("shelfPin"), page.row(1));
        QCOMPARE(accessibleName(outlined), QStringLiteral("Pin"));
        const int unpinnedInk = ink(outlined);
        press(outlined);
        QCOMPARE(page.titles(), (QStringList{QStringLiteral("a.txt^"), QStringLiteral("b.txt")}));
        QQuickItem *filled = page.find(QStringLiteral("shelfPin"), page.row(0));
        QCOMPARE(accessibleName(filled), QStringLiteral("Unpin"));
        const int pinnedInk = ink(filled);
        QCOMPARE(ink(page.find(QStringLiteral("shelfPin"), page.row(1))), unpinnedInk);
        page.harness.grabAndSave(QStringLiteral("ShelfPinAndUnpin"));
        // Both draw a pin; the filled one inks clearly more of its square.
        QVERIFY2(unpinnedInk > 12, qPrintable(QString::number(unpinnedInk)));
        QVERIFY2(pinnedInk > unpinnedInk * 5 / 4, qPrintable(QStringLiteral("%1 vs %2").arg(pinnedInk).arg(unpinnedInk)));
    }

    void eachButtonActsOnItsEntry()
    {
        Page page(AppearancePreference::light);
        page.shelf.add(QList<QUrl>{page.file(QStringLiteral("a.txt"))});
        page.shelf.add(QList<QUrl>{page.file(QStringLiteral("b.txt"))});
        QVERIFY(page.load());
        QCOMPARE(page.titles(), (QStringList{QStringLiteral("b.txt"), QStringLiteral("a.txt")}));

        // Pin the second row: it goes first.
        page.click(page.find(QStringLiteral("shelfPin"), page.row(1)));
        QCOMPARE(page.titles(), (QStringList{QStringLiteral("a.txt^"), QStringLiteral("b.txt")}));

        // Copy Path puts the second row's path on the clipboard as plain text.
        page.click(page.find(QStringLiteral("shelfCopyPath"), page.row(1)));
        QCOMPARE(page.pasteboard.data(QStringLiteral("text/plain;charset=utf-8")).value_or(QByteArray()), page.folder.filePath(QStringLiteral("b.txt")).toUtf8());

        // Reveal shows it in the file manager, or opens its folder without one.
        page.click(page.find(QStringLiteral("shelfReveal"), page.row(1)));
        QCOMPARE(page.sharing.shownInFileManager, QList<QList<QUrl>>{{QUrl::fromLocalFile(page.folder.filePath(QStringLiteral("b.txt")))}});
        page.sharing.fileManagerShows = false;
        page.click(page.find(QStringLiteral("shelfReveal"), page.row(1)));
        QCOMPARE(page.workspace.openedURLs, QList<QUrl>{QUrl::fromLocalFile(page.folder.path())});

        // Remove takes the first row off.
        page.click(page.find(QStringLiteral("shelfRemove"), page.row(0)));
        QCOMPARE(page.titles(), QStringList{QStringLiteral("b.txt")});

        // Add File adds each chosen file on its own, the last chosen first.
        page.chosen = {page.file(QStringLiteral("c.txt")), page.file(QStringLiteral("d.txt")), page.file(QStringLiteral("e.txt"))};
        page.click(page.find(QStringLiteral("shelfAddFile")));
        QCOMPARE(page.dialogs, 1);
        QCOMPARE(page.titles(), (QStringList{QStringLiteral("e.txt"), QStringLiteral("d.txt"), QStringLiteral("c.txt"), QStringLiteral("b.txt")}));

        // A cancelled dialog adds nothing.
        page.chosen.clear();
        page.click(page.find(QStringLiteral("shelfAddFile")));
        QCOMPARE(page.shelf.items().size(), 4);

        // Add Folder asks for a folder, and puts it on the shelf.
        page.chosen = {QUrl::fromLocalFile(page.folder.path())};
        page.click(page.find(QStringLiteral("shelfAddFolder")));
        QCOMPARE(page.asked, (QList<ShelfViewServices::Choice>{ShelfViewServices::Choice::files, ShelfViewServices::Choice::files,
                                                               ShelfViewServices::Choice::folder}));
        QCOMPARE(page.shelf.items().size(), 5);
    }

    void dropsAddTheirLocalFilesOneByOne_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QStringList>("expected");
        // "dir:" makes a folder, "file:" a file, anything else is dropped as it stands.
        QTest::newRow("three files, the last first") << QStringList{QStringLiteral("file:a"), QStringLiteral("file:b"), QStringLiteral("file:c")}
                                                     << QStringList{QStringLiteral("c file"), QStringLiteral("b file"), QStringLiteral("a file")};
        QTest::newRow("a folder") << QStringList{QStringLiteral("dir:Photos")} << QStringList{QStringLiteral("Photos folder")};
        QTest::newRow("a web link adds nothing") << QStringList{QStringLiteral("https://example.com/page")} << QStringList{};
        QTest::newRow("another computer's file adds nothing") << QStringList{QStringLiteral("file://elsewhere/tmp/x")} << QStringList{};
        QTest::newRow("a path with dots is cleaned") << QStringList{QStringLiteral("file:sub/../n")} << QStringList{QStringLiteral("n file")};
    }
    void dropsAddTheirLocalFilesOneByOne()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QStringList, expected);
        Page page(AppearancePreference::light);
        QVERIFY(page.load());
        QDir(page.folder.path()).mkdir(QStringLiteral("sub"));
        QList<QUrl> urls;
        for (const QString &entry : dropped) {
            if (entry.startsWith(QLatin1String("dir:")))
                urls << page.subfolder(entry.mid(4));
            else if (entry.startsWith(QLatin1String("file:")) && !entry.startsWith(QLatin1String("file://"))) {
                const QString name = entry.mid(5);
                static_cast<void>(page.file(QFileInfo(name).fileName()));
                urls << QUrl::fromLocalFile(page.folder.path() + QLatin1Char('/') + name);
            } else
                urls << QUrl(entry);
        }
        QMimeData mime;
        mime.setUrls(urls);
        QVERIFY(page.drop(mime));
        QStringList shelved;
        for (const ShelfItem &item : page.shelf.items())
            shelved << item.title + QLatin1Char(' ') + rawValue(item.kind);
        QCOMPARE(shelved, expected);
    }
};

QTEST_MAIN(ShelfPageTest)
#include "ShelfPageTest.moc"
