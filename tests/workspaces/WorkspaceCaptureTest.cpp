// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeSystemWorkspace.h"
#include "ManualScheduler.h"
#include "RectTesting.h"
#include "ScriptedWindowManager.h"
#include "TavikErrorTesting.h"
#include "WorkspaceService.h"

#include "WorkspacesPackage.h"
#include "PackageStore.h"
#include "objectstore/ModelContext.h"

#include <QTest>

Q_DECLARE_METATYPE(Rect)
Q_DECLARE_METATYPE(NormalizedRect)

namespace
{
// The primary display with a 30-point panel at its bottom, and a second one to its right.
const DisplayGeometry primary{1, Rect(0, 0, 1920, 1080), Rect(0, 30, 1920, 1050), 1};
const DisplayGeometry secondary{2, Rect(1920, 56, 1280, 1024), Rect(1920, 56, 1280, 1024), 1};

WindowSnapshot snapshot(qint32 pid, const QString &title, const Rect &frame, quint32 display = 1)
{
    WindowSnapshot window;
    window.processIdentifier = pid;
    window.bundleIdentifier = QStringLiteral("Class") + QString::number(pid);
    window.title = title;
    window.frame = frame;
    window.displayID = display;
    window.id = WindowSnapshot::identifier(pid, 0, title);
    return window;
}

WorkspaceApplication application(qint64 pid, const std::optional<QString> &id, const std::optional<QString> &name = std::nullopt)
{
    WorkspaceApplication running = FakeSystemWorkspace::regular(pid, id, name);
    running.windowClass = QStringLiteral("Class") + QString::number(pid);
    return running;
}

QList<std::pair<QString, QString>> applicationsOf(const QList<WorkspaceEntry> &entries)
{
    QList<std::pair<QString, QString>> result;
    for (const WorkspaceEntry &entry : entries) {
        if (entry.kind == WorkspaceEntryKind::application && !entry.bookmarkData)
            result.append({entry.displayName, entry.value});
    }
    return result;
}

QStringList titlesOf(const QList<WindowPlacement> &placements)
{
    QStringList titles;
    for (const WindowPlacement &placement : placements)
        titles.append(placement.bundleIdentifier + u'/' + placement.titleHint);
    return titles;
}
} // namespace

// Capture and recapture over a scripted window manager and running applications.
class WorkspaceCaptureTest : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<ModelContainer> m_container;
    ScriptedWindowManager m_windowManager;
    FakeSystemWorkspace m_desktop;
    ManualScheduler m_scheduler;
    bool m_readable = true;
    std::unique_ptr<WorkspaceService> m_service;

