// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AppState.h"
#include "FakeWindowRegistry.h"
#include "MainWindowPresenter.h"
#include "ManualScheduler.h"
#include "SettingsPresenter.h"
#include "SurfacePresenter.h"
#include "defaults/MemoryDefaults.h"

#include <QTest>

// Runs the surface, main window and settings presenters against fakes: a window registry that logs
// what is done to its windows, and a scheduler whose posted work waits until a test calls
// runPending(). Where the log is compared as a list, the order of the presenters' calls counts as
// well as the calls themselves. The fakes are locals declared ahead of the presenters built on
// them, so they outlive these. Work a presenter posts can outlive the presenter itself, which one
// test brings about on purpose.
class PresentersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void surfaceWithoutHandlerOpensNothing()
    {
        SurfacePresenter surfaces;
        surfaces.present(AppSurface::vesk); // nothing installed: nothing happens, nothing thrown

        QStringList opened;
        surfaces.setHandler(AppSurface::shelf, [&opened] { opened.append(QStringLiteral("shelf")); });
        // A handler serves its own surface alone: with shelf installed, vesk must still open
        // nothing and not fall back to it.
        surfaces.present(AppSurface::vesk);
        QCOMPARE(opened, QStringList());
        surfaces.present(AppSurface::shelf);
        QCOMPARE(opened, QStringList{QStringLiteral("shelf")});
    }

    // Activating the application shows its main window on this desktop: a closed one is opened
    // by the application's own action, an existing one fronted.
    void shelfHandlerSelectsTheShelfAndShowsTheMainWindow()
    {
        ManualScheduler scheduler;
        AppState state(scheduler);
        FakeWindowRegistry windows;
        MainWindowPresenter presenter(windows, scheduler);
        QStringList opened;
        presenter.setOpenWindow([&opened] { opened << QStringLiteral("main"); });
        SurfacePresenter surfaces;
        surfaces.setHandler(AppSurface::shelf, SurfacePresenter::shelfHandler(state, presenter));

        // No window is registered yet, so this call has to run the open action as well as select
        // the section.
        surfaces.present(AppSurface::shelf);
        QCOMPARE(state.selectedSection(), AppSection::shelf);
        QCOMPARE(opened, QStringList{QStringLiteral("main")});

        // The open action above only notes that it ran, so the window it stands for is added by
        // hand. Clearing the log ties "front:main" to the second present(), and one entry in
        // opened shows that the action did not run again.
        windows.add(QStringLiteral("main"));
        windows.log.clear();
        surfaces.present(AppSurface::shelf);
        QCOMPARE(opened.size(), 1);
        QVERIFY2(windows.log.contains(QStringLiteral("front:main")), qPrintable(windows.log.join(u',')));
    }

    // An empty name means that no window has that part. Together the rows fix which window is
    // kept: the given one, else the key window, else the main window, else the first in the
    // registry. In "key before main", second is key and first is main, so second stays and the log
    // reads close:first.
    void closeDuplicatesKeepsOneMainWindow_data()
    {
        QTest::addColumn<QString>("keyWindow");
        QTest::addColumn<QString>("mainWindow");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QStringList>("closed");

        QTest::newRow("none key or main") << "" << "" << "" << "first" << QStringList{"close:second"};
        QTest::newRow("second is key") << "second" << "" << "" << "second" << QStringList{"close:first"};
        QTest::newRow("second is main") << "" << "second" << "" << "second" << QStringList{"close:first"};
        QTest::newRow("key before main") << "second" << "first" << "" << "second" << QStringList{"close:first"};
        QTest::newRow("given wins over key") << "first" << "" << "second" << "second" << QStringList{"close:first"};
        // A given window is kept even when it is not a main window itself. Both main windows then
        // count as duplicates and are closed in registry order.
        QTest::newRow("given is no main window") << "" << "" << "settings" << "settings"
                                                 << QStringList{"close:first", "close:second"};
    }

    // Of the six windows only first and second may count as main windows. Each of the others fails
    // on one point: notch is a panel, settings has another title, switcher cannot become main, and
    // the last differs in the case of its title.
    void closeDuplicatesKeepsOneMainWindow()
    {
        QFETCH(QString, keyWindow);
        QFETCH(QString, mainWindow);
        QFETCH(QString, given);
        QFETCH(QString, kept);
        QFETCH(QStringList, closed);

        ManualScheduler scheduler;
        FakeWindowRegistry windows;
        windows.add(QStringLiteral("notch"))->panel = true; // a panel titled like the main window
        windows.add(QStringLiteral("first"));
        windows.add(QStringLiteral("settings"), QStringLiteral("Tavikly Settings"));
        windows.add(QStringLiteral("second"));
        windows.add(QStringLiteral("switcher"))->becomesMain = false;
        windows.add(QStringLiteral("lower case"), QStringLiteral("tavikly"));
        // Gives null for a name it does not find, the empty one included, so rows without a given
        // window pass null to closeDuplicateWindows().
        const auto named = [&windows](const QString &name) -> AppWindowPtr {
            for (const auto &window : windows.all) {
                if (window->name == name)
                    return window;
            }
            return {};
        };
        // The lookup is dereferenced, so an empty name has to be skipped here. The cast relies on
        // the registry holding FakeAppWindow objects.
        if (!keyWindow.isEmpty())
            static_cast<FakeAppWindow &>(*named(keyWindow)).key = true;
        if (!mainWindow.isEmpty())
            static_cast<FakeAppWindow &>(*named(mainWindow)).main = true;

        MainWindowPresenter presenter(windows, scheduler);
        QCOMPARE(presenter.applicationMainWindows(), (QList<AppWindowPtr>{named(QStringLiteral("first")), named(QStringLiteral("second"))}));
        const AppWindowPtr result = presenter.closeDuplicateWindows(named(given));
        QCOMPARE(result, named(kept));
        QCOMPARE(windows.log, closed);
    }

    // With no main window to choose from, the result is simply what was passed in: null, or the
    // settings window. The log is never cleared, so the last check covers all three calls.
    void closeDuplicatesWithoutMainWindowsOrOffTheMainThread()
    {
        ManualScheduler scheduler;
        FakeWindowRegistry windows;
        MainWindowPresenter presenter(windows, scheduler);
        QCOMPARE(presenter.closeDuplicateWindows(), AppWindowPtr());

        const AppWindowPtr settings = windows.add(QStringLiteral("settings"), QStringLiteral("Tavikly Settings"));
        QCOMPARE(presenter.closeDuplicateWindows(settings), settings);

        windows.add(QStringLiteral("first"));
        windows.add(QStringLiteral("second"));
        // From here the fake reports a call from another thread. Two main windows exist, yet the
        // list must come back empty and neither may be closed.
        windows.applicationThread = false;
        QVERIFY(presenter.applicationMainWindows().isEmpty());
        QCOMPARE(presenter.closeDuplicateWindows(settings), settings);
        QCOMPARE(windows.log, QStringList());
    }

    void showMainWindowFrontsTheExistingWindow()
    {
        ManualScheduler scheduler;
        FakeWindowRegistry windows;
        windows.add(QStringLiteral("first"));
        windows.add(QStringLiteral("second"));
        int opened = 0;
        MainWindowPresenter presenter(windows, scheduler, [&windows] { windows.log.append(QStringLiteral("prepare")); });

        presenter.showMainWindow([&opened] { ++opened; });
        QCOMPARE(opened, 0);
        // The callback from the constructor runs before anything else, and the duplicate is closed
        // before the remaining window is fronted. Neither window is key or main, so the first one
        // stays.
        QCOMPARE(windows.log, (QStringList{"prepare", "activate", "close:second", "front:first"}));

        // The follow-up, one turn and one yield later, fronts the same window again.
        windows.log.clear();
        scheduler.runPending();
        // The follow-up neither prepares nor closes again, and the empty queue below shows that it
        // does not post another one after itself.
        QCOMPARE(windows.log, (QStringList{"activate", "front:first"}));
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    // When showMainWindow() returns, the new window is still waiting in the scheduler, so there is
    // nothing to front. The settings window is present to show that it is not taken for the main
    // one.
    void showMainWindowOpensOneAndFrontsItOnceItExists()
    {
        ManualScheduler scheduler;
        FakeWindowRegistry windows;
        windows.add(QStringLiteral("settings"), QStringLiteral("Tavikly Settings"));
        MainWindowPresenter presenter(windows, scheduler);

        // Like a window scene, the new window appears on a later turn of the main loop.
        presenter.showMainWindow([&] { scheduler.post([&windows] { windows.add(QStringLiteral("new")); }); });
        QCOMPARE(windows.log, QStringList{QStringLiteral("activate")});
        scheduler.runPending();
        // The log was not cleared: the first "activate" is from the call itself, the second from
        // the follow-up, which looks for windows afresh and finds the new one.
        QCOMPARE(windows.log, (QStringList{"activate", "activate", "front:new"}));
    }

    // The inner scope destroys the presenter while its follow-up is still queued. The queued work
    // must notice this, or it would call into a destroyed object.
    void followUpOfAPresenterThatIsGoneDoesNothing()
    {
        ManualScheduler scheduler;
        FakeWindowRegistry windows;
        windows.add(QStringLiteral("first"));
        {
            MainWindowPresenter presenter(windows, scheduler);
            // An empty open action is enough here, because a main window already exists and is
            // fronted instead.
            presenter.showMainWindow({});
        }
        windows.log.clear();
        scheduler.runPending();
        QCOMPARE(windows.log, QStringList());
    }

    // The test starts in the windows section. That selection stays when a settings window was
    // shown; otherwise the settings section is selected and the main window, if there is one, is
    // fronted.
    void settingsOpenThroughTheSettingsWindowOrTheMainWindow_data()
    {
        QTest::addColumn<int>("settingsAction"); // 0 none, 1 shows the window, 2 has none to show
        QTest::addColumn<bool>("mainWindowOpen");
        QTest::addColumn<AppSection>("section");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("settings window shown") << 1 << true << AppSection::windows << QStringList{"activate", "settings window"};
        QTest::newRow("no settings action") << 0 << true << AppSection::settings << QStringList{"activate", "front:main"};
        QTest::newRow("settings action shows nothing") << 2 << true << AppSection::settings
                                                       << QStringList{"activate", "settings window", "front:main"};
        QTest::newRow("no window at all") << 0 << false << AppSection::settings << QStringList{"activate"};
    }

    void settingsOpenThroughTheSettingsWindowOrTheMainWindow()
    {
        QFETCH(int, settingsAction);
        QFETCH(bool, mainWindowOpen);
        QFETCH(AppSection, section);
        QFETCH(QStringList, log);
        ManualScheduler scheduler;
        AppState state(scheduler);
        state.setSelectedSection(AppSection::windows);
        FakeWindowRegistry windows;
        windows.add(QStringLiteral("notch"), QStringLiteral("Notch"))->panel = true;
        if (mainWindowOpen)
            windows.add(QStringLiteral("main"));

        SettingsPresenter presenter(windows);
        QVERIFY(!presenter.open()); // nothing installed yet
        // The custom action leads back into the same presenter, so one open() runs through
        // openSettingsWindow() and its fallback.
        presenter.setCustomOpen([&presenter, &state] { presenter.openSettingsWindow(state); });
        if (settingsAction) {
            presenter.setShowSettingsWindow([&windows, settingsAction] {
                windows.log.append(QStringLiteral("settings window"));
                // The result says whether a window was shown. Action 2 logs its call but returns
                // false, which sends the presenter on to the main window.
                return settingsAction == 1;
            });
        }

        QVERIFY(presenter.open());
        QCOMPARE(state.selectedSection(), section);
        QCOMPARE(windows.log, log);
    }
};

QTEST_GUILESS_MAIN(PresentersTest)
#include "PresentersTest.moc"
