// SPDX-License-Identifier: GPL-3.0-or-later
#include "../CatalogFixture.h"
#include "AppSettings.h"
#include "AppState.h"
#include "AppearanceRows.h"
#include "PermissionRequirement.h"
#include "QmlHarness.h"
#include "QmlTesting.h"
#include "SwitcherChord.h"
#include "SwitcherViewServices.h"
#include "WindowSwitcherModule.h"
#include "DesignContext.h"
#include "FakeHotKeyRegistering.h"
#include "HotKeyChanges.h"
#include "ShortcutRecorder.h"
#include "ShortcutRecorderKeys.h"
#include "XTestKeyboard.h"

#include "defaults/MemoryDefaults.h"
#include "hotkeys/X11KeySymbols.h"
#include "xcb/XcbDisplay.h"

#include <QQmlContext>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace
{
// Sends a real left click through the window instead of invoking the item, so Qt's own hit testing
// decides what receives it. The item must already be found and laid out: its size is read here
// without a null check.
void click(QmlHarness &harness, QQuickItem *item)
{
    // The centre is taken in the item's own coordinates and then mapped to the scene, which is
    // what the window's mouse event expects. A 100 by 40 item gives (50, 20) before mapping.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, centre.toPoint());
}

//! The section's services over a real catalogue of a scripted desktop, settings in memory and a
//! module refresh that only counts, noting the permission-refresh token it finds.
struct Fixture {
    // Declaration order matters here. The settings hold on to the defaults and the state uses the
    // desktop's scheduler, so those come first. Destruction runs in reverse, so the harness with
    // its QML goes before the services, state and settings that the section uses.
    CatalogFixture desktop;
    MemoryDefaults defaults;
    AppSettings settings{defaults};
    AppState state{desktop.scheduler};
    QList<QUuid> tokenAtRefresh;
    std::unique_ptr<SwitcherViewServices> services;
    QmlHarness harness;

    Fixture()
    {
        desktop.ax.addApplication(100, QStringLiteral("Editor"));
        // Gives windows 1, 2 and 3 at x = 0, 20 and 40, all owned by application 100. The "3 real
        // windows" expectation depends on this count.
        for (int i = 0; i < 3; ++i)
            desktop.ax.addWindow(quint64(i + 1), 100, QStringLiteral("Window %1").arg(i + 1), Rect(20 * i, 40, 600, 400));
        services = std::make_unique<SwitcherViewServices>(settings, state, desktop.load(),
                                                          SwitcherViewServices::Actions{[this] {
            // Records the token's value at the moment of the call, not afterwards, so a test can
            // tell whether the token was renewed before or after the refresh ran.
            tokenAtRefresh.append(state.permissionRefreshToken());
        }});
    }

    QQuickItem *load()
    {
        // The name must be in the root context before the QML loads, because the section binds to
        // testServices as it is created. The context gets a plain pointer and the unique_ptr stays
        // the owner, which lets a test destroy the services early.
        harness.engine().rootContext()->setContextProperty(QStringLiteral("testServices"), services.get());
        return harness.load(QStringLiteral(R"(
            Rectangle { color: TToken.surface
                WindowSwitcherSettingsSection { objectName: "section"; x: 12; y: 12; width: 520; services: testServices }
            })"),
                            QSize(544, 360));
    }
    QQuickItem *find(const QString &name) const { return findItem(harness.window()->contentItem(), name); }
};
} // namespace

