// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostileFiles.h"
#include "MainWindowState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The main window's place between runs: a private file that reads back what was written, and
// reads as nothing (never as a wrong place) when it is damaged.
class MainWindowStateTest : public QObject
{
    Q_OBJECT

private:
    // Shared by all the tests below and removed with its contents when the test object goes, so
    // each test has to use a name of its own in it.
    QTemporaryDir m_folder;

    // Gives each name a folder of its own but creates nothing: a test that writes the file itself
    // has to make the folder first.
    [[nodiscard]] QString fileIn(const QString &name) const { return m_folder.filePath(name + QStringLiteral("/main-window.json")); }

private Q_SLOTS:
    void standardPathFollowsXdgStateHome()
    {
        const QByteArray saved = qgetenv("XDG_STATE_HOME");
        // standardPath() has to read the variable at each call, since the two calls here expect
        // different answers within one process.
        qputenv("XDG_STATE_HOME", "/somewhere/state");
        QCOMPARE(MainWindowState::standardPath(), QStringLiteral("/somewhere/state/com.zelmor.Tavik/main-window.json"));
        // A relative value is not to be used.
        qputenv("XDG_STATE_HOME", "relative/state");
        // The relative value is passed over for the default under the home folder, not resolved
        // against the working directory.
        QCOMPARE(MainWindowState::standardPath(), QDir::homePath() + QStringLiteral("/.local/state/com.zelmor.Tavik/main-window.json"));
        qputenv("XDG_STATE_HOME", saved);
    }

    void writtenPlaceReadsBackFromAPrivateFile()
    {
        // Neither "roundtrip" nor "nested" exists yet: load() has to answer nothing for an absent
        // file, and save() has to create both folders.
        const MainWindowState state(fileIn(QStringLiteral("roundtrip/nested")));
        QCOMPARE(state.load(), std::nullopt);

        // A negative x is a valid place, and maximized is true because an absent key reads as
        // false: a save that dropped it would show here.
        const MainWindowFrame place{QPoint(-40, 25), QSize(1300, 800), true};
        QString error;
        QVERIFY2(state.save(place, &error), qPrintable(error));
        QCOMPARE(state.load(), place);

        // Only its owner may read it or list its folder.
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
            | QFileDevice::WriteOther | QFileDevice::ExeOther;
        const QFileDevice::Permissions file = QFileInfo(state.path()).permissions();
        // The owner's bits must be there and each group or other bit must be clear: 0600 passes,
        // while 0640 would leave ReadGroup in the mask below.
        QVERIFY(file.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(file & others, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(QFileInfo(state.path()).absolutePath()).permissions() & others, QFileDevice::Permissions());
    }

    void unwritableFolderIsReported()
    {
        // A plain file stands where the folder would have to be, so the save fails whatever rights
        // the user running the test has.
        QFile blocker(m_folder.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const MainWindowState state(m_folder.filePath(QStringLiteral("blocker/main-window.json")));
        QString error;
        QVERIFY(!state.save(MainWindowFrame{QPoint(0, 0), QSize(1100, 720), false}, &error));
        QVERIFY(!error.isEmpty());
    }

    void damagedFileReadsAsNothing_data()
    {
        QTest::addColumn<QByteArray>("contents");
        // Cut off after the comma, so the parser itself fails; the next row parses but holds no
        // object.
        QTest::newRow("not JSON") << QByteArray("{\"x\": 1,");
        QTest::newRow("an array") << QByteArray("[1, 2, 3, 4]");
        QTest::newRow("missing height") << QByteArray(R"({"x": 0, "y": 0, "width": 1100})");
        QTest::newRow("text for a number") << QByteArray(R"({"x": "0", "y": 0, "width": 1100, "height": 720})");
        QTest::newRow("fraction") << QByteArray(R"({"x": 0.5, "y": 0, "width": 1100, "height": 720})");
        QTest::newRow("zero width") << QByteArray(R"({"x": 0, "y": 0, "width": 0, "height": 720})");
        QTest::newRow("negative height") << QByteArray(R"({"x": 0, "y": 0, "width": 1100, "height": -5})");
        // A whole number, but too large for a 32-bit int, unlike the far position below, which
        // fits one and has to be refused by its range.
        QTest::newRow("huge width") << QByteArray(R"({"x": 0, "y": 0, "width": 1e12, "height": 720})");
        QTest::newRow("far position") << QByteArray(R"({"x": -40000, "y": 0, "width": 1100, "height": 720})");
        QTest::newRow("maximized as text") << QByteArray(R"({"x": 0, "y": 0, "width": 1100, "height": 720, "maximized": "yes"})");
        // The four numbers are valid here, so the length is what counts: the letters alone take
        // 8192 bytes, and the text around them brings the file above that.
        QTest::newRow("oversized file") << QByteArray("{\"x\": 0, \"y\": 0, \"width\": 1100, \"height\": 720, \"pad\": \"")
                + QByteArray(8192, 'a') + QByteArray("\"}");
    }

    void damagedFileReadsAsNothing()
    {
        QFETCH(QByteArray, contents);
        // The row's name becomes its folder, "zero width" giving zero-width/main-window.json, so
        // what one row saves is never read by another.
        const QString path = fileIn(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();

        const MainWindowState state(path);
        QCOMPARE(state.load(), std::nullopt);
        // The next save replaces it.
        const MainWindowFrame place{QPoint(10, 20), QSize(1100, 720), false};
        QVERIFY(state.save(place));
        QCOMPARE(state.load(), place);
    }

    void hostileFileReadsAsNothingUntouched_data() { HostileFiles::addRows(); }

    void hostileFileReadsAsNothingUntouched()
    {
        QFETCH(HostileFiles::Kind, hostile);
        const QString path = fileIn(QStringLiteral("hostile-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        QVERIFY(HostileFiles::make(hostile, path, R"({"x": 5, "y": 6, "width": 1100, "height": 720})"));
        const QString before = HostileFiles::snapshot(path);
        // Has to be announced before the load. An announced message that never comes fails the
        // test, so for the unreadable kinds the warning is required, not just tolerated.
        if (!HostileFiles::isReadable(hostile))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Main window place not read from .*: it (is|holds) ")));

        std::optional<MainWindowFrame> place;
        {
            // The guard lasts for the load alone, which is why the result is declared outside this
            // block.
            HostileFiles::HangGuard guard(path);
            place = MainWindowState(path).load();
        }
        if (HostileFiles::isReadable(hostile))
            QCOMPARE(place, (MainWindowFrame{QPoint(5, 6), QSize(1100, 720), false}));
        else
            QCOMPARE(place, std::nullopt);
        // Holds for the readable kinds too: loading may not rewrite, replace or remove what stands
        // at the path.
        QCOMPARE(HostileFiles::snapshot(path), before);
    }

    // The key may be missing, but when present it must have the right type: "maximized as text"
    // above makes the whole file read as nothing.
    void absentMaximizedMeansNormal()
    {
        const QString path = fileIn(QStringLiteral("older"));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"x": 5, "y": 6, "width": 1100, "height": 720})");
        file.close();
        QCOMPARE(MainWindowState(path).load(), (MainWindowFrame{QPoint(5, 6), QSize(1100, 720), false}));
    }
};

// Only files and the environment are used, so a core application is enough and no display is
// needed.
QTEST_GUILESS_MAIN(MainWindowStateTest)
#include "MainWindowStateTest.moc"
