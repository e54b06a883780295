// SPDX-License-Identifier: GPL-3.0-or-later
#include "urlscheme/SingleInstance.h"

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The "tavikly" launcher against a running Tavikly played by this test: it owns the bus name
// on a connection of its own and answers from its event loop, as the application does.
class LauncherTest : public QObject
{
    Q_OBJECT

private:
    // The exit code starts at -1 and stays there when the launcher crashes, never starts or
    // overruns its time, so such a run cannot pass for one of the codes 0, 1 or 2 that the tests
    // expect.
    struct Run {
        int exitCode = -1;
        QString standardError;
    };

    //! Runs the launcher with \a arguments while this process keeps answering the bus.
    static Run launch(const QStringList &arguments, const QString &program = QStringLiteral(TAVIKLY_LAUNCHER),
                      const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        // Waiting on the spy runs this thread's event loop, which is what lets the played
        // application answer the launcher's call. QProcess::waitForFinished() would block that
        // loop and leave the launcher without a reply. The spy is connected before the start so
        // that a quick exit is not missed.
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(program, arguments);
        Run run;
        // A program that cannot be started never emits finished(), so it too ends here after ten
        // seconds. The process is killed and reaped before the QProcess goes out of scope.
        if (!finished.wait(10000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        // QProcess gives a meaningful exit code only after a normal exit, so a crash is mapped to
        // -1.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.standardError = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase() skips every test of the class, so none of them claims the
        // service name on the user's own session bus.
        if (qEnvironmentVariableIsEmpty("TAVIK_TEST_SESSION"))
            QSKIP("needs the private session bus of scripts/test-session");
    }

    void handsItsLinksToTheRunningTaviklyInOrder()
    {
        // QtDBus returns the existing connection when a connection name is used again, so each
        // test passes a name of its own to get a fresh one.
        SingleInstance running(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("running1")));
        // The claim comes before the launch: the launcher must find the name already owned, or
        // there would be no running instance to hand its links to.
        QCOMPARE(running.claim({}), SingleInstance::Role::primary);
        QSignalSpy received(&running, &SingleInstance::urlsReceived);

        const Run run = launch({QStringLiteral("--force-setup"), QStringLiteral("tavikly://action/leftHalf"), QStringLiteral("stray"),
                                QStringLiteral("tavikly://command/a%20b"), QStringLiteral("tavikly://surface/shelf")});
        QCOMPARE(run.exitCode, 0);
        // Three links but one signal: they travel together in a single call, which is how their
        // order is kept.
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.first().first().value<QList<QUrl>>(),
                 (QList<QUrl>{QUrl(QStringLiteral("tavikly://action/leftHalf")), QUrl(QStringLiteral("tavikly://command/a%20b")),
                              QUrl(QStringLiteral("tavikly://surface/shelf"))}));
        // The stray word is reported, yet the exit code above is still 0 and the links around it
        // are delivered.
        QVERIFY2(run.standardError.contains(QLatin1String("ignored \"stray\": not a link")), qPrintable(run.standardError));
    }

    void startWithoutLinksIsHandedOverToo()
    {
        SingleInstance running(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("running2")));
        QCOMPARE(running.claim({}), SingleInstance::Role::primary);
        QSignalSpy received(&running, &SingleInstance::urlsReceived);

