// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostileFiles.h"

#include "files/UntrustedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using Status = UntrustedFile::Contents::Status;
Q_DECLARE_METATYPE(UntrustedFile::Contents::Status)

namespace
{
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// The one reader of files the application did not write, and the writer of outputs the user names.
class UntrustedFileTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_case = 0;

    //! A fresh path for each case, so nothing one case made is in another's way.
    QString freshPath(const QString &name)
    {
        return m_dir.filePath(QStringLiteral("case-%1/").arg(++m_case) + name);
    }

private Q_SLOTS:
    void hostileThingsAreNeverRead_data() { HostileFiles::addRows(); }

    void hostileThingsAreNeverRead()
    {
        QFETCH(HostileFiles::Kind, hostile);
        const QString path = freshPath(QStringLiteral("settings.json"));
        QVERIFY(HostileFiles::make(hostile, path, "{}"));
        const QString before = HostileFiles::snapshot(path);
        const quint64 opens = UntrustedFile::openCount();

        UntrustedFile::Contents contents;
        {
            HostileFiles::HangGuard guard(path);
            contents = UntrustedFile::read(path, UntrustedFile::settingsLimit);
        }
        if (HostileFiles::isReadable(hostile)) {
            QCOMPARE(contents.status, Status::read);
            QCOMPARE(contents.bytes, QByteArray("{}"));
            QCOMPARE(UntrustedFile::openCount(), opens + 1);
        } else {
            QCOMPARE(contents.status, Status::refused);
            QVERIFY(contents.bytes.isEmpty());
            QVERIFY(!contents.reason.isEmpty());
            // Special files are refused from a look at the path; nothing was opened.
            QCOMPARE(UntrustedFile::openCount(), opens);
        }
        QCOMPARE(HostileFiles::snapshot(path), before);
    }

    void reasonsSayWhatWasFound_data()
    {
        HostileFiles::addColumn();
        QTest::addColumn<QString>("reason");
        QTest::newRow("device") << HostileFiles::Kind::deviceLink << "it is a character device, not a regular file";
        QTest::newRow("FIFO") << HostileFiles::Kind::fifo << "it is a FIFO, not a regular file";
        QTest::newRow("socket") << HostileFiles::Kind::socket << "it is a socket, not a regular file";
        QTest::newRow("sparse") << HostileFiles::Kind::sparse << "it holds 1073741824 bytes, more than the 4194304 read";
    }

    void reasonsSayWhatWasFound()
    {
        QFETCH(HostileFiles::Kind, hostile);
        QFETCH(QString, reason);
        const QString path = freshPath(QStringLiteral("file"));
        QVERIFY(HostileFiles::make(hostile, path));
        QCOMPARE(UntrustedFile::read(path, UntrustedFile::settingsLimit).reason, reason);
    }

    void boundsAndOrdinaryFailures_data()
    {
        QTest::addColumn<QByteArray>("setup");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<Status>("status");

        QTest::newRow("empty file") << QByteArray("empty") << qint64(16) << Status::read;
        QTest::newRow("exactly the bound") << QByteArray("bound") << qint64(16) << Status::read;
        QTest::newRow("one byte over the bound") << QByteArray("over") << qint64(15) << Status::refused;
        QTest::newRow("nothing there") << QByteArray("missing") << qint64(16) << Status::missing;
        QTest::newRow("link to nothing") << QByteArray("dangling") << qint64(16) << Status::missing;
        QTest::newRow("below a regular file") << QByteArray("under file") << qint64(16) << Status::missing;
        QTest::newRow("a folder") << QByteArray("folder") << qint64(16) << Status::refused;
    }

