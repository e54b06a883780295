// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppNotifications.h"
#include "AppSettings.h"
#include "AppState.h"
#include "AppearanceRows.h"
#include "CalendarService.h"
#include "CameraMirrorService.h"
#include "DesignContext.h"
#include "EnvironmentFixture.h"
#include "HotKeyChanges.h"
#include "MediaService.h"
#include "ModuleRegistry.h"
#include "QmlHarness.h"
#include "QmlTesting.h"
#include "ShelfService.h"
#include "TavikModule.h"
#include "TavikNotchController.h"

#include <QFile>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// Drives the settings sections of five modules, plus the shelf and notch menu blocks, as real QML
// in a window over a whole test environment. Each test builds a Fixture, which prepares displays
// and modules before any view exists; load() then gives QML the view services of each module.
// Tests find items by object name, click them with mouse events, and compare what QML shows with
// the settings, state and controllers behind it. Work queued on the fixture's scheduler runs only
// when a test calls runPending(). The names below serve both as module ids and as suffixes of the
// services_ context properties.
const char *const moduleNames[] = {"vesk", "media", "calendar", "cameraMirror", "shelf"};

//! The five settings sections and the two command-centre blocks, each over the services its
//! module hands its views, in an environment past setup on two displays with stable ids.
struct Fixture {
    // Members are destroyed in reverse order, so the harness with its QML engine and window goes
    // first, while the service objects its bindings refer to still exist. Moving this member below
    // the harness would turn that round.
    EnvironmentFixture f;
    // Points at the environment that f.make() returns and is not deleted here. It can't be bound
    // in an initialiser list, because the displays have to be added before make() is called.
    AppEnvironment *environment = nullptr;
    QmlHarness harness;

    // The callback runs once the modules are enabled but before the refresh below, so a test can
    // store settings that this refresh and the views then start from.
    // disconnectedDisplayStaysChosen() stores the display "projector" this way. The default is an
    // empty function, which tests false and is skipped.
    explicit Fixture(const std::function<void(AppEnvironment &)> &beforeViews = {})
    {
        f.completeOnboardingBeforeStart();
        // The displays lie side by side: the left one covers x from 0 up to 1920, where the right
        // one begins. The numbers 1 and 2 come back as a placement's displayID, while "left" and
        // "right" are the stable ids that the setting stores and the object names end in.
        f.screens.addScreen(1, Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1056), QStringLiteral("Left Display"), QStringLiteral("left"));
        f.screens.addScreen(2, Rect(1920, 0, 1920, 1080), Rect(1920, 0, 1920, 1056), QStringLiteral("Right Display"), QStringLiteral("right"));
        environment = &f.make();
        QSet<ModuleID> modules;
        for (const char *name : moduleNames)
            modules.insert(ModuleID(QString::fromLatin1(name)));
        environment->setEnabledModules(modules);
        if (beforeViews)
            beforeViews(*environment);
        // The refresh comes after the settings and queues work on the scheduler; running that work
        // here means each test starts from a settled state. That is why
        // presentationGoesThroughTheModules() can expect "resting" in its first check.
        environment->refreshModules();
        f.scheduler.runPending();
    }

    // The lookup result is dereferenced directly, so the name must be the id of a registered
    // module.
    QObject *servicesOf(const char *name) const
    {
        return environment->modules().module(ModuleID(QString::fromLatin1(name)))->viewServices(*environment);
    }

    QQuickItem *load()
    {
        // The properties have to be in the root context before the QML below is loaded, since the
        // sections bind to them as they are created. "media", for example, becomes services_media.
        QQmlContext *context = harness.engine().rootContext();
        for (const char *name : moduleNames)
            context->setContextProperty(QStringLiteral("services_") + QLatin1String(name), servicesOf(name));
        // The window has to hold both columns, because clicks are sent to window coordinates.
        // Across, that is 12 of margin, 560, a gap of 24 and 420, which ends at 1016 within the
        // width of 1030.
        return harness.load(QStringLiteral(R"(
            Rectangle { color: TToken.surface
                Row { x: 12; y: 12; spacing: 24
                    Column { width: 560; spacing: 24
                        NotchSettingsSection { objectName: "notchSection"; width: parent.width; services: services_vesk }
                        MediaSettingsSection { objectName: "mediaSection"; width: parent.width; services: services_media }
                    }
                    Column { width: 420; spacing: 24
                        ShelfSettingsSection { objectName: "shelfSection"; width: parent.width; services: services_shelf }
                        CalendarSettingsSection { objectName: "calendarSection"; width: parent.width; services: services_calendar }
                        CameraSettingsSection { objectName: "cameraSection"; width: parent.width; services: services_cameraMirror }
                        Row { spacing: 8
                            ShelfMenuSection { services: services_shelf }
                            NotchMenuSection { services: services_vesk }
                        }
                    }
                }
            })"),
                            QSize(1030, 600));
    }

    // Searches the window again at each call and keeps no pointer, so an item that a changed model
    // has rebuilt is still found.
    QQuickItem *find(const QString &name) const { return findItem(harness.window()->contentItem(), name); }
    // A missing item yields a marker instead of a null dereference, so the failed comparison names
    // what was sought: "<missing notchDisplay-left>", for instance.
    QString text(const QString &name) const
    {
        QQuickItem *item = find(name);
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    // A missing item counts as unchecked. That suits the tests here, which assert only that
    // something is checked; a negated check would also pass for an item that does not exist.
    bool checked(const QString &name) const { return find(name) && find(name)->property("checked").toBool(); }
    // Sends a real mouse event rather than invoking a handler, so the item must be visible, have a
    // width and not be covered by something that takes the click. A failed QVERIFY2 returns from
    // this helper only: the failure is recorded, but the calling test goes on with its next line.
    void click(const QString &name)
    {
        QQuickItem *item = find(name);
        QVERIFY2(item, qPrintable(name));
        QVERIFY2(item->isVisible() && item->width() > 0, qPrintable(name));
        // The centre is worked out in the item's own coordinates and then mapped to the scene. An
        // item 100 wide and 30 high whose corner sits at (40, 200) is clicked at (90, 215).
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(harness.window(), Qt::LeftButton, {}, centre.toPoint());
    }
    // Returns the state's raw name, so a failed comparison prints readable text.
    QString notchState() const { return environment->packageServices().get<TavikNotchController>().presentationStateRawValue(); }
};
} // namespace

