// SPDX-License-Identifier: GPL-3.0-or-later
#include "LaunchOptionRunner.h"
#include "LaunchOptions.h"

#include "AppState.h"
#include "EnvironmentFixture.h"

#include <QTest>

// The main window's launch options: how the arguments read, and what runs when, on a manual clock.
class LaunchOptionsTest : public QObject
{
    Q_OBJECT

private:
    using ms = std::chrono::milliseconds;

    //! The environment's own outlets, with a switcher that counts its panels.
    struct Run {
        // Owns the manual scheduler, the window log and the environment that the launch work acts
        // on.
        EnvironmentFixture fixture;
        // Counts calls to the callback that opens a main window when there is none.
        int opened = 0;
        int switcherPanels = 0;
        // A copy of the window log taken at the moment the switcher opens, which shows what had
        // already happened by then.
        QStringList switcherSeenAfter;

        // Onboarding has to be completed before make() builds the environment. The log is cleared
        // last, so entries from start-up cannot be taken for the runner's work and an empty log
        // means that the runner did nothing.
        explicit Run(bool onboardingComplete = true)
        {
            if (onboardingComplete)
                fixture.completeOnboardingBeforeStart();
            fixture.make();
            fixture.windows.log.clear();
        }

        // Takes the outlets of the real environment and replaces only showSwitcher, so fronting,
        // activating and selecting go the normal way. The callbacks capture this, so the Run must
        // stay in place while work is pending. The runner is a temporary and is gone when start()
        // returns; what it scheduled waits for the clock to be advanced.
        void start(const QStringList &arguments)
        {
            LaunchOptionRunner::Outlets outlets = LaunchOptionRunner::outlets(*fixture.environment, [this] { ++opened; });
            outlets.showSwitcher = [this] {
                ++switcherPanels;
                switcherSeenAfter = fixture.windows.log;
            };
            LaunchOptionRunner(fixture.scheduler, outlets).run(LaunchOptions::parse(arguments));
        }

        [[nodiscard]] AppSection selected() const { return fixture.environment->state().selectedSection(); }
    };

private Q_SLOTS:
    void argumentsReadAsOptions_data()
    {
        // sectionName is the text as given, while section is what the options resolve to. They
        // differ when the name is unknown or when the clipboard option fills in.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<std::optional<QString>>("sectionName");
        QTest::addColumn<bool>("clipboard");
        QTest::addColumn<bool>("switcher");
        QTest::addColumn<std::optional<AppSection>>("section");

        // Typed empty values, because a bare std::nullopt would not have the type of the column.
        const std::optional<QString> none;
        const std::optional<AppSection> noSection;
        QTest::newRow("no option") << QStringList{"tavikly", "--skip-onboarding"} << none << false << false << noSection;
        QTest::newRow("a section") << QStringList{"tavikly", "--open-section=permissions"} << std::optional<QString>("permissions")
                                   << false << false << std::optional(AppSection::permissions);
        // This row and the next two fit one reading: the value is the last non-empty piece between
        // the = signs. Here the pieces are --open-section, x, y and shelf, which gives shelf. With
        // nothing after the =, the option's own name is the last piece left.
        QTest::newRow("text after the last =") << QStringList{"tavikly", "--open-section=x=y=shelf"} << std::optional<QString>("shelf")
                                               << false << false << std::optional(AppSection::shelf);
        QTest::newRow("empty value names the option") << QStringList{"tavikly", "--open-section="}
                                                      << std::optional<QString>("--open-section") << false << false << noSection;
        QTest::newRow("trailing = dropped") << QStringList{"tavikly", "--open-section=settings=="} << std::optional<QString>("settings")
                                            << false << false << std::optional(AppSection::settings);
        // Section names are matched by exact case. The text is still kept in sectionName, so the
        // options do not count as empty.
        QTest::newRow("capitalised is no section") << QStringList{"tavikly", "--open-section=Settings"}
                                                   << std::optional<QString>("Settings") << false << false << noSection;
        // A name that matches no section does not block the clipboard option, which then decides
        // the section.
        QTest::newRow("capitalised, then the clipboard")
            << QStringList{"tavikly", "--open-section=Settings", "--open-clipboard-after-seed"} << std::optional<QString>("Settings")
            << true << false << std::optional(AppSection::clipboard);
        // A valid section wins over the clipboard even when the clipboard option comes first.
        QTest::newRow("a valid section before the clipboard")
            << QStringList{"tavikly", "--open-clipboard-after-seed", "--open-section=shelf"} << std::optional<QString>("shelf") << true
            << false << std::optional(AppSection::shelf);
        // The first section option is binding: the valid one after it is not tried.
        QTest::newRow("only the first section option") << QStringList{"tavikly", "--open-section=Nope", "--open-section=shelf"}
                                                       << std::optional<QString>("Nope") << false << false << noSection;
        QTest::newRow("switcher alone") << QStringList{"tavikly", "--show-switcher"} << none << false << true << noSection;
        // Near misses that must not match: other capitals, an added value, a trailing space and a
        // single dash.
        QTest::newRow("whole and exact arguments only")
            << QStringList{"tavikly", "--Show-Switcher", "--show-switcher=1", "--open-clipboard-after-seed ", "-open-section=shelf"}
            << none << false << false << noSection;
    }

