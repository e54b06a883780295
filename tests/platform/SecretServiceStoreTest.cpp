// SPDX-License-Identifier: GPL-3.0-or-later
// The store over the session's real keyring (gnome-keyring), met by secret-tool as the other
// program on it: what one stores the other reads, byte for byte; and over a bus with no keyring
// on it, or one that never answers, an error within the store's time-out.
#include "SessionKeyring.h"
#include "TestTime.h"

#include "crypto/Digests.h"
#include "keychain/SecretServiceStore.h"
#include "keychain/SessionCipher_p.h"

#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gcrypt.h>

#include <optional>
#include <vector>

using namespace SessionKeyring;
using Status = SecretStore::Lookup::Status;

namespace
{
// Items of this test's own, apart from the application's key.
const QString testService = QStringLiteral("com.zelmor.Tavik.Test.SecretServiceStore");
const QString label = QStringLiteral("Tavikly store test");

QByteArray everyByte()
{
    QByteArray bytes(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        bytes[i] = char(i);
    return bytes;
}

//! Whether \a servicePublicKey to the power \a exponent, the value a session agrees on, has a first byte of zero.
bool sharedValueIsShort(const QByteArray &servicePublicKey, const QByteArray &exponent)
{
    gcry_mpi_t prime = nullptr, theirs = nullptr, ours = nullptr;
    gcry_mpi_scan(&prime, GCRYMPI_FMT_HEX, SessionCipher::primeHex, 0, nullptr);
    gcry_mpi_scan(&theirs, GCRYMPI_FMT_USG, servicePublicKey.constData(), size_t(servicePublicKey.size()), nullptr);
    gcry_mpi_scan(&ours, GCRYMPI_FMT_USG, exponent.constData(), size_t(exponent.size()), nullptr);
    gcry_mpi_t shared = gcry_mpi_new(0);
    gcry_mpi_powm(shared, theirs, ours, prime);
    const bool isShort = gcry_mpi_get_nbits(shared) <= unsigned(SessionCipher::primeLength - 1) * 8;
    for (gcry_mpi_t number : {prime, theirs, ours, shared})
        gcry_mpi_release(number);
    return isShort;
}

//! A bus daemon of the test's own, where nothing is activated: the Secret Service is only there when a test puts it there.
class PrivateBus
{
public:
    PrivateBus()
    {
        QFile config(m_folder.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return;
        // A session bus's settings, but for the folders of services to start.
        config.write(QStringLiteral(R"(<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
)")
                         .arg(m_folder.path())
                         .toUtf8());
        config.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        while (m_address.isEmpty() && m_daemon.waitForReadyRead(scaledTimeoutMs(5000)))
            m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    }

    ~PrivateBus()
    {
        for (const QString &name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }

    //! A connection of its own to the bus, named \a name.
    std::optional<QDBusConnection> connect(const QString &name)
    {
        if (m_address.isEmpty())
            return std::nullopt;
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, name);
        m_connections << name;
        if (!bus.isConnected())
            return std::nullopt;
        return bus;
    }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

//! Takes every call to the Secret Service's objects and answers none.
class SilentSecretService final : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override { return true; }
};
} // namespace

class SecretServiceStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("writes to the keyring, so it runs only inside scripts/test-session");
        registerTypes();
        QVERIFY(!isLocked(defaultCollection()));
    }

    void cleanup()
    {
        // Every item of the test's service, whatever its account; secret-tool fails when there is none.
        secretTool({QStringLiteral("clear"), QStringLiteral("service"), testService});
    }

    void secretsCrossBothWaysWithSecretTool_data()
    {
        QTest::addColumn<QByteArray>("secret");
        // The cipher pads to whole blocks of 16 bytes: a whole block of padding for 0 and 16.
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("15 bytes") << QByteArray(15, 'a');
        QTest::newRow("16 bytes") << QByteArray("0123456789abcdef");
        // Bytes that read as a block of padding themselves.
        QTest::newRow("17 bytes") << QByteArray(17, '\x10');
        QTest::newRow("bytes 0x00 to 0xff") << everyByte();
        QTest::newRow("text") << QStringLiteral("pässwörd ✓ 秘密").toUtf8();
    }

