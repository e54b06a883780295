// SPDX-License-Identifier: GPL-3.0-or-later
#include "ManualScheduler.h"
#include "ScriptedWindowManager.h"
#include "TavikErrorTesting.h"
#include "WorkspaceService.h"
#include "X11Fixture.h"

#include "WorkspacesPackage.h"
#include "PackageStore.h"
#include "objectstore/ModelContext.h"
#include "workspace/X11SystemWorkspace.h"
#include "xcb/XcbDisplay.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>

namespace
{
void writeFile(const QString &path, const QByteArray &contents, QFile::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(contents);
    file.close();
    if (permissions)
        QVERIFY(file.setPermissions(permissions));
}

WorkspaceEntry entry(WorkspaceEntryKind kind, const QString &value)
{
    return {QUuid::createUuid(), kind, QStringLiteral("Entry"), value, std::nullopt};
}

const QString termTitle = QStringLiteral("Tavik workspace term");
} // namespace

// Opening entries on the real desktop: GIO's launcher and default handlers over private desktop
// entries and a private mimeapps.list, an xterm under openbox, activation through the window manager.
class WorkspaceOpeningX11Test : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QString m_record;
    std::unique_ptr<X11Fixture> m_x11;
    std::unique_ptr<X11SystemWorkspace> m_system;
    ScriptedWindowManager m_windowManager;
    ManualScheduler m_scheduler;
    std::unique_ptr<WorkspaceService> m_service;

    QStringList recorded() const
    {
        QFile file(m_record);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QList<xcb_window_t> windowsTitled(const QString &title) const
    {
        QList<xcb_window_t> windows;
        for (const xcb_window_t window : m_x11->clientList()) {
            if (m_x11->title(window) == title)
                windows.append(window);
        }
        return windows;
    }

    std::optional<pid_t> pidOf(xcb_window_t window) const
    {
        xcb_connection_t *c = m_x11->connection();
        const auto cookie = xcb_get_property(c, 0, window, m_x11->atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(c, cookie, nullptr), &std::free);
        if (!reply || xcb_get_property_value_length(reply.get()) != 4)
            return std::nullopt;
        return pid_t(*static_cast<const uint32_t *>(xcb_get_property_value(reply.get())));
    }

    void openFails(const WorkspaceEntry &entry, const QString &message)
    {
        const auto error = errorOf([&] { m_service->openEntry(entry); });
        QVERIFY2(error, "opened");
        QCOMPARE(*error, TavikError::workspaceFailure(message));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("opens windows, so it runs only inside scripts/test-session");
        QVERIFY(m_home.isValid());
        // GIO reads these once, at its first use: they are set before anything asks it.
        const QString data = m_home.filePath("data");
        const QString config = m_home.filePath("config");
        const QString system = m_home.filePath("system");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(system));
        // The system's type database, but none of the system's applications or defaults.
        QVERIFY(QDir().mkpath(system));
        QVERIFY(QFile::link(QStringLiteral("/usr/share/mime"), system + QStringLiteral("/mime")));

        m_record = m_home.filePath("record.txt");
        const QString recorder = m_home.filePath("recorder.sh");
        writeFile(recorder, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + QFile::encodeName(m_record) + "'\n",
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString applications = data + QStringLiteral("/applications");
        writeFile(applications + QStringLiteral("/org.tavik.Recorder.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\nExec=" + QFile::encodeName(recorder)
                      + " %u\nMimeType=x-scheme-handler/https;text/plain;inode/directory;\n");
        writeFile(config + QStringLiteral("/mimeapps.list"),
                  "[Default Applications]\nx-scheme-handler/https=org.tavik.Recorder.desktop\n"
                  "text/plain=org.tavik.Recorder.desktop\ninode/directory=org.tavik.Recorder.desktop\n");
        writeFile(applications + QStringLiteral("/org.tavik.Term.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Term\nStartupWMClass=TavikWorkspaceTerm\n"
                  "Exec=xterm -class TavikWorkspaceTerm -T \"" + termTitle.toUtf8() + "\"\n");

        m_x11 = std::make_unique<X11Fixture>();
        QVERIFY(m_x11->isConnected());
        m_system = std::make_unique<X11SystemWorkspace>(XcbDisplay());
        m_service = std::make_unique<WorkspaceService>(std::make_unique<ModelContext>(packageStore<WorkspacesPackage>(true)), m_windowManager,
                                                       *m_system, m_scheduler);
    }

    void cleanupTestCase()
    {
        if (m_x11) {
            for (const xcb_window_t window : windowsTitled(termTitle)) {
                if (const auto pid = pidOf(window))
                    ::kill(*pid, SIGTERM);
            }
        }
        m_service.reset();
        m_system.reset();
        m_x11.reset();
    }

    void theDefaultHandlerReceivesEachURI()
    {
        const QString file = m_home.filePath("notes.txt");
        const QString folder = m_home.filePath("Projects");
        writeFile(file, "notes\n");
        QVERIFY(QDir().mkpath(folder));

        m_service->openEntry(entry(WorkspaceEntryKind::website, QStringLiteral("https://example.com/start?x=1")));
        m_service->openEntry(entry(WorkspaceEntryKind::file, file));
        m_service->openEntry(entry(WorkspaceEntryKind::folder, folder));

        const QStringList expected{QStringLiteral("https://example.com/start?x=1"), QUrl::fromLocalFile(file).toString(),
                                   QUrl::fromLocalFile(folder).toString()};
        // Each handler runs on its own, so they may finish in any order.
        QVERIFY2(X11Fixture::waitFor([&] { return recorded().size() >= 3; }), qPrintable(recorded().join(u' ')));
        // GIO hands a local file to a %u handler as its path.
        QStringList got;
        for (const QString &line : recorded())
            got.append(line.startsWith(u'/') ? QUrl::fromLocalFile(line).toString() : line);
        got.sort();
        QStringList sorted = expected;
        sorted.sort();
        QCOMPARE(got, sorted);
    }

    void anApplicationStartsThenComesForward()
    {
        const WorkspaceEntry term = entry(WorkspaceEntryKind::application, QStringLiteral("org.tavik.Term.desktop"));
        QVERIFY(windowsTitled(termTitle).isEmpty());

        m_service->openEntry(term);
        xcb_window_t window = XCB_WINDOW_NONE;
        QVERIFY(X11Fixture::waitFor([&] {
            const auto windows = windowsTitled(termTitle);
            window = windows.isEmpty() ? xcb_window_t(XCB_WINDOW_NONE) : windows.first();
            return window != XCB_WINDOW_NONE && m_x11->isViewable(window);
        }));

        // Another window takes the focus; opening the entry again brings the running one back.
        X11Fixture::TestClientOptions other;
        other.title = QStringLiteral("Workspace other window");
        other.className = QStringLiteral("TavikWorkspaceOther");
        const xcb_window_t front = m_x11->startTestClient(other);
        QVERIFY(front);
        QVERIFY(X11Fixture::waitFor([&] { return m_x11->activeWindow() == front; }));

        m_service->openEntry(term);
        QVERIFY(X11Fixture::waitFor([&] { return m_x11->activeWindow() == window; }));
        m_x11->sync();
        QCOMPARE(windowsTitled(termTitle), QList<xcb_window_t>{window});
    }

    void failuresStartNothing_data()
    {
        QTest::addColumn<int>("kindIndex");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("uninstalled id") << int(WorkspaceEntryKind::application) << QStringLiteral("org.tavik.Missing.desktop")
                                        << QStringLiteral("Application is not installed.");
        QTest::newRow("path out of the folder") << int(WorkspaceEntryKind::application) << QStringLiteral("../x.desktop")
                                                << QStringLiteral("Application is not installed.");
        QTest::newRow("file type without a handler") << int(WorkspaceEntryKind::file) << QStringLiteral("picture.png")
                                                     << QStringLiteral("No application is set to open picture.png.");
        QTest::newRow("scheme without a handler") << int(WorkspaceEntryKind::website) << QStringLiteral("http://example.com")
                                                  << QStringLiteral("Website could not be opened.");
    }

    void failuresStartNothing()
    {
        QFETCH(int, kindIndex);
        QFETCH(QString, value);
        QFETCH(QString, message);
        // Entries that would start something, were the checks not there.
        writeFile(m_home.filePath("x.desktop"), "[Desktop Entry]\nType=Application\nName=Outside\nExec=xterm -T Outside\n");
        writeFile(m_home.filePath("picture.png"), QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=="));
        const auto kind = WorkspaceEntryKind(kindIndex);
        const QString stored = kind == WorkspaceEntryKind::file ? m_home.filePath(value) : value;
        const QStringList before = recorded();
        m_x11->sync();
        const auto clients = m_x11->clientList();

        openFails(entry(kind, stored), message);

        m_x11->sync();
        QCOMPARE(m_x11->clientList(), clients);
        QCOMPARE(recorded(), before);
    }
};

QTEST_MAIN(WorkspaceOpeningX11Test)
#include "WorkspaceOpeningX11Test.moc"
