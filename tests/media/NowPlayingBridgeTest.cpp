// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeProcessRunner.h"
#include "NowPlayingBridge.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace
{
// Starts from the fake's own printing outcome and sets only the error text and the timeout on top,
// so all other fields stay as that helper leaves them. The overflow flag has no parameter here;
// the one row that needs it sets it on the returned value.
ProcessOutcome outcome(int status, const QString &output, const QString &error = {}, bool timedOut = false)
{
    ProcessOutcome result = FakeProcessRunner::printing(output, status);
    result.standardError = error;
    result.timedOut = timedOut;
    return result;
}

// A folder holding an executable file named as the bridge; nothing ever runs it here.
bool placeBridge(const QString &folder)
{
    // The name comes from the constant the bridge itself searches by, so fixture and search cannot
    // drift apart. The literal name is checked only in eachOperationHasItsCommandLine.
    QFile file(QDir(folder).filePath(QLatin1String(NowPlayingBridge::executableName)));
    // The chain stops at the first step that fails and gives false. The write is compared with 0
    // because QFile reports an error as -1, which would count as true. WriteOwner has to stay,
    // since init opens the same file for writing again before each later row.
    return file.open(QIODevice::WriteOnly) && file.write("#!/bin/false\n") > 0
        && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
} // namespace

// Lets an outcome travel in a QVariant, which is how Qt Test moves a data column from the _data
// slot to QFETCH.
Q_DECLARE_METATYPE(ProcessOutcome)

// How one run of the bridge reads, from the runner's outcome alone.
class NowPlayingBridgeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void eachRunEndsInOneMessage_data();
    void eachRunEndsInOneMessage();
    void readsEveryKeyOfThePayload();
    void eachOperationHasItsCommandLine();
    void withoutTheBridgeNothingRuns_data();
    void withoutTheBridgeNothingRuns();

private:
    // Lives as long as the test object, so all rows share one folder and init writes the bridge
    // over the previous copy.
    QTemporaryDir m_dir;
    // Bridges work on this very object: tests set its fallback after making a bridge and read the
    // recorded runs from it afterwards.
    FakeProcessRunner m_runner;
};

// Qt Test calls this before each test function and again before each data row.
void NowPlayingBridgeTest::init()
{
    // A fresh runner drops the recorded runs and the fallback of the previous row. The count of
    // four runs and the check for no runs at all both depend on it.
    m_runner = FakeProcessRunner();
    QVERIFY(placeBridge(m_dir.path()));
}

