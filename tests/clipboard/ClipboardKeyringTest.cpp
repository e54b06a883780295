// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard key in the session's real keyring (gnome-keyring through the Secret Service):
// created once, read on later starts, created anew only when the item is gone, and never
// replaced while the keyring is locked.
#include "AppState.h"
#include "ClipboardCryptoService.h"
#include "ClipboardService.h"
#include "EnvironmentFixture.h"
#include "MemoryLogSink.h"
#include "TavikErrorTesting.h"

#include "keychain/LibsecretStore.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

namespace
{
const QString service = QStringLiteral("com.zelmor.Tavik.clipboard");
const QString account = QStringLiteral("ozsxuef-jzb-y8");
// The login keyring's password, as scripts/test-session made it.
const QByteArray sessionKeyringPassword = QByteArrayLiteral("tavikly-test");

const ClipboardPayload payload{ClipboardKind::text, QStringLiteral("one-time code 482913"), std::nullopt, {}};

//! A secret as the Secret Service's D-Bus interface carries it: (session, parameters, value, content type).
struct WireSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

QDBusArgument &operator<<(QDBusArgument &argument, const WireSecret &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, WireSecret &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

QString secretTool(const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("secret-tool"), arguments);
    if (!process.waitForFinished(10000))
        return QStringLiteral("secret-tool did not finish");
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitCode() == 0 ? QString() : QString::fromUtf8(process.readAllStandardError());
}

//! The stored key as `secret-tool lookup` prints it: the raw bytes; empty when there is none.
QByteArray storedKey()
{
    QByteArray key;
    secretTool({QStringLiteral("lookup"), QStringLiteral("service"), service, QStringLiteral("account"), account}, &key);
    return key;
}

void deleteKeyItem()
{
    secretTool({QStringLiteral("clear"), QStringLiteral("service"), service, QStringLiteral("account"), account});
}

QDBusInterface secretService()
{
    return QDBusInterface(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                          QStringLiteral("org.freedesktop.Secret.Service"), QDBusConnection::sessionBus());
}

QDBusObjectPath defaultCollection()
{
    QDBusReply<QDBusObjectPath> reply = secretService().call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
    return reply.value();
}

//! Items with the key's attributes, locked or not; the search unlocks nothing.
int keyItemCount()
{
    const QMap<QString, QString> attributes{{QStringLiteral("service"), service}, {QStringLiteral("account"), account}};
    const QDBusMessage reply = secretService().call(QStringLiteral("SearchItems"), QVariant::fromValue(attributes));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
        qWarning() << "Searching the keyring failed:" << reply.errorName() << reply.errorMessage();
        return -1;
    }
    return int(qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0)).size()
               + qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1)).size());
}

bool promptIsUp()
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"), QStringLiteral("gcr-prompter")});
    search.waitForFinished(10000);
    return !search.readAllStandardOutput().trimmed().isEmpty();
}

/*!
 * Polls until the prompt is \a up or not, for at most 10 s. The first reading that matches
 * settles it: the prompter maps more than one window as it starts, so two readings in a row can
 * differ, which a retrying check that reads the condition again after its loop would take for
 * a failure.
 */
bool waitForPrompt(bool up)
{
    QDeadlineTimer deadline(10000);
    while (promptIsUp() != up) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(100);
    }
    return true;
}

bool isLocked(const QDBusObjectPath &collection)
{
    QDBusInterface properties(QStringLiteral("org.freedesktop.secrets"), collection.path(),
                              QStringLiteral("org.freedesktop.DBus.Properties"), QDBusConnection::sessionBus());
    const QDBusReply<QDBusVariant> reply = properties.call(QStringLiteral("Get"),
                                                           QStringLiteral("org.freedesktop.Secret.Collection"),
                                                           QStringLiteral("Locked"));
    return reply.isValid() && reply.value().variant().toBool();
}

bool lock(const QDBusObjectPath &collection)
{
    const QDBusMessage reply =
        secretService().call(QStringLiteral("Lock"), QVariant::fromValue(QList<QDBusObjectPath>{collection}));
    return reply.type() == QDBusMessage::ReplyMessage && isLocked(collection);
}

