// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AppState.h"
#include "ClipboardCryptoService.h"
#include "ClipboardModule.h"
#include "ClipboardService.h"
#include "ClipboardSettingsModel.h"
#include "ClipboardViewServices.h"
#include "EnvironmentFixture.h"
#include "MemoryPasteboard.h"
#include "ModuleIDs.h"
#include "PrivateXdgFolders.h"

#include "objectstore/ModelContext.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace
{
// Builds an application environment over a memory pasteboard and drives the settings model,
// comparing its answers with the clipboard service, the stored setting and the app state behind
// it. Each test makes its own Fixture, whose constructor prepares the doubles, builds the
// environment, enables the clipboard module and only then hands the services to the model. Tests
// that need a foreign or keyless record fill a container through a separate writer service first,
// so the record is there when the environment's own service loads. The failed clear uses a store
// on disk, because it has to alter the file from a second connection.
const QByteArray key(32, '\x33');
// Only has to differ from key: a record sealed under it is listed as unreadable by a Fixture that
// holds key.
const QByteArray otherKey(32, '\x44');

ClipboardPayload text(const QString &value)
{
    return {ClipboardKind::text, value, std::nullopt, {}};
}

//! Runs \a statement on the store file through a connection of its own.
bool execOnFile(const QString &path, const QString &statement)
{
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("settings-test"));
        db.setDatabaseName(path);
        done = db.open() && QSqlQuery(db).exec(statement);
    }
    // Qt wants no QSqlDatabase or QSqlQuery of a connection alive when it is removed, so both live
    // in the inner block and done is declared outside it.
    QSqlDatabase::removeDatabase(QStringLiteral("settings-test"));
    return done;
}
} // namespace

// The settings section's model over an environment of doubles: the switch, the warning and
// the clear button.
class ClipboardSettingsTest : public QObject
{
    Q_OBJECT

private:
    struct Fixture {
        EnvironmentFixture fixture;
        MemoryPasteboard pasteboard;
        ClipboardModule module;
        // Declared after fixture and therefore destroyed before it, while the environment whose
        // services it uses still exists.
        ClipboardSettingsModel model;

        // An encryptorKey of nullopt makes the encryptor factory return a null pointer, which
        // gives a clipboard without a key. An empty container leaves the fixture's own container
        // factory in place.
        explicit Fixture(std::optional<QByteArray> encryptorKey = key, std::shared_ptr<ModelContainer> container = {})
        {
            fixture.completeOnboardingBeforeStart();
            fixture.pasteboard = &pasteboard;
            // The key is captured by value because the factory is stored and called after the
            // parameter's own expression is done with.
            fixture.makeClipboardEncryptor = [encryptorKey] {
                return encryptorKey ? std::make_shared<ClipboardCryptoService>(*encryptorKey) : std::shared_ptr<ClipboardCryptoService>();
            };
            if (container)
                fixture.makeModelContainer = [container](bool) { return container; };
            fixture.make();
            environment().setEnabledModules(moduleIDs({"clipboardHistory"}));
            model.setServices(&environment().service<ClipboardViewServices>());
        }

        AppEnvironment &environment() const { return *fixture.environment; }
        ClipboardService &clipboard() const { return environment().packageServices().get<ClipboardService>(); }
    };

    //! A store holding one record sealed under \a sealingKey.
    static std::shared_ptr<ModelContainer> storeWithRecordSealedBy(const QByteArray &sealingKey)
    {
        const std::shared_ptr<ModelContainer> container = ModelContainerFactory::make(true);
        // The writer and its context end with this function; the record stays behind in the shared
        // container.
        ClipboardService writer(std::make_unique<ModelContext>(container), std::make_shared<ClipboardCryptoService>(sealingKey),
                                ClipboardRetentionPolicy::standard());
        writer.insert(text(QStringLiteral("sealed elsewhere")), std::nullopt);
        return container;
    }

private Q_SLOTS:
    void switchingOffStopsMonitoring();
    void switchingOnWhileTheModuleIsOffOnlyStores();
    void warningFollowsUnreadableRecords();
    void clearRemovesPinnedRecordsToo();
    void clearWorksWithoutAnEncryptor();
    void failedClearShowsTheError();
};

void ClipboardSettingsTest::switchingOffStopsMonitoring()
{
    Fixture f;
    QVERIFY(f.model.monitoringEnabled());
    QVERIFY(f.clipboard().isMonitoring());
    QSignalSpy changed(&f.model, &ClipboardSettingsModel::monitoringEnabledChanged);
    f.model.setMonitoringEnabled(false);
    QCOMPARE(changed.size(), 1);
    QVERIFY(!f.model.monitoringEnabled());
    QVERIFY(!f.environment().settings().clipboardMonitoringEnabled());
    QVERIFY(!f.clipboard().isMonitoring());
    QCOMPARE(f.module.status(f.environment()).text, QStringLiteral("Paused"));

    // The same value again changes nothing.
    f.model.setMonitoringEnabled(false);
    QCOMPARE(changed.size(), 1);
    // With the module still enabled, switching on restarts capture at once, unlike in the next
    // test.
    f.model.setMonitoringEnabled(true);
    QVERIFY(f.clipboard().isMonitoring());
    QCOMPARE(f.module.status(f.environment()).text, QStringLiteral("Monitoring"));
}

