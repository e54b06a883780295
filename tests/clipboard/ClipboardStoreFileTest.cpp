// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard history on the application's store file: what lands on disk, and a clear the
// store refuses.
#include "ClipboardCryptoService.h"
#include "ClipboardService.h"

#include "PrivateXdgFolders.h"

#include "ClipboardPackage.h"
#include "ClipboardRecord.h"
#include "PackageStore.h"
#include "objectstore/ModelContext.h"
#include "objectstore/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace
{
// Runs the clipboard service on a store file in a temporary home folder, made anew for each test.
// The tests act through the service, then look past it: at the raw bytes on disk, or through a new
// ModelContext, which shows what was saved and not what the service holds in memory. To make the
// store refuse a change, they add an SQLite trigger over a second connection and drop it again
// later. The key below is shared by the services here.
const QByteArray key(32, '\x33');

ClipboardPayload text(const QString &value)
{
    return {ClipboardKind::text, value, std::nullopt, {}};
}

//! Runs \a sql on the store file through a connection of its own.
bool execOnFile(const QString &path, const QByteArray &sql)
{
    sqlite3 *db = nullptr;
    // Without the create flag a wrong path fails to open, where otherwise an empty database would
    // be made and the trigger would end up in the wrong file.
    const bool opened = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    const bool done = opened && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // Closing is right after a failed open too: SQLite usually hands back a handle even then, and
    // closing a null one does nothing.
    sqlite3_close(db);
    return done;
}
} // namespace

class ClipboardStoreFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The order matters: the folder must exist and the XDG paths must point into it before the
    // store is opened, or the store file would land outside the temporary home.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(PrivateXdgFolders::use(*m_home));
        m_container = packageStore<ClipboardPackage>(false);
    }
    // The container goes first so that the store lets go of its files before their folder is
    // deleted. The services are locals of the tests and are gone by now.
    void cleanup()
    {
        m_container.reset();
        m_home.reset();
    }

    void copiedTextAppearsNowhereInTheStoreFiles()
    {
        const QString distinctive = QStringLiteral("zq-Vulpine-7781-Marmalade-Quokka");
        const QString distinctiveWide = QStringLiteral("Ünïcødé-Pässwörd-4417-Ωmega");
        ClipboardService clipboard(std::make_unique<ModelContext>(m_container), std::make_shared<ClipboardCryptoService>(key),
                                   ClipboardRetentionPolicy::standard());
        clipboard.insert(text(distinctive), QStringLiteral("org.example.Editor"));
        clipboard.insert(text(distinctiveWide), std::nullopt);
        // The newest record holds the other text at this point, so this copy is a third record and
        // not a refresh of the first.
        clipboard.insert(text(distinctive), std::nullopt);
        clipboard.togglePin(clipboard.items().constFirst().id);
        QCOMPARE(clipboard.items().size(), 3);

        const QDir folder = QFileInfo(ModelContainerFactory::storeFilePath()).dir();
        const QStringList files = folder.entryList(QDir::Files);
        // Recent writes can sit in SQLite's write-ahead log before they reach the main file.
        // Requiring the log to be there shows that the search below covers it too.
        QVERIFY2(files.contains(QFileInfo(ModelContainerFactory::storeFilePath()).fileName() + QStringLiteral("-wal")),
                 qPrintable(files.join(QLatin1Char(' '))));
        for (const QString &name : files) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            for (const QString &secret : {distinctive, distinctiveWide}) {
                QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(name));
                QVERIFY2(!bytes.contains(secret.toLatin1()), qPrintable(name));
                QByteArray wide; // UTF-16BE, as the payload encoding writes text beyond ASCII
                // The high byte goes first, so "z" (U+007A) is looked for as 00 7A.
                for (QChar c : secret)
                    wide.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
                QVERIFY2(!bytes.contains(wide), qPrintable(name));
            }
        }
    }

    void clearTheStoreRefusesKeepsEveryRecordAndThrows()
    {
        ClipboardService clipboard(std::make_unique<ModelContext>(m_container), std::make_shared<ClipboardCryptoService>(key),
                                   ClipboardRetentionPolicy::standard());
        clipboard.insert(text(QStringLiteral("A")), std::nullopt);
        clipboard.insert(text(QStringLiteral("B")), std::nullopt);
        // Items are listed newest first, so the last one is "A". Pinning it lets the test see that
        // a failed clear leaves the pin alone too.
        clipboard.togglePin(clipboard.items().constLast().id);

        // A trigger makes the store refuse every deletion, as a full or failing disk would.
        const QByteArray refuse = "CREATE TRIGGER refuse BEFORE DELETE ON " + ClipboardRecord::entity().table.toUtf8()
            + " BEGIN SELECT RAISE(ABORT, 'deletion refused'); END;";
        // The trigger becomes part of the file's schema, so it also binds the connection the
        // service already has open.
        QVERIFY(execOnFile(ModelContainerFactory::storeFilePath(), refuse));

        try {
            clipboard.clearHistory();
            // Reached only if no exception came; a clear that fails must not pass as done.
            QFAIL("a clear the store refused reported success");
        } catch (const StoreError &error) {
            QVERIFY2(error.description().contains(QLatin1String("deletion refused")), qPrintable(error.description()));
        }
        QCOMPARE(clipboard.items().size(), 2);
        QVERIFY(clipboard.items().constLast().isPinned);
        // Deletions left pending in the context would go out with the next save, long after the
        // user was told that the clear had failed.
        QVERIFY(!clipboard.context().hasChanges());
        // A new context reads the store itself, so this holds even if the service's own lists were
        // wrong. The cast is there because QCOMPARE wants the same type on both sides.
        QCOMPARE(ModelContext(m_container).fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).size(), size_t(2));

        // Once the store takes deletions again, a clear goes through.
        QVERIFY(execOnFile(ModelContainerFactory::storeFilePath(), "DROP TRIGGER refuse;"));
        clipboard.clearHistory();
        QVERIFY(clipboard.items().isEmpty());
        QVERIFY(ModelContext(m_container).fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).empty());
    }

    // A store that refuses new rows, as a full disk does: the copy is not kept, nothing stored is
    // lost, and the refusal is told once while it lasts, then again after a copy was saved.
    void copiesTheStoreRefusesAreToldOnce()
    {
        ClipboardService clipboard(std::make_unique<ModelContext>(m_container), std::make_shared<ClipboardCryptoService>(key),
                                   ClipboardRetentionPolicy::standard());
        clipboard.insert(text(QStringLiteral("kept")), std::nullopt);
        QSignalSpy told(&clipboard, &ClipboardService::copiesNotStored);
        const QByteArray refuse = "CREATE TRIGGER full BEFORE INSERT ON " + ClipboardRecord::entity().table.toUtf8()
            + " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;";
        // Tells whether the store turned the copy down. Only a StoreError counts; another
        // exception leaves the lambda and fails the test.
        const auto refused = [&](const QString &value) {
            try {
                clipboard.insert(text(value), std::nullopt);
            } catch (const StoreError &) {
                return true;
            }
            return false;
        };

        QVERIFY(execOnFile(ModelContainerFactory::storeFilePath(), refuse));
        QVERIFY(refused(QStringLiteral("first")));
        QVERIFY(refused(QStringLiteral("second")));
        // Two refusals in a row give one signal, so a full disk does not bring a message for each
        // copy.
        QCOMPARE(told.count(), 1);
        QVERIFY2(told.constFirst().constFirst().toString().contains(QLatin1String("database or disk is full")),
                 qPrintable(told.constFirst().constFirst().toString()));
        QCOMPARE(clipboard.items().size(), 1);

        QVERIFY(execOnFile(ModelContainerFactory::storeFilePath(), "DROP TRIGGER full;"));
        // A copy that is saved ends the run of refusals, so the next refusal is told again and the
        // count reaches 2.
        clipboard.insert(text(QStringLiteral("room again")), std::nullopt);
        QVERIFY(execOnFile(ModelContainerFactory::storeFilePath(), refuse));
        QVERIFY(refused(QStringLiteral("third")));
        QCOMPARE(told.count(), 2);
        // "kept" and "room again" are stored; the three refused texts left no rows.
        QCOMPARE(ModelContext(m_container).fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).size(), size_t(2));
    }

private:
    // Declared before the container, so it is destroyed after it; the folder outlives the open
    // store even where cleanup() did not run.
    std::unique_ptr<QTemporaryDir> m_home;
    std::shared_ptr<ModelContainer> m_container;
};

QTEST_GUILESS_MAIN(ClipboardStoreFileTest)
#include "ClipboardStoreFileTest.moc"
