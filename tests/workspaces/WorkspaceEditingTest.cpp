// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeSystemWorkspace.h"
#include "ScriptedWindowManager.h"
#include "ManualScheduler.h"
#include "TavikErrorTesting.h"
#include "WorkspaceService.h"

#include "WorkspacesPackage.h"
#include "PackageStore.h"
#include "objectstore/ModelContext.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace
{
const QDateTime longAgo = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);

void writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(contents);
}

// A launchable application entry; "true" is on every PATH.
QByteArray applicationEntry(const QByteArray &name, const QByteArray &extra = {})
{
    QByteArray text = "[Desktop Entry]\nType=Application\nExec=true\n";
    if (!name.isNull())
        text += "Name=" + name + "\n";
    return text + extra;
}

WorkspaceEntry entry(WorkspaceEntryKind kind, const QString &value, const std::optional<QByteArray> &bookmark = std::nullopt)
{
    return {QUuid::createUuid(), kind, QStringLiteral("Entry"), value, bookmark};
}

using Edit = std::function<void(WorkspaceService &, WorkspaceRecord &, const QString &folder)>;
} // namespace

Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(WorkspaceEntryKind)

// Editing and opening on the in-memory store, with the desktop's side faked and real desktop
// entries, files and folders in temporary folders.
class WorkspaceEditingTest : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<ModelContainer> m_container;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_user;
    QString m_system;
    ScriptedWindowManager m_windowManager;
    std::unique_ptr<FakeSystemWorkspace> m_desktop;
    ManualScheduler m_scheduler;
    std::unique_ptr<WorkspaceService> m_service;

    //! A stored workspace last updated long ago, so any edit makes it the newest.
    std::shared_ptr<WorkspaceRecord> oldWorkspace(const QString &name, const QList<WorkspaceEntry> &entries = {},
                                                  const QDateTime &updatedAt = longAgo)
    {
        ModelContext writer(m_container);
        auto record = std::make_shared<WorkspaceRecord>(QUuid::createUuid(), name, longAgo, updatedAt,
                                                        WorkspaceEntry::encodeList(entries).value_or(QByteArray()),
                                                        QByteArrayLiteral("[]"));
        writer.insert(record);
        writer.save();
        m_service->reload();
        for (const auto &listed : m_service->workspaces()) {
            if (listed->id() == record->id())
                return listed;
        }
        return nullptr;
    }

    QString path(const QString &name) const { return m_folder->filePath(name); }

    void openFails(const WorkspaceEntry &entry, const QString &message)
    {
        const auto error = errorOf([&] { m_service->openEntry(entry); });
        QVERIFY2(error, "opened");
        QCOMPARE(*error, TavikError::workspaceFailure(message));
    }