void NowPlayingBridgeTest::eachRunEndsInOneMessage_data()
{
    // The message and hasPayload columns judge a fetch and sent judges a send, both from the same
    // outcome. They may differ: a run can print rubbish and still count as sent.
    QTest::addColumn<ProcessOutcome>("run");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("hasPayload");
    QTest::addColumn<bool>("sent");

    const QString payload = QStringLiteral(R"({"playing":true,"title":"Song"})");
    QTest::newRow("launch failed") << outcome(127, {}, QStringLiteral("No such file or directory"))
                                   << NowPlayingBridge::failedMessagePrefix + "No such file or directory" << false << false;
    // The timeout outranks a payload that would otherwise read well. The status is 0, so a send
    // with the same outcome still counts.
    QTest::newRow("timed out, whatever it printed") << outcome(0, payload, {}, true) << NowPlayingBridge::timedOutMessage
                                                    << false << true;
    // The reason is trimmed before it follows the prefix: the line break and two blanks in front
    // go, and so does the line break behind.
    QTest::newRow("failed with a reason") << outcome(1, {}, QStringLiteral("\n  cannot reach the session bus\n"))
                                          << NowPlayingBridge::failedMessagePrefix + "cannot reach the session bus" << false
                                          << false;
    // A non-zero status makes the printed payload worthless. The error text is blank once trimmed,
    // so there is no reason to show and the plain no-media message takes its place.
    QTest::newRow("failed in silence") << outcome(1, payload, QStringLiteral(" \n")) << NowPlayingBridge::noMediaMessage
                                       << false << false;
    QTest::newRow("killed") << outcome(137, {}) << NowPlayingBridge::noMediaMessage << false << false;
    // Silence with status 0 means that nothing is active, a different message from the silent
    // failures above.
    QTest::newRow("empty") << outcome(0, {}) << NowPlayingBridge::noActiveMediaMessage << false << true;
    QTest::newRow("null") << outcome(0, QStringLiteral("null")) << NowPlayingBridge::noActiveMediaMessage << false << true;
    QTest::newRow("null among blanks") << outcome(0, QStringLiteral("  \nnull\n\n")) << NowPlayingBridge::noActiveMediaMessage
                                       << false << true;
    // The keyword is matched by case. In capitals it is neither the keyword nor valid JSON, so the
    // answer is unreadable.
    QTest::newRow("NULL is no keyword") << outcome(0, QStringLiteral("NULL")) << NowPlayingBridge::unreadableMessage << false
                                        << true;
    QTest::newRow("object among line breaks") << outcome(0, "\n\n" + payload + "\n") << NowPlayingBridge::receivingMessage
                                              << true << true;
    // An empty title is enough, as the key only has to be there as text. Unknown keys, here a
    // number and an object, do not spoil the payload.
    QTest::newRow("extra keys") << outcome(0, QStringLiteral(R"({"playing":false,"title":"","rate":1,"x":{}})"))
                                << NowPlayingBridge::receivingMessage << true << true;
    // Null is accepted for an optional key, while a value of the wrong type, such as the artist 5
    // further down, rejects the whole payload.
    QTest::newRow("null for an optional key") << outcome(0, QStringLiteral(R"({"playing":false,"title":"T","artist":null})"))
                                              << NowPlayingBridge::receivingMessage << true << true;
    QTest::newRow("no title") << outcome(0, QStringLiteral(R"({"playing":true})")) << NowPlayingBridge::unreadableMessage
                              << false << true;
    QTest::newRow("no playing") << outcome(0, QStringLiteral(R"({"title":"T"})")) << NowPlayingBridge::unreadableMessage
                                << false << true;
    // Types are not converted: the text "true" does not pass for a boolean, nor the text "3" for a
    // duration.
    QTest::newRow("playing as text") << outcome(0, QStringLiteral(R"({"playing":"true","title":"T"})"))
                                     << NowPlayingBridge::unreadableMessage << false << true;
    QTest::newRow("artist as a number") << outcome(0, QStringLiteral(R"({"playing":true,"title":"T","artist":5})"))
                                        << NowPlayingBridge::unreadableMessage << false << true;
    // A process id has to be a whole number; 1.5 is not rounded to fit, it rejects the payload.
    QTest::newRow("fractional process id")
        << outcome(0, QStringLiteral(R"({"playing":true,"title":"T","processIdentifier":1.5})"))
        << NowPlayingBridge::unreadableMessage << false << true;
    QTest::newRow("duration as text") << outcome(0, QStringLiteral(R"({"playing":true,"title":"T","duration":"3"})"))
                                      << NowPlayingBridge::unreadableMessage << false << true;
    QTest::newRow("a list") << outcome(0, QStringLiteral("[1]")) << NowPlayingBridge::unreadableMessage << false << true;
    QTest::newRow("cut off") << outcome(0, QStringLiteral(R"({"playing":true,"title":"T)"))
                             << NowPlayingBridge::unreadableMessage << false << true;
    // The output is empty and the status 0, which alone would read as no active media. The flag
    // has to be looked at first for the result to be unreadable.
    ProcessOutcome overflowed = outcome(0, {});
    overflowed.standardOutputOverflowed = true;
    QTest::newRow("output past its bound") << overflowed << NowPlayingBridge::unreadableMessage << false << true;
}

void NowPlayingBridgeTest::eachRunEndsInOneMessage()
{
    QFETCH(ProcessOutcome, run);
    QFETCH(QString, message);
    QFETCH(bool, hasPayload);
    QFETCH(bool, sent);

    NowPlayingBridge bridge(m_runner, m_dir.path());
    m_runner.fallback = run;
    // Asking with or without artwork changes the command line and the time allowed, never how the
    // outcome reads.
    for (const bool artwork : {false, true}) {
        const NowPlayingBridge::FetchResult result = bridge.fetch(artwork);
        QCOMPARE(result.message, message);
        QCOMPARE(result.payload.has_value(), hasPayload);
    }
    // A send looks at the status alone.
    QCOMPARE(bridge.send(2), sent);
}

void NowPlayingBridgeTest::readsEveryKeyOfThePayload()
{
    NowPlayingBridge bridge(m_runner, m_dir.path());
    // The line breaks inside the raw string fall between keys, where JSON allows blanks. The
    // elapsed time is a whole number here and the duration a fraction; both have to be read as
    // numbers.
    m_runner.fallback = outcome(0, QStringLiteral(R"({"processIdentifier":4242,"bundleIdentifier":"org.example.Player.desktop",
        "parentApplicationBundleIdentifier":"org.example.Parent.desktop","playing":false,"title":"Só","artist":"A, B",
        "album":"Al","duration":215.5,"elapsedTime":12,"artworkData":"iVBORw=="})"));
    const NowPlayingBridge::FetchResult result = bridge.fetch(true);
    // Has to come before the payload is dereferenced below.
    QVERIFY(result.payload);
    NowPlayingPayload expected;
    expected.processIdentifier = 4242;
    expected.bundleIdentifier = QStringLiteral("org.example.Player.desktop");
    expected.parentApplicationBundleIdentifier = QStringLiteral("org.example.Parent.desktop");
    expected.playing = false;
    expected.title = QStringLiteral("Só");
    expected.artist = QStringLiteral("A, B");
    expected.album = QStringLiteral("Al");
    expected.duration = 215.5;
    expected.elapsedTime = 12;
    expected.artworkData = QStringLiteral("iVBORw==");
    QVERIFY(*result.payload == expected);
}

void NowPlayingBridgeTest::eachOperationHasItsCommandLine()
{
    NowPlayingBridge bridge(m_runner, m_dir.path());
    (void)bridge.fetch(true);
    (void)bridge.fetch(false);
    bridge.send(2);
    bridge.send(5);
    // Spelled out instead of taken from the constant, so that a changed executable name fails
    // here.
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("tavik-nowplaying-bridge"));
    // Checked before the loop, since at() asserts on an index past the end.
    QCOMPARE(m_runner.runs.size(), 4);
    // In the order of the calls above. Fetching artwork is allowed 1200 ms against 450 ms without
    // it, and a send passes its number as text.
    const QList<std::pair<QStringList, std::chrono::milliseconds>> expected{
        {{"get", "--now"}, 1200ms},
        {{"get", "--now", "--no-artwork"}, 450ms},
        {{"send", "2"}, 800ms},
        {{"send", "5"}, 800ms},
    };
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(m_runner.runs.at(i).executable, path);
        QCOMPARE(m_runner.runs.at(i).arguments, expected.at(i).first);
        QCOMPARE(m_runner.runs.at(i).timeout, expected.at(i).second);
    }
}

