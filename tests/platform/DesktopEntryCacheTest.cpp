// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostileFiles.h"

#include "files/UntrustedFile.h"
#include "workspace/DesktopEntryCache.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace
{
// "true" is on every PATH, so these are launchable.
QByteArray entryNamed(const QByteArray &name)
{
    return "[Desktop Entry]\nType=Application\nExec=true\nName=" + name + "\n";
}

// Writes in place: the same file is truncated and filled again, so its inode stays. A failed check
// returns from this helper only, with the failure recorded, and the calling test goes on to its
// next line.
void writeAll(const QString &path, const QByteArray &bytes)
{
    // Closed, and so flushed, when the helper returns: the cache under test sees the whole
    // contents on disk.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}
} // namespace

// Desktop entries read through the bounded reader, and read again only when their file changes.
class DesktopEntryCacheTest : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole run, removed with the test object. Tests keep apart by taking a
    // subfolder each from freshEntry().
    QTemporaryDir m_dir;
    // Counted up by each freshEntry() call and never reset, so no folder name comes twice, across
    // data rows too.
    int m_case = 0;

    // Makes a new empty folder and names an entry in it; the entry itself is not written. The
    // first call gives "applications-1/org.example.Editor.desktop", the next "applications-2/…".
    // What an earlier test left can therefore not be found at the path.
    QString freshEntry(const QString &id = QStringLiteral("org.example.Editor.desktop"))
    {
        const QString folder = m_dir.filePath(QStringLiteral("applications-%1").arg(++m_case));
        // QVERIFY expands to a plain return, which a function returning a QString cannot hold; the
        // lambda returning nothing gives it a place.
        [&] { QVERIFY(QDir().mkpath(folder)); }();
        return folder + u'/' + id;
    }

private Q_SLOTS:
    // The rows come from the shared helper, so a kind added there is tried on desktop entries and
    // on the settings file alike.
    void hostileEntryIsSkippedUntouched_data() { HostileFiles::addRows(); }

    // The contents are a good entry whatever the kind of file, so a refusal comes from what the
    // file is and not from its text. Snapshots taken before and after show that looking at it
    // changed nothing.
    void hostileEntryIsSkippedUntouched()
    {
        QFETCH(HostileFiles::Kind, hostile);
        const QString path = freshEntry();
        QVERIFY(HostileFiles::make(hostile, path, entryNamed("Editor")));
        const QString before = HostileFiles::snapshot(path);
        // The expected warning has to be named before the lookup that gives it. A named message
        // that never comes fails the test, so kinds that can be read name none.
        if (!HostileFiles::isReadable(hostile))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Skipping desktop entry .*: it (is|holds) ")));

        DesktopEntryCache cache;
        // Declared outside the block so that the answer outlives the guard, which spans the first
        // lookup and nothing else.
        std::optional<DesktopEntry> entry;
        {
            HostileFiles::HangGuard guard(path);
            entry = cache.entry(path);
        }
        QCOMPARE(entry.has_value(), HostileFiles::isReadable(hostile));
        if (entry)
            QCOMPARE(entry->name, QStringLiteral("Editor"));
        QCOMPARE(HostileFiles::snapshot(path), before);

        // Kept: looked at again, it is neither opened nor reported again.
        const quint64 opens = UntrustedFile::openCount();
        // The answer is the same the second time, and the unchanged open count shows that it came
        // from what the cache keeps, for a refusal as for an entry.
        QCOMPARE(cache.entry(path).has_value(), HostileFiles::isReadable(hostile));
        QCOMPARE(UntrustedFile::openCount(), opens);
    }

    // Follows one path through a rewrite, a replacement and a removal with the same cache. The
    // variable opens holds the count expected so far: ++opens in a check means the file was opened
    // exactly once more, plain opens means the kept entry was given.
    void readAgainOnlyWhenTheFileChanges()
    {
        const QString path = freshEntry();
        writeAll(path, entryNamed("First"));
        DesktopEntryCache cache;
        quint64 opens = UntrustedFile::openCount();
        QCOMPARE(cache.entry(path)->name, QStringLiteral("First"));
        QCOMPARE(UntrustedFile::openCount(), ++opens);
        QCOMPARE(cache.entry(path)->name, QStringLiteral("First"));
        QCOMPARE(UntrustedFile::openCount(), opens);

        // Same size, and the modification time put back: the change time still tells.
        struct stat info {};
        // Taken before the rewrite: these are the times of the file holding "First", to be put
        // back after it.
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // "First" and "Other" both have five letters, so the size stays equal, and writing in
        // place keeps the inode. Neither can give the change away.
        writeAll(path, entryNamed("Other"));
        const timespec times[2] = {info.st_atim, info.st_mtim};
        // Sets access and modification time to the old values. The call itself moves the change
        // time to now, and that one cannot be set back this way, so it is the one sign left to the
        // cache.
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        QCOMPARE(cache.entry(path)->name, QStringLiteral("Other"));
        QCOMPARE(UntrustedFile::openCount(), ++opens);

        // Replaced by another file, as installers do.
        const QString replacement = path + QStringLiteral(".new");
        writeAll(replacement, entryNamed("Third"));
        // The rename puts another inode at the path in one step, with no moment in which the entry
        // is missing. "Third" is again as long as the name before it.
        QVERIFY(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData()) == 0);
        QCOMPARE(cache.entry(path)->name, QStringLiteral("Third"));
        QCOMPARE(UntrustedFile::openCount(), ++opens);

        // Gone, then back.
        QVERIFY(QFile::remove(path));
        // The entry read earlier must not be given for a file that is gone.
        QVERIFY(!cache.entry(path));
        writeAll(path, entryNamed("Fourth"));
        QCOMPARE(cache.entry(path)->name, QStringLiteral("Fourth"));
    }

    // A refusal is kept like an entry: until the file changes, asking again gives no entry without
    // opening it.
    void brokenEntryIsReportedOnce()
    {
        const QString path = freshEntry();
        writeAll(path, "no group here\n");
        DesktopEntryCache cache;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Skipping desktop entry ")));
        QVERIFY(!cache.entry(path));
        // Counted after the first lookup, so it does not matter how many opens that one needed.
        const quint64 opens = UntrustedFile::openCount();
        QVERIFY(!cache.entry(path));
        QCOMPARE(UntrustedFile::openCount(), opens);
    }

    // Each row is a short head with the keys that count and a tail of about 900 KiB that should
    // stay unread. Together they remain under the 1 MiB bound, so the size alone does not refuse
    // them.
    void largeEntriesAreReadOnlyAsFarAsTheirGroup_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("tail");
        // Starts with a comment and a blank line, which may stand before the group. NoDisplay is
        // the last key, so finding it shows that the group was read to its end.
        const QByteArray entry = "# Made by hand\n\n[Desktop Entry]\nType=Application\nExec=true\nName=Large\nIcon=large-icon\n"
                                 "StartupWMClass=LargeClass\nNoDisplay=true\n";
        QByteArray actions;
        // Runs until the tail has reached 921600 bytes; the last piece may carry it a little past
        // that.
        for (int i = 0; actions.size() < 900 * 1024; ++i)
            actions += "[Desktop Action a" + QByteArray::number(i) + "]\nName=Action " + QByteArray::number(i) + "\nExec=true --" + QByteArray(40, 'a') + "\n";
        QByteArray junk;
        // Lines that are no key, group or comment, with bytes that are not UTF-8. Inside the
        // entry's own group such a line refuses the whole file; after it, it must do no harm.
        for (int i = 0; junk.size() < 900 * 1024; ++i)
            junk += "[X-Junk]\n" + QByteArray(200, char('a' + i % 26)) + "\n\x01\xff\n";
        QTest::newRow("actions after the group") << entry << actions;
        QTest::newRow("junk after the group") << entry << junk;
        // The same group again goes on with it, whatever group follows.
        QTest::newRow("group repeated, then junk") << entry + "[Desktop Entry]\nComment=More\n" << junk;
    }

    void largeEntriesAreReadOnlyAsFarAsTheirGroup()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, tail);
        // A folder of them, as an application folder full of such files would be.
        constexpr int count = 30;
        // Only the folder is wanted here; the entry that freshEntry() names is never written.
        const QString folder = QFileInfo(freshEntry()).path();
        for (int i = 0; i < count; ++i)
            writeAll(folder + QStringLiteral("/org.example.Large%1.desktop").arg(i), head + tail);

        DesktopEntryCache cache;
        // The counter runs on for the whole process, so the test measures the difference over its
        // own lookups.
        const quint64 before = UntrustedFile::bytesRead();
        for (int i = 0; i < count; ++i) {
            const std::optional<DesktopEntry> entry = cache.entry(folder + QStringLiteral("/org.example.Large%1.desktop").arg(i));
            QVERIFY(entry);
            QCOMPARE(entry->name, QStringLiteral("Large"));
            QCOMPARE(entry->icon, QStringLiteral("large-icon"));
            QCOMPARE(entry->startupWMClass, QStringLiteral("LargeClass"));
            QVERIFY(entry->noDisplay);
            QVERIFY(!entry->deleted);
        }
        // Each file is read up to the piece that ends its group, never the 900 KiB after it.
        const quint64 read = UntrustedFile::bytesRead() - before;
        // Allows each file its head and 16 KiB more, for the piece in which the group ends. With
        // the first head, 127 bytes, that is 30 × 16511 = 495330 bytes, where reading the files
        // whole would take over 27 million.
        QVERIFY2(read <= quint64(count) * quint64(head.size() + 16 * 1024), qPrintable(QString::number(read)));
    }

    // The padding comes to about 650000 bytes, under the 1 MiB bound, and all of it stands inside
    // the group, so the reader has to go through it to reach the name.
    void keysAreFoundPastManyOthers()
    {
        // Thousands of keys nobody reads, and translations for languages not in use, before the
        // ones that count: the right values still come through.
        qputenv("LANGUAGE", "de");
        QByteArray group = "[Desktop Entry]\nType=Application\n";
        for (int i = 0; i < 12000; ++i)
            group += "X-Padding-" + QByteArray::number(i) + "=" + QByteArray(20, 'p') + "\nName[x" + QByteArray::number(i) + "]=Wrong\n";
        // The plain name stands first and the German one after it. With LANGUAGE set to "de" the
        // translation must win over both the plain name and the 12000 for other languages.
        group += "Name=Plain\nName[de]=Deutsch\nExec=true\nIcon=/usr/share/icons/plain.png\n";
        const QString path = freshEntry();
        writeAll(path, group);
        const std::optional<DesktopEntry> entry = DesktopEntryCache().entry(path);
        // Unset before the checks: a failing QVERIFY returns at once and would leave the language
        // set for the tests that follow.
        qunsetenv("LANGUAGE");
        QVERIFY(entry);
        QCOMPARE(entry->name, QStringLiteral("Deutsch"));
        QCOMPARE(entry->icon, QStringLiteral("/usr/share/icons/plain.png"));
    }

    // The reason column is put into a regular expression as it is, hence the escaped brackets.
    void malformedLargeEntryIsReportedAndTheRestRead_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("reason");
        // One line of 900 KiB without a newline, under the size bound: these files are refused for
        // their contents, not their length.
        const QByteArray junk(900 * 1024, 'j');
        QTest::newRow("no group, one long line") << junk << QStringLiteral("it has no \\[Desktop Entry\\] group at its start");
        QTest::newRow("another group first") << "[Desktop Action x]\nExec=true\n" + junk << QStringLiteral("it has no \\[Desktop Entry\\] group at its start");
        // Comments may stand before the group, so this file is refused only once its end is
        // reached, and the reason lacks "at its start".
        QTest::newRow("only comments") << "# " + junk + "\n# more\n" << QStringLiteral("it has no \\[Desktop Entry\\] group");
        QTest::newRow("long line that is no key") << entryNamed("Broken") + junk + "\nIcon=x\n" << QStringLiteral("line 5 is not a key, a group or a comment");
        QTest::newRow("unclosed translation") << entryNamed("Broken") + "Name[de=" + junk + "\n" << QStringLiteral("line 5 is not a key, a group or a comment");
    }

    void malformedLargeEntryIsReportedAndTheRestRead()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, reason);
        // The broken and the good entry share a folder and, below, one cache: refusing the first
        // must not cost the second.
        const QString broken = freshEntry(QStringLiteral("org.example.Broken.desktop"));
        writeAll(broken, contents);
        const QString good = QFileInfo(broken).path() + QStringLiteral("/org.example.Good.desktop");
        writeAll(good, entryNamed("Good"));

        // The reason says what is wrong, never what the file holds.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Skipping desktop entry %1: %2$")
                                                                  .arg(QRegularExpression::escape(broken), reason)));
        DesktopEntryCache cache;
        QVERIFY(!cache.entry(broken));
        QCOMPARE(cache.entry(good)->name, QStringLiteral("Good"));
    }

    // An entry is listed only when it could be launched: its programs installed, its Exec line a
    // command line. A TryExec naming a missing program is silent (not installed here); the rest
    // of the refusals are reported.
    void onlyLaunchableEntriesAreListed_data()
    {
        // Listed and reported are separate columns because a refusal may be silent: the missing
        // TryExec row expects false for both.
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("reported");
        QTest::newRow("installed program") << QByteArray("Exec=true") << true << false;
        QTest::newRow("quoted program, arguments and field codes") << QByteArray("Exec=\"sh\" -c 'true' %U") << true << false;
        QTest::newRow("installed TryExec") << QByteArray("TryExec=sh\nExec=true") << true << false;
        QTest::newRow("no Exec") << QByteArray() << true << false;
        QTest::newRow("missing program") << QByteArray("Exec=tavik-no-such-program --flag") << false << true;
        QTest::newRow("unbalanced quote") << QByteArray("Exec=sh \"-c") << false << true;
        // Exec names an installed program here, so it is TryExec alone that keeps the entry out.
        QTest::newRow("missing TryExec") << QByteArray("TryExec=tavik-no-such-program\nExec=true") << false << false;
    }

    void onlyLaunchableEntriesAreListed()
    {
        QFETCH(QByteArray, keys);
        QFETCH(bool, listed);
        QFETCH(bool, reported);
        const QString path = freshEntry();
        // The row without Exec leaves an empty line at the end, which is no error.
        writeAll(path, "[Desktop Entry]\nType=Application\nName=Entry\n" + keys + '\n');
        if (reported)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Skipping desktop entry .*: its program is not installed or its Exec line is malformed$")));
        QCOMPARE(DesktopEntryCache().entry(path).has_value(), listed);
    }

    void entryOverTheBoundIsNotRead()
    {
        // A real entry padded past 1 MiB with a comment: refused from its size alone.
        const QString path = freshEntry();
        // The padding alone is as long as the limit, so with the entry, the comment sign and the
        // newline the file is certain to be over it.
        writeAll(path, entryNamed("Padded") + '#' + QByteArray(UntrustedFile::desktopEntryLimit, 'x') + '\n');
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Skipping desktop entry .*: it holds \\d+ bytes, more than the 1048576 read$")));
        // An unchanged count means the size was learned without opening the file.
        const quint64 opens = UntrustedFile::openCount();
        QVERIFY(!DesktopEntryCache().entry(path));
        QCOMPARE(UntrustedFile::openCount(), opens);
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(DesktopEntryCacheTest)
#include "DesktopEntryCacheTest.moc"
