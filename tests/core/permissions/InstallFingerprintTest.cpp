// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "FakeInstallIdentity.h"
#include "InstallFingerprint.h"

#include "defaults/JsonFileDefaults.h"
#include "defaults/MemoryDefaults.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Checks how an installation is written as one text of pieces joined by bars, when a change in
// that text undoes onboarding, and what the start-up check leaves in the store. The comparison
// rules are tried as plain functions first. The check itself then runs over a store prepared with
// finished onboarding, one request mark for each permission kind and, in some rows, a stored
// fingerprint. The last test repeats this on a JSON file at the standard path, where the loss of
// the file is one more reason to reset.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace
{
// Gives the check something to clear. The tests expect 5 when the marks are kept, so a new
// permission kind changes that number in the table and in the last test.
void setAllMarks(UserDefaults &defaults)
{
    for (const PermissionKind kind : allCases<PermissionKind>())
        defaults.setBoolean(InstallFingerprint::requestMarkKey(kind), true);
}

int markCount(const UserDefaults &defaults)
{
    int count = 0;
    // Counts the keys that exist, whatever their value: a mark set to false would still count, so
    // 0 means that the keys themselves were removed.
    for (const PermissionKind kind : allCases<PermissionKind>())
        count += defaults.contains(InstallFingerprint::requestMarkKey(kind)) ? 1 : 0;
    return count;
}
} // namespace

