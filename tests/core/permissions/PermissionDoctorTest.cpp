// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostileFiles.h"
#include "InstallFingerprint.h"

#include "defaults/JsonFileDefaults.h"
#include "xcb/XcbReply.h"
#include "xcb/XcbWindows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// Starts the built tavikly binary with --permission-doctor and checks its exit code, both output
// streams and the JSON report, so the command is tested from outside. Each case prepares a Doctor,
// a temporary home with its own environment, and reads the outcome through parse() and
// keysInOrder(). Files and variables must be in place before the process starts, because the child
// receives its environment at that moment. All cases but the last use Doctor::run(); the last
// drives the process itself, as it has to watch the X server while the binary is alive.
Q_DECLARE_METATYPE(QProcessEnvironment)

namespace
{
struct Run {
    // Stays -1 when the process did not start, crashed or outlived the wait. The cases expect 0, 1
    // or a value above 0, so -1 fails each of them.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The real binary, as a user or a support script starts it, in a home of the test's own.
class Doctor
{
public:
    // Removed with its contents when the Doctor goes out of scope, so settings and reports of one
    // case never reach the next.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    Doctor()
    {
        environment.insert(QStringLiteral("HOME"), home.path());
        // Set as well as HOME, because an XDG_CONFIG_HOME inherited from the session would
        // otherwise lead the binary to the user's real settings.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        // A platform plugin chosen for the test run itself must not be inherited by the child.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    }

    // Has to match the place where the binary looks for its settings. If the two drifted apart,
    // planted marks would not show, and the check that no defaults file appeared would pass
    // without proving anything.
    [[nodiscard]] QString defaultsPath() const
    {
        return home.filePath(QStringLiteral("config/com.zelmor.Tavik/defaults.json"));
    }

    // Blocks until the process ends, for a minute at most. QProcess keeps collecting both streams
    // during the wait, so they can be read afterwards in one piece.
    Run run(const QStringList &arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TAVIKLY_BINARY), arguments);
        Run result;
        // A crash is caught here too, since exitCode() is not valid after one. On a timeout,
        // leaving the function destroys the QProcess, which kills the child.
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return result;
        result.exitCode = process.exitCode();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }
};

// Invalid JSON only warns here and yields an empty object; the test then fails in the caller,
// where an expected key is missing.
QJsonObject parse(const QByteArray &data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("not JSON: %s", qPrintable(error.errorString()));
    return document.object();
}

// Whether \a keys appear in \a text in this order, each as a JSON key.
bool keysInOrder(const QByteArray &text, const QStringList &keys, qsizetype from = 0)
{
    for (const QString &key : keys) {
        // The quotes and the colon are part of the search, so a key does not match inside a longer
        // key or as a plain string value.
        const qsizetype at = text.indexOf('"' + key.toUtf8() + "\":", from);
        if (at < 0)
            return false;
        // The next search starts at this match and not behind it, which is enough because the keys
        // of one list differ.
        from = at;
    }
    return true;
}
} // namespace

