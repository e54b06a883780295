// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostileFiles.h"

#include "defaults/JsonFileDefaults.h"
#include "defaults/MemoryDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <sys/stat.h>
#include <limits>

// Checks that settings kept in a JSON file come back with their value and kind, and that a file
// which cannot be used is never lost or overwritten. A test usually changes settings through one
// store and opens a second on the same path, so that it sees what reached the disk and not what
// the first holds in memory. Unusable contents are moved aside, hostile files and read-only stores
// leave the file alone and keep changes in memory. The tests share one temporary folder, whose
// config subfolder is cleared before each run. Declaring the metatype lets a settings value travel
// through the data columns.
Q_DECLARE_METATYPE(DefaultsValue)

namespace
{
// A file that cannot be opened gives the same empty bytes as an empty one, so compare against
// contents that are not empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Overwrites in place and does not make the folder: a test that writes before any store has done
// so must call mkpath first.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The permission bits of a file or folder, without the bits that tell its type; -1 when it cannot
// be looked at, which equals no real mode. Links are followed.
int mode(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

// Each slot stands alone and may run in any order or by itself, since init() takes away what the
// one before it wrote.
class JsonFileDefaultsTest : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object. Only its config subfolder is cleared between tests; what
    // is written beside it, as the dotfiles folder is, stays until the end.
    QTemporaryDir m_dir;
    // Points into a subfolder and not the temporary folder itself, so that the store has to make
    // the folder and its mode can be checked.
    QString path(const char *name = "defaults.json") const { return m_dir.filePath(QStringLiteral("config/") + QLatin1String(name)); }

private Q_SLOTS:
    // Run by QTest before every test function and every data row. The folder is removed and not
    // made again, so each store starts with neither file nor folder.
    void init() { QDir(m_dir.filePath(QStringLiteral("config"))).removeRecursively(); }

    // The values are picked for what JSON cannot say by itself: whole reals, very large integers,
    // numbers that are not finite, and raw bytes.
    void roundTripsEveryKind_data()
    {
        QTest::addColumn<DefaultsValue>("value");
        QTest::addColumn<DefaultsKind>("kind");

        QTest::newRow("true") << DefaultsValue(true) << DefaultsKind::boolean;
        QTest::newRow("false") << DefaultsValue(false) << DefaultsKind::boolean;
        QTest::newRow("integer") << DefaultsValue(qint64(786432)) << DefaultsKind::integer;
        // A double cannot hold this value: 2^63 - 1 would be rounded to 2^63. It only comes back
        // if it never passes through a floating-point number.
        QTest::newRow("integer max") << DefaultsValue(std::numeric_limits<qint64>::max()) << DefaultsKind::integer;
        QTest::newRow("integer min") << DefaultsValue(std::numeric_limits<qint64>::min()) << DefaultsKind::integer;
        QTest::newRow("real") << DefaultsValue(0.1) << DefaultsKind::real;
        // Must come back as a real although nothing in the number 8 sets it apart from an integer;
        // the stored kind has to tell.
        QTest::newRow("real integral") << DefaultsValue(8.0) << DefaultsKind::real;
        // Equal to 0.0 under ==, so a lost sign would go unseen in a plain comparison.
        QTest::newRow("real negative zero") << DefaultsValue(-0.0) << DefaultsKind::real;
        // JSON has no number for this one or for the infinity below.
        QTest::newRow("real nan") << DefaultsValue(std::nan("")) << DefaultsKind::real;
        QTest::newRow("real -inf") << DefaultsValue(-INFINITY) << DefaultsKind::real;
        QTest::newRow("string") << DefaultsValue(QStringLiteral("dark")) << DefaultsKind::string;
        QTest::newRow("string empty") << DefaultsValue(QString()) << DefaultsKind::string;
        QTest::newRow("string unicode") << DefaultsValue(QStringLiteral("⌃⌥⇧⌘ \"quoted\"\n\u202e")) << DefaultsKind::string;
        QTest::newRow("strings") << DefaultsValue(QStringList{"clipboard", "windows"}) << DefaultsKind::stringArray;
        QTest::newRow("strings empty") << DefaultsValue(QStringList{}) << DefaultsKind::stringArray;
        QTest::newRow("data") << DefaultsValue(QByteArray("{\"left\":\"leftHalf\"}")) << DefaultsKind::data;
        // The length is given because the bytes begin with a zero, at which a plain C string would
        // end.
        QTest::newRow("data binary") << DefaultsValue(QByteArray("\x00\xff\x80 ", 4)) << DefaultsKind::data;
        QTest::newRow("data empty") << DefaultsValue(QByteArray()) << DefaultsKind::data;
        QTest::newRow("dictionary") << DefaultsValue(QJsonObject{{"a", 1}, {"b", QJsonObject{{"c", "d"}}}}) << DefaultsKind::dictionary;
    }

    void roundTripsEveryKind()
    {
        QFETCH(DefaultsValue, value);
        QFETCH(DefaultsKind, kind);
        {
            JsonFileDefaults defaults(path());
            // Opening a store does not create its file; the first value set does, as the check
            // after it shows.
            QVERIFY(!defaults.backingFileExists());
            defaults.setValue(QStringLiteral("key"), value);
            QVERIFY(defaults.backingFileExists());
            QVERIFY(defaults.synchronize());
        }
        // Opened after the first store is destroyed, so the value can only come from the file.
        const JsonFileDefaults reopened(path());
        QCOMPARE(reopened.kind(QStringLiteral("key")), kind);
        // Not compared with ==, under which NaN differs from itself and -0.0 equals 0.0.
        QVERIFY(storesAlike(*reopened.value(QStringLiteral("key")), value));
        QVERIFY(reopened.movedAsidePath().isEmpty());
    }

    // Asking for a value as the wrong kind gives nothing, just as a missing key does; kind() is
    // what tells the two apart. The file store and the one in memory must agree on this, so both
    // go through the same checks.
    void absentIsNotWrongKind()
    {
        for (bool fromFile : {false, true}) {
            JsonFileDefaults file(path());
            MemoryDefaults memory;
            // The cast gives both arms of the choice a common type; without it the two unrelated
            // stores could not stand in one conditional expression.
            UserDefaults &defaults = fromFile ? static_cast<UserDefaults &>(file) : memory;

            defaults.setInteger(QStringLiteral("count"), 1);
            defaults.setBoolean(QStringLiteral("flag"), true);
            // The 8 is stored as a real because of the setter, so it reads back as 8.0 and not as
            // an integer.
            defaults.setReal(QStringLiteral("gap"), 8);

            QCOMPARE(defaults.kind(QStringLiteral("missing")), std::nullopt);
            QCOMPARE(defaults.integer(QStringLiteral("missing")), std::nullopt);
            QCOMPARE(defaults.kind(QStringLiteral("count")), DefaultsKind::integer);
            QCOMPARE(defaults.boolean(QStringLiteral("count")), std::nullopt);
            // An integer is not widened to a real, nor is a flag read as 0 or 1 below: no getter
            // converts.
            QCOMPARE(defaults.real(QStringLiteral("count")), std::nullopt);
            QCOMPARE(defaults.integer(QStringLiteral("flag")), std::nullopt);
            QCOMPARE(defaults.boolean(QStringLiteral("flag")), true);
            QCOMPARE(defaults.integer(QStringLiteral("gap")), std::nullopt);
            QCOMPARE(defaults.real(QStringLiteral("gap")), 8.0);

            defaults.remove(QStringLiteral("flag"));
            QVERIFY(!defaults.contains(QStringLiteral("flag")));
            // A second store sees the removal while the first is still open, so it was written at
            // once.
            if (fromFile)
                QVERIFY(!JsonFileDefaults(path()).contains(QStringLiteral("flag")));
        }
    }

    // The first write makes both folder and file, and the modes are those it gave them: the
    // owner's alone. A temporary file left over from saving would show up in the listing, hidden
    // or not.
    void privateFileAndFolder()
    {
        JsonFileDefaults defaults(path());
        defaults.setString(QStringLiteral("appearance"), QStringLiteral("dark"));
        QCOMPARE(mode(path()), 0600);
        QCOMPARE(mode(m_dir.filePath(QStringLiteral("config"))), 0700);
        // Nothing but the store is left behind in the folder.
        QCOMPARE(QDir(m_dir.filePath(QStringLiteral("config"))).entryList(QDir::Files | QDir::Hidden), QStringList({"defaults.json"}));
    }

    void unreadableFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("contents");
        // Cut off in the middle of the values, as a write that stopped halfway would leave it.
        QTest::newRow("not json") << QByteArray("{\"format\": \"com.zelmor.Tavik.defaults\", \"version\": 1, \"values\": {");
        QTest::newRow("not an object") << QByteArray("[1, 2, 3]");
        QTest::newRow("foreign json") << QByteArray("{\"windowGap\": 8}");
        // Sound JSON in the known format but with a higher version: it is kept aside too, and not
        // read as far as it can be understood.
        QTest::newRow("newer version") << QByteArray("{\"format\": \"com.zelmor.Tavik.defaults\", \"version\": 2, \"values\": {}}");
        QTest::newRow("binary") << QByteArray("\x00\x01\x02", 3);
    }