//! Unlocks with the password, as gnome-keyring's own tools do, so no prompt is involved.
bool unlock(const QDBusObjectPath &collection)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusMessage opened = secretService().call(QStringLiteral("OpenSession"), QStringLiteral("plain"),
                                                     QVariant::fromValue(QDBusVariant(QString())));
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() != 2)
        return false;
    const WireSecret password{qdbus_cast<QDBusObjectPath>(opened.arguments().at(1)), {}, sessionKeyringPassword,
                              QStringLiteral("text/plain")};
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
        QStringLiteral("UnlockWithMasterPassword"));
    call << QVariant::fromValue(collection) << QVariant::fromValue(password);
    const QDBusMessage reply = bus.call(call);
    return reply.type() == QDBusMessage::ReplyMessage && !isLocked(collection);
}

/*!
 * Dismisses the keyring's unlock prompt as a user would, with Escape, for as long as it runs:
 * the prompt comes up while this process waits inside the keyring call.
 */
class PromptDismisser
{
public:
    PromptDismisser()
    {
        m_process.start(QStringLiteral("sh"),
                        {QStringLiteral("-c"),
                         QStringLiteral("while :; do "
                                        "w=$(xdotool search --onlyvisible --class gcr-prompter 2>/dev/null | head -n1); "
                                        "[ -n \"$w\" ] && xdotool windowactivate --sync \"$w\" key Escape 2>/dev/null; "
                                        "sleep 0.2; done")});
        m_process.waitForStarted();
    }
    ~PromptDismisser()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};
} // namespace

Q_DECLARE_METATYPE(WireSecret)

class ClipboardKeyringTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("writes to the keyring, so it runs only inside scripts/test-session");
        qDBusRegisterMetaType<WireSecret>();
        qDBusRegisterMetaType<QMap<QString, QString>>();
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

        const std::shared_ptr<PayloadEncrypting> encryptor = environment.clipboard().encryptor();
        QVERIFY(encryptor);
        QVERIFY(!environment.clipboard().storageError());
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
        const QByteArray box = ClipboardCryptoService().seal(payload);
        const QByteArray key = storedKey();
        QCOMPARE(key.size(), 32);

        const ClipboardCryptoService second;
        QCOMPARE(second.open(box), payload);
        QCOMPARE(storedKey(), key);
        QCOMPARE(keyItemCount(), 1);
    }

    void deletedItemGivesANewKey()
    {
        const QByteArray box = ClipboardCryptoService().seal(payload);
        const QByteArray oldKey = storedKey();
        deleteKeyItem();
        QCOMPARE(keyItemCount(), 0);

        const ClipboardCryptoService fresh;
        const QByteArray newKey = storedKey();
        QCOMPARE(newKey.size(), 32);
        QVERIFY(newKey != oldKey);
        QCOMPARE(keyItemCount(), 1);
        QCOMPARE(errorOf([&] { (void)fresh.open(box); }), std::optional(TavikError::corruptedClipboardItem()));
        QCOMPARE(fresh.open(fresh.seal(payload)), payload);
    }

    void lockedKeyringIsAnErrorAndKeepsTheKey()
    {
        (void)ClipboardCryptoService();
        const QByteArray key = storedKey();
        QCOMPARE(key.size(), 32);
        const QDBusObjectPath collection = defaultCollection();
        QVERIFY(lock(collection));

        std::optional<TavikError> error;
        {
            PromptDismisser dismisser;
            error = errorOf([] { ClipboardCryptoService crypto; });
        }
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

    void unansweredPromptIsBoundedInTime()
    {
        // Nobody answers the unlock prompt: the store gives up at its time-out, so a start is
        // never held by the keyring, and nothing is stored over the locked item.
        (void)ClipboardCryptoService();
        const QDBusObjectPath collection = defaultCollection();
        QVERIFY(lock(collection));

        LibsecretStore store(std::chrono::milliseconds(1500));
        const SecretStore::Lookup lookup = store.find(service, account);
        QCOMPARE(lookup.status, SecretStore::Lookup::Status::error);
        QCOMPARE(lookup.message, QStringLiteral("The Secret Service did not answer within 1.5 s."));
        QCOMPARE(keyItemCount(), 1);
        // The prompt stays for the user, and the keyring keeps running behind it. The prompter is
        // started on demand, so on a busy machine its window can come after the time-out.
        QVERIFY(waitForPrompt(true));
        PromptDismisser dismisser;
        QVERIFY(waitForPrompt(false));
        QVERIFY(isLocked(collection));
        QVERIFY(unlock(collection));
        QCOMPARE(storedKey().size(), 32);
    }
};

QTEST_MAIN(ClipboardKeyringTest)
#include "ClipboardKeyringTest.moc"
