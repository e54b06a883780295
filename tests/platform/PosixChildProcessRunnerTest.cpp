// SPDX-License-Identifier: GPL-3.0-or-later
#include "process/PosixChildProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace
{
const QString shell = QStringLiteral("/bin/sh");

ProcessOutcome sh(const QString &script, std::chrono::milliseconds timeout = 5s)
{
    PosixChildProcessRunner runner;
    return runner.run(shell, {QStringLiteral("-c"), script}, timeout);
}

int openDescriptorCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

// Alive and not yet a zombie.
bool isRunning(const QString &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) != "Z";
}
} // namespace

// Runs real children through a shell: what the now-playing bridge's caller relies on.
class PosixChildProcessRunnerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusIsTheExitCodeOr128PlusTheSignal_data();
    void statusIsTheExitCodeOr128PlusTheSignal();
    void keepsBothStreamsApartWithNothingOnStandardInput();
    void aMegabyteOfOutputArrivesWithinTheTimeOut();
    void outputPastItsBoundIsDroppedAndFlagged_data();
    void outputPastItsBoundIsDroppedAndFlagged();
    void aChildThatIgnoresTerminateIsKilled();
    void aChildThatEndsOnTerminateReportsTheSignal();
    void whatTheChildStartedEndsWithIt();
    void aLaunchThatFailsReports127_data();
    void aLaunchThatFailsReports127();
    void invalidUtf8ReadsAsEmpty();
    void theChildGetsNoDescriptorOfOursAndNoneLeaks();
};

void PosixChildProcessRunnerTest::statusIsTheExitCodeOr128PlusTheSignal_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("status");
    QTest::newRow("success") << "exit 0" << 0;
    QTest::newRow("failure") << "exit 3" << 3;
    QTest::newRow("largest code") << "exit 255" << 255;
    QTest::newRow("killed") << "kill -KILL $$" << 128 + SIGKILL;
    QTest::newRow("terminated") << "kill -TERM $$" << 128 + SIGTERM;
    // A signal we ignore is not ignored by the child.
    QTest::newRow("broken pipe") << "kill -PIPE $$" << 128 + SIGPIPE;
}

void PosixChildProcessRunnerTest::statusIsTheExitCodeOr128PlusTheSignal()
{
    QFETCH(QString, script);
    QFETCH(int, status);
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    const ProcessOutcome outcome = sh(script);
    std::signal(SIGPIPE, previous);
    QCOMPARE(outcome.status, status);
    QVERIFY(!outcome.timedOut);
}

void PosixChildProcessRunnerTest::keepsBothStreamsApartWithNothingOnStandardInput()
{
    // cat would wait for ever on an inherited terminal or pipe; /dev/null ends it at once.
    const ProcessOutcome outcome = sh(QStringLiteral("cat; printf 'out é'; printf 'err' >&2; exit 4"));
    QCOMPARE(outcome.status, 4);
    QCOMPARE(outcome.standardOutput, QStringLiteral("out é"));
    QCOMPARE(outcome.standardError, QStringLiteral("err"));
    QVERIFY(!outcome.timedOut);
}

void PosixChildProcessRunnerTest::aMegabyteOfOutputArrivesWithinTheTimeOut()
{
    // Far more than a pipe holds: read only after the child ended, it could never end.
    const ProcessOutcome outcome = sh(QStringLiteral("head -c 1048576 /dev/zero | tr '\\0' a; head -c 65536 /dev/zero | tr '\\0' b >&2"), 10s);
    QVERIFY(!outcome.timedOut);
    QCOMPARE(outcome.status, 0);
    QCOMPARE(outcome.standardOutput, QString(1048576, u'a'));
    QCOMPARE(outcome.standardError, QString(65536, u'b'));
    QVERIFY(!outcome.standardOutputOverflowed);
    QVERIFY(!outcome.standardErrorOverflowed);
}

void PosixChildProcessRunnerTest::outputPastItsBoundIsDroppedAndFlagged_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("outputOverflows");
    QTest::addColumn<bool>("errorOverflows");
    QTest::newRow("output one byte past 8 MiB") << "head -c 8388609 /dev/zero | tr '\\0' a; echo fine >&2" << true << false;
    QTest::newRow("error one byte past 64 KiB") << "echo fine; head -c 65537 /dev/zero | tr '\\0' a >&2" << false << true;
}