    // Opening the store is what moves the bad file away, before any value is set. The path is then
    // free, and settings start out empty.
    void unreadableFileIsKeptAside()
    {
        QFETCH(QByteArray, contents);
        QDir().mkpath(m_dir.filePath(QStringLiteral("config")));
        writeAll(path(), contents);

        JsonFileDefaults defaults(path());
        QVERIFY(!defaults.contains(QStringLiteral("windowGap")));
        QVERIFY(!defaults.movedAsidePath().isEmpty());
        QCOMPARE(readAll(defaults.movedAsidePath()), contents);
        QVERIFY(!defaults.backingFileExists());

        // This write creates a new file at the path; the one kept aside must stay byte for byte as
        // it was.
        defaults.setBoolean(QStringLiteral("clipboardMonitoring"), false);
        QCOMPARE(readAll(defaults.movedAsidePath()), contents);
        QCOMPARE(JsonFileDefaults(path()).boolean(QStringLiteral("clipboardMonitoring")), false);

        // A second bad file never replaces the first one kept aside.
        writeAll(path(), contents);
        // The contents are the same as the first time, so only the name can keep the two apart:
        // the second needs a path of its own.
        JsonFileDefaults again(path());
        QVERIFY(again.movedAsidePath() != defaults.movedAsidePath());
        QCOMPARE(readAll(again.movedAsidePath()), contents);
        QCOMPARE(readAll(defaults.movedAsidePath()), contents);
    }

