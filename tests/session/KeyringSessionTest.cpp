// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include <libsecret/secret.h>

#include <memory>

namespace {

// A schema of this test's own, so nothing it stores can be mistaken for the app's items.
const SecretSchema *testSchema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "com.zelmor.Tavik.Test.KeyringSession";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"case", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

struct ErrorDeleter {
    void operator()(GError *error) const { g_error_free(error); }
};
using Error = std::unique_ptr<GError, ErrorDeleter>;

QByteArray message(const Error &error)
{
    return error ? QByteArray(error->message) : QByteArray("no error");
}

struct ObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};

//! The stored password for \a caseName, or a null QString when there is none.
QString lookUp(const char *caseName, Error &error)
{
    GError *raw = nullptr;
    gchar *password = secret_password_lookup_sync(testSchema(), nullptr, &raw, "case", caseName,
                                                  nullptr);
    error.reset(raw);
    const QString result = password ? QString::fromUtf8(password) : QString();
    secret_password_free(password);
    return result;
}

} // namespace

// The session's gnome-keyring through libsecret: unlocked, and secrets go in and come back out.
class KeyringSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("writes to the keyring, so it runs only inside scripts/test-session");
    }

    void defaultCollectionIsUnlocked()
    {
        GError *raw = nullptr;
        std::unique_ptr<SecretService, ObjectDeleter> service(
            secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &raw));
        Error error(raw);
        QVERIFY2(service, message(error));
        raw = nullptr;
        std::unique_ptr<SecretCollection, ObjectDeleter> collection(secret_collection_for_alias_sync(
            service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &raw));
        error.reset(raw);
        QVERIFY2(collection, message(error));
        QVERIFY(!secret_collection_get_locked(collection.get()));
    }

    void storeLookUpAndDelete_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::newRow("ascii") << "correct horse battery staple";
        QTest::newRow("unicode and quotes") << "pässwörd ✓ 秘密 \"'; --";
    }

    void storeLookUpAndDelete()
    {
        QFETCH(QString, secret);
        const QByteArray caseName = QTest::currentDataTag();
        const QByteArray otherCase = caseName + " (other)";
        Error error;

        GError *raw = nullptr;
        QVERIFY(secret_password_store_sync(testSchema(), SECRET_COLLECTION_DEFAULT,
                                           "Tavikly keyring session test", secret.toUtf8().constData(),
                                           nullptr, &raw, "case", caseName.constData(), nullptr));
        error.reset(raw);
        QVERIFY2(!error, message(error));
        // A second item under other attributes must not be the one a lookup finds.
        raw = nullptr;
        QVERIFY(secret_password_store_sync(testSchema(), SECRET_COLLECTION_DEFAULT,
                                           "Tavikly keyring session test (other)", "other secret",
                                           nullptr, &raw, "case", otherCase.constData(), nullptr));
        error.reset(raw);

        QCOMPARE(lookUp(caseName.constData(), error), secret);
        QVERIFY2(!error, message(error));
        QCOMPARE(lookUp(otherCase.constData(), error), QStringLiteral("other secret"));

        raw = nullptr;
        QVERIFY(secret_password_clear_sync(testSchema(), nullptr, &raw, "case",
                                           caseName.constData(), nullptr));
        error.reset(raw);
        QVERIFY2(!error, message(error));
        QVERIFY(lookUp(caseName.constData(), error).isNull());
        QVERIFY2(!error, message(error));
        // Nothing is left to delete, and the other item is untouched.
        raw = nullptr;
        QVERIFY(!secret_password_clear_sync(testSchema(), nullptr, &raw, "case",
                                            caseName.constData(), nullptr));
        error.reset(raw);
        QCOMPARE(lookUp(otherCase.constData(), error), QStringLiteral("other secret"));
        raw = nullptr;
        QVERIFY(secret_password_clear_sync(testSchema(), nullptr, &raw, "case",
                                           otherCase.constData(), nullptr));
        error.reset(raw);
    }
};

QTEST_GUILESS_MAIN(KeyringSessionTest)
#include "KeyringSessionTest.moc"
