// SPDX-License-Identifier: GPL-3.0-or-later
// The shelf handing files to the desktop over the test session's bus, through the real sharing
// layer: a file manager and a desktop portal played by fakes on the bus, xdg-email played by a
// script on the PATH, and what happens when each of them is missing or does not answer.
#include "ClipboardItem.h"
#include "ClipboardPackage.h"
#include "ClipboardRetentionPolicy.h"
#include "ClipboardService.h"
#include "FakeFileManager1.h"
#include "FakePortal.h"
#include "FakeSystemWorkspace.h"
#include "MemoryPasteboard.h"
#include "PackageStore.h"
#include "ShelfParts.h"
#include "ShelfService.h"

#include "defaults/MemoryDefaults.h"
#include "objectstore/ModelContext.h"
#include "sharing/PortalSharingServices.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// The base is built before these members, and members are built in the order they are declared, so
// sharing has to stay above shelf, whose constructor takes it. The window gives the share menu an
// item to be anchored to.
struct Desktop : ShelfParts {
    PortalSharingServices sharing;
    ShelfService shelf{defaults, clipboard, workspace, pasteboard, sharing};
    QQuickWindow window;

    Desktop() { window.resize(320, 240); }

    // The canonical path has its symbolic links resolved and is empty for a file that does not
    // exist, so the file must be made before its path is asked for.
    QString path(const QString &name) const { return QFileInfo(folder.filePath(name)).canonicalFilePath(); }
    ShelfItem add(const QString &name)
    {
        // The file is on disk before the shelf gets its URL. constFirst() needs a list that is not
        // empty, so the shelf must accept the file.
        return shelf.add({file(name)}).constFirst();
    }
    //! The share menu for \a items, or null when none was shown.
    QMenu *share(const QList<ShelfItem> &items)
    {
        window.show();
        shelf.share(items, window.contentItem());
        // The menu is looked for as soon as share() returns, with no waiting, so it must already
        // be on screen by then. Checking visibility passes over a closed menu that still exists
        // under the same name.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == ShelfService::shareMenuName && widget->isVisible())
                return qobject_cast<QMenu *>(widget);
        }
        return nullptr;
    }
};


// A file that cannot be opened reads as empty, the same as an empty one, so callers wait for the
// file to exist first.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Each test builds its own Desktop, but the portal, the folder of programs and the PATH of the
// process are shared. cleanup() puts these back after every test and every data row.
class ShelfDesktopTest : public QObject
{
    Q_OBJECT

private:
    FakePortal m_portal;
    QTemporaryDir m_programs;
    // Read when the test object is built, before a test changes PATH, so cleanup() can restore it.
    QByteArray m_path = qgetenv("PATH");

