// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeLoginItem.h"
#include "HostileFiles.h"
#include "LaunchAtLoginService.h"
#include "loginitem/DesktopExec.h"
#include "loginitem/XdgAutostartLoginItem.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <glib.h>

#include <memory>
#include <sys/stat.h>

using Status = LoginItem::Status;

namespace
{
// How a launcher that uses GLib reads an Exec line: the key file undoes the string escapes,
// "%%" becomes '%', and the shell-style splitter undoes the argument quoting.
QStringList argumentsAsGLibReadsThem(const QString &entryPath)
{
    // The smart pointer frees the key file on every return path. Each failure returns a marker
    // string in place of arguments, so a failed comparison shows which stage broke.
    std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> file(g_key_file_new(), &g_key_file_free);
    if (!g_key_file_load_from_file(file.get(), QFile::encodeName(entryPath).constData(), G_KEY_FILE_NONE, nullptr))
        return {QStringLiteral("<unreadable key file>")};
    // GLib hands over ownership of this string, so it has to be freed with g_free once its bytes
    // are copied.
    gchar *exec = g_key_file_get_string(file.get(), G_KEY_FILE_DESKTOP_GROUP, "Exec", nullptr);
    if (!exec)
        return {QStringLiteral("<no Exec>")};
    // QByteArray copies the text, which is why exec can be freed straight afterwards. Only "%%" is
    // treated: a field code such as %U would stay in the result as an argument.
    const QByteArray expanded = QByteArray(exec).replace("%%", "%");
    g_free(exec);
    gint argc = 0;
    gchar **argv = nullptr;
    // Fails on an unclosed quote or on a blank line. The vector is filled in only on success, so
    // the failure path has nothing to free.
    if (!g_shell_parse_argv(expanded.constData(), &argc, &argv, nullptr))
        return {QStringLiteral("<unparsable Exec>")};
    QStringList arguments;
    for (gint i = 0; i < argc; ++i)
        arguments.append(QString::fromUtf8(argv[i]));
    g_strfreev(argv);
    return arguments;
}

// Overwrites the file but does not create missing parent folders, so callers make those first. A
// failing QVERIFY returns from this helper only: the test is marked as failed, but its caller
// carries on. The file is closed on return, so the contents are on hand for the next read.
void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}
} // namespace