        QCOMPARE(launch({}).exitCode, 0);
        QTRY_COMPARE(received.count(), 1);
        // The signal still comes, with an empty list, so the running application learns of a start
        // that brought no links.
        QVERIFY(received.first().first().value<QList<QUrl>>().isEmpty());
    }

    void unsendableLinkIsRefusedWholly_data()
    {
        // The backslashes are doubled for C++, so printf receives \377 and writes the single byte
        // 0xFF.
        QTest::addColumn<QString>("bytes"); // printf(1) escapes after "tavikly://command/"
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("reason");

        const QString notText = QStringLiteral("is not valid UTF-8 text at byte 19");
        const auto noncharacter = [](const char *codePoint) {
            return QStringLiteral("cannot be sent: it holds U+%1 at byte 19, a Unicode noncharacter").arg(QLatin1String(codePoint));
        };
        QTest::newRow("stray byte") << "\\377" << "\\xFF" << notText;
        // The bytes ED A0 80 would decode to U+D800, a surrogate half, which UTF-8 does not allow.
        QTest::newRow("surrogate") << "\\355\\240\\200" << "\\xED\\xA0\\x80" << notText;
        // C0 AF spells "/" (0x2F) in two bytes where one is enough, and UTF-8 forbids such longer
        // forms.
        QTest::newRow("overlong slash") << "\\300\\257" << "\\xC0\\xAF" << notText;
        // E2 opens a three-byte sequence, but the argument ends after the second byte.
        QTest::newRow("cut sequence") << "\\342\\202" << "\\xE2\\x82" << notText;
        // From here on the bytes are well-formed UTF-8, so the message names a code point instead
        // of raw bytes: EF BF BE decodes to U+FFFE.
        QTest::newRow("U+FFFE") << "\\357\\277\\276" << "\\uFFFE" << noncharacter("FFFE");
        QTest::newRow("U+FFFF") << "\\357\\277\\277" << "\\uFFFF" << noncharacter("FFFF");
        QTest::newRow("U+FDD0") << "\\357\\267\\220" << "\\uFDD0" << noncharacter("FDD0");
        QTest::newRow("U+1FFFE") << "\\360\\237\\277\\276" << "\\U0001FFFE" << noncharacter("1FFFE");
        QTest::newRow("U+10FFFF") << "\\364\\217\\277\\277" << "\\U0010FFFF" << noncharacter("10FFFF");
    }

    void unsendableLinkIsRefusedWholly()
    {
        QFETCH(QString, bytes);
        QFETCH(QString, shown);
        QFETCH(QString, reason);
        // The row's tag goes into the connection name because this function runs once per row.
        SingleInstance running(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("running3-") + QLatin1String(QTest::currentDataTag())));
        QCOMPARE(running.claim({}), SingleInstance::Role::primary);
        QSignalSpy received(&running, &SingleInstance::urlsReceived);

        // Arguments are bytes; QProcess only passes text, so a shell puts them in.
        const Run run = launch({QStringLiteral("-c"),
                                QStringLiteral("exec \"$0\" tavikly://action/leftHalf \"$(printf 'tavikly://command/%1')\"").arg(bytes),
                                QStringLiteral(TAVIKLY_LAUNCHER)},
                               QStringLiteral("/bin/sh"));
        // 2 stands for arguments that were refused, apart from the 1 of a running instance that
        // did not take the links.
        QCOMPARE(run.exitCode, 2);
        // Which argument, as it was given (escaped), and why.
        const QString expected = QStringLiteral("tavikly: argument 2, \"tavikly://command/%1\", %2").arg(shown, reason);
        // The shell's $0 is the launcher itself, so the good link is argument 1 and the bad one
        // argument 2.
        QVERIFY2(run.standardError.startsWith(expected), qPrintable(run.standardError));
        QVERIFY2(run.standardError.endsWith(QLatin1String("; no links were opened\n")), qPrintable(run.standardError));
        // It refused before calling: nothing is waiting in this process's queue either.
        QCoreApplication::processEvents();
        // The good first link must not arrive either: one bad argument holds back the whole list.
        QCOMPARE(received.count(), 0);
    }

    void ownerThatDoesNotTakeTheLinksIsReported()
    {
        // The name is owned and the running mark held, but nothing answers OpenURLs there.
        QDBusConnection silent = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("silent"));
        QVERIFY(silent.registerService(QLatin1String(SingleInstance::serviceName)));
        // O_CLOEXEC keeps the launcher from inheriting this descriptor and, with it, a share in
        // the lock.
        const int mark = ::open(QFile::encodeName(SingleInstance::runningMarkPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // LOCK_NB makes a mark that is already held fail the test at once instead of hanging it.
        QVERIFY(mark >= 0 && ::flock(mark, LOCK_EX | LOCK_NB) == 0);

        // On X11 without a display, an application started in its place would say so instead:
        // the launcher must find the mark where the application keeps it.
        QProcessEnvironment withoutDisplay = QProcessEnvironment::systemEnvironment();
        withoutDisplay.remove(QStringLiteral("DISPLAY"));
        withoutDisplay.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        const Run run = launch({QStringLiteral("tavikly://action/leftHalf")}, QStringLiteral(TAVIKLY_LAUNCHER), withoutDisplay);
        ::close(mark);
        // Name and mark are given up before the checks, since a failing QCOMPARE returns at once
        // and would leave them to the tests that follow.
        silent.unregisterService(QLatin1String(SingleInstance::serviceName));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.standardError.startsWith(QLatin1String("tavikly: the running Tavikly did not take the links: ")),
                 qPrintable(run.standardError));
    }
};

// A QCoreApplication is enough: the tests need an event loop for the bus and the process, but no
// display.
QTEST_GUILESS_MAIN(LauncherTest)
#include "LauncherTest.moc"
