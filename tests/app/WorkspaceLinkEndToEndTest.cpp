// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "PrivateXdgFolders.h"
#include "ProfileService.h"
#include "WorkspaceRecord.h"
#include "X11Fixture.h"

#include "defaults/JsonFileDefaults.h"
#include "ModelContainerFactory.h"
#include "objectstore/ModelContext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace
{
const QString terminalTitle = QStringLiteral("Workspace terminal");
const QString desktopId = QStringLiteral("tavik-test-workspace-terminal.desktop");
} // namespace

// The running application launches a workspace from a link of another process: by the
// workspace's own link, and by the command link of its profile. The workspace holds one entry,
// a private desktop entry that starts an xterm; links run without asking.
class WorkspaceLinkEndToEndTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QUuid m_workspaceID;

    //! Runs `tavikly LINK` as a second process; its exit code, or -1 when it did not end.
    static int openLink(const QString &link)
    {
        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(QStringLiteral(TAVIKLY_LAUNCHER), {link});
        if (!second.waitForFinished(10000) || second.exitStatus() != QProcess::NormalExit)
            return -1;
        return second.exitCode();
    }

    //! Waits for the workspace's terminal, then closes it; whether it came.
    static bool terminalStarts(X11Fixture &x11)
    {
        xcb_window_t terminal = XCB_WINDOW_NONE;
        const bool found = X11Fixture::waitFor([&] {
            terminal = x11.findWindowByTitle(terminalTitle);
            return terminal != XCB_WINDOW_NONE && x11.isViewable(terminal);
        });
        if (found)
            x11.destroyWindow(terminal);
        X11Fixture::waitFor([&] { return x11.findWindowByTitle(terminalTitle) == XCB_WINDOW_NONE; });
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("starts the application and real windows, so it runs only inside scripts/test-session");
        QVERIFY(PrivateXdgFolders::use(m_home));

        // The workspace's application: a desktop entry of the user's own.
        const QString applications = m_home.filePath(QStringLiteral("xdg_data_home/applications"));
        QVERIFY(QDir().mkpath(applications));
        QFile entry(applications + u'/' + desktopId);
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Workspace Terminal\nExec=xterm -title \"" + terminalTitle.toUtf8() + "\"\n");
        entry.close();

        JsonFileDefaults defaults(JsonFileDefaults::standardPath());
        QVERIFY(defaults.path().startsWith(m_home.path()));
        AppSettings settings(defaults);
        settings.setEnabledModules({ModuleID(QStringLiteral("workspaces"))});
        settings.setAllowExternalURLCommands(true);
        QVERIFY(defaults.synchronize());

        // Stored as the application stores it, in its own store file.
        auto container = ModelContainerFactory::make(false);
        ModelContext context(container);
        const auto record = WorkspaceRecord::make(QStringLiteral("Terminal work"),
                                                  {{QUuid::createUuid(), WorkspaceEntryKind::application, QStringLiteral("Workspace Terminal"), desktopId, std::nullopt}});
        m_workspaceID = record->id();
        context.insert(record);
        context.save();
    }

    void workspaceAndProfileLinksStartTheTerminal()
    {
        X11Fixture x11;
        const xcb_window_t app = x11.startClient(QStringLiteral(TAVIKLY_LAUNCHER), {QStringLiteral("--skip-onboarding")});
        QVERIFY(app != XCB_WINDOW_NONE);
        QCOMPARE(x11.title(app), QStringLiteral("Tavikly"));
        const QString id = m_workspaceID.toString(QUuid::WithoutBraces).toUpper();

        QCOMPARE(openLink(QStringLiteral("tavikly://workspace/") + id), 0);
        QVERIFY2(terminalStarts(x11), "the workspace link started no terminal");

        // The profile's command id, taken here before the application rebuilds its commands for
        // the link (and after the rebuilds of the first launch).
        const QString profile = QStringLiteral("profile.") + ProfileService::profileID(m_workspaceID).toString(QUuid::WithoutBraces).toUpper();
        QCOMPARE(openLink(QStringLiteral("tavikly://command/") + profile), 0);
        QVERIFY2(terminalStarts(x11), "the profile's command link started no terminal");
    }
};

QTEST_MAIN(WorkspaceLinkEndToEndTest)
#include "WorkspaceLinkEndToEndTest.moc"
