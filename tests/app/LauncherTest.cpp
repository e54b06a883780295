// SPDX-License-Identifier: GPL-3.0-or-later
#include "urlscheme/SingleInstance.h"

#include <QDBusConnection>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// The "tavikly" launcher against a running Tavikly played by this test: it owns the bus name
// on a connection of its own and answers from its event loop, as the application does.
class LauncherTest : public QObject
{
    Q_OBJECT

private:
    struct Run {
        int exitCode = -1;
        QString standardError;
    };

    //! Runs the launcher with \a arguments while this process keeps answering the bus.
    static Run launch(const QStringList &arguments, const QString &program = QStringLiteral(TAVIKLY_LAUNCHER))
    {
        QProcess process;
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(program, arguments);
        Run run;
        if (!finished.wait(10000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.standardError = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TAVIK_TEST_SESSION"))
            QSKIP("needs the private session bus of scripts/test-session");
    }

    void handsItsLinksToTheRunningTaviklyInOrder()
    {
        SingleInstance running(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("running1")));
        QCOMPARE(running.claim({}), SingleInstance::Role::primary);
        QSignalSpy received(&running, &SingleInstance::urlsReceived);

        const Run run = launch({QStringLiteral("--force-setup"), QStringLiteral("tavikly://action/leftHalf"), QStringLiteral("stray"),
                                QStringLiteral("tavikly://command/a%20b"), QStringLiteral("tavikly://surface/shelf")});
        QCOMPARE(run.exitCode, 0);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.first().first().value<QList<QUrl>>(),
                 (QList<QUrl>{QUrl(QStringLiteral("tavikly://action/leftHalf")), QUrl(QStringLiteral("tavikly://command/a%20b")),
                              QUrl(QStringLiteral("tavikly://surface/shelf"))}));
        QVERIFY2(run.standardError.contains(QLatin1String("ignored \"stray\": not a link")), qPrintable(run.standardError));
    }

    void startWithoutLinksIsHandedOverToo()
    {
        SingleInstance running(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("running2")));
        QCOMPARE(running.claim({}), SingleInstance::Role::primary);
        QSignalSpy received(&running, &SingleInstance::urlsReceived);

        QCOMPARE(launch({}).exitCode, 0);
        QTRY_COMPARE(received.count(), 1);
        QVERIFY(received.first().first().value<QList<QUrl>>().isEmpty());
    }

    void linkThatIsNoTextIsRefusedWholly()
    {
        SingleInstance running(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("running3")));
        QCOMPARE(running.claim({}), SingleInstance::Role::primary);
        QSignalSpy received(&running, &SingleInstance::urlsReceived);

        // Arguments are bytes; QProcess only passes text, so a shell puts the stray byte in.
        const Run run = launch({QStringLiteral("-c"), QStringLiteral("exec \"$0\" tavikly://action/leftHalf \"$(printf 'tavikly://action/\\377')\""),
                                QStringLiteral(TAVIKLY_LAUNCHER)},
                               QStringLiteral("/bin/sh"));
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.standardError.contains(QLatin1String("argument 2 is not valid UTF-8 text; no links were opened")),
                 qPrintable(run.standardError));
        // It refused before calling: nothing is waiting in this process's queue either.
        QCoreApplication::processEvents();
        QCOMPARE(received.count(), 0);
    }

    void ownerThatDoesNotTakeTheLinksIsReported()
    {
        // The name is owned, but nothing answers OpenURLs there.
        QDBusConnection silent = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("silent"));
        QVERIFY(silent.registerService(QLatin1String(SingleInstance::serviceName)));

        const Run run = launch({QStringLiteral("tavikly://action/leftHalf")});
        silent.unregisterService(QLatin1String(SingleInstance::serviceName));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.standardError.startsWith(QLatin1String("tavikly: the running Tavikly did not take the links: ")),
                 qPrintable(run.standardError));
    }
};

QTEST_GUILESS_MAIN(LauncherTest)
#include "LauncherTest.moc"