// The settings section as the settings form hosts it, over the switcher's view services.
class WindowSwitcherSettingsSectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with the slot of the same name without "_data" and runs that slot once
    // for each row added here.
    void drawsInBothAppearances_data() { addAppearanceRows(); }
    void drawsInBothAppearances()
    {
        QFETCH(AppearancePreference, preference);
        Fixture f;
        f.harness.setPreference(preference);
        QVERIFY(f.load());
        f.harness.grabAndSave(QStringLiteral("WindowSwitcherSettingsSection"));
        QCOMPARE(f.find(QStringLiteral("switcherSettingsTitle"))->property("text").toString(), QStringLiteral("Alt-Tab"));
        QCOMPARE(f.find(QStringLiteral("switcherCatalogCount"))->property("text").toString(), QStringLiteral("3 real windows"));
        QCOMPARE(f.find(QStringLiteral("switcherPreview-icon"))->property("text").toString(), QStringLiteral("App icons"));
        QCOMPARE(f.find(QStringLiteral("switcherPreview-stillThumbnail"))->property("text").toString(), QStringLiteral("Still thumbnails"));
        // No live preview choice is offered; find() gives null for a name that is not in the
        // scene.
        QVERIFY(!f.find(QStringLiteral("switcherPreview-livePreview")));
        // The stored default is still thumbnails.
        QVERIFY(f.find(QStringLiteral("switcherPreview-stillThumbnail"))->property("checked").toBool());
        QVERIFY(!f.find(QStringLiteral("switcherPreview-icon"))->property("checked").toBool());
    }

    // The note names the chord and its reverse, which the section's fields change.
    void noteNamesTheChords()
    {
        Fixture f;
        QVERIFY(f.load());
        const QString note = f.find(QStringLiteral("switcherShortcutNote"))->property("text").toString();
        // Only the opening of the note is compared, so the wording after "customize it" may change
        // freely.
        QVERIFY2(note.startsWith(QStringLiteral("Alt+Tab is the default Alt-Tab shortcut; Alt+Shift+Tab reverses. You can customize it")),
                 qPrintable(note));
        // The name of the stored setting must not leak into text meant for users.
        QVERIFY2(!note.contains(QStringLiteral("shortcuts.v1")), qPrintable(note));
    }

    void countFollowsTheCatalogue()
    {
        Fixture f;
        QVERIFY(f.load());
        f.desktop.ax.addWindow(9, 100, QStringLiteral("Later"), Rect(300, 300, 600, 400));
        // The new window is counted after this refresh, 3 + 1 = 4, without loading the section
        // again.
        f.desktop.catalog->refresh();
        QCOMPARE(f.find(QStringLiteral("switcherCatalogCount"))->property("text").toString(), QStringLiteral("4 real windows"));
    }

    // Choosing icons makes Screen Capture optional at the refresh it causes; back makes it required.
    void pickerWeighsPermissionsAgain()
    {
        Fixture f;
        QVERIFY(f.load());
        const QUuid tokenBefore = f.state.permissionRefreshToken();
        const auto screenRecordingUsage = [&] {
            const ModulePermissionContext context{f.settings.windowPreviewKind(), false};
            // Reads the current preview kind on every call, so the same lambda serves before and
            // after a click. The permission is picked by position, so reordering the descriptor's
            // list would make this check a different one.
            return WindowSwitcherModule::staticDescriptor().permissions(context).at(1).usage;
        };

        // The kind already chosen changes nothing.
        click(f.harness, f.find(QStringLiteral("switcherPreview-stillThumbnail")));
        QCOMPARE(f.state.permissionRefreshToken(), tokenBefore);
        QVERIFY(f.tokenAtRefresh.isEmpty());

        // Created after the click that changes nothing, so the single emission expected below
        // belongs to the icon click alone.
        QSignalSpy tokens(&f.state, &AppState::permissionRefreshTokenChanged);
        click(f.harness, f.find(QStringLiteral("switcherPreview-icon")));
        QCOMPARE(f.settings.windowPreviewKind(), WindowPreviewKind::icon);
        // A fresh token, then the module refresh, which finds it.
        QCOMPARE(tokens.size(), 1);
        const QUuid tokenAfter = f.state.permissionRefreshToken();
        QVERIFY(tokenAfter != tokenBefore);
        // Had the refresh run before the token was renewed, this list would hold tokenBefore.
        QCOMPARE(f.tokenAtRefresh, QList<QUuid>{tokenAfter});
        QVERIFY(f.find(QStringLiteral("switcherPreview-icon"))->property("checked").toBool());
        QVERIFY(!f.find(QStringLiteral("switcherPreview-stillThumbnail"))->property("checked").toBool());
        QCOMPARE(screenRecordingUsage(), PermissionUsage::optional);

        click(f.harness, f.find(QStringLiteral("switcherPreview-stillThumbnail")));
        QCOMPARE(f.settings.windowPreviewKind(), WindowPreviewKind::stillThumbnail);
        QVERIFY(f.state.permissionRefreshToken() != tokenAfter);
        // One refresh for each real change: icons, then back to still thumbnails.
        QCOMPARE(f.tokenAtRefresh.size(), 2);
        QCOMPARE(screenRecordingUsage(), PermissionUsage::required);
    }

    // The services may go before the section: it then shows an empty catalogue and its picker
    // changes nothing.
    void servicesGoneFirst()
    {
        Fixture f;
        QVERIFY(f.load());
        // Destroys the services while the loaded section still refers to them.
        f.services.reset();
        QCOMPARE(f.find(QStringLiteral("switcherCatalogCount"))->property("text").toString(), QStringLiteral("0 real windows"));
        click(f.harness, f.find(QStringLiteral("switcherPreview-icon")));
        QCOMPARE(f.settings.windowPreviewKind(), WindowPreviewKind::stillThumbnail);
        QVERIFY(f.tokenAtRefresh.isEmpty());
    }

    // The two chords chosen in the section as a user does, and put back by "Reset to Default".
    void chordsAreChosenAndReset()
    {
        XTestKeyboard keyboard;
        if (!keyboard.isConnected())
            QSKIP("The keyboard's keycodes come from an X server (scripts/test-session)");
        Fixture f;
        FakeHotKeyRegistering registrar;
        // This is a callable, not a list: there is no call after the closing brace, so the
        // coordinator and the changes object each receive the function and can ask it for the
        // groups.
        const HotKeyCoordinator::Groups groups = [] {
            const ModuleHotKey key{"switcher", {"switcher.reverse"}, [](const KeyChord &chord) { return SwitcherChord::bindings(chord, {}, {}); }};
            return QList<HotKeyCoordinator::Group>{{true, {key}, "Alt-Tab Window Switching"}};
        };
        // The temporary coordinator lives for this statement only. What it registers stays in the
        // registrar, which the changes object then shares along with the settings.
        HotKeyCoordinator(registrar, f.settings, groups).apply();
        HotKeyChanges changes(registrar, f.settings, groups);
        X11KeySymbols keySymbols{XcbDisplay()};
        // Both helpers are installed in the engine before load(), so they are in place when the
        // recorders are created.
        DesignContext::installKeySymbols(f.harness.engine(), &keySymbols);
        DesignContext::installHotKeyChanges(f.harness.engine(), &changes);
        QVERIFY(f.load());
        // Both rows contain a recorder with the same object name, so the search starts from the
        // row and not from the window.
        auto recorderIn = [&](const QString &row) { return qobject_cast<ShortcutRecorder *>(findItem(f.find(row), QStringLiteral("shortcut-recorder"))); };
        ShortcutRecorder *forward = recorderIn(QStringLiteral("switcherShortcut"));
        ShortcutRecorder *reverse = recorderIn(QStringLiteral("switcherReverseShortcut"));
        QVERIFY(forward && reverse);
        QCOMPARE(forward->title(), QStringLiteral("Alt+Tab"));
        QCOMPARE(reverse->title(), QStringLiteral("Alt+Shift+Tab"));

        click(f.harness, reverse);
        // The recorder has to be recording before the key is sent, or the chord would not be taken
        // as a new shortcut.
        QVERIFY(reverse->isRecording());
        QVERIFY(sendRecorderKey(f.harness.window(), keyboard, QStringLiteral("super+k")));
        // Key code 40 with the command modifier is the chord shown as Super+K.
        const KeyChord superK{40, KeyChord::command};
        QCOMPARE(reverse->title(), QStringLiteral("Super+K"));
        QCOMPARE(f.settings.shortcuts().value("switcher.reverse"), superK);
        // A choice must reach the registrar as well as the settings, so the new chord is in force
        // at once.
        QCOMPARE(registrar.registered.value("switcher.reverse").chord, superK);

        click(f.harness, f.find(QStringLiteral("shortcutReset")));
        QCOMPARE(reverse->title(), QStringLiteral("Alt+Shift+Tab"));
        // Reset removes the stored entry instead of writing the default into it, so the chord in
        // use comes from the default again.
        QVERIFY(!f.settings.shortcuts().contains("switcher.reverse"));
        // Key code 48 is Tab, and option with shift reads as Alt+Shift, matching the title checked
        // above.
        QCOMPARE(registrar.registered.value("switcher.reverse").chord, (KeyChord{48, KeyChord::option | KeyChord::shift}));
    }
};

// Supplies main() and runs the private slots. The moc include after it is needed because the
// Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(WindowSwitcherSettingsSectionTest)
#include "WindowSwitcherSettingsSectionTest.moc"