void NowPlayingBridgeTest::withoutTheBridgeNothingRuns_data()
{
    // An empty folder and "." go to the bridge as they are. Any other name is created below a
    // fresh temporary folder, and setup tells what is put there under the bridge's name.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("setup");
    QTest::newRow("no folder") << QString() << "";
    QTest::newRow("relative folder") << "." << "";
    QTest::newRow("missing") << "empty" << "";
    QTest::newRow("not executable") << "plain" << "file";
    // Folders normally carry the execute bit, so a test of permissions alone would take this one
    // for the bridge.
    QTest::newRow("a folder of its name") << "folder" << "folder";
}

void NowPlayingBridgeTest::withoutTheBridgeNothingRuns()
{
    QFETCH(QString, folder);
    QFETCH(QString, setup);
    QTemporaryDir dir;
    QString where = folder;
    if (!folder.isEmpty() && folder != QLatin1String(".")) {
        where = dir.filePath(folder);
        // The folder is made for the "missing" row too; what is missing there is the bridge inside
        // it.
        QVERIFY(QDir().mkpath(where));
        const QString path = QDir(where).filePath(QLatin1String(NowPlayingBridge::executableName));
        if (setup == QLatin1String("file")) {
            // A newly created file has no execute bit, which is all that sets it apart from the
            // one placeBridge makes.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (setup == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        }
    }
    // Even with the bridge in the working folder: only where the application lies counts.
    const QString previous = QDir::currentPath();
    // init has put an executable bridge in this folder, so an empty or relative path resolved
    // against the working folder would find it.
    QDir::setCurrent(m_dir.path());
    NowPlayingBridge bridge(m_runner, where);
    QVERIFY(!bridge.locate());
    const NowPlayingBridge::FetchResult result = bridge.fetch(false);
    QCOMPARE(result.message, NowPlayingBridge::notBundledMessage);
    QVERIFY(!result.payload);
    QVERIFY(!bridge.send(2));
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(previous);
    // Neither the fetch nor the send may reach the runner; both have to give up once the bridge is
    // not located.
    QVERIFY(m_runner.runs.isEmpty());
}

QTEST_GUILESS_MAIN(NowPlayingBridgeTest)
#include "NowPlayingBridgeTest.moc"
