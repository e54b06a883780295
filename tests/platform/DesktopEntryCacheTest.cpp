// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostileFiles.h"

#include "files/UntrustedFile.h"
#include "workspace/DesktopEntryCache.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace
{
// "true" is on every PATH, so GIO takes these as launchable.
QByteArray entryNamed(const QByteArray &name)
{
    return "[Desktop Entry]\nType=Application\nExec=true\nName=" + name + "\n";
}

void writeAll(const QString &path, const QByteArray &bytes)
{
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
    QTemporaryDir m_dir;
    int m_case = 0;

    QString freshEntry(const QString &id = QStringLiteral("org.example.Editor.desktop"))
    {
        const QString folder = m_dir.filePath(QStringLiteral("applications-%1").arg(++m_case));
        [&] { QVERIFY(QDir().mkpath(folder)); }();
        return folder + u'/' + id;
    }

private Q_SLOTS:
    void hostileEntryIsSkippedUntouched_data() { HostileFiles::addRows(); }

    void hostileEntryIsSkippedUntouched()
    {
        QFETCH(HostileFiles::Kind, hostile);
        const QString path = freshEntry();
        QVERIFY(HostileFiles::make(hostile, path, entryNamed("Editor")));
        const QString before = HostileFiles::snapshot(path);
        if (!HostileFiles::isReadable(hostile))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Skipping desktop entry .*: it (is|holds) ")));

        DesktopEntryCache cache;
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
        QCOMPARE(cache.entry(path).has_value(), HostileFiles::isReadable(hostile));
        QCOMPARE(UntrustedFile::openCount(), opens);
    }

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
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        writeAll(path, entryNamed("Other"));
        const timespec times[2] = {info.st_atim, info.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        QCOMPARE(cache.entry(path)->name, QStringLiteral("Other"));
        QCOMPARE(UntrustedFile::openCount(), ++opens);

        // Replaced by another file, as installers do.
        const QString replacement = path + QStringLiteral(".new");
        writeAll(replacement, entryNamed("Third"));
        QVERIFY(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData()) == 0);
        QCOMPARE(cache.entry(path)->name, QStringLiteral("Third"));
        QCOMPARE(UntrustedFile::openCount(), ++opens);

        // Gone, then back.
        QVERIFY(QFile::remove(path));
        QVERIFY(!cache.entry(path));
        writeAll(path, entryNamed("Fourth"));
        QCOMPARE(cache.entry(path)->name, QStringLiteral("Fourth"));
    }

    void brokenEntryIsReportedOnce()
    {
        const QString path = freshEntry();
        writeAll(path, "no group here\n");
        DesktopEntryCache cache;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Skipping desktop entry ")));
        QVERIFY(!cache.entry(path));
        const quint64 opens = UntrustedFile::openCount();
        QVERIFY(!cache.entry(path));
        QCOMPARE(UntrustedFile::openCount(), opens);
    }

    void entryOverTheBoundIsNotRead()
    {
        // A real entry padded past 1 MiB with a comment: refused from its size alone.
        const QString path = freshEntry();
        writeAll(path, entryNamed("Padded") + '#' + QByteArray(UntrustedFile::desktopEntryLimit, 'x') + '\n');
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Skipping desktop entry .*: it holds \\d+ bytes, more than the 1048576 read$")));
        const quint64 opens = UntrustedFile::openCount();
        QVERIFY(!DesktopEntryCache().entry(path));
        QCOMPARE(UntrustedFile::openCount(), opens);
    }
};

QTEST_GUILESS_MAIN(DesktopEntryCacheTest)
#include "DesktopEntryCacheTest.moc"