private Q_SLOTS:
    void init()
    {
        m_container = packageStore<WorkspacesPackage>(true);
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        m_user = path(QStringLiteral("user/applications"));
        m_system = path(QStringLiteral("system/applications"));
        QDir().mkpath(m_user);
        QDir().mkpath(m_system);
        m_desktop = std::make_unique<FakeSystemWorkspace>();
        m_desktop->folders = {QUrl::fromLocalFile(m_user), QUrl::fromLocalFile(m_system)};
        m_service = std::make_unique<WorkspaceService>(std::make_unique<ModelContext>(m_container), m_windowManager, *m_desktop,
                                                       m_scheduler);
        m_service->reload();
    }

    void cleanup()
    {
        m_service.reset();
        m_desktop.reset();
        m_folder.reset();
        m_container.reset();
    }

    void renameTrimsAndIgnoresBlankNames_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("stored");
        QTest::newRow("surrounding space and line breaks") << QStringLiteral("\n  Focus \t") << QStringLiteral("Focus");
        QTest::newRow("inner space kept") << QStringLiteral(" Deep  Work ") << QStringLiteral("Deep  Work");
        QTest::newRow("only white space: unchanged") << QStringLiteral(" \n\t ") << QStringLiteral("Before");
        QTest::newRow("empty: unchanged") << QString() << QStringLiteral("Before");
    }

    void renameTrimsAndIgnoresBlankNames()
    {
        QFETCH(QString, requested);
        QFETCH(QString, stored);
        const auto workspace = oldWorkspace(QStringLiteral("Before"));
        QSignalSpy changes(m_service.get(), &WorkspaceService::workspacesChanged);

        m_service->rename(*workspace, requested);

        QCOMPARE(workspace->name(), stored);
        const bool changed = stored != QLatin1String("Before");
        QCOMPARE(workspace->updatedAt() != longAgo, changed);
        ModelContext reader(m_container);
        QCOMPARE(reader.fetch<WorkspaceRecord>(WorkspaceRecord::recentlyUpdatedFirst()).front()->name(), stored);
        if (!changed)
            QCOMPARE(changes.count(), 0);
    }

    void blankCreateIsUntitled()
    {
        QCOMPARE(m_service->create(QStringLiteral(" \n "), {}, {})->name(), QStringLiteral("Untitled Workspace"));
    }

    void addApplicationReadsTheDesktopEntry_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("displayName"); // empty: nothing is added
        QTest::newRow("localized name") << applicationEntry("Editor", "Name[de]=Bearbeiter\n") << QStringLiteral("Editor");
        QTest::newRow("no Name: file name without .desktop") << applicationEntry(QByteArray()) << QStringLiteral("org.tavik.Editor");
        QTest::newRow("not an application") << QByteArray("[Desktop Entry]\nType=Link\nURL=https://example.com\nName=Link\n") << QString();
        QTest::newRow("program missing") << QByteArray("[Desktop Entry]\nType=Application\nExec=/nonexistent/tavik-editor\nName=Gone\n")
                                         << QString();
        QTest::newRow("not a desktop entry") << QByteArray("plain text") << QString();
        QTest::newRow("deletion marker") << QByteArray("[Desktop Entry]\nType=Application\nExec=true\nName=Gone\nHidden=true\n") << QString();
        QTest::newRow("kept out of lists, still an application") << applicationEntry("Helper", "NoDisplay=true\n") << QStringLiteral("Helper");
    }

    void addApplicationReadsTheDesktopEntry()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, displayName);
        const QString file = QDir(m_user).filePath(QStringLiteral("org.tavik.Editor.desktop"));
        writeFile(file, contents);
        const auto workspace = oldWorkspace(QStringLiteral("W"));

        m_service->addApplication(QUrl::fromLocalFile(file), *workspace);

        if (displayName.isEmpty()) {
            QVERIFY(workspace->entries().isEmpty());
            QCOMPARE(workspace->updatedAt(), longAgo);
            return;
        }
        const QList<WorkspaceEntry> entries = workspace->entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().kind, WorkspaceEntryKind::application);
        QCOMPARE(entries.first().displayName, displayName);
        QCOMPARE(entries.first().value, QStringLiteral("org.tavik.Editor.desktop"));
        QCOMPARE(entries.first().bookmarkData, std::nullopt);
        QVERIFY(!entries.first().id.isNull());
    }

    void duplicateApplicationChangesNothing()
    {
        const QString file = QDir(m_system).filePath(QStringLiteral("org.tavik.Editor.desktop"));
        writeFile(file, applicationEntry("Editor"));
        const WorkspaceEntry present{QUuid::createUuid(), WorkspaceEntryKind::application, QStringLiteral("My Editor"),
                                     QStringLiteral("org.tavik.Editor.desktop"), std::nullopt};
        const auto workspace = oldWorkspace(QStringLiteral("W"), {present});
        const QByteArray before = workspace->entriesData();
        QSignalSpy changes(m_service.get(), &WorkspaceService::workspacesChanged);

        m_service->addApplication(QUrl::fromLocalFile(file), *workspace);

        QCOMPARE(workspace->entriesData(), before);
        QCOMPARE(workspace->updatedAt(), longAgo);
        QCOMPARE(changes.count(), 0);
    }

    void addWebsite_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value"); // empty: invalidURL
        QTest::addColumn<QString>("displayName");
        QTest::newRow("host without scheme") << QStringLiteral("example.com") << QStringLiteral("https://example.com")
                                             << QStringLiteral("example.com");
        QTest::newRow("http with path") << QStringLiteral("http://example.org/a?b=1") << QStringLiteral("http://example.org/a?b=1")
                                        << QStringLiteral("example.org");
        QTest::newRow("scheme in capitals") << QStringLiteral("HTTPS://Example.com") << QStringLiteral("https://example.com")
                                            << QStringLiteral("example.com");
        QTest::newRow("no host: listed under its text") << QStringLiteral("https:///docs") << QStringLiteral("https:///docs")
                                                        << QStringLiteral("https:///docs");
        QTest::newRow("ftp") << QStringLiteral("ftp://x.org") << QString() << QString();
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << QString() << QString();
        QTest::newRow("javascript: gets https in front, then does not parse") << QStringLiteral("javascript:alert(1)") << QString()
                                                                               << QString();
        QTest::newRow("space in the host") << QStringLiteral("exa mple.com") << QString() << QString();
        QTest::newRow("not trimmed") << QStringLiteral(" example.com") << QString() << QString();
    }

    void addWebsite()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QFETCH(QString, displayName);
        const auto workspace = oldWorkspace(QStringLiteral("W"));
        const QByteArray before = workspace->entriesData();

        const auto error = errorOf([&] { m_service->addWebsite(text, *workspace); });

        if (value.isEmpty()) {
            QCOMPARE(error, TavikError::invalidURL());
            QCOMPARE(workspace->entriesData(), before);
            QCOMPARE(workspace->updatedAt(), longAgo);
            return;
        }
        QVERIFY2(!error, error ? qPrintable(error->message()) : "");
        const QList<WorkspaceEntry> entries = workspace->entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().kind, WorkspaceEntryKind::website);
        QCOMPARE(entries.first().value, value);
        QCOMPARE(entries.first().displayName, displayName);
        QCOMPARE(entries.first().bookmarkData, std::nullopt);
    }

    void addFileOrFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("makeFolder");
        QTest::addColumn<bool>("makeFile");
        QTest::addColumn<WorkspaceEntryKind>("kind");
        QTest::newRow("folder") << QStringLiteral("Projects") << true << false << WorkspaceEntryKind::folder;
        QTest::newRow("file") << QStringLiteral("notes.txt") << false << true << WorkspaceEntryKind::file;
        QTest::newRow("missing path: a file") << QStringLiteral("gone") << false << false << WorkspaceEntryKind::file;
    }

    void addFileOrFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, makeFolder);
        QFETCH(bool, makeFile);
        QFETCH(WorkspaceEntryKind, kind);
        const QString target = path(name);
        if (makeFolder)
            QVERIFY(QDir().mkpath(target));
        if (makeFile)
            writeFile(target, "notes");
        const auto workspace = oldWorkspace(QStringLiteral("W"));

        // A folder URL as a dialog gives it, with a trailing slash.
        m_service->addFileOrFolder(QUrl::fromLocalFile(makeFolder ? target + u'/' : target), *workspace);
        m_service->addFileOrFolder(QUrl::fromLocalFile(target), *workspace);

        // No duplicate check: the same path gives two entries.
        const QList<WorkspaceEntry> entries = workspace->entries();
        QCOMPARE(entries.size(), 2);
        for (const WorkspaceEntry &added : entries) {
            QCOMPARE(added.kind, kind);
            QCOMPARE(added.displayName, name);
            QCOMPARE(added.value, target);
            QCOMPARE(added.bookmarkData, std::nullopt);
        }
        QVERIFY(entries.at(0).id != entries.at(1).id);
    }

    void removeEntryKeepsTheOthersInOrder()
    {
        const QList<WorkspaceEntry> entries{entry(WorkspaceEntryKind::website, QStringLiteral("https://a.example")),
                                            entry(WorkspaceEntryKind::file, QStringLiteral("/b")),
                                            entry(WorkspaceEntryKind::folder, QStringLiteral("/c"))};
        const auto workspace = oldWorkspace(QStringLiteral("W"), entries);

        m_service->removeEntry(entries.at(1).id, *workspace);

        QCOMPARE(workspace->entries(), (QList<WorkspaceEntry>{entries.at(0), entries.at(2)}));
    }

    void everyWriteMovesTheWorkspaceFirst_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::newRow("rename") << Edit([](WorkspaceService &s, WorkspaceRecord &w, const QString &) { s.rename(w, QStringLiteral("New")); });
        QTest::newRow("add application") << Edit([](WorkspaceService &s, WorkspaceRecord &w, const QString &folder) {
            s.addApplication(QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("org.tavik.Editor.desktop"))), w);
        });
        QTest::newRow("add file") << Edit([](WorkspaceService &s, WorkspaceRecord &w, const QString &folder) {
            s.addFileOrFolder(QUrl::fromLocalFile(folder), w);
        });
        QTest::newRow("add website") << Edit([](WorkspaceService &s, WorkspaceRecord &w, const QString &) {
            s.addWebsite(QStringLiteral("example.com"), w);
        });
        QTest::newRow("remove an entry") << Edit([](WorkspaceService &s, WorkspaceRecord &w, const QString &) {
            s.removeEntry(w.entries().first().id, w);
        });
        QTest::newRow("remove an unknown id") << Edit([](WorkspaceService &s, WorkspaceRecord &w, const QString &) {
            s.removeEntry(QUuid::createUuid(), w);
        });
    }

    void everyWriteMovesTheWorkspaceFirst()
    {
        QFETCH(Edit, edit);
        writeFile(QDir(m_user).filePath(QStringLiteral("org.tavik.Editor.desktop")), applicationEntry("Editor"));
        const auto edited = oldWorkspace(QStringLiteral("Edited"), {entry(WorkspaceEntryKind::file, QStringLiteral("/a"))});
        // Newer, yet still in the past: an edit within the same millisecond would tie with it.
        const auto newer = oldWorkspace(QStringLiteral("Newer"), {}, QDateTime::currentDateTimeUtc().addSecs(-60));
        QCOMPARE(m_service->workspaces().first(), newer);
        QSignalSpy changes(m_service.get(), &WorkspaceService::workspacesChanged);

        edit(*m_service, *edited, m_user);

        QCOMPARE(m_service->workspaces().first(), edited);
        QCOMPARE(changes.count(), 1);
        // Saved: the store lists it first as well.
        ModelContext reader(m_container);
        QCOMPARE(reader.fetch<WorkspaceRecord>(WorkspaceRecord::recentlyUpdatedFirst()).front()->id(), edited->id());
    }

    void openApplicationLaunchesOrActivates()
    {
        writeFile(QDir(m_system).filePath(QStringLiteral("org.tavik.Editor.desktop")), applicationEntry("Editor"));
        const WorkspaceEntry editor = entry(WorkspaceEntryKind::application, QStringLiteral("org.tavik.Editor.desktop"));

        // Not running: started from its entry.
        m_service->openEntry(editor);
        QCOMPARE(m_desktop->opened, QList<QUrl>{QUrl::fromLocalFile(QDir(m_system).filePath(QStringLiteral("org.tavik.Editor.desktop")))});
        QVERIFY(m_desktop->activated.isEmpty());

        // Running: brought forward, not started again. A process whose windows are gone is passed over.
        WorkspaceApplication windowless = FakeSystemWorkspace::regular(40, QStringLiteral("org.tavik.Editor.desktop"));
        windowless.windows.clear();
        const WorkspaceApplication running = FakeSystemWorkspace::regular(41, QStringLiteral("org.tavik.Editor.desktop"));
        m_desktop->running = {FakeSystemWorkspace::regular(39, QStringLiteral("org.tavik.Other.desktop")), windowless, running};
        m_desktop->opened.clear();
        m_service->openEntry(editor);
        QVERIFY(m_desktop->opened.isEmpty());
        QCOMPARE(m_desktop->activated, (QList<WorkspaceApplication>{windowless, running}));
    }

    void openApplicationFailures_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("launchAccepted");
        QTest::newRow("not installed") << QStringLiteral("org.tavik.Missing.desktop") << true;
        QTest::newRow("path out of the folder") << QStringLiteral("../x.desktop") << true;
        QTest::newRow("absolute path") << QStringLiteral("/usr/share/applications/org.tavik.Editor.desktop") << true;
        QTest::newRow("not a desktop id") << QStringLiteral("org.tavik.Editor") << true;
        QTest::newRow("deleted in the user's folder") << QStringLiteral("org.tavik.Deleted.desktop") << true;
        QTest::newRow("launch refused") << QStringLiteral("org.tavik.Editor.desktop") << false;
    }

    void openApplicationFailures()
    {
        QFETCH(QString, id);
        QFETCH(bool, launchAccepted);
        writeFile(QDir(m_system).filePath(QStringLiteral("org.tavik.Editor.desktop")), applicationEntry("Editor"));
        writeFile(QDir(m_system).filePath(QStringLiteral("org.tavik.Deleted.desktop")), applicationEntry("Deleted"));
        writeFile(QDir(m_user).filePath(QStringLiteral("org.tavik.Deleted.desktop")), "[Desktop Entry]\nHidden=true\n");
        writeFile(m_folder->filePath(QStringLiteral("x.desktop")), applicationEntry("Outside"));
        m_desktop->acceptsLaunches = launchAccepted;

        openFails(entry(WorkspaceEntryKind::application, id), QStringLiteral("Application is not installed."));
        if (launchAccepted)
            QVERIFY(m_desktop->opened.isEmpty());
        QVERIFY(m_desktop->activated.isEmpty());
    }

    void openWebsiteRechecksTheScheme_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << QStringLiteral("https://example.com/a") << true << true;
        QTest::newRow("http in capitals") << QStringLiteral("HTTP://example.com") << true << true;
        QTest::newRow("no handler took it") << QStringLiteral("https://example.com") << false << false;
        QTest::newRow("stored file scheme") << QStringLiteral("file:///etc/passwd") << true << false;
        QTest::newRow("stored other scheme") << QStringLiteral("ssh://example.com") << true << false;
        QTest::newRow("not a URL") << QStringLiteral("https://exa mple.com") << true << false;
        QTest::newRow("empty") << QString() << true << false;
    }

    void openWebsiteRechecksTheScheme()
    {
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        QFETCH(bool, opens);
        m_desktop->acceptsURLs = accepted;
        const WorkspaceEntry website = entry(WorkspaceEntryKind::website, value);

        if (opens) {
            m_service->openEntry(website);
            QCOMPARE(m_desktop->openedURLs, QList<QUrl>{QUrl(value)});
            return;
        }
        openFails(website, QStringLiteral("Website could not be opened."));
        if (accepted)
            QVERIFY(m_desktop->openedURLs.isEmpty());
    }

    void openFileOrFolderByPath_data()
    {
        QTest::addColumn<WorkspaceEntryKind>("kind");
        QTest::addColumn<QString>("value"); // relative to the test folder unless absolute or empty
        QTest::addColumn<std::optional<QByteArray>>("bookmark");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("opens");
        const std::optional<QByteArray> none;
        const std::optional<QByteArray> bookmark = QByteArrayLiteral("book\x00mark");
        QTest::newRow("file by path") << WorkspaceEntryKind::file << QStringLiteral("notes.txt") << none << true << true;
        QTest::newRow("folder by path") << WorkspaceEntryKind::folder << QStringLiteral("Projects") << none << true << true;
        QTest::newRow("bookmark bytes: path used") << WorkspaceEntryKind::file << QStringLiteral("notes.txt") << bookmark << true << true;
        QTest::newRow("bookmark bytes, path gone") << WorkspaceEntryKind::file << QStringLiteral("gone.txt") << bookmark << true << false;
        QTest::newRow("missing") << WorkspaceEntryKind::folder << QStringLiteral("gone") << none << true << false;
        QTest::newRow("no handler took it") << WorkspaceEntryKind::file << QStringLiteral("notes.txt") << none << false << false;
        QTest::newRow("relative path") << WorkspaceEntryKind::file << QStringLiteral("!notes.txt") << none << true << false;
        QTest::newRow("option-like path") << WorkspaceEntryKind::file << QStringLiteral("!-rf") << none << true << false;
        QTest::newRow("empty") << WorkspaceEntryKind::file << QStringLiteral("!") << none << true << false;
    }

    void openFileOrFolderByPath()
    {
        QFETCH(WorkspaceEntryKind, kind);
        QFETCH(QString, value);
        QFETCH(std::optional<QByteArray>, bookmark);
        QFETCH(bool, accepted);
        QFETCH(bool, opens);
        writeFile(path(QStringLiteral("notes.txt")), "notes");
        QVERIFY(QDir().mkpath(path(QStringLiteral("Projects"))));
        // "!" marks a value stored as it is, not made absolute here; the working folder holds
        // the same names, so only the check of the path's form can refuse them.
        const bool asStored = value.startsWith(u'!');
        const QString stored = asStored ? value.mid(1) : path(value);
        QDir::setCurrent(m_folder->path());
        writeFile(path(QStringLiteral("-rf")), "x");
        m_desktop->acceptsURLs = accepted;

        const WorkspaceEntry item = entry(kind, stored, bookmark);
        if (opens) {
            m_service->openEntry(item);
            QCOMPARE(m_desktop->openedURLs, QList<QUrl>{QUrl::fromLocalFile(stored)});
            QCOMPARE(m_desktop->openedURLs.first().scheme(), QStringLiteral("file"));
            return;
        }
        // Only a path that exists reaches the desktop, which then found no program for it.
        openFails(item, accepted ? QStringLiteral("File or folder is unavailable.") : QStringLiteral("No application is set to open notes.txt."));
        if (accepted)
            QVERIFY(m_desktop->openedURLs.isEmpty());
    }
};

QTEST_GUILESS_MAIN(WorkspaceEditingTest)
#include "WorkspaceEditingTest.moc"
