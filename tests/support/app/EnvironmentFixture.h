// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppEnvironment.h"
#include "FakeAccessibility.h"
#include "FakeCalendarSource.h"
#include "FakeCameraBackend.h"
#include "FakeEventMonitors.h"
#include "FakeGestureEventSource.h"
#include "FakeHotKeyRegistering.h"
#include "FakeInstallIdentity.h"
#include "FakeLoginItem.h"
#include "FakeNowPlayingPlayers.h"
#include "FakePermissionSystem.h"
#include "FakeScreens.h"
#include "FakeSystemWorkspace.h"
#include "FakeUpdater.h"
#include "FakeWindowRegistry.h"
#include "ManualScheduler.h"
#include "RecordingGestureMonitor.h"

#include "defaults/MemoryDefaults.h"
#include "ModelContainerFactory.h"

#include <QTemporaryDir>

#include <memory>

/*!
 * \brief An application environment over doubles: a memory defaults store, an in-memory object
 * store, fake hot keys and gestures, a scripted desktop and a manual scheduler.
 *
 * Set what a test needs (arguments, defaults, the permission system, the store and key
 * factories) before make(); the fixture owns every double and outlives the environment.
 * By default the environment gets no clipboard encryptor and no banner for it, and the keyring
 * is never touched; a test that needs one sets makeClipboardEncryptor (over a MemorySecretStore,
 * or empty for the session's real keyring).
 */
struct EnvironmentFixture {
    ManualScheduler scheduler;
    MemoryDefaults defaults;
    FakeAccessibility accessibility;
    FakeScreens screens;
    FakeEventMonitors monitors;
    FakeGestureEventSource gestureEvents;
    FakeWindowRegistry windows;
    FakeSystemWorkspace workspace;
    FakeCameraBackend camera;
    FakeNowPlayingPlayers nowPlaying{scheduler};
    //! The calendars every refresh of the calendar service reads.
    FakeCalendars calendars;
    FakePermissionSystem permissionSystem;
    FakeInstallIdentity identity;
    FakeLoginItem loginItem;
    FakeHotKeyRegistering hotKeys;
    RecordingGestureMonitor gestures;
    QTemporaryDir demonstrationFolder;
    //! The updater the environment was given; set by make().
    FakeUpdater *updater = nullptr;

    QStringList arguments{QStringLiteral("tavikly")};
    bool inMemory = true;
    std::function<std::shared_ptr<ModelContainer>(bool)> makeModelContainer = [](bool) {
        return ModelContainerFactory::make(true);
    };
    std::function<std::shared_ptr<PayloadEncrypting>()> makeClipboardEncryptor = [] {
        return std::shared_ptr<PayloadEncrypting>();
    };
    //! The keyring the clipboard key is read from when makeClipboardEncryptor is empty; the
    //! session's when null.
    SecretStore *clipboardKeyring = nullptr;
    //! What the views read permissions through, in place of the permission service, when set.
    PermissionAccess *permissionAccess = nullptr;
    //! The clipboard capture and copy-back read and write, in place of the display's, when set.
    Pasteboard *pasteboard = nullptr;
    //! The shelf shares and sends files through this, in place of the desktop's, when set.
    SharingServices *sharing = nullptr;
    //! The modules to register in place of the catalogue's, when set.
    std::function<std::vector<std::unique_ptr<TavikModule>>()> makeModules;

    std::unique_ptr<AppEnvironment> environment;

    [[nodiscard]] AppEnvironment::System system()
    {
        AppEnvironment::System system;
        system.scheduler = &scheduler;
        system.accessibility = &accessibility;
        system.screens = &screens;
        system.eventMonitors = &monitors;
        system.gestureEvents = &gestureEvents;
        system.windows = &windows;
        system.workspace = &workspace;
        system.identity = &identity;
        system.loginItem = &loginItem;
        system.permissionCalls = permissionSystem.calls();
        system.makeUpdater = [this] {
            auto made = std::make_unique<FakeUpdater>();
            updater = made.get();
            return std::unique_ptr<Updater>(std::move(made));
        };
        system.makeModelContainer = makeModelContainer;
        system.makeClipboardEncryptor = makeClipboardEncryptor;
        system.clipboardKeyring = clipboardKeyring;
        system.arguments = arguments;
        system.demonstrationFolder = demonstrationFolder.path();
        system.makeModules = makeModules;
        system.permissionAccess = permissionAccess;
        system.pasteboard = pasteboard;
        if (sharing)
            system.sharing = sharing;
        system.camera = &camera;
        system.nowPlayingPlayers = &nowPlaying;
        system.makeCalendarSource = calendars.factory();
        return system;
    }

    //! Builds the environment with the fake hot keys and gestures.
    AppEnvironment &make()
    {
        environment = std::make_unique<AppEnvironment>(inMemory, defaults, &hotKeys, &gestures, system());
        return *environment;
    }

    //! Marks onboarding as done in the store, so the environment starts past it.
    void completeOnboardingBeforeStart() { arguments << QStringLiteral("--skip-onboarding"); }
};