void ClipboardSettingsTest::switchingOnWhileTheModuleIsOffOnlyStores()
{
    Fixture f;
    f.environment().setEnabledModules(moduleIDs({"workspaces"}));
    QVERIFY(!f.clipboard().isMonitoring());
    // The switch reads off although nothing here has called setMonitoringEnabled(false).
    QVERIFY(!f.model.monitoringEnabled());
    f.model.setMonitoringEnabled(true);
    QVERIFY(f.environment().settings().clipboardMonitoringEnabled());
    QVERIFY(!f.clipboard().isMonitoring());

    // The module's next start takes it up.
    f.module.start(f.environment());
    QVERIFY(f.clipboard().isMonitoring());
}

void ClipboardSettingsTest::warningFollowsUnreadableRecords()
{
    Fixture f(key, storeWithRecordSealedBy(otherKey));
    QVERIFY(f.model.hasUnreadableRecords());
    QVERIFY(f.model.canClearHistory());
    QCOMPARE(f.clipboard().items().constFirst().preview, ClipboardService::unreadablePreview);
    QSignalSpy warning(&f.model, &ClipboardSettingsModel::hasUnreadableRecordsChanged);
    // The question is opened first so that the last check can see clearHistory() close it.
    f.model.setConfirmClear(true);
    f.model.clearHistory();
    QVERIFY(!f.model.hasUnreadableRecords());
    QCOMPARE(warning.size(), 1);
    QVERIFY(!f.model.canClearHistory());
    QVERIFY(!f.model.confirmClear());
}

void ClipboardSettingsTest::clearRemovesPinnedRecordsToo()
{
    Fixture f;
    QVERIFY(!f.model.canClearHistory());
    QSignalSpy canClear(&f.model, &ClipboardSettingsModel::canClearHistoryChanged);
    f.clipboard().insert(text(QStringLiteral("pinned")), std::nullopt);
    f.clipboard().insert(text(QStringLiteral("plain")), std::nullopt);
    // Items are listed newest first, so the last one is the first inserted, "pinned".
    f.clipboard().togglePin(f.clipboard().items().constLast().id);
    QVERIFY(f.model.canClearHistory());
    QVERIFY(!canClear.isEmpty());

    // Cancelling keeps everything.
    f.model.setConfirmClear(true);
    f.model.setConfirmClear(false);
    QCOMPARE(f.clipboard().records().size(), 2);

    f.model.setConfirmClear(true);
    f.model.clearHistory();
    QVERIFY(f.clipboard().records().isEmpty());
    // Reads the records from the store again, so a clear that had emptied only the list in memory
    // would show here.
    f.clipboard().reload();
    QVERIFY(f.clipboard().records().isEmpty());
    QVERIFY(!f.model.canClearHistory());
    QVERIFY(!f.model.confirmClear());
    QVERIFY(!f.environment().state().banner());
}

void ClipboardSettingsTest::clearWorksWithoutAnEncryptor()
{
    Fixture f(std::nullopt, storeWithRecordSealedBy(key));
    QVERIFY(f.clipboard().items().isEmpty());
    QVERIFY(!f.clipboard().records().isEmpty());
    // No items are listed, yet the records can be cleared.
    QVERIFY(f.model.canClearHistory());
    // Called without setConfirmClear(true): the flag drives the question and is no condition for
    // clearing.
    f.model.clearHistory();
    QVERIFY(f.clipboard().records().isEmpty());
    QVERIFY(!f.model.canClearHistory());
}

void ClipboardSettingsTest::failedClearShowsTheError()
{
    // Declared before the Fixture so that the folder outlives the store file opened in it; the
    // redirection must also come before the container is made.
    QTemporaryDir home;
    QVERIFY(PrivateXdgFolders::use(home));
    Fixture f(key, ModelContainerFactory::make(false));
    // A SQLite trigger of this kind fires per deleted row, so the store needs a row for the
    // deletion to fail.
    f.clipboard().insert(text(QStringLiteral("kept")), std::nullopt);
    // A trigger makes the store refuse every deletion, as a full or failing disk would.
    QVERIFY(execOnFile(ModelContainerFactory::storeFilePath(), QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON ")
                                                                   + ClipboardRecord::entity().table
                                                                   + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'deletion refused'); END;")));
    f.model.setConfirmClear(true);
    f.model.clearHistory();
    const auto &banner = f.environment().state().banner();
    QVERIFY(banner);
    QCOMPARE(banner->style, AppBanner::Style::error);
    QVERIFY2(banner->message.contains(QLatin1String("deletion refused")), qPrintable(banner->message));
    // The refused deletion leaves the entry listed and clearable, yet the question closes as it
    // does after a success.
    QCOMPARE(f.clipboard().items().size(), 1);
    QVERIFY(f.model.canClearHistory());
    QVERIFY(!f.model.confirmClear());
}

QTEST_MAIN(ClipboardSettingsTest)
#include "ClipboardSettingsTest.moc"