// Covers two layers: XdgAutostartLoginItem working on real files, and LaunchAtLoginService
// deciding when to call a login item. File tests each build their own temporary folder and pass it
// in as the autostart folder, so they do not touch the user's own entries. Most service tests use
// FakeLoginItem, which counts calls and can be told to refuse.
class LoginItemTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row puts characters into the path that some layer of an Exec line treats specially. A
    // slash inside a name simply adds a folder level.
    void registerStatusUnregisterRoundTrip_data()
    {
        QTest::addColumn<QString>("programName");
        QTest::newRow("plain") << QStringLiteral("tavikly");
        QTest::newRow("spaces") << QStringLiteral("My Apps/Tavik ly");
        QTest::newRow("quotes") << QStringLiteral("it's \"quoted\"/tavikly");
        QTest::newRow("shell characters") << QStringLiteral("a$HOME`id`;&|<>*?()#~/tavikly");
        QTest::newRow("backslashes") << QStringLiteral("back\\slash\\\\/\\\"tavikly\\");
        // Here %U must survive as plain text, not act as a field code, and an existing "%%" must
        // not shrink. Doubling every percent sign gives 100%%/%%U %%%%f, which the GLib reader
        // halves back to the original.
        QTest::newRow("percent") << QStringLiteral("100%/%U %%f/tavikly");
        // A raw newline would end the value in a key file, so it has to be written as an escape.
        QTest::newRow("tab and newline") << QStringLiteral("tab\there/new\nline/tavikly");
        QTest::newRow("leading space") << QStringLiteral(" lead/tavikly");
        QTest::newRow("non-ASCII") << QStringLiteral("Prögramme ✓/tavikly");
    }

    // Takes one entry through its whole life and reads the written Exec line with GLib instead of
    // the project's own parser, so a mistake shared by writer and parser cannot hide.
    void registerStatusUnregisterRoundTrip()
    {
        QFETCH(QString, programName);
        QTemporaryDir root;
        // The program is never created, so being registered must not depend on the executable
        // existing.
        const QString executable = root.path() + u'/' + programName;
        const QString autostart = root.path() + QStringLiteral("/config/autostart");
        XdgAutostartLoginItem item(executable, autostart);
        // The autostart folder and its parent do not exist yet. Asking for the status must cope
        // with that, and registering must create both.
        QCOMPARE(item.status(), Status::notRegistered);

        item.registerItem();
        QCOMPARE(item.status(), Status::enabled);
        QCOMPARE(item.entryPath(), autostart + QStringLiteral("/com.zelmor.Tavik.desktop"));
        QCOMPARE(argumentsAsGLibReadsThem(item.entryPath()), QStringList{executable});
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(item.entryPath()).constData(), &info), 0);
        // The mask removes the file type bits from st_mode, leaving the permissions: read and
        // write for the owner, nothing for others.
        QCOMPARE(info.st_mode & 0777, 0600u);
        // One atomic replacement leaves nothing else beside the entry.
        QCOMPARE(QDir(autostart).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("com.zelmor.Tavik.desktop")});

        item.unregisterItem();
        QCOMPARE(item.status(), Status::notRegistered);
        QVERIFY(!QFile::exists(item.entryPath()));
    }

    // The temporary path is unknown when the rows are built, so @EXE@ and @LINK@ stand in for it
    // until the test replaces them.
    void statusOfEntriesWrittenElsewhere_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<Status>("expected");
        const QByteArray head = "[Desktop Entry]\nType=Application\nName=Tavikly\n";
        QTest::newRow("unquoted with arguments") << head + "Exec=@EXE@ --background\n" << Status::enabled;
        QTest::newRow("field code") << head + "Exec=\"@EXE@\" %U\n" << Status::enabled;
        // Comparing path text would miss this one: the link has to be resolved to the file it
        // points to.
        QTest::newRow("through a symbolic link") << head + "Exec=@LINK@\n" << Status::enabled;
        QTest::newRow("explicitly shown") << head + "Exec=@EXE@\nHidden=false\nX-GNOME-Autostart-enabled=true\n" << Status::enabled;
        QTest::newRow("hidden") << head + "Exec=@EXE@\nHidden=true\n" << Status::notRegistered;
        QTest::newRow("switched off") << head + "Exec=@EXE@\nX-GNOME-Autostart-enabled=false\n" << Status::notRegistered;
        // Only the first word of Exec is the program. The path appearing later as an argument does
        // not count.
        QTest::newRow("another program") << head + "Exec=/usr/bin/true @EXE@\n" << Status::notRegistered;
        // The whole path must match; a program whose path merely begins the same way, such as
        // tavikly-old, is a different one.
        QTest::newRow("prefix of the path") << head + "Exec=@EXE@-old\n" << Status::notRegistered;
        QTest::newRow("open quote") << head + "Exec=\"@EXE@\n" << Status::notRegistered;
        QTest::newRow("no Exec") << head << Status::notRegistered;
        // The Exec line stands before any group header, so no desktop entry group exists to read
        // it from.
        QTest::newRow("not a key file") << QByteArray("Exec=@EXE@\n\x01garbage") << Status::notRegistered;
    }

    void statusOfEntriesWrittenElsewhere()
    {
        QFETCH(QByteArray, entry);
        QFETCH(Status, expected);
        QTemporaryDir root;
        const QString executable = root.path() + QStringLiteral("/bin/tavikly");
        QVERIFY(QDir().mkpath(root.path() + QStringLiteral("/bin")));
        // The file must really exist in this test, since the symbolic link row needs a target it
        // can be resolved to.
        writeFile(executable, "#!/bin/sh\n");
        QVERIFY(QFile::link(executable, root.path() + QStringLiteral("/tavikly-link")));
        QVERIFY(QDir().mkpath(root.path() + QStringLiteral("/autostart")));
        XdgAutostartLoginItem item(executable, root.path() + QStringLiteral("/autostart"));

        // The path is inserted as it is, without quoting, so the rows that leave it unquoted rely
        // on a temporary path free of spaces.
        entry.replace("@EXE@", executable.toUtf8()).replace("@LINK@", (root.path() + QStringLiteral("/tavikly-link")).toUtf8());
        writeFile(item.entryPath(), entry);
        QCOMPARE(item.status(), expected);
    }

    void hostileEntryReadsAsNotRegistered_data() { HostileFiles::addRows(); }

    // The text of the entry would count as enabled, so the outcome depends on what kind of file
    // holds it: a readable kind gives enabled, the others give notRegistered with a warning.
    void hostileEntryReadsAsNotRegistered()
    {
        QFETCH(HostileFiles::Kind, hostile);
        QTemporaryDir root;
        const QString executable = root.path() + QStringLiteral("/tavikly");
        writeFile(executable, "#!/bin/sh\n");
        XdgAutostartLoginItem item(executable, root.path() + QStringLiteral("/autostart"));
        QVERIFY(HostileFiles::make(hostile, item.entryPath(), "[Desktop Entry]\nType=Application\nExec=" + executable.toUtf8() + "\n"));
        const QString before = HostileFiles::snapshot(item.entryPath());
        // Has to be set up before status() runs. It also makes the test fail if the expected
        // warning never appears.
        if (!HostileFiles::isReadable(hostile))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot read .*: it (is|holds) ")));

        // Starts with a value that neither outcome expects, so a result that was never assigned
        // cannot pass.
        Status status = Status::notFound;
        {
            // The inner block limits the guard to the single status() call, so it is gone before
            // the comparisons run.
            HostileFiles::HangGuard guard(item.entryPath());
            status = item.status();
        }
        QCOMPARE(status, HostileFiles::isReadable(hostile) ? Status::enabled : Status::notRegistered);
        // Reading the status must leave whatever is at the path unchanged.
        QCOMPARE(HostileFiles::snapshot(item.entryPath()), before);
    }

    // A hidden entry already has the right Exec line, so registering must rewrite the file and not
    // stop because one exists.
    void registeringReplacesAHiddenEntry()
    {
        QTemporaryDir root;
        const QString executable = root.path() + QStringLiteral("/tavikly");
        XdgAutostartLoginItem item(executable, root.path());
        writeFile(item.entryPath(), "[Desktop Entry]\nType=Application\nName=Tavikly\nExec=" + executable.toUtf8() + "\nHidden=true\n");
        QCOMPARE(item.status(), Status::notRegistered);

        item.registerItem();
        QCOMPARE(item.status(), Status::enabled);
    }

    void failuresCarryADescription()
    {
        QTemporaryDir root;
        // A regular file sits where a parent folder is needed, so creating the autostart folder
        // below it has to fail.
        writeFile(root.path() + QStringLiteral("/file"), "not a folder");
        XdgAutostartLoginItem unwritable(root.path() + QStringLiteral("/tavikly"), root.path() + QStringLiteral("/file/autostart"));
        try {
            unwritable.registerItem();
            // Reached only if nothing was thrown; without it, a silent success would pass the
            // test.
            QFAIL("registering into a folder that cannot exist succeeded");
        } catch (const LoginItemError &error) {
            QVERIFY2(error.localizedDescription().startsWith(QStringLiteral("Tavikly could not be set to open at login: ")),
                     qPrintable(error.localizedDescription()));
        }

        // A folder where the entry should be cannot be removed as a file.
        XdgAutostartLoginItem blocked(root.path() + QStringLiteral("/tavikly"), root.path());
        // Creates a folder at the entry's own path with another folder inside, so it is not empty
        // and cannot be removed as an empty folder either.
        QVERIFY(QDir().mkpath(blocked.entryPath() + QStringLiteral("/inside")));
        try {
            blocked.unregisterItem();
            QFAIL("removing a folder in place of the entry succeeded");
        } catch (const LoginItemError &error) {
            QVERIFY2(error.localizedDescription().startsWith(QStringLiteral("Tavikly could not be removed from the programs that open at login: ")),
                     qPrintable(error.localizedDescription()));
        }
        QVERIFY(QFileInfo(blocked.entryPath()).isDir());

        // Removing an entry that is not there is no failure.
        XdgAutostartLoginItem absent(root.path() + QStringLiteral("/tavikly"), root.path() + QStringLiteral("/empty"));
        // There is nothing to compare: an exception escaping from this call would fail the test.
        absent.unregisterItem();
    }

    // Switching on registers in every status but enabled, and switching off removes only from
    // enabled. Awaiting approval therefore registers again when switched on, yet does nothing when
    // switched off.
    void setEnabledActsOnlyOnAChange_data()
    {
        QTest::addColumn<Status>("status");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("registrations");
        QTest::addColumn<int>("removals");
        QTest::newRow("on while enabled") << Status::enabled << true << 0 << 0;
        QTest::newRow("on while not registered") << Status::notRegistered << true << 1 << 0;
        QTest::newRow("on while awaiting approval") << Status::requiresApproval << true << 1 << 0;
        QTest::newRow("on while not found") << Status::notFound << true << 1 << 0;
        QTest::newRow("off while enabled") << Status::enabled << false << 0 << 1;
        QTest::newRow("off while awaiting approval") << Status::requiresApproval << false << 0 << 0;
        QTest::newRow("off while not registered") << Status::notRegistered << false << 0 << 0;
    }

    void setEnabledActsOnlyOnAChange()
    {
        QFETCH(Status, status);
        QFETCH(bool, enabled);
        QFETCH(int, registrations);
        QFETCH(int, removals);
        FakeLoginItem item;
        item.currentStatus = status;
        // Any call that should not happen fails loudly.
        item.registerFailure = registrations ? std::nullopt : std::optional<QString>(QStringLiteral("unexpected"));
        // A count of zero arms the fake with an error, so a call that should not happen throws as
        // well as being counted.
        item.unregisterFailure = removals ? std::nullopt : std::optional<QString>(QStringLiteral("unexpected"));
        LaunchAtLoginService service(item);

        service.setEnabled(enabled);
        QCOMPARE(item.registerCalls, registrations);
        QCOMPARE(item.unregisterCalls, removals);
        // For "off while enabled" this works out as false || (true && !1), which is false: after
        // one removal the service must report disabled.
        QCOMPARE(service.isEnabled(), enabled || (status == Status::enabled && !removals));
    }

    void refusedRegistrationThrowsItsErrorUnchanged()
    {
        FakeLoginItem item;
        item.registerFailure = QStringLiteral("The autostart folder is read-only.");
        LaunchAtLoginService service(item);
        try {
            service.setEnabled(true);
            QFAIL("a refused registration was reported as success");
        } catch (const LoginItemError &error) {
            // The service passes the item's message on without a prefix of its own, so the text
            // the user sees is whatever the item supplied.
            QCOMPARE(error.localizedDescription(), QStringLiteral("The autostart folder is read-only."));
        }
        // After a refusal the service must report the item's real state, not the state that was
        // asked for.
        QVERIFY(!service.isEnabled());
    }

    // Joins the service to the file-based item, with a space in the path so that the entry also
    // has to be quoted correctly to read back as enabled.
    void enablingThroughTheServiceWritesTheEntry()
    {
        QTemporaryDir root;
        XdgAutostartLoginItem item(root.path() + QStringLiteral("/with space/tavikly"), root.path() + QStringLiteral("/autostart"));
        LaunchAtLoginService service(item);
        service.setEnabled(true);
        QVERIFY(service.isEnabled());
        QVERIFY(QFile::exists(item.entryPath()));
        service.setEnabled(false);
        QVERIFY(!service.isEnabled());
        QVERIFY(!QFile::exists(item.entryPath()));
    }

    void readerUndoesTheWritersQuoting()
    {
        // Our own reader must agree with GLib's, or status would disagree with the desktop.
        const QString awkward = QStringLiteral("/opt/a \"b\" $c `d` \\e %f 50%");
        // The %f inside the quoted path must come back as text, while the bare %U added here must
        // be dropped, leaving exactly one argument.
        const QString exec = DesktopExec::quoteArgument(awkward) + QStringLiteral(" %U");
        QCOMPARE(DesktopExec::parseArguments(exec), std::optional<QStringList>(QStringList{awkward}));
    }
};

QTEST_GUILESS_MAIN(LoginItemTest)
#include "LoginItemTest.moc"