    void argumentsReadAsOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(std::optional<QString>, sectionName);
        QFETCH(bool, clipboard);
        QFETCH(bool, switcher);
        QFETCH(std::optional<AppSection>, section);

        const LaunchOptions options = LaunchOptions::parse(arguments);
        QCOMPARE(options.sectionName, sectionName);
        QCOMPARE(options.openClipboardAfterSeed, clipboard);
        QCOMPARE(options.showSwitcher, switcher);
        QCOMPARE(options.section(), section);
        // Empty means that none of the three options was given. An unknown section name still
        // counts, so such a launch brings the window forward.
        QCOMPARE(options.isEmpty(), !sectionName && !clipboard && !switcher);
    }

    void withoutOptionsNothingIsScheduled()
    {
        Run run;
        // Compared with the count from before the start, since the environment may have work of
        // its own waiting.
        const int pending = run.fixture.scheduler.pendingCount();
        run.start({QStringLiteral("tavikly"), QStringLiteral("--skip-onboarding")});
        QCOMPARE(run.fixture.scheduler.pendingCount(), pending);
        // Five seconds is well past the 500 ms and 1300 ms at which launch work would run.
        run.fixture.scheduler.advance(std::chrono::seconds(5));
        QVERIFY(run.fixture.windows.log.isEmpty());
        QCOMPARE(run.opened, 0);
    }

    void sectionIsSelectedHalfASecondLaterWithTheWindowFronted_data()
    {
        QTest::addColumn<bool>("mainWindowExists");
        QTest::newRow("main window open") << true;
        QTest::newRow("no main window: one is opened") << false;
    }

    // The clock stops at 499 ms, where nothing may have happened, and then takes the last
    // millisecond to 500. With a window named main, that window is fronted and opened stays 0;
    // without one, the open callback runs once and no front:main is logged.
    void sectionIsSelectedHalfASecondLaterWithTheWindowFronted()
    {
        QFETCH(bool, mainWindowExists);
        Run run;
        if (mainWindowExists)
            run.fixture.windows.add(QStringLiteral("main"));
        run.start({QStringLiteral("tavikly"), QStringLiteral("--open-section=permissions")});

        run.fixture.scheduler.advance(ms(499));
        QVERIFY(run.fixture.windows.log.isEmpty());
        QCOMPARE(run.selected(), AppSection::dashboard);

        run.fixture.scheduler.advance(ms(1));
        QCOMPARE(run.selected(), AppSection::permissions);
        QCOMPARE(run.opened, mainWindowExists ? 0 : 1);
        QCOMPARE(run.fixture.windows.log.contains(QStringLiteral("front:main")), mainWindowExists);
        // The presentation activates, and the runner activates once more, before the follow-up.
        QVERIFY(run.fixture.windows.log.count(QStringLiteral("activate")) >= 2);
        QCOMPARE(run.switcherPanels, 0);
    }

    // The 800 ms count from the fronting, not from the launch. After the first 500 ms, another 799
    // ms reach 1299 with no panel, and one more opens it at 1300. The last five seconds show that
    // it opens only once.
    void switcherOpensEightTenthsAfterFronting()
    {
        Run run;
        run.fixture.windows.add(QStringLiteral("main"));
        run.start({QStringLiteral("tavikly"), QStringLiteral("--show-switcher")});

        run.fixture.scheduler.advance(ms(500));
        QVERIFY(run.fixture.windows.log.contains(QStringLiteral("front:main")));
        // No section option: the selection is left alone.
        QCOMPARE(run.selected(), AppSection::dashboard);
        run.fixture.scheduler.advance(ms(799));
        QCOMPARE(run.switcherPanels, 0);
        run.fixture.scheduler.advance(ms(1));
        QCOMPARE(run.switcherPanels, 1);
        QVERIFY(run.switcherSeenAfter.contains(QStringLiteral("front:main")));
        run.fixture.scheduler.advance(std::chrono::seconds(5));
        QCOMPARE(run.switcherPanels, 1);
    }

    void selectionIsWrittenOnlyWhenItChanges_data()
    {
        QTest::addColumn<AppSection>("current");
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("writes");
        // The section asked for is already selected, so nothing is written.
        QTest::newRow("same section") << AppSection::permissions << QStringLiteral("--open-section=permissions") << 0;
        QTest::newRow("another section") << AppSection::dashboard << QStringLiteral("--open-section=permissions") << 1;
        QTest::newRow("clipboard already shown") << AppSection::clipboard << QStringLiteral("--open-clipboard-after-seed") << 0;
        // The capitalised name matches no section, so the shelf stays selected although the window
        // is still fronted.
        QTest::newRow("no section named") << AppSection::shelf << QStringLiteral("--open-section=Shelf") << 0;
    }

    void selectionIsWrittenOnlyWhenItChanges()
    {
        QFETCH(AppSection, current);
        QFETCH(QString, option);
        QFETCH(int, writes);

        ManualScheduler scheduler;
        QStringList journal;
        QList<AppSection> written;
        // The outlets are filled by position: front, activate, read the selection, select, show
        // the switcher. They capture locals by reference, so the clock must be advanced before
        // this function returns.
        LaunchOptionRunner::Outlets outlets{
            [&] { journal << QStringLiteral("front"); },
            [&] { journal << QStringLiteral("activate"); },
            [&] { return current; },
            [&](AppSection section) {
                journal << QStringLiteral("select");
                written << section;
            },
            [&] { journal << QStringLiteral("switcher"); },
        };
        LaunchOptionRunner(scheduler, outlets).run(LaunchOptions::parse({QStringLiteral("tavikly"), option}));
        scheduler.advance(std::chrono::seconds(3));
        QCOMPARE(written.size(), writes);
        // The whole journal is compared, so the order counts and a stray switcher entry would fail
        // too. Selecting comes last, and only when the section changes.
        QStringList expected{QStringLiteral("front"), QStringLiteral("activate")};
        if (writes)
            expected << QStringLiteral("select");
        QCOMPARE(journal, expected);
    }

    // The runner and the outlets are both destroyed at the end of the inner block, before the
    // clock moves. The scheduled work must therefore hold its own copies and not point back into
    // the runner.
    void workGoesOnAfterTheRunnerIsGone()
    {
        Run run;
        {
            // The open callback is left empty although there is no main window; the section must
            // be selected all the same.
            LaunchOptionRunner::Outlets outlets = LaunchOptionRunner::outlets(*run.fixture.environment, {});
            // There is no program name in this list: an option is found in the first position too.
            LaunchOptionRunner(run.fixture.scheduler, outlets).run(LaunchOptions::parse({QStringLiteral("--open-section=shelf")}));
        }
        run.fixture.scheduler.advance(ms(500));
        QCOMPARE(run.selected(), AppSection::shelf);
    }
};

QTEST_MAIN(LaunchOptionsTest)
#include "LaunchOptionsTest.moc"
