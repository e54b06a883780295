// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayList.h"
#include "RealWindowManagement.h"
#include "RectTesting.h"
#include "WorkspaceService.h"

#include "WorkspacesPackage.h"
#include "PackageStore.h"
#include "objectstore/ModelContext.h"
#include "workspace/X11SystemWorkspace.h"
#include "xcb/XcbDisplay.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdlib>

namespace
{
struct Term {
    QString id;
    QString windowClass;
    QString title;
    QString geometry;
};
const Term leftTerm{QStringLiteral("org.tavik.LeftTerm.desktop"), QStringLiteral("TavikLeftTerm"), QStringLiteral("Left term"),
                    QStringLiteral("80x24+120+140")};
const Term rightTerm{QStringLiteral("org.tavik.RightTerm.desktop"), QStringLiteral("TavikRightTerm"), QStringLiteral("Right term"),
                     QStringLiteral("70x20+2200+300")};

QByteArray desktopEntry(const Term &term)
{
    return "[Desktop Entry]\nType=Application\nName=" + term.title.toUtf8() + "\nStartupWMClass=" + term.windowClass.toUtf8()
        + "\nExec=xterm -class " + term.windowClass.toUtf8() + " -T \"" + term.title.toUtf8() + "\" -geometry " + term.geometry.toUtf8()
        + "\n";
}

WorkspaceEntry entryFor(const Term &term)
{
    return {QUuid::createUuid(), WorkspaceEntryKind::application, term.title, term.id, std::nullopt};
}

const WindowPlacement *placementTitled(const QList<WindowPlacement> &placements, const QString &title)
{
    for (const WindowPlacement &placement : placements) {
        if (placement.titleHint == title)
            return &placement;
    }
    return nullptr;
}
} // namespace