// The install fingerprint, its comparison rules and the start-up check.
class InstallFingerprintTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    void fingerprintPieces()
    {
        FakeInstallIdentity identity;
        QCOMPARE(InstallFingerprint::current(identity), QStringLiteral("unknown-team|unknown-signing-id|/opt/tavikly/bin"));
        identity.team = QStringLiteral("T1");
        identity.signingID = QStringLiteral("com.zelmor.Tavik");
        // The folder name is in capitals, and the location still becomes the fixed word instead of
        // the path. The random part of such a path therefore never enters the fingerprint.
        identity.path = QStringLiteral("/Volumes/x/APPTRANSLOCATION/y");
        QCOMPARE(InstallFingerprint::current(identity), QStringLiteral("T1|com.zelmor.Tavik|translocated"));

        QCOMPARE(InstallFingerprint::identityPart(QStringLiteral("a|b|c")), QStringLiteral("a|b"));
        QCOMPARE(InstallFingerprint::identityPart(QStringLiteral("lonely")), QStringLiteral("lonely"));
        // Two bars enclose three empty pieces; joining the first two again gives a single bar, so
        // empty pieces are kept and not dropped.
        QCOMPARE(InstallFingerprint::identityPart(QStringLiteral("||")), QStringLiteral("|"));
        QCOMPARE(InstallFingerprint::locationPart(QStringLiteral("a|b|/p")), QStringLiteral("/p"));
        QCOMPARE(InstallFingerprint::locationPart(QStringLiteral("a|b|")), QString());
    }

    void onboardingResetRule_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("reset");

        const QString here = QStringLiteral("T|id|/opt/a");
        // An absent fingerprint is no difference by this rule. The check at start-up treats that
        // case by itself, see the first launch row further down.
        QTest::newRow("nothing stored") << std::optional<QString>() << here << false;
        QTest::newRow("same") << std::optional<QString>(here) << here << false;
        QTest::newRow("moved") << std::optional<QString>(QStringLiteral("T|id|/opt/b")) << here << true;
        QTest::newRow("out of translocation") << std::optional<QString>(QStringLiteral("T|id|translocated")) << here << true;
        QTest::newRow("into translocation") << std::optional<QString>(here) << QStringLiteral("T|id|translocated") << true;
        QTest::newRow("other team") << std::optional<QString>(QStringLiteral("U|id|/opt/a")) << here << true;
        QTest::newRow("other signing id") << std::optional<QString>(QStringLiteral("T|other|/opt/a")) << here << true;
        // With no bar in it the stored text is its own identity part, as with "lonely" above, and
        // "garbage" differs from "T|id", so damaged data leads to a reset and not to an error.
        QTest::newRow("stored without pieces") << std::optional<QString>(QStringLiteral("garbage")) << here << true;
    }

    void onboardingResetRule()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, current);
        QFETCH(bool, reset);
        QCOMPARE(InstallFingerprint::requiresOnboardingReset(stored, current), reset);
    }

    void checkInstall_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("onboardingAfter");
        QTest::addColumn<int>("marksAfter");

        const FakeInstallIdentity identity;
        const QString current = InstallFingerprint::current(identity);
        // Onboarding and marks are cleared here although the plain rule asks for no reset when
        // nothing is stored: settings left without a fingerprint are not taken as belonging to
        // this install.
        QTest::newRow("first launch") << std::optional<QString>() << false << 0;
        QTest::newRow("same install") << std::optional<QString>(current) << true << 5;
        QTest::newRow("moved") << std::optional<QString>(QStringLiteral("unknown-team|unknown-signing-id|/usr/bin")) << false << 0;
        QTest::newRow("other team") << std::optional<QString>(QStringLiteral("T|unknown-signing-id|/opt/tavikly/bin")) << false << 0;
    }

    void checkInstall()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, onboardingAfter);
        QFETCH(int, marksAfter);

        const FakeInstallIdentity identity;
        MemoryDefaults defaults;
        AppSettings settings(defaults);
        settings.setDidCompleteOnboarding(true);
        setAllMarks(defaults);
        // The key is written only if the row has a value, since an empty text in the store would
        // be a different case from no key.
        if (stored)
            defaults.setString(InstallFingerprint::storageKey, *stored);

        InstallFingerprint::checkInstall(defaults, settings, identity);
        QCOMPARE(settings.didCompleteOnboarding(), onboardingAfter);
        // The settings object and the store are both asked, so a value changed in one but not
        // carried to the other is noticed.
        QCOMPARE(defaults.boolean(SettingsKeys::didCompleteOnboarding), std::optional<bool>(onboardingAfter));
        QCOMPARE(markCount(defaults), marksAfter);
        QCOMPARE(defaults.string(InstallFingerprint::storageKey), std::optional<QString>(InstallFingerprint::current(identity)));

        // The next launch of the same install changes nothing.
        const int writes = defaults.writeCount();
        InstallFingerprint::checkInstall(defaults, settings, identity);
        QCOMPARE(defaults.writeCount(), writes);
    }

    void freshPreferencesOnlyForTheStandardStore()
    {
        QTemporaryDir home;
        // Must come before the standard path is asked for, so that the store lands in the
        // temporary folder. The check of the path below ends the test before anything is written
        // to the user's own settings.
        qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
        const QString path = JsonFileDefaults::standardPath();
        QVERIFY(path.startsWith(home.path()));
        const FakeInstallIdentity identity;
        const QString current = InstallFingerprint::current(identity);

        JsonFileDefaults defaults(path);
        AppSettings settings(defaults);
        settings.setDidCompleteOnboarding(true);
        defaults.setString(InstallFingerprint::storageKey, current);
        setAllMarks(defaults);
        // Removing a file that does not exist fails, so this also proves that the values above had
        // reached the disk.
        QVERIFY(QFile::remove(path));

        // The file went away while onboarding counts as done: onboarding resets and the stored
        // fingerprint goes, the marks stay until the next launch finds no fingerprint.
        QVERIFY(defaults.isStandardStore());
        InstallFingerprint::checkInstall(defaults, settings, identity);
        QVERIFY(!settings.didCompleteOnboarding());
        QVERIFY(!defaults.contains(InstallFingerprint::storageKey));
        QCOMPARE(markCount(defaults), 5);

        // The fingerprint is gone now, so this second call goes the way of a first launch: the
        // marks drop from 5 to 0 and the current fingerprint is stored again.
        InstallFingerprint::checkInstall(defaults, settings, identity);
        QCOMPARE(markCount(defaults), 0);
        QCOMPARE(defaults.string(InstallFingerprint::storageKey), std::optional<QString>(current));

        // Without an identifier the file never counts as missing.
        FakeInstallIdentity anonymous;
        anonymous.identifier.reset();
        QVERIFY(!InstallFingerprint::preferencesFileMissing(defaults, anonymous));

        // An injected store (memory, or a file elsewhere) never takes that branch.
        MemoryDefaults memory;
        AppSettings memorySettings(memory);
        memorySettings.setDidCompleteOnboarding(true);
        // The stored fingerprint equals the current one, so if onboarding were lost here, only the
        // branch for a missing file could have done it.
        memory.setString(InstallFingerprint::storageKey, current);
        InstallFingerprint::checkInstall(memory, memorySettings, identity);
        QVERIFY(memorySettings.didCompleteOnboarding());

        JsonFileDefaults elsewhere(home.filePath(QStringLiteral("other/defaults.json")));
        QVERIFY(!elsewhere.isStandardStore());
        // The environment belongs to the whole process, so the override is taken back once the
        // last store has been looked at.
        qunsetenv("XDG_CONFIG_HOME");
    }
};

QTEST_GUILESS_MAIN(InstallFingerprintTest)
#include "InstallFingerprintTest.moc"