// The notch's settings sections and command-centre blocks as the settings window and the
// command centre host them, over a whole environment.
class NotchFeatureSectionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with the slot of the same name without "_data" and runs that slot once
    // per row. The rows have to supply the "preference" column that it fetches.
    void sectionsDrawInBothAppearances_data() { addAppearanceRows(); }
    void sectionsDrawInBothAppearances()
    {
        QFETCH(AppearancePreference, preference);
        Fixture f;
        // The preference is set before loading, so the sections are created in that appearance and
        // the saved picture shows it.
        f.harness.setPreference(preference);
        QVERIFY(f.load());
        f.harness.grabAndSave(QStringLiteral("NotchFeatureSections"));

        QCOMPARE(f.text(QStringLiteral("notchSettingsTitle")), QStringLiteral("Tavikly Notch"));
        QCOMPARE(f.text(QStringLiteral("notchPresentation-persistent")), QStringLiteral("Persistent top surface"));
        QCOMPARE(f.text(QStringLiteral("notchPresentation-onDemand")), QStringLiteral("On demand"));
        // Nothing has been stored for the notch at this point, so this and the automatic display
        // checked further down are the defaults.
        QVERIFY(f.checked(QStringLiteral("notchPresentation-persistent")));
        QCOMPARE(f.text(QStringLiteral("notchDisplay-automatic")), QStringLiteral("Automatic"));
        // The object name ends in the display's stable id, while the text is the display's
        // readable name.
        QCOMPARE(f.text(QStringLiteral("notchDisplay-left")), QStringLiteral("Left Display"));
        QCOMPARE(f.text(QStringLiteral("notchDisplay-right")), QStringLiteral("Right Display"));
        QVERIFY(f.checked(QStringLiteral("notchDisplay-automatic")));
        QCOMPARE(f.text(QStringLiteral("notchDisplayCaption")),
                 QStringLiteral("Automatic uses the primary display."));
        QCOMPARE(f.text(QStringLiteral("notchRestingStyle-fakeNotch")), QStringLiteral("Always show fake notch"));
        QCOMPARE(f.text(QStringLiteral("notchRestingStyle-hideUntilHover")), QStringLiteral("Hide until hover or media"));
        QCOMPARE(f.text(QStringLiteral("notchSettingsShow")), QStringLiteral("Show Tavikly Notch"));

        QCOMPARE(f.text(QStringLiteral("mediaSettingsTitle")), QStringLiteral("Media"));
        // Nothing plays: the service's idle status.
        QCOMPARE(f.find(QStringLiteral("mediaSettingsStatus"))->property("text").toString(), MediaService::nothingPlayingStatus);
        // Compared with the service's current answer rather than a fixed text, so the test checks
        // that the section passes the status on, whatever it says.
        QCOMPARE(f.find(QStringLiteral("mediaSettingsDetectionStatus"))->property("text").toString(),
                 f.environment->packageServices().get<MediaService>().enhancedDetectionStatus());
        QVERIFY(f.find(QStringLiteral("mediaEnhancedDetectionSwitch"))->property("isOn").toBool());
        QCOMPARE(f.text(QStringLiteral("mediaSettingsRefresh")), QStringLiteral("Refresh Now Playing"));
        QVERIFY(f.text(QStringLiteral("mediaSettingsExplanation")).startsWith(QStringLiteral("Enhanced detection reads every MPRIS player")));

        QCOMPARE(f.text(QStringLiteral("shelfSettingsTitle")), QStringLiteral("Tavikly Shelf"));
        QCOMPARE(f.text(QStringLiteral("shelfSettingsItems")), QStringLiteral("0"));
        QCOMPARE(f.text(QStringLiteral("shelfSettingsOpen")), QStringLiteral("Open Shelf"));
        QCOMPARE(f.text(QStringLiteral("calendarSettingsTitle")), QStringLiteral("Calendar"));
        QCOMPARE(f.find(QStringLiteral("calendarSettingsStatus"))->property("text").toString(),
                 f.environment->service<CalendarService>().status());
        QCOMPARE(f.text(QStringLiteral("cameraSettingsTitle")), QStringLiteral("Camera Mirror"));
        QCOMPARE(f.find(QStringLiteral("cameraSettingsStatus"))->property("text").toString(), CameraMirrorService::initialStatus);
        // The menu buttons are checked by their accessible name, the one a screen reader would
        // announce, not by a text property.
        QCOMPARE(accessibleName(f.find(QStringLiteral("shelfMenuOpen"))), QStringLiteral("Open Shelf"));
        QCOMPARE(accessibleName(f.find(QStringLiteral("notchMenuShow"))), QStringLiteral("Show Notch"));

        // Every settings view a module names is one of these files.
        for (const char *name : moduleNames) {
            // The optional is verified before it is used below. A resource URL's path begins with
            // a slash, so putting a colon in front gives the form QFile understands: "/a/B.qml"
            // becomes ":/a/B.qml".
            const std::optional<QUrl> view = f.environment->modules().module(ModuleID(QString::fromLatin1(name)))->settingsView();
            QVERIFY(view);
            QVERIFY2(QFile::exists(QLatin1Char(':') + view->path()), qPrintable(view->toString()));
        }
    }

    // The switch stores the setting, then refreshes once per change; opening refreshes nothing,
    // and "Refresh Now Playing" refreshes with the setting as it is.
    void mediaRefreshesOncePerChange()
    {
        Fixture f;
        MediaService &media = f.environment->packageServices().get<MediaService>();
        // One entry per snapshot update, holding the setting's value at that moment. The length
        // therefore counts the refreshes, and the values show whether the setting was stored
        // before or after each of them.
        QList<bool> settingAtRefresh;
        // The service holds a single function here, so this assignment replaces any that was set
        // before.
        media.onSnapshotUpdated = [&](const std::optional<MediaSessionSnapshot> &) {
            settingAtRefresh.append(f.environment->settings().enhancedMediaDetectionEnabled());
        };
        QVERIFY(f.load());
        // Loading must leave the list empty, otherwise the exact lists compared below would be
        // shifted.
        QVERIFY(settingAtRefresh.isEmpty());

        f.click(QStringLiteral("mediaEnhancedDetectionSwitch"));
        // The switch starts on, so the first click has to record false. A refresh that ran ahead
        // of the store would have recorded true. The scheduler is not run in between, so the
        // update has to arrive without it.
        QCOMPARE(settingAtRefresh, QList<bool>{false});
        QVERIFY(!f.find(QStringLiteral("mediaEnhancedDetectionSwitch"))->property("isOn").toBool());
        f.click(QStringLiteral("mediaEnhancedDetectionSwitch"));
        QCOMPARE(settingAtRefresh, (QList<bool>{false, true}));

        f.click(QStringLiteral("mediaSettingsRefresh"));
        // The last true comes from the button: the second click had already switched the setting
        // back on, and refreshing does not alter it.
        QCOMPARE(settingAtRefresh, (QList<bool>{false, true, true}));
        QVERIFY(f.environment->settings().enhancedMediaDetectionEnabled());
    }

    // A new display: stored, the notch placed on it, then exactly one screen change. Automatic
    // stores nothing. A new resting style places the notch again and announces nothing.
    void notchDisplayChoices()
    {
        Fixture f;
        QSignalSpy screenChanges(&f.environment->notifications(), &AppNotifications::screenParametersChanged);
        // The display the notch sits on when each change is announced; 0 for none.
        QList<quint32> placedAtChange;
        // The lambda runs inside the signal's emission and so sees the placement as it stood just
        // then. Reading it after the click could not tell a notch that moved before the
        // announcement from one that moved after it.
        QObject::connect(&f.environment->notifications(), &AppNotifications::screenParametersChanged, [&] {
            const std::optional<VeskPlacement> &placement = f.environment->packageServices().get<TavikNotchController>().placement().current();
            placedAtChange.append(placement ? placement->displayID : 0);
        });
        QVERIFY(f.load());
        QCOMPARE(screenChanges.size(), 0);

        f.click(QStringLiteral("notchDisplay-right"));
        QCOMPARE(f.environment->settings().notchDisplayID(), std::optional<QString>(QStringLiteral("right")));
        // The single 2 proves both the count and the order: one announcement, made when the notch
        // was already on the right display. Announcing first would have recorded the old display,
        // 1.
        QCOMPARE(placedAtChange, QList<quint32>{2});
        QVERIFY(f.checked(QStringLiteral("notchDisplay-right")));
        QCOMPARE(f.text(QStringLiteral("notchDisplayCaption")), QStringLiteral("The notch stays on this display."));

        f.click(QStringLiteral("notchDisplay-automatic"));
        // The automatic choice is represented by absence: the optional is empty and the key is
        // gone from the defaults, with no special value stored in its place.
        QVERIFY(!f.environment->settings().notchDisplayID());
        QVERIFY(!f.f.defaults.contains(QStringLiteral("vesk.displayID.v1")));
        // Back on automatic, the notch was on display 1 when the second change was announced.
        QCOMPARE(placedAtChange, (QList<quint32>{2, 1}));
        QCOMPARE(f.text(QStringLiteral("notchDisplayCaption")),
                 QStringLiteral("Automatic uses the primary display."));

        // The display already chosen changes nothing.
        f.click(QStringLiteral("notchDisplay-automatic"));
        // The total stays at two, one for "right" and one for the return to automatic. The resting
        // style below must not raise it either.
        QCOMPARE(screenChanges.size(), 2);

        f.click(QStringLiteral("notchRestingStyle-hideUntilHover"));
        QCOMPARE(f.environment->settings().notchlessRestingStyle(), NotchlessRestingStyle::hideUntilHover);
        QVERIFY(f.checked(QStringLiteral("notchRestingStyle-hideUntilHover")));
        QCOMPARE(screenChanges.size(), 2);
    }

    // A stored display that is not connected stays stored and chosen, with its own caption,
    // while the notch sits on the automatic choice.
    void disconnectedDisplayStaysChosen()
    {
        // Stored through the callback, so the unknown display is already chosen when the modules
        // are refreshed and the views are built.
        Fixture f([](AppEnvironment &environment) { environment.settings().setNotchDisplayID(QStringLiteral("projector")); });
        QVERIFY(f.load());
        // A choice is drawn for the stored id although neither display carries it; without that,
        // no choice would appear checked.
        QCOMPARE(f.text(QStringLiteral("notchDisplay-projector")), QStringLiteral("Chosen display (not connected)"));
        QVERIFY(f.checked(QStringLiteral("notchDisplay-projector")));
        QCOMPARE(f.text(QStringLiteral("notchDisplayCaption")),
                 QStringLiteral("That display is not connected, so the notch is on the automatic choice until it returns."));
        QCOMPARE(f.environment->settings().notchDisplayID(), std::optional<QString>(QStringLiteral("projector")));
        // Verifies that there is a placement at all before the next line dereferences it.
        QVERIFY(f.environment->packageServices().get<TavikNotchController>().placement().current());
        QCOMPARE(f.environment->packageServices().get<TavikNotchController>().placement().current()->displayID, 1u);
    }

    // On demand hides the notch through the module refresh, with a fresh permission token;
    // persistent brings it back to rest.
    void presentationGoesThroughTheModules()
    {
        Fixture f;
        // The mode has not been touched, so this is the state that the default, persistent, leads
        // to. It is the starting point for the two changes below.
        QCOMPARE(f.notchState(), QStringLiteral("resting"));
        QSignalSpy tokens(&f.environment->state(), &AppState::permissionRefreshTokenChanged);
        QVERIFY(f.load());
        QCOMPARE(tokens.size(), 0);

        // The token is an opaque id, so only a comparison with an earlier copy can show that a
        // refresh has happened.
        const QUuid tokenBefore = f.environment->state().permissionRefreshToken();
        f.click(QStringLiteral("notchPresentation-onDemand"));
        // The click alone does not complete the change: the refresh leaves work on the scheduler,
        // and the state is settled only after this has run.
        f.f.scheduler.runPending();
        QCOMPARE(f.environment->settings().veskPresentationMode(), VeskPresentationMode::onDemand);
        QVERIFY(f.environment->state().permissionRefreshToken() != tokenBefore);
        QCOMPARE(f.notchState(), QStringLiteral("hidden"));
        QVERIFY(f.checked(QStringLiteral("notchPresentation-onDemand")));

        // A new reference copy is needed, because the first change has already replaced the token.
        // Comparing with tokenBefore would pass even if the second click refreshed nothing.
        const QUuid tokenOnDemand = f.environment->state().permissionRefreshToken();
        f.click(QStringLiteral("notchPresentation-persistent"));
        f.f.scheduler.runPending();
        QVERIFY(f.environment->state().permissionRefreshToken() != tokenOnDemand);
        QCOMPARE(f.notchState(), QStringLiteral("resting"));

        // The mode already set refreshes nothing.
        const QUuid tokenPersistent = f.environment->state().permissionRefreshToken();
        // An unchanged token after the scheduler has run shows that no refresh was made, neither
        // at once nor queued.
        f.click(QStringLiteral("notchPresentation-persistent"));
        f.f.scheduler.runPending();
        QCOMPARE(f.environment->state().permissionRefreshToken(), tokenPersistent);
    }

    // The shelf's count follows the shelf; its button and the command centre's lead to its page,
    // and the notch's buttons show the notch.
    void shelfAndNotchButtons()
    {
        Fixture f;
        QVERIFY(f.load());
        QTemporaryDir files;
        QList<QUrl> urls;
        // Only paths are made up here and no file is written. All 45 are expected to be counted,
        // so adding does not depend on the files being there.
        for (int i = 0; i < 45; ++i)
            urls.append(QUrl::fromLocalFile(files.filePath(QStringLiteral("file-%1.txt").arg(i))));
        f.environment->service<ShelfService>().add(urls);
        // The section was loaded while the shelf was empty, so 45 can show only if the text
        // follows the shelf's changes.
        QCOMPARE(f.text(QStringLiteral("shelfSettingsItems")), QStringLiteral("45"));

        // Starts from another section, so that arriving at the shelf can be due only to the click.
        f.environment->state().setSelectedSection(AppSection::dashboard);
        f.click(QStringLiteral("shelfSettingsOpen"));
        QCOMPARE(f.environment->state().selectedSection(), AppSection::shelf);

        // The string form of SIGNAL is used because a signal declared in QML has no C++ member
        // pointer to give to the spy. The spy must exist before the click it is to count.
        QSignalSpy openSection(f.find(QStringLiteral("shelfMenuOpen")), SIGNAL(openSection(QString)));
        f.click(QStringLiteral("shelfMenuOpen"));
        QCOMPARE(openSection.size(), 1);
        QCOMPARE(openSection.at(0).at(0).toString(), QStringLiteral("shelf"));

        QCOMPARE(f.notchState(), QStringLiteral("resting"));
        f.click(QStringLiteral("notchMenuShow"));
        f.f.scheduler.runPending();
        // Requires only that the notch has left its resting state, without fixing which open state
        // it takes.
        QVERIFY(f.notchState() != QStringLiteral("resting"));
        // Hidden through the controller, so the settings button is tested from a different
        // starting state than the menu button was.
        f.environment->packageServices().get<TavikNotchController>().hide();
        f.f.scheduler.runPending();
        QCOMPARE(f.notchState(), QStringLiteral("hidden"));
        f.click(QStringLiteral("notchSettingsShow"));
        f.f.scheduler.runPending();
        QVERIFY(f.notchState() != QStringLiteral("hidden"));
    }

    // The notch's and the shelf's chords in their sections, over the application's own hot-key
    // changes: another module's chord is refused by its title, and "Reset to Default" puts the
    // chosen one back.
    void chordsInTheSections()
    {
        Fixture f;
        HotKeyChanges &changes = f.environment->hotKeyChanges();
        // Installed before loading, so the shortcut rows have the change object available when
        // they are created.
        DesignContext::installHotKeyChanges(f.harness.engine(), &changes);
        QVERIFY(f.load());
        // Looks for the recorder inside the given row, since both rows contain an item of that
        // name. A search of the whole window could not choose between them.
        const auto titleIn = [&](const QString &row) {
            QQuickItem *recorder = findItem(f.find(row), QStringLiteral("shortcut-recorder"));
            return recorder ? recorder->property("title").toString() : QStringLiteral("<missing %1>").arg(row);
        };
        QCOMPARE(titleIn(QStringLiteral("notchShortcut")), QStringLiteral("Alt+Super+N"));
        QCOMPARE(titleIn(QStringLiteral("shelfShortcut")), QStringLiteral("Alt+Super+F"));

        // Reads the notch's chord from the settings, so that the shelf can ask for exactly the one
        // already taken.
        const KeyChord notchChord = f.environment->settings().shortcuts().value(QStringLiteral("vesk"));
        QCOMPARE(changes.change(QStringLiteral("shelf"), notchChord).reason, QStringLiteral("Alt+Super+N is used by Tavikly Notch."));
        // A free chord is accepted, and the row shows it without being loaded again. Key code 40
        // with the command modifier is expected to read "Super+K".
        QVERIFY(changes.change(QStringLiteral("shelf"), KeyChord{40, KeyChord::command}).isAccepted);
        QCOMPARE(titleIn(QStringLiteral("shelfShortcut")), QStringLiteral("Super+K"));

        // The button is found within its own row for the same reason as the recorders. click()
        // searches the whole window by name alone, so the centre is worked out here.
        QQuickItem *reset = findItem(f.find(QStringLiteral("shelfShortcutReset")), QStringLiteral("shortcutReset"));
        QVERIFY(reset);
        const QPointF centre = reset->mapToScene(QPointF(reset->width() / 2, reset->height() / 2));
        QTest::mouseClick(f.harness.window(), Qt::LeftButton, {}, centre.toPoint());
        QCOMPARE(titleIn(QStringLiteral("shelfShortcut")), QStringLiteral("Alt+Super+F"));
        // Resetting the shelf's chord must leave the notch's as it was.
        QCOMPARE(titleIn(QStringLiteral("notchShortcut")), QStringLiteral("Alt+Super+N"));
    }
};

// Generates a main() with a GUI application, which the window needs. The .moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(NotchFeatureSectionsTest)
#include "NotchFeatureSectionsTest.moc"