void PosixChildProcessRunnerTest::outputPastItsBoundIsDroppedAndFlagged()
{
    QFETCH(QString, script);
    QFETCH(bool, outputOverflows);
    QFETCH(bool, errorOverflows);
    const ProcessOutcome outcome = sh(script, 20s);
    // Read to its end all the same: the child is not stalled and exits as it would.
    QVERIFY(!outcome.timedOut);
    QCOMPARE(outcome.status, 0);
    QCOMPARE(outcome.standardOutputOverflowed, outputOverflows);
    QCOMPARE(outcome.standardErrorOverflowed, errorOverflows);
    QCOMPARE(outcome.standardOutput, outputOverflows ? QString() : QStringLiteral("fine\n"));
    QCOMPARE(outcome.standardError, errorOverflows ? QString() : QStringLiteral("fine\n"));
}

void PosixChildProcessRunnerTest::aChildThatIgnoresTerminateIsKilled()
{
    const ProcessOutcome outcome = sh(QStringLiteral("trap '' TERM; echo started; while :; do :; done"), 300ms);
    QVERIFY(outcome.timedOut);
    QCOMPARE(outcome.status, 128 + SIGKILL);
    // What it wrote before is kept.
    QCOMPARE(outcome.standardOutput, QStringLiteral("started\n"));
}

void PosixChildProcessRunnerTest::aChildThatEndsOnTerminateReportsTheSignal()
{
    const ProcessOutcome outcome = sh(QStringLiteral("exec sleep 30"), 200ms);
    QVERIFY(outcome.timedOut);
    QCOMPARE(outcome.status, 128 + SIGTERM);
}

void PosixChildProcessRunnerTest::whatTheChildStartedEndsWithIt()
{
    // The child ends at once, but its own child still holds the pipe and would keep us reading.
    const ProcessOutcome outcome = sh(QStringLiteral("sleep 30 & echo $!"), 300ms);
    QCOMPARE(outcome.status, 0);
    QVERIFY(!outcome.timedOut);
    const QString grandchild = outcome.standardOutput.trimmed();
    QVERIFY(!grandchild.isEmpty());
    QTRY_VERIFY(!isRunning(grandchild));
}

void PosixChildProcessRunnerTest::aLaunchThatFailsReports127_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing" << "No such file or directory";
    QTest::newRow("not executable") << "plain" << "Permission denied";
    QTest::newRow("a folder") << "folder" << "Permission denied";
    QTest::newRow("relative path") << "" << "relative is not an absolute path";
}

void PosixChildProcessRunnerTest::aLaunchThatFailsReports127()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write("#!/bin/sh\nexit 0\n");
    plain.close();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));

    PosixChildProcessRunner runner;
    const ProcessOutcome outcome = runner.run(name.isEmpty() ? QStringLiteral("relative") : dir.filePath(name), {}, 1s);
    QCOMPARE(outcome.status, 127);
    QCOMPARE(outcome.standardError, reason);
    QCOMPARE(outcome.standardOutput, QString());
    QVERIFY(!outcome.timedOut);
}

void PosixChildProcessRunnerTest::invalidUtf8ReadsAsEmpty()
{
    const ProcessOutcome outcome = sh(QStringLiteral("printf 'ok\\377'; printf '\\300\\200' >&2"));
    QCOMPARE(outcome.status, 0);
    QCOMPARE(outcome.standardOutput, QString());
    QCOMPARE(outcome.standardError, QString());
}

void PosixChildProcessRunnerTest::theChildGetsNoDescriptorOfOursAndNoneLeaks()
{
    // A descriptor opened without close-on-exec, as a library might.
    const int before = openDescriptorCount();
    const int stray = ::open("/dev/null", O_RDONLY);
    QVERIFY(stray > 2);
    // No pipe in the script: the shell would hold its ends while ls looks.
    const ProcessOutcome outcome = sh(QStringLiteral("ls /proc/$$/fd; readlink /proc/$$/fd/0"));
    ::close(stray);
    QCOMPARE(outcome.standardOutput, QStringLiteral("0\n1\n2\n/dev/null\n"));
    // The pipes and the child's handles are all closed again.
    QCOMPARE(openDescriptorCount(), before);
}

QTEST_GUILESS_MAIN(PosixChildProcessRunnerTest)
#include "PosixChildProcessRunnerTest.moc"