    //! A stand-in for xdg-email on the PATH, writing its arguments, one a line, to the file returned.
    QString installXdgEmail()
    {
        // The script derives this name from its own path by adding ".log" to "$0", so the two file
        // names here must keep matching.
        const QString log = m_programs.filePath(QStringLiteral("xdg-email.log"));
        QFile script(m_programs.filePath(QStringLiteral("xdg-email")));
        if (!script.open(QIODevice::WriteOnly))
            return {};
        // printf repeats its format for each argument, giving one line apiece. The lines go to a
        // temporary file that is then renamed, because the test waits only for the log to exist
        // and would otherwise be able to read half of it.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.log\"\n");
        // Closing flushes the text and lets the script run: Linux refuses to execute a file that
        // is still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The folder goes in front so that this script wins over an installed xdg-email, and the
        // old PATH stays behind it because the script needs mv.
        qputenv("PATH", QFile::encodeName(m_programs.path()) + ':' + m_path);
        return log;
    }
    //! A PATH on which there is no xdg-email.
    void removeXdgEmail() { qputenv("PATH", QFile::encodeName(m_programs.filePath(QStringLiteral("empty")))); }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase() skips every test of the class.
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus: runs inside scripts/test-session");
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        if (bus->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop"))
            || bus->isServiceRegistered(QStringLiteral("org.freedesktop.FileManager1")))
            QSKIP("a real portal or file manager runs on this bus");
    }

    void cleanup()
    {
        // QtTest calls this after a failed test too. The portal outlives the tests, so mails and
        // opened files left in it would be counted by the next one.
        m_portal.stop();
        m_portal.emails.clear();
        m_portal.openedFiles.clear();
        m_portal.refusesEmail = false;
        qputenv("PATH", m_path);
        QFile::remove(m_programs.filePath(QStringLiteral("xdg-email")));
        QFile::remove(m_programs.filePath(QStringLiteral("xdg-email.log")));
        // A menu left open by a failed check has the name that share() searches for, and the next
        // test could take it for its own.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == ShelfService::shareMenuName)
                widget->close();
        }
    }

    void revealSelectsTheFileInTheFileManager()
    {
        FakeFileManager1 fileManager;
        QVERIFY(fileManager.start());
        Desktop desktop;
        // The space and the # must be percent-encoded, giving "Road%20map%20%231.txt". A bare #
        // would start a URL fragment and cut the name short.
        const ShelfItem item = desktop.add(QStringLiteral("Road map #1.txt"));
        desktop.shelf.reveal(item);
        // The call travels over the bus and needs a running event loop. QTRY_COMPARE runs one
        // while it waits, for five seconds at most.
        QTRY_COMPARE(fileManager.shownItems.size(), 1);
        QCOMPARE(fileManager.shownItems.constFirst(), QStringList{QString::fromUtf8(QUrl::fromLocalFile(item.value).toEncoded())});

        // The layer hears that the file manager took it.
        std::optional<bool> shown;
        desktop.sharing.showInFileManager({QUrl::fromLocalFile(item.value)}, [&shown](bool taken) { shown = taken; });
        // The optional becomes true once the callback has run, whatever it was told. The answer
        // itself is checked on the next line.
        QTRY_VERIFY(shown);
        QVERIFY(*shown);
        // Checked after the reply has come in, when a fallback to opening the folder would have
        // had its chance.
        QVERIFY(desktop.workspace.openedURLs.isEmpty());
    }

    void revealOpensTheFolderWithoutAFileManager_data()
    {
        QTest::addColumn<bool>("fileManagerHangs");
        QTest::newRow("no file manager") << false;
        QTest::newRow("one that does not answer") << true;
    }
    void revealOpensTheFolderWithoutAFileManager()
    {
        QFETCH(bool, fileManagerHangs);
        FakeFileManager1 fileManager;
        // Set before start(), so that no call can be answered. In the row without a file manager
        // the fake is never started at all.
        fileManager.answers = false;
        if (fileManagerHangs)
            QVERIFY(fileManager.start());
        Desktop desktop;
        const ShelfItem item = desktop.add(QStringLiteral("Roadmap.txt"));
        desktop.shelf.reveal(item);
        // In the hanging row the sharing layer has to give up by itself, and within the five
        // seconds waited here, before the folder opens.
        QTRY_COMPARE(desktop.workspace.openedURLs, QList<QUrl>{QUrl::fromLocalFile(desktop.folder.path())});
        // The count tells the two rows apart: 1 means the call arrived and went unanswered, 0 that
        // nobody was there to get it.
        QCOMPARE(fileManager.shownItems.size(), fileManagerHangs ? 1 : 0);
    }

    void theTargetsFollowTheFilesAndThePortal_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("portal");
        QTest::addColumn<QStringList>("titles");

        const QString email = ShelfService::emailTitle;
        const QString openWith = ShelfService::openWithTitle;
        // Open With is expected for exactly one file and Email for one or more. A single folder
        // among the items removes both, even next to a file.
        QTest::newRow("one file") << QStringList{"a.txt"} << true << QStringList{email, openWith};
        QTest::newRow("two files") << QStringList{"a.txt", "b.txt"} << true << QStringList{email};
        QTest::newRow("a folder") << QStringList{"Folder/"} << true << QStringList();
        QTest::newRow("a file and a folder") << QStringList{"a.txt", "Folder/"} << true << QStringList();
        QTest::newRow("one file, no portal") << QStringList{"a.txt"} << false << QStringList();
    }
    void theTargetsFollowTheFilesAndThePortal()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, portal);
        QFETCH(QStringList, titles);
        if (portal)
            QVERIFY(m_portal.start());
        // Without this an installed xdg-email could offer Email by itself, and the row without a
        // portal would depend on the machine.
        removeXdgEmail();
        Desktop desktop;
        QList<ShelfItem> items;
        for (const QString &name : names) {
            // A trailing slash marks a folder in the test data: "Folder/" is made as "Folder" but
            // handed to the shelf with its slash. Other names become files through add().
            if (name.endsWith(QLatin1Char('/'))) {
                QVERIFY(QDir(desktop.folder.path()).mkdir(name.chopped(1)));
                items.append(desktop.shelf.add({QUrl::fromLocalFile(desktop.folder.filePath(name))}).constFirst());
            } else {
                items.append(desktop.add(name));
            }
        }
        QMenu *menu = desktop.share(items);
        // No menu counts as no titles, so the rows with an empty list expect that nothing is
        // shown.
        QCOMPARE(menu ? ::menuTitles(menu) : QStringList(), titles);
    }

    void emailAttachesTheFilesThroughThePortal()
    {
        QVERIFY(m_portal.start());
        Desktop desktop;
        const ShelfItem first = desktop.add(QStringLiteral("Launch brief.md"));
        const ShelfItem second = desktop.add(QStringLiteral("Roadmap.txt"));
        QMenu *menu = desktop.share({first, second});
        QVERIFY(menu);
        // Two files leave Email as the only entry, so the first action is the mail.
        menu->actions().constFirst()->trigger();
        QTRY_COMPARE(m_portal.emails.size(), 1);
        // The attachments must keep the order in which the items were shared. They are compared
        // with canonical paths, since the temporary folder may itself lie behind a symbolic link.
        QCOMPARE(m_portal.emails.constFirst().attachments,
                 (QStringList{desktop.path(QStringLiteral("Launch brief.md")), desktop.path(QStringLiteral("Roadmap.txt"))}));
    }

    void openWithLetsTheUserPick()
    {
        QVERIFY(m_portal.start());
        Desktop desktop;
        QMenu *menu = desktop.share({desktop.add(QStringLiteral("Roadmap.txt"))});
        QVERIFY(menu);
        QCOMPARE(menu->actions().constLast()->text(), ShelfService::openWithTitle);
        menu->actions().constLast()->trigger();
        QTRY_COMPARE(m_portal.openedFiles.size(), 1);
        QCOMPARE(m_portal.openedFiles.constFirst().path, desktop.path(QStringLiteral("Roadmap.txt")));
        // The request must ask the user for a program rather than go straight to the default one.
        QVERIFY(m_portal.openedFiles.constFirst().ask);
        QVERIFY(m_portal.emails.isEmpty());
    }

    void emailWithoutThePortalRunsXdgEmail_data()
    {
        QTest::addColumn<bool>("portalRefuses");
        QTest::newRow("no portal") << false;
        QTest::newRow("a portal without mail") << true;
    }
    void emailWithoutThePortalRunsXdgEmail()
    {
        QFETCH(bool, portalRefuses);
        if (portalRefuses) {
            m_portal.refusesEmail = true;
            QVERIFY(m_portal.start());
        }
        // The script has to be on the PATH before the menu is made, because in the row without a
        // portal it is the only thing that can offer Email.
        const QString log = installXdgEmail();
        QVERIFY(!log.isEmpty());
        Desktop desktop;
        // A name xdg-email must not take for an option, and one with a space.
        const ShelfItem first = desktop.add(QStringLiteral("--subject=x"));
        const ShelfItem second = desktop.add(QStringLiteral("Road map.txt"));
        QMenu *menu = desktop.share({first, second});
        QVERIFY(menu);
        QCOMPARE(menu->actions().constFirst()->text(), ShelfService::emailTitle);
        menu->actions().constFirst()->trigger();
        QTRY_VERIFY(QFile::exists(log));
        // The full path keeps "--subject=x" from starting with dashes, and the name with a space
        // stays one argument. The empty string at the end of the list gives the newline that
        // printf writes after the last line.
        QCOMPARE(contents(log), (QStringList{"--attach", first.value, "--attach", second.value, QString()}.join(QLatin1Char('\n')).toUtf8()));
        // The refusing portal must not have recorded a mail as well, or the user would get two.
        QVERIFY(m_portal.emails.isEmpty());
    }

    void nothingCanBeSentToNearbyDevices()
    {
        Desktop desktop;
        QVERIFY(!desktop.shelf.isNearbySharingAvailable());
        int done = 0;
        // The completion must run even though nothing can be sent, and before the call returns:
        // the count is checked with no event loop in between.
        desktop.shelf.sendViaAirDrop({QUrl::fromLocalFile(desktop.add(QStringLiteral("a")).value)}, [&done] { ++done; });
        QCOMPARE(done, 1);
        QVERIFY(desktop.shelf.sharingDelegates().isEmpty());
    }
};

// QTEST_MAIN creates the application object that the menus and windows need.
QTEST_MAIN(ShelfDesktopTest)
#include "ShelfDesktopTest.moc"
