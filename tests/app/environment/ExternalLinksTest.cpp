// SPDX-License-Identifier: GPL-3.0-or-later
// Links of the "tavikly" scheme on a whole environment: the user's confirmation, carrying the
// link out, links that arrive while the user is being asked, and the command task.
#include "EnvironmentFixture.h"
#include "LinkQueue.h"
#include "WindowCatalogService.h"
#include "ModuleIDs.h"

#include "AppSettings.h"
#include "AppState.h"
#include "CommandRegistry.h"
#include "ModuleCatalog.h"
#include "SurfacePresenter.h"
#include "TavikError.h"
#include "WorkspaceRecord.h"
#include "WorkspaceService.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(ExternalRequestDecision)

namespace
{
const QString unsupported = QStringLiteral("The URL is not a supported Tavikly command.");

/*!
 * An environment whose confirmation is a scripted prompt: it records every description it
 * was asked with, answers from `answers` (deny when none is left) and may run `whileAsking`
 * while "open", as a link arriving during the modal alert would.
 */
struct Links {
    EnvironmentFixture host;
    QStringList asked;
    QList<ExternalRequestDecision> answers;
    std::function<void()> whileAsking;
    //! Every banner message shown, in order.
    QStringList banners;
    //! Every section the main window was switched to, in order.
    QStringList sections;

    explicit Links(const std::optional<QSet<ModuleID>> &modules = std::nullopt)
    {
        host.completeOnboardingBeforeStart();
        if (modules) {
            QStringList raw;
            for (const ModuleID &id : *modules)
                raw << id.rawValue;
            host.defaults.setStringArray(SettingsKeys::enabledModules, raw);
        }
        AppEnvironment &environment = host.make();
        environment.setConfirmExternalRequest([this](const QString &description) {
            asked << description;
            if (whileAsking)
                std::exchange(whileAsking, {})();
            return answers.isEmpty() ? ExternalRequestDecision::deny : answers.takeFirst();
        });
        AppState *state = &environment.state();
        QObject::connect(state, &AppState::bannerChanged, state, [this, state] {
            if (state->banner())
                banners << state->banner()->message;
        });
        QObject::connect(state, &AppState::selectedSectionChanged, state,
                         [this, state] { sections << rawValue(state->selectedSection()); });
    }

    AppEnvironment &environment() { return *host.environment; }
    void open(const QString &url) { environment().handleURL(QUrl(url)); }
    //! Runs every task due now: the command tasks and the turns of waiting links.
    void runTasks() { host.scheduler.runPending(); }
};
} // namespace

class ExternalLinksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decisions_data()
    {
        QTest::addColumn<ExternalRequestDecision>("decision");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<bool>("allowedAfterwards");
        QTest::newRow("allow once") << ExternalRequestDecision::allowOnce << true << false;
        QTest::newRow("always allow") << ExternalRequestDecision::alwaysAllow << true << true;
        QTest::newRow("cancel") << ExternalRequestDecision::deny << false << false;
    }

    void decisions()
    {
        QFETCH(ExternalRequestDecision, decision);
        QFETCH(bool, runs);
        QFETCH(bool, allowedAfterwards);
        Links links;
        links.answers = {decision};

        links.open(QStringLiteral("tavikly://action/leftHalf"));
        QCOMPARE(links.asked, QStringList{QStringLiteral("move the focused window (Left Half)")});
        // The command runs in its own task, after the handler returned.
        QVERIFY(links.banners.isEmpty());
        links.runTasks();
        if (runs)
            QCOMPARE(links.banners.value(0), QStringLiteral("Snapping Left Half\u2026"));
        else
            QVERIFY(links.banners.isEmpty());
        QCOMPARE(links.environment().settings().allowExternalURLCommands(), allowedAfterwards);
        QCOMPARE(links.host.defaults.contains(SettingsKeys::allowExternalURLCommands),
                 decision == ExternalRequestDecision::alwaysAllow);

        // Once always allowed, the next link runs without asking.
        links.banners.clear();
        links.open(QStringLiteral("tavikly://action/rightHalf"));
        links.runTasks();
        QCOMPARE(links.asked.size(), allowedAfterwards ? 1 : 2);
        QCOMPARE(links.banners.isEmpty(), !allowedAfterwards);
    }

    void linksThatDoNotParseAreNeverPutToTheUser_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("other scheme") << "https://example.com/action/leftHalf";
        QTest::newRow("unknown host") << "tavikly://launch/leftHalf";
        QTest::newRow("empty value") << "tavikly://command/";
        QTest::newRow("workspace id not a UUID") << "tavikly://workspace/not-a-uuid";
    }

    void linksThatDoNotParseAreNeverPutToTheUser()
    {
        QFETCH(QString, url);
        Links links;
        links.open(url);
        QVERIFY(links.asked.isEmpty());
        QCOMPARE(links.banners, QStringList{unsupported});
        QCOMPARE(links.environment().state().banner()->style, AppBanner::Style::error);
        links.runTasks();
        QCOMPARE(links.banners.size(), 1);
    }

    // The name is checked only once the user allowed the link.
    void routesCarriedOut_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QSet<ModuleID>>("modules");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QStringList>("banners");
        QTest::addColumn<QStringList>("surfaces");
        QTest::addColumn<QStringList>("sections");
        const QSet<ModuleID> all(ModuleCatalog::ids().cbegin(), ModuleCatalog::ids().cend());
        const QString shelfPhrase = QStringLiteral("open Tavikly Shelf");
        const QString veskPhrase = QStringLiteral("open Tavikly Notch");

        QTest::newRow("unknown action") << "tavikly://action/bogus" << all << "move the focused window (bogus)"
                                        << QStringList{unsupported} << QStringList() << QStringList();
        QTest::newRow("action named in another case") << "tavikly://action/LeftHalf" << all << "move the focused window (LeftHalf)"
                                                      << QStringList{unsupported} << QStringList() << QStringList();
        QTest::newRow("action while window management is off")
            << "tavikly://action/leftHalf" << moduleIDs({"shelf"}) << "move the focused window (Left Half)"
            << QStringList{unsupported} << QStringList() << QStringList();
        QTest::newRow("shelf") << "tavikly://surface/shelf" << all << shelfPhrase << QStringList() << QStringList{"shelf"}
                               << QStringList();
        QTest::newRow("shelf while its module is off")
            << "tavikly://surface/shelf" << moduleIDs({"windowManagement"}) << shelfPhrase << QStringList() << QStringList{"shelf"}
            << QStringList();
        QTest::newRow("Shelf") << "tavikly://surface/Shelf" << all << "open Shelf" << QStringList{unsupported} << QStringList()
                               << QStringList();
        QTest::newRow("notch") << "tavikly://surface/vesk" << all << veskPhrase << QStringList() << QStringList{"vesk"}
                               << QStringList();
        QTest::newRow("notch while its module is off")
            << "tavikly://surface/vesk" << moduleIDs({"shelf"}) << veskPhrase
            << QStringList{QStringLiteral("Enable Tavikly Notch in Settings to use this action.")} << QStringList() << QStringList();
        QTest::newRow("navigate to settings") << "tavikly://command/navigate.settings" << all
                                              << "run the command \"Open Settings\"" << QStringList() << QStringList()
                                              << QStringList{"settings"};
        QTest::newRow("navigate to a stopped module's page")
            << "tavikly://command/navigate.clipboard" << moduleIDs({"shelf"}) << "run the command \"navigate.clipboard\""
            << QStringList{unsupported} << QStringList() << QStringList();
        QTest::newRow("unknown command") << "tavikly://command/window.fly" << all << "run the command \"window.fly\""
                                         << QStringList{unsupported} << QStringList() << QStringList();
    }

    void routesCarriedOut()
    {
        QFETCH(QString, url);
        QFETCH(QSet<ModuleID>, modules);
        QFETCH(QString, phrase);
        QFETCH(QStringList, banners);
        QFETCH(QStringList, surfaces);
        QFETCH(QStringList, sections);
        Links links(modules);
        QStringList opened;
        links.environment().surfaces().setHandler(AppSurface::shelf, [&opened] { opened << QStringLiteral("shelf"); });
        links.environment().surfaces().setHandler(AppSurface::vesk, [&opened] { opened << QStringLiteral("vesk"); });
        links.host.windows.log.clear();
        links.answers = {ExternalRequestDecision::allowOnce};

        links.open(url);
        links.runTasks();
        QCOMPARE(links.asked, QStringList{phrase});
        QCOMPARE(links.banners, banners);
        QCOMPARE(opened, surfaces);
        QCOMPARE(links.sections, sections);
        // A navigation command brings the application forward as well.
        QCOMPARE(links.host.windows.log.contains(QStringLiteral("activate")), !sections.isEmpty());
    }

    // A window's command id carries its title and more, percent-encoded in the link: the user is
    // asked by the command's title, shown as plain text with the direction override replaced.
    void windowCommandIsAskedAboutByItsTitle()
    {
        Links links(moduleIDs({"windowSwitcher"}));
        links.host.screens.addScreen(1, Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1050));
        links.host.accessibility.addApplication(100, QStringLiteral("Editor"));
        const QString title = QStringLiteral("<b>Q3</b> 50% / \u202Edraft #2?");
        links.host.accessibility.addWindow(7, 100, title, Rect(40, 60, 600, 400));
        links.environment().packageServices().get<WindowCatalogService>().refresh();
        const QString id = QStringLiteral("open-window.") + links.environment().packageServices().get<WindowCatalogService>().items().first().id();
        links.answers = {ExternalRequestDecision::allowOnce};

        // "%" goes through both decodings, so it is encoded twice.
        QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(id));
        encoded.replace(QStringLiteral("%25"), QStringLiteral("%2525"));
        links.open(QStringLiteral("tavikly://command/") + encoded);
        links.runTasks();
        QCOMPARE(links.asked, QStringList{QStringLiteral("run the command \"<b>Q3</b> 50% / \uFFFDdraft #2?\"")});
        QCOMPARE(links.banners, QStringList{QStringLiteral("Focused Editor")});
    }

    void shelfLinkWithoutShelfActionDoesNothing()
    {
        Links links;
        links.environment().surfaces().setHandler(AppSurface::shelf, {});
        links.answers = {ExternalRequestDecision::allowOnce};
        links.open(QStringLiteral("tavikly://surface/shelf"));
        links.runTasks();
        QCOMPARE(links.asked.size(), 1);
        QVERIFY(links.banners.isEmpty());
        QVERIFY(links.sections.isEmpty());
    }

    void workspaceLinkWithLowerCaseID()
    {
        Links links;
        const auto workspace = links.environment().packageServices().get<WorkspaceService>().create(QStringLiteral("Morning"), {}, {});
        const QString lower = workspace->id().toString(QUuid::WithoutBraces).toLower();
        const QString commandID = QStringLiteral("workspace.") + lower.toUpper();
        links.environment().commands().rebuild();
        const bool listed = std::any_of(links.environment().commands().commands().cbegin(),
                                        links.environment().commands().commands().cend(),
                                        [&commandID](const CommandDescriptor &command) { return command.id == commandID; });
        links.answers = {ExternalRequestDecision::allowOnce};

        links.open(QStringLiteral("tavikly://workspace/") + lower);
        links.runTasks();
        QCOMPARE(links.asked, QStringList{QStringLiteral("launch one of your workspaces")});
        // The command is looked up by the upper-case id, so the link finds the workspace and
        // launches it while the workspaces module lists its commands; else it is not supported.
        QCOMPARE(links.banners, listed ? QStringList{QStringLiteral("Launched Morning")} : QStringList{unsupported});

        // Its command link is asked about by the command's title, not by the UUID.
        links.asked.clear();
        links.answers = {ExternalRequestDecision::deny};
        links.open(QStringLiteral("tavikly://command/") + commandID);
        links.runTasks();
        QCOMPARE(links.asked, QStringList{QStringLiteral("run the command \"%1\"").arg(listed ? QStringLiteral("Launch Morning") : commandID)});
    }

    void linksArrivingWhileAskingWaitTheirTurn()
    {
        Links links;
        links.answers = {ExternalRequestDecision::allowOnce, ExternalRequestDecision::deny, ExternalRequestDecision::allowOnce};
        qsizetype askedWhileOpen = -1;
        links.whileAsking = [&] {
            links.open(QStringLiteral("tavikly://command/navigate.permissions"));
            links.open(QStringLiteral("tavikly://command/navigate.dashboard"));
            askedWhileOpen = links.asked.size();
        };
        // Start on another page, so that every navigation shows as a change.
        links.environment().state().setSelectedSection(AppSection::shelf);
        links.sections.clear();

        links.open(QStringLiteral("tavikly://command/navigate.settings"));
        // The later links were not asked about while the first one was open; they take later
        // turns of the loop, so the first link's command runs before the next alert opens.
        QCOMPARE(askedWhileOpen, 1);
        QCOMPARE(links.asked.size(), 1);
        QVERIFY(links.sections.isEmpty());

        links.runTasks();
        QCOMPARE(links.asked, (QStringList{QStringLiteral("run the command \"Open Settings\""),
                                           QStringLiteral("run the command \"Open Permissions\""),
                                           QStringLiteral("run the command \"Open Dashboard\"")}));
        QCOMPARE(links.sections, (QStringList{QStringLiteral("settings"), QStringLiteral("dashboard")}));

        // With the queue drained, the next link is handled at once again.
        links.answers = {ExternalRequestDecision::allowOnce};
        links.open(QStringLiteral("tavikly://command/navigate.settings"));
        QCOMPARE(links.asked.size(), 4);
    }

    void linksWaitingForAnAnswerAreBounded()
    {
        Links links;
        // Every section in turn, so that each link that runs shows as one change of section.
        QList<QUrl> flood;
        QStringList order;
        for (int i = 0; i < 1000; ++i) {
            const QString section = rawValue(allCases<AppSection>().at((i + 1) % allCases<AppSection>().size()));
            flood << QUrl(QStringLiteral("tavikly://command/navigate.") + section);
            order << section;
        }
        for (int i = 0; i < 1 + LinkQueue::maximumWaiting; ++i)
            links.answers << ExternalRequestDecision::allowOnce;
        links.environment().state().setSelectedSection(AppSection::shelf);
        links.sections.clear();

        QTest::failOnWarning(QRegularExpression(QStringLiteral("Refused")));
        QTest::ignoreMessage(QtWarningMsg, "Refused 984 of 1000 links: at most 16 wait while one is put to the user");
        QTest::ignoreMessage(QtWarningMsg, "Refused 5 of 5 links: at most 16 wait while one is put to the user");
        qsizetype askedWhileOpen = -1;
        links.whileAsking = [&] {
            // One delivery of a thousand links, then another while the queue is still full.
            links.environment().handleURLs(flood);
            links.environment().handleURLs(flood.mid(0, 5));
            askedWhileOpen = links.asked.size();
        };
        links.open(QStringLiteral("tavikly://command/navigate.dashboard"));
        QCOMPARE(askedWhileOpen, 1);
        // One banner per delivery, each counting every link refused since the queue was last empty.
        QCOMPARE(links.banners, (QStringList{LinkQueue::refusedBanner(984), LinkQueue::refusedBanner(989)}));
        QCOMPARE(links.banners.last(),
                 QStringLiteral("989 Tavikly links were refused: too many arrived while one was waiting for your answer."));

        links.runTasks();
        // The first link and the sixteen that waited were asked about and ran, in order; no other ran.
        QCOMPARE(links.asked.size(), 1 + LinkQueue::maximumWaiting);
        QCOMPARE(links.sections, QStringList{QStringLiteral("dashboard")} + order.mid(0, LinkQueue::maximumWaiting));
        QCOMPARE(links.banners.size(), 2);

        // With the queue drained, a new flood counts afresh; idle, the first link does not wait.
        QTest::ignoreMessage(QtWarningMsg, "Refused 3 of 20 links: at most 16 wait while one is put to the user");
        links.environment().handleURLs(flood.mid(0, 20));
        QCOMPARE(links.banners.last(), QStringLiteral("3 Tavikly links were refused: too many arrived while one was waiting for your answer."));
        links.runTasks();
        QCOMPARE(links.asked.size(), 2 * (1 + LinkQueue::maximumWaiting));
    }

    void linksAllowedWithoutAskingAreNotBounded()
    {
        Links links;
        links.environment().settings().setAllowExternalURLCommands(true);
        QList<QUrl> many;
        for (int i = 0; i < 40; ++i)
            many << QUrl(i % 2 ? QStringLiteral("tavikly://command/navigate.settings") : QStringLiteral("tavikly://command/navigate.permissions"));
        links.environment().handleURLs(many);
        links.runTasks();
        QCOMPARE(links.sections.size(), 40);
        QVERIFY(links.banners.isEmpty());
    }

    void commandTasksRunInTheOrderTheyWereMade()
    {
        Links links;
        links.environment().settings().setAllowExternalURLCommands(true);
        links.open(QStringLiteral("tavikly://command/navigate.settings"));
        links.open(QStringLiteral("tavikly://command/navigate.permissions"));
        links.open(QStringLiteral("tavikly://command/navigate.dashboard"));
        QVERIFY(links.sections.isEmpty());
        links.runTasks();
        QVERIFY(links.asked.isEmpty());
        QCOMPARE(links.sections, (QStringList{QStringLiteral("settings"), QStringLiteral("permissions"), QStringLiteral("dashboard")}));
    }

    void commandTaskFindingTheEnvironmentGoneDoesNothing()
    {
        Links links;
        links.answers = {ExternalRequestDecision::allowOnce};
        links.open(QStringLiteral("tavikly://command/navigate.settings"));
        links.host.windows.log.clear();
        links.host.environment.reset();
        links.runTasks();
        QVERIFY(links.sections.isEmpty());
        QVERIFY(links.host.windows.log.isEmpty());
    }

    void withoutPromptNothingIsAllowed()
    {
        Links links;
        links.environment().setConfirmExternalRequest({});
        links.open(QStringLiteral("tavikly://command/navigate.settings"));
        links.runTasks();
        QVERIFY(links.sections.isEmpty());
        QVERIFY(links.banners.isEmpty());
    }

    // The application's own prompt: the modal alert comes forward by itself, a window of its own;
    // the application is not activated, which would raise the main window.
    void alertComesForwardAndAnswers()
    {
        EnvironmentFixture host;
        host.completeOnboardingBeforeStart();
        AppEnvironment &environment = host.make();
        host.windows.log.clear();
        QStringList logWhileOpen;
        QString informative;
        QTimer::singleShot(0, [&] {
            auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(alert);
            logWhileOpen = host.windows.log;
            QVERIFY(!alert->parentWidget());
            if (auto *label = alert->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
                informative = label->text();
            for (QAbstractButton *button : alert->buttons()) {
                if (button->text() == QLatin1String("Always Allow"))
                    button->click();
            }
        });
        environment.handleURL(QUrl(QStringLiteral("tavikly://action/leftHalf")));
        QCOMPARE(logWhileOpen, QStringList());
        QCOMPARE(informative, QStringLiteral("Another app or a web page asked Tavikly to move the focused window (Left Half). "
                                             "Only allow it if you expected this."));
        QVERIFY(environment.settings().allowExternalURLCommands());
    }
};

QTEST_MAIN(ExternalLinksTest)
#include "ExternalLinksTest.moc"
