// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionKeyring.h"

#include <QTest>

using namespace SessionKeyring;

namespace
{
// Items of this test's own, so nothing it stores can be mistaken for the application's.
const QString testCase = QStringLiteral("com.zelmor.Tavik.Test.KeyringSession");

QStringList attributesOf(const QString &caseName)
{
    return {QStringLiteral("test"), testCase, QStringLiteral("case"), caseName};
}

//! The stored secret of \a caseName; null when secret-tool finds none.
QByteArray lookUp(const QString &caseName)
{
    QByteArray secret;
    if (!secretTool(QStringList{QStringLiteral("lookup")} + attributesOf(caseName), &secret).isEmpty())
        return {};
    return secret.isNull() ? QByteArray("") : secret;
}

QString store(const QString &caseName, const QByteArray &secret)
{
    return secretTool(QStringList{QStringLiteral("store"), QStringLiteral("--label=Tavikly keyring session test")} + attributesOf(caseName),
                      nullptr, secret);
}

QString clear(const QString &caseName)
{
    return secretTool(QStringList{QStringLiteral("clear")} + attributesOf(caseName));
}
} // namespace

// The session's gnome-keyring as any other program meets it, through secret-tool: the login
// keyring is the default one and unlocked, and secrets go in and come back out.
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
        const QDBusObjectPath collection = defaultCollection();
        QVERIFY2(!collection.path().isEmpty() && collection.path() != QLatin1String("/"), "no default keyring");
        QVERIFY(!isLocked(collection));
    }

    void storeLookUpAndDelete_data()
    {
        QTest::addColumn<QByteArray>("secret");
        QTest::newRow("ascii") << QByteArray("correct horse battery staple");
        QTest::newRow("unicode and quotes") << QStringLiteral("pässwörd ✓ 秘密 \"'; --").toUtf8();
    }

    void storeLookUpAndDelete()
    {
        QFETCH(QByteArray, secret);
        const QString caseName = QString::fromLatin1(QTest::currentDataTag());
        const QString otherCase = caseName + QStringLiteral(" (other)");

        QCOMPARE(store(caseName, secret), QString());
        // A second item under other attributes must not be the one a lookup finds.
        QCOMPARE(store(otherCase, "other secret"), QString());
        QCOMPARE(lookUp(caseName), secret);
        QCOMPARE(lookUp(otherCase), QByteArray("other secret"));

        QCOMPARE(clear(caseName), QString());
        QVERIFY(lookUp(caseName).isNull());
        // The other item is untouched.
        QCOMPARE(lookUp(otherCase), QByteArray("other secret"));
        QCOMPARE(clear(otherCase), QString());
        QVERIFY(lookUp(otherCase).isNull());
    }
};

QTEST_GUILESS_MAIN(KeyringSessionTest)
#include "KeyringSessionTest.moc"