// Workspaces on the real desktop: xterms from private desktop entries under openbox on the
// session's two monitors, captured, launched through GIO and put back by the window manager.
class WorkspaceLaunchX11Test : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    std::unique_ptr<RealWindowManagement> m_session;
    std::unique_ptr<X11SystemWorkspace> m_system;
    std::unique_ptr<WorkspaceService> m_service;

    xcb_window_t startTerm(const Term &term)
    {
        return m_session->x11.startXterm({QStringLiteral("-class"), term.windowClass, QStringLiteral("-T"), term.title,
                                          QStringLiteral("-geometry"), term.geometry});
    }

    QList<xcb_window_t> windowsTitled(const QString &title) const
    {
        QList<xcb_window_t> windows;
        for (const xcb_window_t window : m_session->x11.clientList()) {
            if (m_session->x11.title(window) == title)
                windows.append(window);
        }
        return windows;
    }

    //! Ends the terminals a launch started (the fixture ends only its own children).
    void stopTermsNotStartedByTheFixture(const QList<xcb_window_t> &windows)
    {
        xcb_connection_t *c = m_session->x11.connection();
        for (const xcb_window_t window : windows) {
            const auto cookie = xcb_get_property(c, 0, window, m_session->x11.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1);
            std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(c, cookie, nullptr), &std::free);
            if (reply && xcb_get_property_value_length(reply.get()) == 4)
                ::kill(pid_t(*static_cast<const uint32_t *>(xcb_get_property_value(reply.get()))), SIGTERM);
        }
        X11Fixture::waitFor([&] {
            for (const xcb_window_t window : windows) {
                if (windowsTitled(m_session->x11.title(window)).contains(window))
                    return false;
            }
            return true;
        });
    }

    //! The frame \a placement stands for on the display it names, the primary when that one is gone.
    Rect expectedFrame(const WindowPlacement &placement) const
    {
        const QList<DisplayGeometry> displays = DisplayList::currentDisplays(m_session->screens);
        DisplayGeometry display = displays.first();
        for (const DisplayGeometry &candidate : displays) {
            if (candidate.id == placement.displayID)
                display = candidate;
        }
        return DisplayGeometry::clampFrame(placement.normalizedFrame.toFrame(display.visibleFrame), display.visibleFrame, Size{160, 100});
    }

    //! Whether \a window's frame is \a expected within decision 8's tolerance: max(4, its size step).
    bool isAt(xcb_window_t window, const Rect &expected) const
    {
        const auto frame = m_session->frame(window);
        const auto [x, y] = m_session->tolerance(window);
        return frame && WindowManagerService::framesMatch(*frame, expected, x, y);
    }

    std::optional<WorkspaceLaunchResult> launchAndWait(const std::shared_ptr<WorkspaceRecord> &workspace)
    {
        std::optional<WorkspaceLaunchResult> outcome;
        m_service->launch(workspace, [&outcome](const WorkspaceLaunchResult &result) { outcome = result; });
        // The deadline is 10 s after the entries: a launch ends before 12 s.
        X11Fixture::waitFor([&] { return outcome.has_value(); }, std::chrono::seconds(12));
        return outcome;
    }

    bool moveAway(xcb_window_t window, QPoint topLeft)
    {
        m_session->x11.sendToRoot(window, "_NET_MOVERESIZE_WINDOW",
                                  {1u | (0xFu << 8) | (2u << 12), uint32_t(topLeft.x()), uint32_t(topLeft.y()), 300, 200});
        return X11Fixture::waitFor([&] {
            const auto root = m_session->x11.frame(window);
            return root && root->topLeft() == topLeft;
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("opens windows, so it runs only inside scripts/test-session");
        QVERIFY(m_home.isValid());
        // Set before GIO's first use, which reads them once.
        const QString applications = m_home.filePath("data/applications");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath("data")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_home.filePath("system")));
        QVERIFY(QDir().mkpath(applications));
        for (const Term &term : {leftTerm, rightTerm}) {
            QFile file(QDir(applications).filePath(term.id));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(desktopEntry(term));
        }
    }

    void init()
    {
        m_session = std::make_unique<RealWindowManagement>();
        QVERIFY(m_session->x11.isConnected());
        auto &windowManager = m_session->make();
        m_system = std::make_unique<X11SystemWorkspace>(XcbDisplay());
        X11Accessibility *ax = &m_session->ax;
        m_service = std::make_unique<WorkspaceService>(std::make_unique<ModelContext>(packageStore<WorkspacesPackage>(true)), windowManager,
                                                       *m_system, m_session->scheduler, [ax] { return ax->isProcessTrusted(); });
    }

    void cleanup()
    {
        m_service.reset();
        m_system.reset();
        m_session.reset();
    }

    void capturedTermsComeBackOnBothMonitors()
    {
        const xcb_window_t left = startTerm(leftTerm);
        const xcb_window_t right = startTerm(rightTerm);
        QVERIFY(left && right);
        const QList<DisplayGeometry> displays = DisplayList::currentDisplays(m_session->screens);
        QCOMPARE(displays.size(), 2);
        const Rect leftSaved = *m_session->frame(left);
        const Rect rightSaved = *m_session->frame(right);

        const auto workspace = m_service->captureCurrentLayout(QStringLiteral("Terms"));

        QList<QString> ids;
        for (const WorkspaceEntry &entry : workspace->entries())
            ids.append(entry.value);
        QVERIFY2(ids.contains(leftTerm.id) && ids.contains(rightTerm.id), qPrintable(ids.join(u' ')));
        const QList<WindowPlacement> placements = workspace->placements();
        const WindowPlacement *leftPlacement = placementTitled(placements, leftTerm.title);
        const WindowPlacement *rightPlacement = placementTitled(placements, rightTerm.title);
        QVERIFY(leftPlacement && rightPlacement);
        QCOMPARE(leftPlacement->bundleIdentifier, leftTerm.id);
        QCOMPARE(rightPlacement->bundleIdentifier, rightTerm.id);
        QCOMPARE(leftPlacement->displayID, displays.at(0).id);
        QCOMPARE(rightPlacement->displayID, displays.at(1).id);

        QVERIFY(moveAway(left, QPoint(900, 500)));
        QVERIFY(moveAway(right, QPoint(1000, 600)));
        const auto result = launchAndWait(workspace);

        QVERIFY(result);
        QVERIFY2(result->issues.isEmpty(), qPrintable(result->issues.join(u' ')));
        QCOMPARE(result->restoredWindowCount, qint64(placements.size()));
        QVERIFY2(isAt(left, leftSaved), qPrintable(frameText(m_session->frame(left)) + u' ' + frameText(leftSaved)));
        QVERIFY2(isAt(right, rightSaved), qPrintable(frameText(m_session->frame(right)) + u' ' + frameText(rightSaved)));
        // Running already: brought forward, not started again.
        QCOMPARE(windowsTitled(leftTerm.title), QList<xcb_window_t>{left});
        QCOMPARE(windowsTitled(rightTerm.title), QList<xcb_window_t>{right});
    }

    void termsStartedByTheLaunchArePlaced()
    {
        QVERIFY(windowsTitled(leftTerm.title).isEmpty() && windowsTitled(rightTerm.title).isEmpty());
        const QList<DisplayGeometry> displays = DisplayList::currentDisplays(m_session->screens);
        const WindowPlacement leftPlacement{QUuid::createUuid(), leftTerm.id, leftTerm.title, displays.at(0).id,
                                            NormalizedRect{0.05, 0.3, 0.4, 0.5}};
        const WindowPlacement rightPlacement{QUuid::createUuid(), rightTerm.id, rightTerm.title, displays.at(1).id,
                                             NormalizedRect{0.5, 0.1, 0.45, 0.6}};
        const auto workspace =
            m_service->create(QStringLiteral("Fresh"), {entryFor(leftTerm), entryFor(rightTerm)}, {leftPlacement, rightPlacement});

        const auto result = launchAndWait(workspace);

        const QList<xcb_window_t> lefts = windowsTitled(leftTerm.title);
        const QList<xcb_window_t> rights = windowsTitled(rightTerm.title);
        const auto stop = qScopeGuard([&] { stopTermsNotStartedByTheFixture(lefts + rights); });
        QVERIFY(result);
        QCOMPARE(result->launchedCount, 2);
        QVERIFY2(result->issues.isEmpty(), qPrintable(result->issues.join(u' ')));
        QCOMPARE(result->restoredWindowCount, 2);
        QCOMPARE(lefts.size(), 1);
        QCOMPARE(rights.size(), 1);
        QVERIFY2(isAt(lefts.first(), expectedFrame(leftPlacement)), qPrintable(frameText(m_session->frame(lefts.first()))));
        QVERIFY2(isAt(rights.first(), expectedFrame(rightPlacement)), qPrintable(frameText(m_session->frame(rights.first()))));
    }

    void aPlacementForAMissingMonitorLandsOnThePrimary()
    {
        const xcb_window_t right = startTerm(rightTerm);
        QVERIFY(right);
        const WindowPlacement gone{QUuid::createUuid(), rightTerm.id, rightTerm.title, 0x7e57, NormalizedRect{0.25, 0.25, 0.5, 0.5}};
        const auto workspace = m_service->create(QStringLiteral("Gone monitor"), {}, {gone});

        const auto result = launchAndWait(workspace);

        QVERIFY(result);
        QCOMPARE(result->restoredWindowCount, 1);
        const Rect expected = expectedFrame(gone);
        const Rect primary = DisplayList::currentDisplays(m_session->screens).first().frame;
        QVERIFY(primary.contains(Point{expected.midX(), expected.midY()}));
        QVERIFY2(isAt(right, expected), qPrintable(frameText(m_session->frame(right)) + u' ' + frameText(expected)));
    }
};

QTEST_MAIN(WorkspaceLaunchX11Test)
#include "WorkspaceLaunchX11Test.moc"