    void hostileFileIsLeftAsItIs_data() { HostileFiles::addRows(); }

    void hostileFileIsLeftAsItIs()
    {
        QFETCH(HostileFiles::Kind, hostile);
        // A complete, valid store, so that a readable kind must yield "dark" and an unreadable one
        // is refused for the sort of file it is.
        const QByteArray stored = QJsonDocument(QJsonObject{{"format", "com.zelmor.Tavik.defaults"},
                                                            {"version", 1},
                                                            {"values", QJsonObject{{"appearance", QJsonObject{{"kind", "string"}, {"value", "dark"}}}}}})
                                      .toJson();
        QVERIFY(HostileFiles::make(hostile, path(), stored));
        const QString before = HostileFiles::snapshot(path());
        if (!HostileFiles::isReadable(hostile))
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral(
                                                    "^Settings file .* is not read \\(it (is|holds) .*\\); it is left as it is and settings will not be saved$")));

        // Optional so that the constructor, which reads the file, runs inside the guard while the
        // store lives on after it.
        std::optional<JsonFileDefaults> defaults;
        {
            HostileFiles::HangGuard guard(path());
            defaults.emplace(path());
        }
        QCOMPARE(HostileFiles::snapshot(path()), before);
        // Unlike a file with bad contents, a hostile one is not even moved aside.
        QVERIFY(defaults->movedAsidePath().isEmpty());
        if (HostileFiles::isReadable(hostile)) {
            // Settings kept in version control and linked into place read as any other.
            QCOMPARE(defaults->string(QStringLiteral("appearance")), QStringLiteral("dark"));
            // The kinds that can be read end here: the checks below expect that nothing is saved,
            // which does not hold for them.
            return;
        }
        QVERIFY(!defaults->contains(QStringLiteral("appearance")));
        // The run goes on with settings in memory, and never writes over what is there.
        defaults->setString(QStringLiteral("appearance"), QStringLiteral("light"));
        QCOMPARE(defaults->string(QStringLiteral("appearance")), QStringLiteral("light"));
        // Says that the new value did not reach the disk, although reading it back just above
        // works.
        QVERIFY(!defaults->synchronize());
        QCOMPARE(HostileFiles::snapshot(path()), before);
    }

    void linkedSettingsStayLinkedWhenSaved()
    {
        // Settings kept in a dotfiles repository and linked into place.
        const QString kept = m_dir.filePath(QStringLiteral("dotfiles/tavikly.json"));
        QVERIFY(QDir().mkpath(QFileInfo(kept).path()));
        // QFile::link does not make missing folders, and init() has removed this one.
        QVERIFY(QDir().mkpath(QFileInfo(path("linked.json")).path()));
        {
            JsonFileDefaults original(kept);
            original.setString(QStringLiteral("appearance"), QStringLiteral("dark"));
            QVERIFY(original.synchronize());
        }
        QVERIFY(QFile::link(kept, path("linked.json")));

        {
            JsonFileDefaults defaults(path("linked.json"));
            QCOMPARE(defaults.string(QStringLiteral("appearance")), QStringLiteral("dark"));
            // Saving must go through the link. A new file renamed onto the link's own name would
            // replace the link and leave the kept file at "dark".
            defaults.setString(QStringLiteral("appearance"), QStringLiteral("light"));
            QVERIFY(defaults.synchronize());
        }
        QVERIFY(QFileInfo(path("linked.json")).isSymLink());
        QCOMPARE(QFileInfo(path("linked.json")).symLinkTarget(), kept);
        // Read by the real path, so the new value is in the linked file itself.
        QCOMPARE(JsonFileDefaults(kept).string(QStringLiteral("appearance")), QStringLiteral("light"));
    }

    // The damaged rows are contents that a store opened for writing would move aside; here they
    // have to stay in place.
    void readOnlyNeverChangesTheFile_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("not json") << QByteArray("{\"format\": \"com.zelmor.Tavik.defaults\", \"version\": 1, \"values\": {") << true;
        QTest::newRow("foreign json") << QByteArray("{\"windowGap\": 8}") << true;
        QTest::newRow("newer version") << QByteArray("{\"format\": \"com.zelmor.Tavik.defaults\", \"version\": 2, \"values\": {}}") << true;
        QTest::newRow("sound") << QByteArray("{\"format\": \"com.zelmor.Tavik.defaults\", \"version\": 1, \"values\": "
                                              "{\"windowGap\": {\"kind\": \"real\", \"value\": 8}}}")
                               << false;
    }

    // Changes to a read-only store are seen by its own getters and go no further. That holds for
    // the sound file as well as the damaged ones.
    void readOnlyNeverChangesTheFile()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, damaged);
        QDir().mkpath(m_dir.filePath(QStringLiteral("config")));
        writeAll(path(), contents);
        const QString before = HostileFiles::snapshot(path());
        if (damaged)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                                   "^Settings file .* cannot be read \\(.*\\); it is left as it is and the defaults are used$")));

        JsonFileDefaults defaults(path(), JsonFileDefaults::Access::readOnly);
        // A damaged file gives no value at all, so callers fall back on their defaults.
        QCOMPARE(defaults.real(QStringLiteral("windowGap")), damaged ? std::nullopt : std::optional(8.0));
        QVERIFY(defaults.movedAsidePath().isEmpty());
        QVERIFY(defaults.backingFileExists());
        defaults.setReal(QStringLiteral("windowGap"), 12);
        defaults.remove(QStringLiteral("other"));
        QCOMPARE(defaults.real(QStringLiteral("windowGap")), 12.0);
        // False even for the sound file: the store holds changes that will never be saved.
        QVERIFY(!defaults.synchronize());
        QCOMPARE(HostileFiles::snapshot(path()), before);
        QCOMPARE(readAll(path()), contents);
    }

    // Entries this store cannot decode are hidden from its getters but kept in the file, so that a
    // write for one key does not wipe out the others.
    void undecodableEntriesSurviveWrites()
    {
        QDir().mkpath(m_dir.filePath(QStringLiteral("config")));
        // A kind that the store does not know, in an otherwise well-formed entry.
        const QJsonObject unknownKind{{"kind", "colour"}, {"value", "#ff0000"}};
        // A known kind with a value that does not fit it: the second element is a number, not a
        // string. The list is refused as a whole and not cut down to "a".
        const QJsonObject malformed{{"kind", "stringArray"}, {"value", QJsonArray{"a", 1}}};
        const QJsonObject values{{"appearance", QJsonObject{{"kind", "string"}, {"value", "light"}}},
                                 {"future.key", unknownKind},
                                 {"enabledModules.v2", malformed}};
        writeAll(path(), QJsonDocument(QJsonObject{{"format", "com.zelmor.Tavik.defaults"}, {"version", 1}, {"values", values}}).toJson());

        JsonFileDefaults defaults(path());
        QVERIFY(defaults.movedAsidePath().isEmpty());
        QCOMPARE(defaults.string(QStringLiteral("appearance")), QStringLiteral("light"));
        QVERIFY(!defaults.contains(QStringLiteral("future.key")));
        QVERIFY(!defaults.contains(QStringLiteral("enabledModules.v2")));

        defaults.setString(QStringLiteral("appearance"), QStringLiteral("dark"));
        // Looks at the raw JSON, since contains() reports these entries as absent.
        const QJsonObject stored = QJsonDocument::fromJson(readAll(path())).object().value("values").toObject();
        QCOMPARE(stored.value("future.key").toObject(), unknownKind);
        QCOMPARE(stored.value("enabledModules.v2").toObject(), malformed);

        // Setting the key replaces what could not be read.
        defaults.setStringArray(QStringLiteral("enabledModules.v2"), {"windows"});
        QCOMPARE(JsonFileDefaults(path()).stringArray(QStringLiteral("enabledModules.v2")), QStringList{"windows"});
    }

    void aValueStoredAlikeIsNotWrittenAgain_data()
    {
        QTest::addColumn<DefaultsValue>("first");
        QTest::addColumn<DefaultsValue>("second");
        QTest::addColumn<bool>("written");
        QTest::newRow("same text") << DefaultsValue(QStringLiteral("stillThumbnail")) << DefaultsValue(QStringLiteral("stillThumbnail")) << false;
        QTest::newRow("same list") << DefaultsValue(QStringList{QStringLiteral("a")}) << DefaultsValue(QStringList{QStringLiteral("a")}) << false;
        QTest::newRow("other text") << DefaultsValue(QStringLiteral("icon")) << DefaultsValue(QStringLiteral("livePreview")) << true;
        // The two are equal under ==, so a store that compared that way would skip this write and
        // lose the sign.
        QTest::newRow("negative zero") << DefaultsValue(0.0) << DefaultsValue(-0.0) << true;
        // The number is the same but its kind is not, so it has to be written.
        QTest::newRow("integer, then the same real") << DefaultsValue(qint64(1)) << DefaultsValue(1.0) << true;
    }

    void aValueStoredAlikeIsNotWrittenAgain()
    {
        QFETCH(DefaultsValue, first);
        QFETCH(DefaultsValue, second);
        QFETCH(bool, written);
        JsonFileDefaults defaults(path());
        defaults.setValue(QStringLiteral("key"), first);
        // Taken away behind the store's back. The store still knows the first value, and whether
        // the file exists again afterwards tells if the second set wrote anything.
        QVERIFY(QFile::remove(path()));
        defaults.setValue(QStringLiteral("key"), second);
        QCOMPARE(defaults.backingFileExists(), written);
        // Holds in every row: whether written or skipped, the store answers with the second value.
        QVERIFY(storesAlike(*defaults.value(QStringLiteral("key")), second));
        if (written)
            QVERIFY(storesAlike(*JsonFileDefaults(path()).value(QStringLiteral("key")), second));
    }

    void removingAnAbsentKeyWritesNothing()
    {
        JsonFileDefaults defaults(path());
        defaults.setBoolean(QStringLiteral("kept"), true);
        // Same device as above: a file that comes back is the sign of a write.
        QVERIFY(QFile::remove(path()));
        defaults.remove(QStringLiteral("absent"));
        QVERIFY(!defaults.backingFileExists());
        // This key is there, so removing it does write, and the new file no longer holds it.
        defaults.remove(QStringLiteral("kept"));
        QVERIFY(defaults.backingFileExists());
        QVERIFY(!JsonFileDefaults(path()).contains(QStringLiteral("kept")));
    }

    void failedWriteIsReported()
    {
        // A folder that cannot be made (its parent is a file) fails even for root.
        QDir().mkpath(m_dir.filePath(QStringLiteral("config")));
        // A plain file where the store's path needs a folder. Neither making the folder nor
        // opening a file below it can succeed.
        writeAll(m_dir.filePath(QStringLiteral("config/blocker")), "x");
        JsonFileDefaults defaults(m_dir.filePath(QStringLiteral("config/blocker/defaults.json")));
        // The setter itself reports nothing. The value stays readable in memory, and the failure
        // shows in synchronize().
        defaults.setInteger(QStringLiteral("windowGestures.modifier.v1"), 786432);
        QCOMPARE(defaults.integer(QStringLiteral("windowGestures.modifier.v1")), 786432);
        QVERIFY(!defaults.synchronize());
        QVERIFY(!defaults.backingFileExists());
    }
};

// The stores need no display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(JsonFileDefaultsTest)
#include "JsonFileDefaultsTest.moc"