    void secretsCrossBothWaysWithSecretTool()
    {
        QFETCH(QByteArray, secret);
        const QString account = QString::fromLatin1(QTest::currentDataTag());
        const QStringList item{QStringLiteral("service"), testService, QStringLiteral("account"), account};
        SecretServiceStore store;
        QCOMPARE(store.find(testService, account).status, Status::notFound);

        // Stored here, read by secret-tool.
        QCOMPARE(store.add(testService, account, label, secret), std::nullopt);
        QByteArray read;
        QCOMPARE(secretTool(QStringList{QStringLiteral("lookup")} + item, &read), QString());
        QCOMPARE(read, secret);
        QCOMPARE(secretTool(QStringList{QStringLiteral("clear")} + item), QString());
        QCOMPARE(store.find(testService, account).status, Status::notFound);

        // Stored by secret-tool, without the schema's name this store writes: found all the same.
        QCOMPARE(secretTool(QStringList{QStringLiteral("store"), QStringLiteral("--label=") + label} + item, nullptr, secret), QString());
        const SecretStore::Lookup found = store.find(testService, account);
        QCOMPARE(found.status, Status::found);
        QCOMPARE(found.secret, secret);
        QCOMPARE(found.message, QString());
    }

    void addingAgainReplacesTheItem()
    {
        SecretServiceStore store;
        QCOMPARE(store.add(testService, QStringLiteral("other"), label, "another account's"), std::nullopt);
        QCOMPARE(store.add(testService, QStringLiteral("replaced"), label, "first"), std::nullopt);
        QCOMPARE(store.add(testService, QStringLiteral("replaced"), label + QStringLiteral(" again"), "second"), std::nullopt);

        QCOMPARE(itemCount(testService, QStringLiteral("replaced")), 1);
        QCOMPARE(store.find(testService, QStringLiteral("replaced")).secret, QByteArray("second"));
        QCOMPARE(itemCount(testService, QStringLiteral("other")), 1);
        QCOMPARE(store.find(testService, QStringLiteral("other")).secret, QByteArray("another account's"));
    }

    void addingToALockedKeyringIsRefused()
    {
        const QDBusObjectPath collection = defaultCollection();
        QVERIFY(lock(collection));
        SecretServiceStore store;
        const std::optional<QString> error = store.add(testService, QStringLiteral("locked"), label, "secret");
        const bool stillLocked = isLocked(collection);
        QVERIFY(unlock(collection));

        QCOMPARE(error, std::optional(QStringLiteral("The default keyring is locked.")));
        QVERIFY(stillLocked);
        QCOMPARE(itemCount(testService, QStringLiteral("locked")), 0);
    }

    void aSharedValueWithALeadingZeroByteStillAgrees()
    {
        // About one session in 256 agrees on a value whose first byte is zero, which both ends
        // hash padded to the prime's length. Sessions are opened until one does, and its secret read.
        QCOMPARE(secretTool({QStringLiteral("store"), QStringLiteral("--label=") + label, QStringLiteral("service"), testService,
                             QStringLiteral("account"), QStringLiteral("short")},
                            nullptr, "read over a short value"),
                 QString());
        const QDBusMessage search = secretService().call(QStringLiteral("SearchItems"),
                                                         QVariant::fromValue(QMap<QString, QString>{
                                                             {QStringLiteral("service"), testService}, {QStringLiteral("account"), QStringLiteral("short")}}));
        QCOMPARE(search.signature(), QStringLiteral("aoao"));
        const auto items = qdbus_cast<QList<QDBusObjectPath>>(search.arguments().at(0));
        QCOMPARE(items.size(), 1);
        for (int attempt = 0; attempt < 5000; ++attempt) {
            QByteArray exponent = Digests::randomBytes(SessionCipher::primeLength);
            exponent[0] = char(uchar(exponent[0]) & 0x7f);
            SessionCipher cipher(exponent);
            const QDBusMessage opened = secretService().call(QStringLiteral("OpenSession"), SessionCipher::algorithm,
                                                             QVariant::fromValue(QDBusVariant(cipher.publicKey())));
            QCOMPARE(opened.signature(), QStringLiteral("vo"));
            const QByteArray theirs = opened.arguments().at(0).value<QDBusVariant>().variant().toByteArray();
            const QDBusObjectPath session = opened.arguments().at(1).value<QDBusObjectPath>();
            const auto close = qScopeGuard([&] {
                QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                    QStringLiteral("org.freedesktop.secrets"), session.path(), QStringLiteral("org.freedesktop.Secret.Session"), QStringLiteral("Close")));
            });
            if (!sharedValueIsShort(theirs, exponent))
                continue;

