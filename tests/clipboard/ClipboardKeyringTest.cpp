// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard key in the session's real keyring (gnome-keyring through the Secret Service):
// created once, read on later starts, created anew only when the item is gone, never replaced
// while the keyring is locked, and taken up as soon as the keyring is unlocked.
#include "AppSettings.h"
#include "AppState.h"
#include "ModuleRegistry.h"
#include "ClipboardHistoryPageModel.h"
#include "ClipboardViewServices.h"
#include "ClipboardCryptoService.h"
#include "ClipboardService.h"
#include "EnvironmentFixture.h"
#include "MemoryLogSink.h"
#include "TavikErrorTesting.h"

#include "keychain/SecretServiceStore.h"

#include "SessionKeyring.h"
#include "X11Fixture.h"

#include "objectstore/ModelContext.h"
#include "pasteboard/Pasteboard.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <vector>

using namespace SessionKeyring;

namespace
{
const ClipboardPayload payload{ClipboardKind::text, QStringLiteral("one-time code 482913"), std::nullopt, {}};

//! The clipboard's encryptor as the application makes it, over the session's keyring.
ClipboardCryptoService sessionEncryptor()
{
    SecretServiceStore keyring;
    return ClipboardCryptoService(keyring);
}

//! The clipboard's key as the application stores it in the session's keyring, made if missing.
QByteArray keyTheApplicationStores()
{
    (void)sessionEncryptor();
    return storedKey();
}

//! Stores \a count records sealed under \a key in the environment's store, as earlier runs would have.
void storeRecords(AppEnvironment &environment, const QByteArray &key, int count)
{
    const ClipboardCryptoService crypto(key);
    ModelContext &context = environment.packageServices().get<ClipboardService>().context();
    for (int i = 0; i < count; ++i) {
        const ClipboardPayload stored{ClipboardKind::text, QStringLiteral("stored %1").arg(i), std::nullopt, {}};
        const QByteArray box = crypto.seal(stored);
        const QDateTime time = QDateTime::currentDateTimeUtc().addSecs(-60 + i);
        context.insert(std::make_shared<ClipboardRecord>(QUuid::createUuid(), time, time, rawValue(stored.kind), std::nullopt, false, box,
                                                         crypto.fingerprint(stored), box.size()));
    }
    context.save();
    environment.packageServices().get<ClipboardService>().reload();
}

/*!
 * The session's keyring, whose answers to the clipboard's key read wait until the test lets them
 * go: the read is under way for as long as the test needs.
 */
class HeldKeyring final : public SecretStore
{
public:
    [[nodiscard]] Lookup find(const QString &service, const QString &account) override { return m_store.find(service, account); }
    [[nodiscard]] std::optional<QString> add(const QString &service, const QString &account, const QString &label,
                                             const QByteArray &secret) override
    {
        return m_store.add(service, account, label, secret);
    }
    [[nodiscard]] std::unique_ptr<AccessRequest> requestAccess(const QString &service, const QString &account,
                                                               AccessAnswered answered) override
    {
        return m_store.requestAccess(service, account, std::move(answered));
    }
    void watchKeyrings(QObject *context, std::function<void()> changed) override { m_store.watchKeyrings(context, std::move(changed)); }
    void findLater(const QString &service, const QString &account, QObject *context, Found found) override
    {
        m_store.findLater(service, account, context, [this, found = std::move(found)](const Lookup &lookup) {
            m_held.push_back([found, lookup] { found(lookup); });
        });
    }

    [[nodiscard]] bool hasAnswer() const { return !m_held.empty(); }
    void release()
    {
        for (const std::function<void()> &answer : std::exchange(m_held, {}))
            answer();
    }

private:
    SecretServiceStore m_store;
    std::vector<std::function<void()>> m_held;
};

//! Another program copies \a text: a test client takes CLIPBOARD with it, offered from a file in \a folder.
bool copyInAnotherProgram(X11Fixture &x11, const QTemporaryDir &folder, const QByteArray &text)
{
    const QString path = folder.filePath(QString::number(qHash(text)));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    X11Fixture::TestClientOptions options;
    options.title = QString::fromUtf8(text);
    options.className = QStringLiteral("TavikCopySource");
    options.clipboardOffers = {{QStringLiteral("UTF8_STRING"), path}};
    return x11.startTestClient(options) != XCB_WINDOW_NONE;
}
} // namespace

class ClipboardKeyringTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("writes to the keyring, so it runs only inside scripts/test-session");
        registerTypes();
        QVERIFY(!defaultCollection().path().isEmpty());
    }

    void init() { deleteKeyItem(); }

    void cleanup()
    {
        // Whatever happened, the session's keyring is left unlocked and without the key, and no
        // unlock prompt is left up: it holds the keyboard, which every later test needs.
        if (QTest::currentTestFailed() || promptIsUp()) {
            PromptDismisser dismisser;
            QVERIFY(waitForPrompt(false));
        }
        const QDBusObjectPath collection = defaultCollection();
        if (isLocked(collection))
            QVERIFY(unlock(collection));
        deleteKeyItem();
    }

    void firstStartStoresTheKey()
    {
        MemoryLogSink log;
        EnvironmentFixture f;
        f.completeOnboardingBeforeStart();
        f.makeClipboardEncryptor = {}; // the application's own: the session's keyring
        AppEnvironment &environment = f.make();

        // Read without holding the start: the key comes through the main loop.
        QTRY_VERIFY(environment.packageServices().get<ClipboardService>().encryptor());
        const std::shared_ptr<PayloadEncrypting> encryptor = environment.packageServices().get<ClipboardService>().encryptor();
        QVERIFY(encryptor);
        QVERIFY(!environment.packageServices().get<ClipboardService>().storageError());
        QVERIFY(!environment.state().banner());
        for (const LogRecord &record : log.records())
            QVERIFY2(record.category != QStringLiteral("clipboard"), qPrintable(record.message));

        const QByteArray key = storedKey();
        QCOMPARE(key.size(), 32);
        QCOMPARE(keyItemCount(), 1);
        // The stored key is the one the clipboard seals with.
        QCOMPARE(ClipboardCryptoService(key).open(encryptor->seal(payload)), payload);
    }

    void laterStartsReadTheKeyAndOpenEarlierBoxes()
    {
        const QByteArray box = sessionEncryptor().seal(payload);
        const QByteArray key = storedKey();
        QCOMPARE(key.size(), 32);

        const ClipboardCryptoService second = sessionEncryptor();
        QCOMPARE(second.open(box), payload);
        QCOMPARE(storedKey(), key);
        QCOMPARE(keyItemCount(), 1);
    }

    void deletedItemGivesANewKey()
    {
        const QByteArray box = sessionEncryptor().seal(payload);
        const QByteArray oldKey = storedKey();
        deleteKeyItem();
        QCOMPARE(keyItemCount(), 0);

        const ClipboardCryptoService fresh = sessionEncryptor();
        const QByteArray newKey = storedKey();
        QCOMPARE(newKey.size(), 32);
        QVERIFY(newKey != oldKey);
        QCOMPARE(keyItemCount(), 1);
        QCOMPARE(errorOf([&] { (void)fresh.open(box); }), std::optional(TavikError::corruptedClipboardItem()));
        QCOMPARE(fresh.open(fresh.seal(payload)), payload);
    }

    void lockedKeyringIsAnErrorAndKeepsTheKey()
    {
        const QByteArray key = keyTheApplicationStores();
        QCOMPARE(key.size(), 32);
        const QDBusObjectPath collection = defaultCollection();
        QVERIFY(lock(collection));

        // Reading never prompts: the answer is at once that the keyring is locked.
        const std::optional<TavikError> error = errorOf([] { (void)sessionEncryptor(); });
        QVERIFY(error);
        QCOMPARE(error->errorCase(), TavikError::Case::encryptionUnavailable);
        QCOMPARE(error->text(), QStringLiteral("The keyring that holds the item is locked."));
        // Nothing was added beside the locked item, and it was not replaced.
        QCOMPARE(keyItemCount(), 1);
        QVERIFY(isLocked(collection));
        QVERIFY(unlock(collection));
        QCOMPARE(storedKey(), key);
        QCOMPARE(keyItemCount(), 1);
    }

    void droppedRequestLeavesThePromptToTheUser()
    {
        // A request dropped unanswered (the keyring unlocked some other way, or the application
        // going) leaves its prompt to the user: dismissing it from here would make the keyring
        // daemon quit and come back with every keyring locked. Cancelled later, it changes nothing.
        const QByteArray key = keyTheApplicationStores();
        QCOMPARE(key.size(), 32);
        const QDBusObjectPath collection = defaultCollection();
        QVERIFY(lock(collection));

        SecretServiceStore store;
        QCOMPARE(store.find(service, account).status, SecretStore::Lookup::Status::locked);
        int answers = 0;
        auto request = store.requestAccess(service, account, [&](bool) { ++answers; });
        QVERIFY(request);
        QVERIFY(waitForPrompt(true));
        QVERIFY(unlock(collection));
        request.reset();
        {
            PromptDismisser dismisser;
            QVERIFY(waitForPrompt(false));
        }
        QCoreApplication::processEvents();
        QCOMPARE(answers, 0);
        QVERIFY(!isLocked(collection));
        const SecretStore::Lookup lookup = store.find(service, account);
        QCOMPARE(lookup.status, SecretStore::Lookup::Status::found);
        QCOMPARE(lookup.secret, key);
        QCOMPARE(keyItemCount(), 1);
    }

    void lockedHistoryComesBackWhenTheKeyringOpens_data()
    {
        QTest::addColumn<QString>("how");
        // Unlocked elsewhere (a D-Bus client, the desktop's own dialog): the Secret Service's
        // signal brings the key; the application's prompt stays until the user cancels it.
        QTest::newRow("unlocked over D-Bus") << QStringLiteral("unlock");
        // The user dismissed the first prompt; each of these asks again, and that prompt answered
        // with the password brings the key.
        QTest::newRow("Try Again") << QStringLiteral("tryAgain");
        QTest::newRow("Resume") << QStringLiteral("resume");
        QTest::newRow("page shown") << QStringLiteral("pageShown");
    }

    void lockedHistoryComesBackWhenTheKeyringOpens()
    {
        QFETCH(QString, how);
        const QByteArray key = keyTheApplicationStores();
        QCOMPARE(key.size(), 32);
        const QDBusObjectPath collection = defaultCollection();
        QVERIFY(lock(collection));

        // A start with the keyring locked: the module asks, without waiting for the answer.
        EnvironmentFixture f;
        f.completeOnboardingBeforeStart();
        f.makeClipboardEncryptor = {};
        AppEnvironment &environment = f.make();
        ClipboardService &clipboard = environment.packageServices().get<ClipboardService>();
        storeRecords(environment, key, 3);
        QVERIFY(!clipboard.encryptor());
        QVERIFY(clipboard.items().isEmpty());
        QVERIFY(!clipboard.isMonitoring());
        QCOMPARE(clipboard.storageError(), std::optional(ClipboardService::noEncryptorStorageError));
        QVERIFY(!environment.state().banner());
        QVERIFY(waitForPrompt(true));

        ClipboardHistoryPageModel page;
        page.setServices(&environment.service<ClipboardViewServices>());
        QVERIFY(!page.hasContent());
        QCOMPARE(page.lockedRecordCount(), 3);
        QCOMPARE(page.lockedText(), QStringLiteral("3 saved items wait for the keyring to be unlocked."));

        if (how == QLatin1String("unlock")) {
            QVERIFY(unlock(collection));
        } else {
            {
                PromptDismisser dismisser;
                QVERIFY(waitForPrompt(false));
            }
            QVERIFY(!clipboard.encryptor());
            QVERIFY(isLocked(collection));
            // Asked again until the application has heard of the dismissal and puts up a prompt
            // anew; asking while its prompt is up changes nothing.
            QDeadlineTimer deadline(10000);
            while (!promptIsUp() && !deadline.hasExpired()) {
                if (how == QLatin1String("tryAgain")) {
                    page.tryAgain();
                } else if (how == QLatin1String("resume")) {
                    page.toggleMonitoring();
                    QVERIFY(environment.settings().clipboardMonitoringEnabled());
                } else {
                    ClipboardHistoryPageModel shown;
                    shown.setServices(&environment.service<ClipboardViewServices>());
                }
                QTest::qWait(100);
            }
            QVERIFY(waitForPrompt(true));
            QVERIFY(answerPromptWithPassword());
        }

        QTRY_COMPARE(clipboard.items().size(), 3);
        QCOMPARE(clipboard.items().constFirst().preview, QStringLiteral("stored 2"));
        QVERIFY(clipboard.isMonitoring());
        QVERIFY(!clipboard.storageError());
        QCOMPARE(page.lockedRecordCount(), 0);
        QVERIFY(page.hasContent());
        if (how == QLatin1String("unlock")) {
            // The keyring daemon may take its prompt down once the collection opens, or leave it
            // up for the user to cancel; either way the keyring stays open and the entries stay.
            if (promptIsUp()) {
                PromptDismisser dismisser;
                QVERIFY(waitForPrompt(false));
            }
        }
        QVERIFY(waitForPrompt(false));
        QCOMPARE(clipboard.items().size(), 3);
        QVERIFY(!isLocked(collection));
        QCOMPARE(keyItemCount(), 1);
        QCOMPARE(storedKey(), key);
    }

    void copiesMadeWhileTheKeyIsReadWaitForIt_data()
    {
        QTest::addColumn<bool>("locked");
        // The start does not wait for the keyring: what is copied meanwhile is stored once the key comes.
        QTest::newRow("key read") << false;
        // A locked keyring gives no key: as when capture waited for it, nothing copied is kept.
        QTest::newRow("keyring locked") << true;
    }

    void copiesMadeWhileTheKeyIsReadWaitForIt()
    {
        QFETCH(bool, locked);
        const QByteArray key = keyTheApplicationStores();
        QCOMPARE(key.size(), 32);
        const QDBusObjectPath collection = defaultCollection();
        if (locked)
            QVERIFY(lock(collection));

        X11Fixture x11;
        const QTemporaryDir offers;
        HeldKeyring keyring;
        EnvironmentFixture f;
        f.completeOnboardingBeforeStart();
        f.makeClipboardEncryptor = {};
        f.clipboardKeyring = &keyring;
        AppEnvironment &environment = f.make();
        ClipboardService &clipboard = environment.packageServices().get<ClipboardService>();
        QVERIFY(clipboard.isReadingKey());
        QVERIFY(!clipboard.isMonitoring());

        QVERIFY(copyInAnotherProgram(x11, offers, "copied while the key is read"));
        QTRY_COMPARE(clipboard.copiesHeldForKey(), 1);
        QVERIFY(copyInAnotherProgram(x11, offers, "copied next"));
        QTRY_COMPARE(clipboard.copiesHeldForKey(), 2);
        QTRY_VERIFY(keyring.hasAnswer());
        QVERIFY(clipboard.items().isEmpty());

        keyring.release();
        QVERIFY(!clipboard.isReadingKey());
        if (!locked) {
            QTRY_COMPARE(clipboard.items().size(), 2);
            QCOMPARE(clipboard.items().at(0).preview, QStringLiteral("copied next"));
            QCOMPARE(clipboard.items().at(1).preview, QStringLiteral("copied while the key is read"));
            QVERIFY(clipboard.isMonitoring());
            QVERIFY(!clipboard.storageError());
            QCOMPARE(storedKey(), key);
            return;
        }
        QCOMPARE(clipboard.copiesHeldForKey(), 0);
        QVERIFY(!clipboard.isMonitoring());
        QCOMPARE(clipboard.storageError(), std::optional(ClipboardService::noEncryptorStorageError));
        QVERIFY(!environment.state().banner());
        // Unlocked, the key comes and capture starts from the next copy on.
        QVERIFY(waitForPrompt(true));
        QVERIFY(unlock(collection));
        QTRY_VERIFY(keyring.hasAnswer());
        keyring.release();
        QTRY_VERIFY(clipboard.isMonitoring());
        QVERIFY(clipboard.items().isEmpty());
        if (promptIsUp()) {
            PromptDismisser dismisser;
            QVERIFY(waitForPrompt(false));
        }
    }

    void firstStartBeforeSetupLeavesTheKeyringAlone()
    {
        // No key yet, the keyring unlocked: asking would create the item at once. Before setup
        // nothing asks; the key comes when setup ends and the module starts.
        EnvironmentFixture f;
        f.makeClipboardEncryptor = {};
        AppEnvironment &environment = f.make();
        QVERIFY(!environment.settings().didCompleteOnboarding());
        QVERIFY(environment.modules().running().contains(ModuleID(QStringLiteral("clipboardHistory"))));
        QCOMPARE(keyItemCount(), 0);
        QVERIFY(!environment.packageServices().get<ClipboardService>().encryptor());
        QVERIFY(!promptIsUp());

        environment.completeOnboarding({ModuleID(QStringLiteral("clipboardHistory"))}, false);
        QTRY_VERIFY(environment.packageServices().get<ClipboardService>().encryptor());
        QCOMPARE(keyItemCount(), 1);
        QCOMPARE(storedKey().size(), 32);
    }
};

QTEST_MAIN(ClipboardKeyringTest)
#include "ClipboardKeyringTest.moc"