// `tavikly --permission-doctor [path]` run as a process.
class PermissionDoctorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesToStandardOutput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("last argument") << QStringList{QStringLiteral("--permission-doctor")};
        QTest::newRow("next begins with a dash") << QStringList{QStringLiteral("--permission-doctor"), QStringLiteral("--skip-onboarding")};
        QTest::newRow("after other options") << QStringList{QStringLiteral("--skip-onboarding"), QStringLiteral("--permission-doctor")};
    }

    void writesToStandardOutput()
    {
        QFETCH(QStringList, arguments);
        Doctor doctor;
        // The child inherits the current directory of the test. A report wrongly written to a file
        // named after the next option would therefore land where the relative path in the last
        // check looks.
        const Run run = doctor.run(arguments);
        QCOMPARE(run.exitCode, 0);
        // On standard output a newline follows the closing brace; a report written to a file is
        // expected to end with the brace itself, as writesTheFileOnly checks.
        QVERIFY2(run.out.endsWith("}\n") && !run.out.endsWith("\n\n"), run.out.right(20).constData());
        QVERIFY(parse(run.out).contains(QStringLiteral("permissions")));
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        // The option that looked like a path was not taken for one.
        QVERIFY(!QFileInfo::exists(QStringLiteral("--skip-onboarding")));
    }

    void writesTheFileOnly()
    {
        Doctor doctor;
        const QString first = doctor.home.filePath(QStringLiteral("report.json"));
        const QString second = doctor.home.filePath(QStringLiteral("second.json"));
        QFile stale(first);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        // Meant to be longer than the report. If the old file were overwritten without being
        // truncated, a tail of x would remain and the check for a closing brace would fail.
        stale.write(QByteArray(10000, 'x'));
        stale.close();

        // Given twice, the argument after the first option decides.
        const Run run = doctor.run({QStringLiteral("--permission-doctor"), first, QStringLiteral("--permission-doctor"), second});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.isEmpty());
        QVERIFY(!QFileInfo::exists(second));
        QFile report(first);
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QByteArray data = report.readAll();
        QVERIFY(data.endsWith('}'));
        QVERIFY(parse(data).contains(QStringLiteral("installFingerprint")));
    }

    // The report is checked twice, parsed and as text. QJsonObject sorts its keys by itself, so
    // keys() proves which keys exist but says nothing about their order in the output.
    void reportContents()
    {
        Doctor doctor;
        {
            // A mark another install left: the report shows its presence all the same. (State
            // reads leave the camera's mark alone; others go once their permission reads granted.)
            JsonFileDefaults defaults(doctor.defaultsPath());
            // This fingerprint differs from the one the binary computes for itself, so a marker
            // shown only for a matching install would come out false below.
            defaults.setString(InstallFingerprint::storageKey, QStringLiteral("other|id|/elsewhere"));
            defaults.setBoolean(InstallFingerprint::requestMarkKey(PermissionKind::camera), true);
        }
        const Run run = doctor.run({QStringLiteral("--permission-doctor")});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject report = parse(run.out);

        // The folder of the binary with symbolic links resolved: for a link /a/tavikly to
        // /b/bin/tavikly it is /b/bin. The same folder is expected as the last part of the
        // fingerprint.
        const QString folder = QFileInfo(QStringLiteral(TAVIKLY_BINARY)).canonicalPath();
        QCOMPARE(report.keys(), (QStringList{QStringLiteral("bundleID"), QStringLiteral("bundlePath"), QStringLiteral("installFingerprint"),
                                              QStringLiteral("permissions"), QStringLiteral("translocated")}));
        QCOMPARE(report.value(QStringLiteral("bundleID")).toString(), QStringLiteral("com.zelmor.Tavik"));
        QCOMPARE(report.value(QStringLiteral("bundlePath")).toString(), folder);
        QCOMPARE(report.value(QStringLiteral("installFingerprint")).toString(), QStringLiteral("unknown-team|unknown-signing-id|") + folder);
        // Compared as a QJsonValue because toBool() would turn a missing value into false and let
        // it pass.
        QCOMPARE(report.value(QStringLiteral("translocated")), QJsonValue(false));

        const QJsonObject permissions = report.value(QStringLiteral("permissions")).toObject();
        QCOMPARE(permissions.keys(), (QStringList{QStringLiteral("accessibility"), QStringLiteral("calendar"), QStringLiteral("camera"),
                                                   QStringLiteral("inputMonitoring"), QStringLiteral("screenRecording")}));
        for (auto it = permissions.begin(); it != permissions.end(); ++it) {
            const QJsonObject entry = it.value().toObject();
            QCOMPARE(entry.keys(), (QStringList{QStringLiteral("canPrompt"), QStringLiteral("marker"), QStringLiteral("state")}));
            QVERIFY(entry.value(QStringLiteral("canPrompt")).isBool());
            QCOMPARE(entry.value(QStringLiteral("marker")).toBool(), it.key() == QLatin1String("camera"));
        }

        // Sorted in the text too, at both levels.
        QVERIFY(keysInOrder(run.out, {QStringLiteral("bundleID"), QStringLiteral("bundlePath"), QStringLiteral("installFingerprint"),
                                      QStringLiteral("permissions"), QStringLiteral("translocated")}));
        // The entry keys repeat for every permission, so the search begins at the camera's entry
        // and not at the first one in the text.
        const qsizetype camera = run.out.indexOf("\"camera\":");
        QVERIFY(keysInOrder(run.out, {QStringLiteral("canPrompt"), QStringLiteral("marker"), QStringLiteral("state")}, camera));
        QVERIFY(keysInOrder(run.out, {QStringLiteral("accessibility"), QStringLiteral("calendar"), QStringLiteral("camera"),
                                      QStringLiteral("inputMonitoring"), QStringLiteral("screenRecording")}));
    }

    void unwritableReportFailsLoudly()
    {
        Doctor doctor;
        // A path under a regular file cannot be written, not even by root.
        QFile blocker(doctor.home.filePath(QStringLiteral("plain-file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString path = doctor.home.filePath(QStringLiteral("plain-file/report.json"));

        const Run run = doctor.run({QStringLiteral("--permission-doctor"), path});
        // Above zero and not just nonzero, because -1 from run() would mean a hang or a crash and
        // not a reported failure.
        QVERIFY(run.exitCode > 0);
        QVERIFY(run.out.isEmpty());
        // One newline in all, and that at the end, means the error is exactly one line.
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY(run.err.endsWith('\n'));
        QVERIFY2(run.err.contains(path.toUtf8()), run.err.constData());
    }

    void outputThatIsNoRegularFileIsRefused_data()
    {
        // Opening a FIFO for writing normally blocks until a reader comes, and a device would
        // swallow the report while looking like success. The link row expects the same words as
        // the FIFO itself, so the link has to be followed before the type is judged.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("FIFO nobody reads") << "fifo" << QByteArray("it is a FIFO, not a regular file");
        QTest::newRow("link to a FIFO") << "fifo link" << QByteArray("it is a FIFO, not a regular file");
        QTest::newRow("/dev/null") << "device" << QByteArray("it is a character device, not a regular file");
    }

    void outputThatIsNoRegularFileIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, reason);
        Doctor doctor;
        QString path = doctor.home.filePath(QStringLiteral("report.json"));
        if (kind == QLatin1String("device"))
            path = QStringLiteral("/dev/null");
        else
            QVERIFY(HostileFiles::make(kind == QLatin1String("fifo") ? HostileFiles::Kind::fifo : HostileFiles::Kind::fifoLink, path));

        // Run ends the process after a minute and then reports -1: a hang fails here.
        const Run run = doctor.run({QStringLiteral("--permission-doctor"), path});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(run.err, "tavikly: cannot write the permission report to " + path.toUtf8() + ": " + reason + '\n');
    }

    void settingsAreReadAsTheyAre_data()
    {
        HostileFiles::addRows();
        // The kind only fills the column here. The test recognises this row by its tag and writes
        // the file itself.
        QTest::newRow("damaged JSON") << HostileFiles::Kind::regularLink;
    }

    void settingsAreReadAsTheyAre()
    {
        QFETCH(HostileFiles::Kind, hostile);
        const bool damaged = QByteArray(QTest::currentDataTag()) == "damaged JSON";
        Doctor doctor;
        const QString path = doctor.defaultsPath();
        if (damaged) {
            // Opening a QFile for writing does not create missing folders, and the settings folder
            // does not exist in a new home.
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The text breaks off with both objects still open. The QFile closes at the end of
            // this block, so the bytes are on disk before the snapshot.
            file.write("{\"format\": \"com.zelmor.Tavik.defaults\", \"values\": {");
        } else {
            // A mark the report shows when the settings can be read.
            JsonFileDefaults defaults(doctor.home.filePath(QStringLiteral("source.json")));
            // JsonFileDefaults writes valid settings to a side file, and their bytes are then
            // handed to the hostile path. A readable kind thus carries a real mark, which shows
            // whether the binary got through to the content.
            defaults.setBoolean(InstallFingerprint::requestMarkKey(PermissionKind::camera), true);
            QFile source(defaults.path());
            QVERIFY(source.open(QIODevice::ReadOnly));
            QVERIFY(HostileFiles::make(hostile, path, source.readAll()));
        }
        const QString before = HostileFiles::snapshot(path);

        // Neither a crash nor a hang: the report comes out, and the file stays as it was.
        const Run run = doctor.run({QStringLiteral("--permission-doctor")});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject camera = parse(run.out).value(QStringLiteral("permissions")).toObject().value(QStringLiteral("camera")).toObject();
        QCOMPARE(camera.value(QStringLiteral("marker")).toBool(), !damaged && HostileFiles::isReadable(hostile));
        QCOMPARE(HostileFiles::snapshot(path), before);
        if (!HostileFiles::isReadable(hostile) || damaged)
            QVERIFY2(run.err.contains("Settings file " + path.toUtf8()), run.err.constData());
    }

    void withoutDisplayTheX11PermissionsAreUnavailable()
    {
        Doctor doctor;
        doctor.environment.remove(QStringLiteral("DISPLAY"));
        doctor.environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        const Run run = doctor.run({QStringLiteral("--permission-doctor")});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject permissions = parse(run.out).value(QStringLiteral("permissions")).toObject();
        for (const char *kind : {"accessibility", "screenRecording", "inputMonitoring"}) {
            const QJsonObject entry = permissions.value(QLatin1String(kind)).toObject();
            // A missing entry would read as an empty string and fail here as well.
            QCOMPARE(entry.value(QStringLiteral("state")).toString(), QStringLiteral("unavailable"));
            QCOMPARE(entry.value(QStringLiteral("canPrompt")), QJsonValue(false));
        }
        // Reading states wrote nothing: no defaults file appeared.
        QVERIFY(!QFileInfo::exists(doctor.defaultsPath()));
    }

    void onTheSessionDisplayWithoutAWindow()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("needs the session's X server and window manager, so it runs only inside scripts/test-session");
        // Watch the root for any window being made while the doctor runs.
        int screenNumber = 0;
        // xcb_connect returns an object even when connecting fails, so the error check decides,
        // not a null test, and the object needs xcb_disconnect either way.
        std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, &screenNumber), &xcb_disconnect);
        QVERIFY(!xcb_connection_has_error(connection.get()));
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
        // The iterator only moves forward, one screen a step: for a display ending in .1 it takes
        // one step from screen 0.
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&screens);
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        // The checked request waits for the server's verdict, so the event selection is in force
        // before the doctor starts.
        QVERIFY(!xcb_request_check(connection.get(),
                                   xcb_change_window_attributes_checked(connection.get(), screens.data->root, XCB_CW_EVENT_MASK, &mask)));

        // Other tests may make windows on the display meanwhile: a window counts when its client
        // is the doctor, asked as it is made, or when its client has gone by then (which the
        // doctor may have, the others hardly).
        Doctor doctor;
        // Doctor::run() would block until the exit and leave the events unread, so the process is
        // driven here.
        QProcess process;
        process.setProcessEnvironment(doctor.environment);
        process.start(QStringLiteral(TAVIKLY_BINARY), {QStringLiteral("--permission-doctor")});
        QVERIFY(process.waitForStarted());
        // Read while the process is known to have started, as processId() returns 0 once it has
        // ended.
        const qint64 pid = process.processId();
        QStringList doctorsWindows;
        const auto takeEvents = [&] {
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection.get())) {
                // The top bit marks events sent by another client and is masked off before
                // comparing the type.
                if ((event->response_type & 0x7f) == XCB_CREATE_NOTIFY) {
                    const xcb_window_t window = reinterpret_cast<xcb_create_notify_event_t *>(event)->window;
                    const auto reply = Xcb::adopt(xcb_res_query_client_ids_reply(connection.get(), Xcb::requestClientPid(connection.get(), window), nullptr));
                    const qint32 owner = reply ? Xcb::clientPid(reply.get()) : 0;
                    if (owner == 0 || owner == pid)
                        doctorsWindows << QString::number(window, 16);
                }
                std::free(event);
            }
        };
        // Short waits keep each question about a window's owner close to the moment the window was
        // made.
        while (!process.waitForFinished(5))
            takeEvents();
        // The reply itself does not matter. The server answers in order, so once it is here, the
        // events for windows made earlier have arrived too, and the last takeEvents() sees them.
        std::free(xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()), nullptr));
        takeEvents();
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(doctorsWindows, QStringList());
        const Run run{process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};

        const QJsonObject permissions = parse(run.out).value(QStringLiteral("permissions")).toObject();
        for (const char *kind : {"accessibility", "screenRecording", "inputMonitoring"})
            QCOMPARE(permissions.value(QLatin1String(kind)).toObject().value(QStringLiteral("state")).toString(), QStringLiteral("granted"));
    }
};

QTEST_GUILESS_MAIN(PermissionDoctorTest)
#include "PermissionDoctorTest.moc"