private Q_SLOTS:
    void init()
    {
        m_container = packageStore<WorkspacesPackage>(true);
        m_windowManager.displays = {primary, secondary};
        m_windowManager.snapshots.clear();
        m_desktop.running.clear();
        m_desktop.mainIdentifier = QStringLiteral("com.zelmor.Tavik.desktop");
        m_readable = true;
        m_service = std::make_unique<WorkspaceService>(std::make_unique<ModelContext>(m_container), m_windowManager, m_desktop,
                                                       m_scheduler, [this] { return m_readable; });
        m_service->reload();
    }

    void cleanup() { m_service.reset(); }

    void normalisesAgainstTheVisibleFrame_data()
    {
        QTest::addColumn<Rect>("visibleFrame");
        QTest::addColumn<Rect>("frame");
        QTest::addColumn<NormalizedRect>("expected");
        const Rect visible(0, 30, 1920, 1050);
        QTest::newRow("fills the visible frame") << visible << visible << NormalizedRect{0, 0, 1, 1};
        QTest::newRow("right half") << visible << Rect(960, 30, 960, 1050) << NormalizedRect{0.5, 0, 0.5, 1};
        QTest::newRow("top-left quarter") << visible << Rect(0, 555, 960, 525) << NormalizedRect{0, 0.5, 0.5, 0.5};
        QTest::newRow("partly off screen: not clamped") << visible << Rect(-480, 30 - 525, 960, 1050)
                                                        << NormalizedRect{-0.25, -0.5, 0.5, 1};
        QTest::newRow("zero visible width") << Rect(0, 30, 0, 1050) << Rect(10, 40, 300, 200) << NormalizedRect{0, 0, 1, 1};
        QTest::newRow("zero visible height") << Rect(0, 30, 1920, 0) << Rect(10, 40, 300, 200) << NormalizedRect{0, 0, 1, 1};
        QTest::newRow("zero window frame") << visible << Rect(960, 555, 0, 0) << NormalizedRect{0.5, 0.5, 0, 0};
    }

    void normalisesAgainstTheVisibleFrame()
    {
        QFETCH(Rect, visibleFrame);
        QFETCH(Rect, frame);
        QFETCH(NormalizedRect, expected);
        const DisplayGeometry display{7, Rect(0, 0, 1920, 1080), visibleFrame, 1};

        const auto placement = WorkspaceService::placementFor(snapshot(10, QStringLiteral("Doc"), frame, 7),
                                                              QStringLiteral("org.tavik.Editor.desktop"), {display});

        QVERIFY(placement);
        QCOMPARE(placement->normalizedFrame, expected);
        QCOMPARE(placement->bundleIdentifier, QStringLiteral("org.tavik.Editor.desktop"));
        QCOMPARE(placement->titleHint, QStringLiteral("Doc"));
        QCOMPARE(placement->displayID, 7u);
        QVERIFY(!placement->id.isNull());
        // A display that is gone gives no placement.
        QVERIFY(!WorkspaceService::placementFor(snapshot(10, QStringLiteral("Doc"), frame, 8), QStringLiteral("x.desktop"), {display}));
    }

    void captureTakesRegularApplicationsOnceAndWindowsWithADesktopId()
    {
        WorkspaceApplication accessory = application(13, QStringLiteral("org.tavik.Tray.desktop"), QStringLiteral("Tray"));
        accessory.activationPolicy = WorkspaceApplication::ActivationPolicy::accessory;
        m_desktop.running = {
            application(10, QStringLiteral("org.tavik.Term.desktop"), QStringLiteral("Term")),
            application(11, QStringLiteral("org.tavik.Editor.desktop")),
            application(12, QStringLiteral("org.tavik.Term.desktop"), QStringLiteral("Second Term")),
            accessory,
            application(14, QStringLiteral("com.zelmor.Tavik.desktop"), QStringLiteral("Tavikly")),
            application(15, std::nullopt, QStringLiteral("No entry")),
        };
        m_windowManager.snapshots = {
            snapshot(10, QStringLiteral("one"), Rect(0, 30, 960, 1050)),
            snapshot(12, QStringLiteral("two"), Rect(1920, 56, 640, 1024), 2),
            snapshot(14, QStringLiteral("Tavikly"), Rect(100, 100, 800, 600)),
            snapshot(15, QStringLiteral("no desktop id"), Rect(100, 100, 800, 600)),
            snapshot(11, QStringLiteral("display gone"), Rect(100, 100, 800, 600), 9),
            snapshot(99, QStringLiteral("process gone"), Rect(100, 100, 800, 600)),
        };

        const auto workspace = m_service->captureCurrentLayout(QStringLiteral("  Now  "));

        QCOMPARE(workspace->name(), QStringLiteral("Now"));
        QCOMPARE(m_service->workspaces().first(), workspace);
        // Two processes of one id give one entry; accessory applications, this one and those
        // without a desktop id give none; an application without a name is listed by its id.
        QCOMPARE(applicationsOf(workspace->entries()),
                 (QList<std::pair<QString, QString>>{{QStringLiteral("Term"), QStringLiteral("org.tavik.Term.desktop")},
                                                     {QStringLiteral("org.tavik.Editor.desktop"), QStringLiteral("org.tavik.Editor.desktop")}}));
        QCOMPARE(workspace->entries().size(), 2);
        // Windows are named by their process's desktop id, this application's own included.
        const QList<WindowPlacement> placements = workspace->placements();
        QCOMPARE(titlesOf(placements), (QStringList{QStringLiteral("org.tavik.Term.desktop/one"), QStringLiteral("org.tavik.Term.desktop/two"),
                                                    QStringLiteral("com.zelmor.Tavik.desktop/Tavikly")}));
        QCOMPARE(placements.at(0).normalizedFrame, (NormalizedRect{0, 0, 0.5, 1}));
        QCOMPARE(placements.at(1).normalizedFrame, (NormalizedRect{0, 0, 0.5, 1}));
        QCOMPARE(placements.at(1).displayID, 2u);
    }

    void recaptureKeepsTheWorkspacesOwnApplications()
    {
        m_desktop.running = {application(10, QStringLiteral("org.tavik.Term.desktop")), application(11, QStringLiteral("org.tavik.Editor.desktop")),
                             application(12, QStringLiteral("org.tavik.Term.desktop"))};
        m_windowManager.snapshots = {snapshot(10, QStringLiteral("one"), Rect(0, 30, 960, 1050)),
                                     snapshot(11, QStringLiteral("editor"), Rect(0, 30, 960, 1050)),
                                     snapshot(12, QStringLiteral("two"), Rect(960, 30, 960, 1050))};
        const WorkspaceEntry term{QUuid::createUuid(), WorkspaceEntryKind::application, QStringLiteral("Term"),
                                  QStringLiteral("org.tavik.Term.desktop"), std::nullopt};
        const WorkspaceEntry site{QUuid::createUuid(), WorkspaceEntryKind::website, QStringLiteral("x"),
                                  QStringLiteral("org.tavik.Editor.desktop"), std::nullopt};
        const auto workspace = m_service->create(QStringLiteral("W"), {term, site}, {});

        m_service->recaptureLayout(*workspace);

        // Several windows of one application give one placement each; a website whose text
        // happens to equal an id does not count.
        QCOMPARE(titlesOf(workspace->placements()),
                 (QStringList{QStringLiteral("org.tavik.Term.desktop/one"), QStringLiteral("org.tavik.Term.desktop/two")}));
        QCOMPARE(workspace->entries(), (QList<WorkspaceEntry>{term, site}));
    }

    void recaptureOfAnEmptyReadableListClears_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::newRow("readable and empty: cleared") << true;
        QTest::newRow("unreadable: kept, and an error") << false;
    }

    void recaptureOfAnEmptyReadableListClears()
    {
        QFETCH(bool, readable);
        const WindowPlacement saved{QUuid::createUuid(), QStringLiteral("org.tavik.Term.desktop"), QStringLiteral("one"), 1,
                                    NormalizedRect{0, 0, 0.5, 1}};
        const WorkspaceEntry term{QUuid::createUuid(), WorkspaceEntryKind::application, QStringLiteral("Term"),
                                  QStringLiteral("org.tavik.Term.desktop"), std::nullopt};
        const auto workspace = m_service->create(QStringLiteral("W"), {term}, {saved});
        const QDateTime updatedAt = workspace->updatedAt();
        m_readable = readable;

        const auto error = errorOf([&] { m_service->recaptureLayout(*workspace); });

        if (readable) {
            QVERIFY(!error);
            QVERIFY(workspace->placements().isEmpty());
            return;
        }
        QCOMPARE(error, TavikError::workspaceFailure(QStringLiteral("Window positions could not be read.")));
        QCOMPARE(error->message(), QStringLiteral("The workspace completed with an issue: Window positions could not be read."));
        QCOMPARE(workspace->placements(), QList<WindowPlacement>{saved});
        QCOMPARE(workspace->updatedAt(), updatedAt);
    }
};

QTEST_GUILESS_MAIN(WorkspaceCaptureTest)
#include "WorkspaceCaptureTest.moc"