    void boundsAndOrdinaryFailures()
    {
        QFETCH(QByteArray, setup);
        QFETCH(qint64, maxBytes);
        QFETCH(Status, status);
        QString path = freshPath(QStringLiteral("file"));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        const QByteArray sixteen("0123456789abcdef");
        if (setup == "empty")
            writeAll(path, {});
        else if (setup == "bound" || setup == "over")
            writeAll(path, sixteen);
        else if (setup == "dangling")
            QVERIFY(QFile::link(path + QStringLiteral(".gone"), path));
        else if (setup == "under file")
            writeAll(path, sixteen), path += QStringLiteral("/inside");
        else if (setup == "folder")
            QVERIFY(QDir().mkpath(path));

        const UntrustedFile::Contents contents = UntrustedFile::read(path, maxBytes);
        QCOMPARE(contents.status, status);
        if (status == Status::read)
            QCOMPARE(contents.bytes, setup == "empty" ? QByteArray() : sixteen);
        else
            QVERIFY(!contents.reason.isEmpty());
    }

    void sizeIsOnlyAHint()
    {
        // Files in /proc say they hold nothing; they are read to their end all the same, and
        // the bound still holds.
        const UntrustedFile::Contents whole = UntrustedFile::read(QStringLiteral("/proc/self/status"), UntrustedFile::settingsLimit);
        QCOMPARE(whole.status, Status::read);
        QVERIFY(whole.bytes.startsWith("Name:"));
        QCOMPARE(UntrustedFile::read(QStringLiteral("/proc/self/status"), 8).status, Status::refused);
    }

    void namedOutputIsWrittenOnlyToARegularFile_data()
    {
        QTest::addColumn<QByteArray>("setup");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("reason");

        QTest::newRow("new file") << QByteArray("new") << true << QString();
        QTest::newRow("longer file replaced") << QByteArray("longer") << true << QString();
        QTest::newRow("link to a regular file") << QByteArray("link") << true << QString();
        QTest::newRow("FIFO without a reader") << QByteArray("fifo") << false << "it is a FIFO, not a regular file";
        QTest::newRow("link to a FIFO") << QByteArray("fifo link") << false << "it is a FIFO, not a regular file";
        QTest::newRow("/dev/null") << QByteArray("device") << false << "it is a character device, not a regular file";
        QTest::newRow("a folder") << QByteArray("folder") << false << "it is a folder, not a regular file";
        QTest::newRow("folder missing") << QByteArray("no folder") << false << "No such file or directory";
    }

    void namedOutputIsWrittenOnlyToARegularFile()
    {
        QFETCH(QByteArray, setup);
        QFETCH(bool, written);
        QFETCH(QString, reason);
        QString path = freshPath(QStringLiteral("report.json"));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QString target = path;
        if (setup == "longer") {
            writeAll(path, QByteArray(1000, 'x'));
        } else if (setup == "link") {
            target = path + QStringLiteral(".target");
            writeAll(target, QByteArray(1000, 'x'));
            QVERIFY(QFile::link(target, path));
        } else if (setup == "fifo") {
            QVERIFY(HostileFiles::make(HostileFiles::Kind::fifo, path));
        } else if (setup == "fifo link") {
            QVERIFY(HostileFiles::make(HostileFiles::Kind::fifoLink, path));
        } else if (setup == "device") {
            path = QStringLiteral("/dev/null");
        } else if (setup == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (setup == "no folder") {
            path = m_dir.filePath(QStringLiteral("nowhere/report.json"));
        }
        const QString before = HostileFiles::snapshot(path);

        QString error;
        bool ok = false;
        {
            HostileFiles::HangGuard guard(path);
            ok = UntrustedFile::writeNamedOutput(path, "{\"report\": true}", &error);
        }
        QCOMPARE(ok, written);
        QCOMPARE(error, reason);
        if (written)
            QCOMPARE(readAll(target), QByteArray("{\"report\": true}"));
        else if (setup != "device") // other programs' writes to /dev/null may touch its times
            QCOMPARE(HostileFiles::snapshot(path), before);
    }
};

QTEST_GUILESS_MAIN(UntrustedFileTest)
#include "UntrustedFileTest.moc"
