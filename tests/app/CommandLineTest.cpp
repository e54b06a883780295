// SPDX-License-Identifier: GPL-3.0-or-later
#include "urlscheme/SingleInstance.h"

#include <QDBusConnection>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <optional>

// "tavikly --help", "--version" and options nobody knows, asked of the launcher and of the
// application itself, with and without a running Tavikly (played by this test, which owns the
// bus name and answers from its event loop). The processes run without a display: whatever
// tried to start the graphical application would fail.
class CommandLineTest : public QObject
{
    Q_OBJECT

private:
    // Outcome of one finished process. The exit code stays -1 when the process times out or
    // crashes, so it matches none of the 0, 1 and 2 the tests expect.
    struct Run {
        int exitCode = -1;
        QString standardOutput;
        QString standardError;
    };

    // Runs a program to its end and collects both output streams. An empty display leaves DISPLAY
    // unset for the child; any other value is handed over as it is.
    static Run run(const QString &program, const QStringList &arguments, const QString &display = {})
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The session running this test may have a display of its own, which the child would
        // otherwise inherit.
        environment.remove(QStringLiteral("DISPLAY"));
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), display);
        // An inherited platform choice such as "offscreen" would let a graphical start succeed
        // without a display, and the test would miss it.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(environment);
        // Waiting on the signal keeps this process's event loop turning, which it needs to answer
        // D-Bus calls while it plays the running Tavikly; a blocking waitForFinished() would not
        // do that. The spy exists before start(), so a quick exit is not missed.
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(program, arguments);
        Run result;
        // A program that cannot be started emits no finished signal and also ends up here after
        // the full 20 seconds. The child is killed and reaped before the QProcess goes out of
        // scope.
        if (!finished.wait(20000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        // After a crash QProcess's exit code means nothing, so -1 takes its place.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.standardOutput = QString::fromUtf8(process.readAllStandardOutput());
        result.standardError = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Skipping in initTestCase() skips every test of the class. A variable that is set but
        // empty counts as missing.
        if (qEnvironmentVariableIsEmpty("TAVIK_TEST_SESSION"))
            QSKIP("needs the private session bus of scripts/test-session");
    }

    // Eleven command lines for each of two programs, each with and without a running Tavikly: 44
    // rows.
    void answersWithoutStartingOrCallingTavikly_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output"); // what standard output begins with
        QTest::addColumn<QString>("error"); // what standard error begins with

        const QString usage = QStringLiteral("Usage: tavikly [OPTION]... [LINK]...\n");
        const QString version = QStringLiteral("Tavikly " TAVIK_VERSION "\n");
        // Beginning of the complaint expected on standard error: the option in quotes, an empty
        // line, then the usage text.
        const auto unknown = [](const char *shown) { return QStringLiteral("tavikly: unknown option \"%1\"\n\nUsage: ").arg(QLatin1String(shown)); };
        const QString link = QStringLiteral("tavikly://action/leftHalf");
        const struct {
            const char *name;
            QString program;
        } programs[] = {{"launcher", QStringLiteral(TAVIKLY_LAUNCHER)}, {"application", QStringLiteral(TAVIKLY_APP)}};
        for (const auto &program : programs) {
            for (const bool running : {false, true}) {
                const QString tag = QStringLiteral("%1, %2, ").arg(QLatin1String(program.name), running ? u"running" : u"not running");
                // Starts a row with its name and the program; the caller streams the other five
                // columns in their declared order. The tag keeps the names distinct, as in
                // "launcher, running, --help".
                const auto row = [&](const char *what) -> QTestData & { return QTest::newRow(qPrintable(tag + QLatin1String(what))) << program.program; };
                row("--help") << QStringList{QStringLiteral("--help")} << running << 0 << usage << QString();
                row("-h") << QStringList{QStringLiteral("-h")} << running << 0 << usage << QString();
                row("--version") << QStringList{QStringLiteral("--version")} << running << 0 << version << QString();
                // A link and a known option before --version do not keep it from being answered,
                // and the link is not delivered.
                row("--version among links") << QStringList{link, QStringLiteral("--skip-onboarding"), QStringLiteral("--version")} << running << 0
                                             << version << QString();
                row("unknown option") << QStringList{QStringLiteral("--bogus"), link} << running << 2 << QString() << unknown("--bogus");
                row("unknown short option") << QStringList{QStringLiteral("-x")} << running << 2 << QString() << unknown("-x");
                // An option that lacks its required value is reported as an unknown one, with exit
                // code 2.
                row("section without its value") << QStringList{QStringLiteral("--open-section")} << running << 2 << QString()
                                                 << unknown("--open-section");
                row("lone dashes") << QStringList{QStringLiteral("--")} << running << 2 << QString() << unknown("--");
                // The first argument that decides wins: --bogus before --help gives exit code 2
                // and the complaint, while the reverse order in the next row gives 0 and the
                // usage.
                row("unknown before help") << QStringList{QStringLiteral("--bogus"), QStringLiteral("--help")} << running << 2 << QString()
                                           << unknown("--bogus");
                row("help before unknown") << QStringList{QStringLiteral("--help"), QStringLiteral("--bogus")} << running << 0 << usage
                                           << QString();
                row("controls are escaped") << QStringList{QStringLiteral("--\x1b[31mred")} << running << 2 << QString()
                                            << unknown("--\\u001B[31mred");
            }
        }
    }

    void answersWithoutStartingOrCallingTavikly()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(bool, running);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, error);

        // Filled just for the rows with a running Tavikly. The spy is declared after the instance
        // it watches and so is destroyed before it.
        std::optional<SingleInstance> instance;
        std::optional<QSignalSpy> received;
        if (running) {
            // Qt hands back an existing connection when a name is used again, so the row's tag
            // gives each row its own.
            instance.emplace(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("running-") + QLatin1String(QTest::currentDataTag())));
            // The test has to hold the primary role; otherwise a child's call would go elsewhere
            // and the count below would prove nothing.
            QCOMPARE(instance->claim({}), SingleInstance::Role::primary);
            received.emplace(&*instance, &SingleInstance::urlsReceived);
        }

        const Run result = run(program, arguments);
        QCOMPARE(result.exitCode, exitCode);
        // Every string starts with the empty one, so an empty expectation needs the second half:
        // that stream must then hold nothing at all.
        QVERIFY2(result.standardOutput.startsWith(output) && (!output.isEmpty() || result.standardOutput.isEmpty()),
                 qPrintable(result.standardOutput));
        QVERIFY2(result.standardError.startsWith(error) && (!error.isEmpty() || result.standardError.isEmpty()),
                 qPrintable(result.standardError));
        // For the rows that print the usage text, it must also name each of these options.
        if (!output.isEmpty() && output.startsWith(QLatin1String("Usage:"))) {
            for (const char *option : {"--help", "--version", "--permission-doctor", "--skip-onboarding", "--force-setup", "--open-section=NAME",
                                       "--open-clipboard-after-seed", "--show-switcher", "--seed-marketing-screenshots"})
                QVERIFY2(result.standardOutput.contains(QLatin1String(option)), option);
        }
        // The running Tavikly was never called: the process had its answer before the bus.
        if (received) {
            // Delivers calls still queued on the connection, so that a late one would be counted
            // too.
            QCoreApplication::processEvents();
            QCOMPARE(received->count(), 0);
        }
    }

    // Started with no display, or one that cannot be opened, Tavikly says so and fails.
    void noDisplayIsSaidPlainly_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("error");
        const QString unset = QStringLiteral("Tavikly needs an X11 display (DISPLAY is not set).\n");
        const QString unreachable = QStringLiteral("Tavikly needs an X11 display (cannot open \":4242\").\n");
        QTest::newRow("launcher, no display") << QStringLiteral(TAVIKLY_LAUNCHER) << QString() << unset;
        QTest::newRow("application, no display") << QStringLiteral(TAVIKLY_APP) << QString() << unset;
        QTest::newRow("application, a display nobody serves") << QStringLiteral(TAVIKLY_APP) << QStringLiteral(":4242") << unreachable;
    }

    // Standard error is compared as a whole here, so one extra line, such as a toolkit warning,
    // fails the test. Exit code 1 sets a missing display apart from the 2 of a wrong option.
    void noDisplayIsSaidPlainly()
    {
        QFETCH(QString, program);
        QFETCH(QString, display);
        QFETCH(QString, error);
        const Run result = run(program, {}, display);
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.standardError, error);
    }

    // With this process as primary instance, the launcher passes the link over the bus and exits
    // with 0, although it has no display.
    void optionsOfTheToolkitAreNeitherUnknownNorStrays()
    {
        SingleInstance running(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("running-toolkit")));
        QCOMPARE(running.claim({}), SingleInstance::Role::primary);
        QSignalSpy received(&running, &SingleInstance::urlsReceived);

        // "xcb" and "Notes" are values of the options before them, not arguments to warn about.
        const Run result = run(QStringLiteral(TAVIKLY_LAUNCHER),
                               {QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("--qwindowtitle"), QStringLiteral("Notes"),
                                QStringLiteral("-reverse"), QStringLiteral("-style=fusion"), QStringLiteral("--open-section=clipboard"),
                                QStringLiteral("tavikly://action/leftHalf")});
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.standardError.isEmpty(), qPrintable(result.standardError));
        // The signal may arrive after the launcher has exited, so this keeps processing events
        // until the count is 1 or the time runs out.
        QTRY_COMPARE(received.count(), 1);
        // The list must match exactly: an option's value taken for a link would show up as an
        // additional entry.
        QCOMPARE(received.first().first().value<QList<QUrl>>(), QList<QUrl>{QUrl(QStringLiteral("tavikly://action/leftHalf"))});
    }
};

// A core application is enough for the event loop and D-Bus, so the test itself needs no display.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