            QVERIFY(cipher.agree(theirs));
            const QDBusMessage read = secretService().call(QStringLiteral("GetSecrets"), QVariant::fromValue(items), QVariant::fromValue(session));
            QCOMPARE(read.signature(), QStringLiteral("a{o(oayays)}"));
            const auto secrets = qdbus_cast<QMap<QDBusObjectPath, WireSecret>>(read.arguments().at(0));
            QCOMPARE(secrets.size(), 1);
            const WireSecret secret = secrets.first();
            QCOMPARE(cipher.open(secret.parameters, secret.value), std::optional(QByteArray("read over a short value")));
            return;
        }
        QFAIL("no session of 5000 agreed on a value with a leading zero byte");
    }

    void findLaterAnswersOnceThroughTheLoop()
    {
        QCOMPARE(secretTool({QStringLiteral("store"), QStringLiteral("--label=") + label, QStringLiteral("service"), testService,
                             QStringLiteral("account"), QStringLiteral("later")},
                            nullptr, "found later"),
                 QString());
        SecretServiceStore store;
        QObject context;
        std::vector<SecretStore::Lookup> answers;
        int droppedAnswers = 0;
        {
            QObject gone;
            store.findLater(testService, QStringLiteral("later"), &gone, [&](const SecretStore::Lookup &) { ++droppedAnswers; });
        }
        store.findLater(testService, QStringLiteral("later"), &context, [&](const SecretStore::Lookup &lookup) { answers.push_back(lookup); });
        QVERIFY(answers.empty());

        QTRY_COMPARE(answers.size(), size_t(1));
        QCOMPARE(answers.front().status, Status::found);
        QCOMPARE(answers.front().secret, QByteArray("found later"));
        // The lookup whose context went was asked first; by now its answer would have come.
        QCoreApplication::processEvents();
        QCOMPARE(droppedAnswers, 0);
        QCOMPARE(answers.size(), size_t(1));
    }

    void withoutAnAnsweringServiceAnErrorComesInTime_data()
    {
        QTest::addColumn<bool>("serviceOnBus");
        QTest::addColumn<QString>("message");
        // Nothing owns the name and nothing can start it: the bus says so at once.
        QTest::newRow("no Secret Service") << false << QStringLiteral("org.freedesktop.secrets");
        QTest::newRow("a Secret Service that never answers") << true << QStringLiteral("The Secret Service did not answer within 0.5 s.");
    }

    void withoutAnAnsweringServiceAnErrorComesInTime()
    {
        QFETCH(bool, serviceOnBus);
        QFETCH(QString, message);
        const std::chrono::milliseconds timeout(500);
        SilentSecretService silent;
        PrivateBus bus;
        const std::optional<QDBusConnection> client = bus.connect(QStringLiteral("tavik-store-test-client"));
        QVERIFY(client);
        if (serviceOnBus) {
            std::optional<QDBusConnection> service = bus.connect(QStringLiteral("tavik-store-test-service"));
            QVERIFY(service);
            QVERIFY(service->registerVirtualObject(QStringLiteral("/org/freedesktop/secrets"), &silent, QDBusConnection::SubPath));
            QVERIFY(service->registerService(QStringLiteral("org.freedesktop.secrets")));
        }
        SecretServiceStore store(timeout, *client);
        // Late only by what the machine takes to run the test at all.
        const qint64 bound = scaledTimeoutMs(int(timeout.count()) + 1500);

        QElapsedTimer clock;
        clock.start();
        const SecretStore::Lookup found = store.find(testService, QStringLiteral("none"));
        QCOMPARE(found.status, Status::error);
        QVERIFY2(found.message.contains(message), qPrintable(found.message));
        QVERIFY2(clock.elapsed() < bound, qPrintable(QString::number(clock.elapsed())));

        clock.restart();
        const std::optional<QString> added = store.add(testService, QStringLiteral("none"), label, "secret");
        QVERIFY(added);
        QVERIFY2(added->contains(message), qPrintable(*added));
        QVERIFY2(clock.elapsed() < bound, qPrintable(QString::number(clock.elapsed())));

        clock.restart();
        std::optional<SecretStore::Lookup> later;
        QObject context;
        store.findLater(testService, QStringLiteral("none"), &context, [&](const SecretStore::Lookup &lookup) { later = lookup; });
        QVERIFY(!later);
        QTRY_VERIFY_WITH_TIMEOUT(later.has_value(), int(bound));
        QCOMPARE(later->status, Status::error);
        QVERIFY2(later->message.contains(message), qPrintable(later->message));
        QVERIFY2(clock.elapsed() < bound, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(SecretServiceStoreTest)
#include "SecretServiceStoreTest.moc"
