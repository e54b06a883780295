// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AtspiDriver.h"
#include "CalendarEventsReading.h"
#include "CalendarPageServices.h"
#include "DesktopWordPattern.h"
#include "DesktopWords.h"
#include "DrivenApp.h"
#include "FakeMprisPlayer.h"
#include "FakeTrayHost.h"
#include "PrivateXdgFolders.h"
#include "StoredClipboardEntries.h"

#include "../calendar/CalendarAppHome.h"
#include "../calendar/SessionCalendarServer.h"

#include "defaults/JsonFileDefaults.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace
{
const QString entryText = QStringLiteral("Entry read aloud");
const QString entrySource = QStringLiteral("org.gnome.TextEditor");

//! Names of the other desktop's places, apps and mechanisms that no text here may hold, beyond the words table.
const QStringList otherPlaces{QStringLiteral("Desktop Settings \u2192"), QStringLiteral("system dialog"),
                              QStringLiteral("code signing"), QStringLiteral("Music,")};

//! An identifier set as a name ("dashboard-module-shelf", "permission-status-accessibility") is no text.
bool isIdentifier(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[a-z][A-Za-z0-9._:/-]*$"));
    return identifier.match(name).hasMatch();
}
} // namespace

// Every page of the built application read as a screen reader reads it: setup's pages, the main
// window's sections, the settings window and the pinned notch's pages. On each, the texts it
// shows are in the accessibility tree, no text names the other desktop's places or apps, and a
// control's first action (a screen reader's default) does what a click does.
class EveryPageAtspiTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_setupHome;
    QTemporaryDir m_home;
    //! The calendar's walk: the calendar on, its use consented to, the session's calendar server.
    QTemporaryDir m_calendarHome;
    ESourceRegistry *m_registry = nullptr;
    ECalClient *m_calendar = nullptr;
    QString m_calendarEvent;
    //! One application start per group of pages: its rows walk it in order.
    std::unique_ptr<DrivenApp> m_driven;
    QString m_group;

    //! The application for \a group, started anew in \a home when the group changes.
    DrivenApp *driven(const QString &group, const QTemporaryDir &home, const QStringList &arguments)
    {
        if (m_group == group && m_driven)
            return m_driven.get();
        m_driven.reset();
        m_group = group;
        if (!PrivateXdgFolders::use(home))
            return nullptr;
        m_driven = std::make_unique<DrivenApp>();
        if (!m_driven->start(QStringLiteral(TAVIKLY_LAUNCHER), arguments)) {
            qWarning() << m_driven->atspi.error();
            m_driven.reset();
        }
        return m_driven.get();
    }

    //! Every name and description at or below \a root.
    static void collectTexts(const AtspiDriver &atspi, const AtspiDriver::Element &root, QStringList &texts)
    {
        for (const QString &text : {atspi.name(root), atspi.description(root)}) {
            if (!text.isEmpty())
                texts.append(text);
        }
        for (const AtspiDriver::Element &child : atspi.children(root))
            collectTexts(atspi, child, texts);
    }

    //! The texts under \a root naming the other desktop, each with the word it holds.
    static QStringList otherDesktopTexts(const AtspiDriver &atspi, const AtspiDriver::Element &root)
    {
        static const QList<std::pair<QString, QRegularExpression>> patterns = [] {
            QList<std::pair<QString, QRegularExpression>> all;
            for (const DesktopWord &row : DesktopWords::table())
                all.append({row.other.toString(), desktopWordPattern(row)});
            return all;
        }();
        QStringList texts;
        collectTexts(atspi, root, texts);
        QStringList found;
        for (const QString &text : std::as_const(texts)) {
            if (isIdentifier(text))
                continue;
            for (const auto &[word, pattern] : patterns) {
                if (pattern.match(text).hasMatch())
                    found.append(QStringLiteral("\"%1\" in \"%2\"").arg(word, text));
            }
            for (const QString &place : otherPlaces) {
                if (text.contains(place, Qt::CaseInsensitive))
                    found.append(QStringLiteral("\"%1\" in \"%2\"").arg(place, text));
            }
        }
        return found;
    }

    //! The names at or below \a root's children that are shown in their windows, scrolled into view or not.
    static void collectShown(const AtspiDriver &atspi, const AtspiDriver::Element &root, QStringList &names)
    {
        for (const AtspiDriver::Element &child : atspi.children(root)) {
            // A hidden element hides all below it.
            if (!atspi.isVisible(child))
                continue;
            if (const QString name = atspi.name(child); !name.isEmpty())
                names.append(name);
            collectShown(atspi, child, names);
        }
    }

    //! A point over the content of the first scrolled view under \a root, beside its vertical bar.
    static std::optional<QPoint> scrollPoint(const AtspiDriver &atspi, const AtspiDriver::Element &root)
    {
        for (const AtspiDriver::Element &child : atspi.children(root)) {
            if (!atspi.isVisible(child))
                continue;
            if (atspi.roleName(child) == QLatin1String("scroll bar")) {
                const QRect bar = atspi.extents(child).value_or(QRect());
                if (bar.height() > 2 * bar.width())
                    return QPoint(bar.left() - 8, bar.center().y());
            }
            if (const std::optional<QPoint> point = scrollPoint(atspi, child))
                return point;
        }
        return std::nullopt;
    }

    /*!
     * The texts of \a expected not shown under \a root: read where the page opens, then further
     * down it, a few wheel steps at a time, as a reader scrolls, until all were read or the page
     * moves no more. The first text is at the top: the page has come once it shows.
     */
    static QStringList missingTexts(const DrivenApp &driven, const AtspiDriver::Element &root, const QStringList &expected)
    {
        const AtspiDriver &atspi = driven.atspi;
        QSet<QString> read;
        QStringList shown;
        const auto missing = [&] {
            QStringList texts;
            for (const QString &text : expected) {
                if (!read.contains(text))
                    texts.append(text);
            }
            return texts;
        };
        const auto look = [&] {
            shown.clear();
            collectShown(atspi, root, shown);
            for (const QString &name : std::as_const(shown))
                read.insert(name);
        };
        AtspiDriver::waitUntil([&] {
            look();
            return read.contains(expected.constFirst());
        });
        const std::optional<QPoint> point = scrollPoint(atspi, root);
        for (int step = 0; point && step < 30 && !missing().isEmpty(); ++step) {
            const QStringList before = shown;
            driven.x11.scrollAt(*point, 3);
            // At the end of the page the wheel moves nothing, and nothing more comes to read.
            if (!AtspiDriver::waitUntil([&] {
                    look();
                    return shown != before;
                }))
                break;
        }
        // A text may still be on its way in (the media page fades its artist in after the title).
        AtspiDriver::waitUntil([&] {
            look();
            return missing().isEmpty();
        });
        return missing();
    }

    //! The first element at or below \a root named \a name whose role is one of \a roles.
    static AtspiDriver::Element findControl(const AtspiDriver &atspi, const AtspiDriver::Element &root, const QStringList &roles,
                                            const QString &name)
    {
        AtspiDriver::Element found;
        AtspiDriver::waitUntil([&] {
            for (const QString &role : roles) {
                if ((found = atspi.find(root, role, name)).isValid())
                    return true;
            }
            return false;
        });
        return found;
    }

    //! Runs \a control's first action; false when it has none or it is only the focus.
    static bool pressByFirstAction(const AtspiDriver &atspi, const AtspiDriver::Element &control)
    {
        const QString first = atspi.actionNames(control).value(0);
        if (first.isEmpty() || first == QLatin1String("SetFocus")) {
            qWarning() << "first action of" << atspi.name(control) << "is" << atspi.actionNames(control);
            return false;
        }
        return atspi.doAction(control, first);
    }

    //! The pinned notch's window, once the resting notch was pressed open.
    static AtspiDriver::Element pinnedNotch(const DrivenApp &driven)
    {
        const auto shell = [&] { return driven.notch(); };
        if (driven.atspi.find(shell(), QStringLiteral("push button"), QStringLiteral("Notch")).isValid())
            return shell();
        AtspiDriver::Element slot;
        if (!AtspiDriver::waitUntil([&] { return (slot = driven.atspi.find(shell(), QStringLiteral("push button"), QStringLiteral("Open Tavikly Notch"))).isValid(); })
            || !driven.atspi.doAction(slot, QStringLiteral("Press")))
            return {};
        return driven.atspi.waitFor(shell(), QStringLiteral("push button"), QStringLiteral("Notch")).isValid() ? shell() : AtspiDriver::Element{};
    }

    //! Checks the page under \a root: \a expected shows, and nothing names the other desktop.
    static void checkPage(const DrivenApp &driven, const AtspiDriver::Element &root, const QStringList &expected)
    {
        const AtspiDriver &atspi = driven.atspi;
        const QStringList missing = missingTexts(driven, root, expected);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the tree: ") + missing.join(QStringLiteral(" | "))));
        const QStringList other = otherDesktopTexts(atspi, root);
        QVERIFY2(other.isEmpty(), qPrintable(other.join(QStringLiteral("; "))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("starts the application, so it runs only inside scripts/test-session");
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        // Past setup: an entry in the clipboard's history, every feature on that needs no
        // calendar or camera, and the notch shown at all times.
        QVERIFY(PrivateXdgFolders::use(m_home));
        QVERIFY(storeClipboardEntries({entryText}, entrySource));
        JsonFileDefaults defaults(JsonFileDefaults::standardPath());
        AppSettings settings(defaults);
        QSet<ModuleID> modules;
        for (const char *id : {"windowManagement", "windowSwitcher", "clipboardHistory", "workspaces", "shelf", "media", "vesk", "cameraMirror"})
            modules.insert(ModuleID(QString::fromLatin1(id)));
        settings.setEnabledModules(modules);
        settings.setVeskPresentationMode(VeskPresentationMode::persistent);
        QVERIFY(defaults.synchronize());
    }

    void cleanupTestCase()
    {
        m_driven.reset();
        if (!m_calendar)
            return;
        SessionCalendarServer::removeEvent(m_calendar, m_calendarEvent);
        g_clear_object(&m_calendar);
        g_clear_object(&m_registry);
        // The server this walk started goes, so its bus names are free for the tests that play it.
        SessionCalendarServer::end();
        QTRY_VERIFY_WITH_TIMEOUT(SessionCalendarServer::pids().isEmpty(), 60000);
    }

    // Setup's pages, walked by "Continue" pressed by its first action.
    void setupPages_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("welcome") << QStringLiteral("Step 1 of 4")
                                 << QStringList{QStringLiteral("Set up only the tools you want. Tavikly will ask for a system permission "
                                                               "only when one of your choices needs it.")};
        QTest::newRow("features") << QStringLiteral("Step 2 of 4")
                                  << QStringList{QStringLiteral("Choose what you want to use"),
                                                 QStringLiteral("You can change these choices later in Settings.")};
        QTest::newRow("permissions") << QStringLiteral("Permission 1 of 1")
                                     << QStringList{QStringLiteral("Permissions for your choices"),
                                                    QStringLiteral("Required to read and reposition windows owned by other applications."),
                                                    QStringLiteral("Needed for: Move and resize other apps' windows")};
        QTest::newRow("ready") << QStringLiteral("Step 4 of 4") << QStringList{QStringLiteral("Ready for your setup")};
    }

    void setupPages()
    {
        QFETCH(QString, step);
        QFETCH(QStringList, texts);
        DrivenApp *app = driven(QStringLiteral("setup"), m_setupHome, {});
        QVERIFY(app);
        const AtspiDriver &atspi = app->atspi;
        if (!atspi.find(app->app, {}, step).isValid()) {
            const AtspiDriver::Element next = findControl(atspi, app->app, {QStringLiteral("push button")}, QStringLiteral("Continue"));
            QVERIFY(next.isValid());
            QVERIFY(pressByFirstAction(atspi, next));
        }
        QVERIFY(atspi.waitFor(app->app, {}, step).isValid());
        checkPage(*app, app->app, texts);
    }

    // The main window's sections, each chosen in the sidebar by its first action.
    void mainWindowSections_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("dashboard") << QStringLiteral("Dashboard")
                                   << QStringList{QStringLiteral("Snap windows from the keyboard"), QStringLiteral("Local storage \u00b7 no telemetry")};
        QTest::newRow("windows") << QStringLiteral("Window Manager")
                                 << QStringList{QStringLiteral("Move the focused, resizable window using the window manager's public EWMH requests."),
                                                QStringLiteral("Touchpad Gestures"),
                                                QStringLiteral("Hold a modifier and swipe on the touchpad to snap the focused window. "
                                                               "Hold Shift too for a second set of snaps.")};
        // The row's kind and time, and the detail pane's source and its note.
        QTest::newRow("clipboard") << QStringLiteral("Clipboard")
                                   << QStringList{QStringLiteral("Newest first"), QStringLiteral("Text"), QStringLiteral("Likely source"), entrySource,
                                                  QStringLiteral("Source attribution is best-effort because the desktop does not attach an "
                                                                 "originating app to every clipboard item.")};
        QTest::newRow("workspaces") << QStringLiteral("Workspaces")
                                    << QStringList{QStringLiteral("No Workspaces"),
                                                   QStringLiteral("Save your current apps and window positions as a reusable workspace.")};
        QTest::newRow("shelf") << QStringLiteral("Shelf")
                               << QStringList{QStringLiteral("Stage files, folders, and clipboard items locally."),
                                              QStringLiteral("Drop files, folders, or file manager items")};
        QTest::newRow("permissions") << QStringLiteral("Permissions")
                                     << QStringList{QStringLiteral("Every permission is tied to a specific capability. Core Alt-Tab works "
                                                                   "without Screen Capture.")};
        QTest::newRow("settings") << QStringLiteral("Settings")
                                  << QStringList{QStringLiteral("How Tavikly looks, starts, and which of its parts are on."),
                                                 QStringLiteral("Launch Tavikly at login")};
    }

    void mainWindowSections()
    {
        QFETCH(QString, section);
        QFETCH(QStringList, texts);
        DrivenApp *app = driven(QStringLiteral("app"), m_home, {QStringLiteral("--skip-onboarding")});
        QVERIFY(app);
        const AtspiDriver &atspi = app->atspi;
        const AtspiDriver::Element row = findControl(atspi, app->app, {QStringLiteral("list item")}, section);
        QVERIFY(row.isValid());
        QVERIFY(pressByFirstAction(atspi, row));
        QVERIFY(AtspiDriver::waitUntil([&] { return atspi.isSelected(row); }));
        checkPage(*app, app->app, texts);
        if (section == QLatin1String("Clipboard")) {
            // The selected row's age: "Just now", or minutes on a slow run.
            const QRegularExpression age(QStringLiteral("^(Just now|\\d+ min ago)$"));
            QStringList shown;
            collectTexts(atspi, app->app, shown);
            QVERIFY2(!shown.filter(age).isEmpty(), "the row's time is not in the tree");
        }
    }

    // Each control pressed by its first action changes what a click changes.
    void firstActionsDoWhatAClickDoes_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QString>("control");
        // The element that shows after the press; empty: the control itself turns checked or unchecked.
        QTest::addColumn<QString>("shows");
        // A choice beside the control that is not checked after it: only the pressed segment is.
        QTest::addColumn<QString>("notChecked");
        // The button that closes what the press opened, for the next row.
        QTest::addColumn<QString>("closedBy");
        const QStringList button{QStringLiteral("push button")};
        const QStringList toggle{QStringLiteral("check box"), QStringLiteral("toggle button")};
        QTest::newRow("switch") << QStringLiteral("Settings") << toggle << QStringLiteral("Launch Tavikly at login") << QString() << QString()
                                << QString();
        QTest::newRow("segment") << QStringLiteral("Settings") << toggle + button << QStringLiteral("Dark") << QString()
                                 << QStringLiteral("System") << QString();
        QTest::newRow("button") << QStringLiteral("Workspaces") << button << QStringLiteral("New Workspace")
                                << QStringLiteral("Capture currently running apps and window positions") << QString()
                                << QStringLiteral("Cancel");
        QTest::newRow("menu title") << QStringLiteral("Dashboard") << QStringList{QString()} << QStringLiteral("File")
                                    << QStringLiteral("Quit Tavikly") << QString() << QString();
    }

    void firstActionsDoWhatAClickDoes()
    {
        QFETCH(QString, section);
        QFETCH(QStringList, roles);
        QFETCH(QString, control);
        QFETCH(QString, shows);
        QFETCH(QString, notChecked);
        QFETCH(QString, closedBy);
        DrivenApp *app = driven(QStringLiteral("app"), m_home, {QStringLiteral("--skip-onboarding")});
        QVERIFY(app);
        const AtspiDriver &atspi = app->atspi;
        const AtspiDriver::Element row = findControl(atspi, app->app, {QStringLiteral("list item")}, section);
        QVERIFY(row.isValid() && pressByFirstAction(atspi, row));
        const AtspiDriver::Element pressed = findControl(atspi, app->app, roles, control);
        QVERIFY(pressed.isValid());
        const bool wasChecked = atspi.isChecked(pressed);
        QVERIFY(pressByFirstAction(atspi, pressed));
        if (shows.isEmpty())
            QVERIFY(AtspiDriver::waitUntil([&] { return atspi.isChecked(pressed) != wasChecked; }));
        else
            QVERIFY(atspi.waitFor(app->app, {}, shows).isValid());
        if (!notChecked.isEmpty())
            QVERIFY(!atspi.isChecked(findControl(atspi, app->app, roles, notChecked)));
        if (!closedBy.isEmpty()) {
            const AtspiDriver::Element close = findControl(atspi, app->app, {QStringLiteral("push button")}, closedBy);
            QVERIFY(close.isValid() && pressByFirstAction(atspi, close));
            QVERIFY(AtspiDriver::waitUntil([&] { return !atspi.find(app->app, {}, shows).isValid(); }));
        }
    }

    // The settings window, opened from the File menu by first actions, with every feature's section.
    void settingsWindow()
    {
        DrivenApp *app = driven(QStringLiteral("app"), m_home, {QStringLiteral("--skip-onboarding")});
        QVERIFY(app);
        const AtspiDriver &atspi = app->atspi;
        if (!atspi.find(app->app, QStringLiteral("menu item"), QStringLiteral("Settings\u2026")).isValid()) {
            const AtspiDriver::Element file = atspi.waitFor(app->app, {}, QStringLiteral("File"));
            QVERIFY(file.isValid() && pressByFirstAction(atspi, file));
        }
        const AtspiDriver::Element item = atspi.waitFor(app->app, QStringLiteral("menu item"), QStringLiteral("Settings\u2026"));
        QVERIFY(item.isValid() && pressByFirstAction(atspi, item));
        AtspiDriver::Element window;
        QVERIFY(AtspiDriver::waitUntil([&] {
            const QList<AtspiDriver::Element> windows = atspi.children(app->app);
            const auto settings = std::find_if(windows.cbegin(), windows.cend(), [&](const AtspiDriver::Element &w) {
                return atspi.name(w) == QLatin1String("Tavikly Settings");
            });
            return settings != windows.cend() && (window = *settings).isValid();
        }));
        checkPage(*app, window,
                  {QStringLiteral("How Tavikly looks, starts, and which of its parts are on."), QStringLiteral("Gap"),
                   QStringLiteral("Window previews"), QStringLiteral("Monitor clipboard changes"), QStringLiteral("Enhanced media detection"),
                   QStringLiteral("Enhanced detection reads every MPRIS player on the session bus, browsers among them. With it off, "
                                  "only Spotify is detected.")});
    }

    // The pinned notch's pages, each chosen by its mode tab's first action, then, for a page
    // that opens from home, by its button's; the media page once a player plays.
    void notchPages_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("tray") << QStringLiteral("Tray") << QString()
                              << QStringList{QStringLiteral("Saved files"), QStringLiteral("Your recently saved files appear here.")};
        QTest::newRow("home") << QStringLiteral("Notch") << QString()
                              << QStringList{QStringLiteral("Nothing playing"), QStringLiteral("Spotify, browsers and other MPRIS players appear here.")};
        QTest::newRow("clipboard") << QStringLiteral("Notch") << QStringLiteral("Recent") << QStringList{QStringLiteral("Clipboard")};
        // No camera in the session: the page says so.
        QTest::newRow("camera") << QStringLiteral("Notch") << QStringLiteral("Camera")
                                << QStringList{QStringLiteral("Camera access unavailable"), QStringLiteral("No available camera was found.")};
        QTest::newRow("media") << QStringLiteral("Notch") << QStringLiteral("Walked song")
                               << QStringList{QStringLiteral("Walked song"), QStringLiteral("Walked band")};
    }

    void notchPages()
    {
        QFETCH(QString, tab);
        QFETCH(QString, button);
        QFETCH(QStringList, texts);
        DrivenApp *app = driven(QStringLiteral("app"), m_home, {QStringLiteral("--skip-onboarding")});
        QVERIFY(app);
        const AtspiDriver &atspi = app->atspi;
        std::optional<FakeMprisPlayer> player;
        if (QLatin1String(QTest::currentDataTag()) == QLatin1String("media")) {
            player.emplace(QStringLiteral("tavik_every_page"), QStringLiteral("tavik-every-page-player"));
            player->setTrack(QStringLiteral("Walked song"), {QStringLiteral("Walked band")}, {}, 180'000'000);
            player->setStatus(QStringLiteral("Playing"));
            QVERIFY(player->start());
        }
        const AtspiDriver::Element notch = pinnedNotch(*app);
        QVERIFY(notch.isValid());
        const AtspiDriver::Element tabElement = atspi.waitFor(notch, QStringLiteral("push button"), tab);
        QVERIFY(tabElement.isValid());
        QCOMPARE(atspi.actionNames(tabElement).value(0), QStringLiteral("Press"));
        QVERIFY(atspi.doAction(tabElement, QStringLiteral("Press")));
        QVERIFY(AtspiDriver::waitUntil([&] { return atspi.isSelected(tabElement); }));
        if (!button.isEmpty()) {
            const AtspiDriver::Element opener = findControl(atspi, notch, {QStringLiteral("push button")}, button);
            QVERIFY(opener.isValid() && pressByFirstAction(atspi, opener));
            QVERIFY(AtspiDriver::waitUntil([&] { return !atspi.isSelected(tabElement); }));
        }
        checkPage(*app, notch, texts);
    }

    // The notch's calendar page over the session's calendar server, reached by its launcher in
    // the pinned notch's header: first with no event coming, then with one the server is given
    // while the page shows, which comes by itself. Its button pressed by its first action opens
    // the permission centre.
    void calendarPage_data()
    {
        QTest::addColumn<bool>("withEvent");
        QTest::newRow("no event") << false;
        QTest::newRow("an event") << true;
    }

    void calendarPage()
    {
        QFETCH(bool, withEvent);
        if (!withEvent) {
            QVERIFY(PrivateXdgFolders::use(m_calendarHome));
            QVERIFY(writeCalendarAppSettings());
            QString whyNot;
            m_calendar = SessionCalendarServer::connectLocal(m_registry, whyNot);
            QVERIFY2(m_calendar, qPrintable(whyNot));
        }
        DrivenApp *app = driven(QStringLiteral("calendar"), m_calendarHome, {QStringLiteral("--skip-onboarding")});
        QVERIFY(app);
        const AtspiDriver &atspi = app->atspi;
        const AtspiDriver::Element notch = pinnedNotch(*app);
        QVERIFY(notch.isValid());
        const QString launcherName = CalendarPageServices::launcherLabel(QDate::currentDate(), withEvent, QLocale());
        if (!withEvent) {
            const AtspiDriver::Element launcher = findControl(atspi, notch, {QStringLiteral("push button")}, launcherName);
            QVERIFY2(launcher.isValid(), qPrintable(launcherName));
            QVERIFY(pressByFirstAction(atspi, launcher));
            checkPage(*app, notch, {QStringLiteral("No upcoming events"), QStringLiteral("Calendar Settings")});
            const AtspiDriver::Element settingsButton = findControl(atspi, notch, {QStringLiteral("push button")}, QStringLiteral("Calendar Settings"));
            QVERIFY(settingsButton.isValid() && pressByFirstAction(atspi, settingsButton));
            // The main window comes at its permission centre.
            const AtspiDriver::Element permissions = atspi.waitFor(app->app, QStringLiteral("list item"), QStringLiteral("Permissions"));
            QVERIFY(permissions.isValid());
            QVERIFY(AtspiDriver::waitUntil([&] { return atspi.isSelected(permissions); }));
            return;
        }
        // An event an hour on, written while the page shows.
        const QDateTime start = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 3600, Qt::UTC);
        const auto ical = [](const QDateTime &time) { return time.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")); };
        const QString component = QStringLiteral("BEGIN:VEVENT\r\nUID:tavik-every-page\r\nDTSTAMP:20260101T000000Z\r\n"
                                                 "SUMMARY:Walked meeting\r\nDTSTART:%1\r\nDTEND:%2\r\nEND:VEVENT\r\n")
                                      .arg(ical(start), ical(start.addSecs(1800)));
        QString whyNot;
        m_calendarEvent = SessionCalendarServer::writeEvent(m_calendar, component, whyNot);
        QVERIFY2(!m_calendarEvent.isEmpty(), qPrintable(whyNot));
        const QString time = CalendarEventsReading::hourMinuteText(start.toLocalTime().time(), QLocale());
        // The event's row reads whole, its time then its title.
        checkPage(*app, notch, {time + QStringLiteral(", Walked meeting"), QStringLiteral("Upcoming")});
        // The launcher tells of the event coming.
        QVERIFY(findControl(atspi, notch, {QStringLiteral("push button")}, launcherName).isValid());
    }

    // The tray panel, opened as a panel's tray opens it on a click of the icon: its texts, the
    // newest copy among them, and "Settings" pressed by its first action shows the main
    // window's Settings. Last: every application started while the tray runs shows an icon.
    void trayPanel()
    {
        m_driven.reset();
        FakeTrayHost tray;
        QVERIFY(tray.start());
        DrivenApp *app = driven(QStringLiteral("tray"), m_home, {QStringLiteral("--skip-onboarding")});
        QVERIFY(app);
        const AtspiDriver &atspi = app->atspi;
        QVERIFY(AtspiDriver::waitUntil([&] { return !tray.registeredStatusNotifierItems().isEmpty(); }));
        QVERIFY(tray.activateFirstItem(QPoint(1900, 10)));
        const AtspiDriver::Element open = findControl(atspi, app->app, {QStringLiteral("push button")}, QStringLiteral("Open Tavikly"));
        QVERIFY(open.isValid());
        AtspiDriver::Element panel = open;
        while (atspi.parent(panel).isValid() && !(atspi.parent(panel) == app->app))
            panel = atspi.parent(panel);
        checkPage(*app, panel, {QStringLiteral("Tavikly"), QStringLiteral("Open Tavikly"), QStringLiteral("Quit"), entryText});

        const AtspiDriver::Element settings = findControl(atspi, panel, {QStringLiteral("push button")}, QStringLiteral("Settings"));
        QVERIFY(settings.isValid() && pressByFirstAction(atspi, settings));
        const AtspiDriver::Element section = findControl(atspi, app->app, {QStringLiteral("list item")}, QStringLiteral("Settings"));
        QVERIFY(section.isValid());
        QVERIFY(AtspiDriver::waitUntil([&] { return atspi.isSelected(section); }));
        m_driven.reset();
    }
};

QTEST_GUILESS_MAIN(EveryPageAtspiTest)
#include "EveryPageAtspiTest.moc"
