// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeAccessibility.h"
#include "FakeEventMonitors.h"
#include "FakeScreens.h"
#include "ManualScheduler.h"
#include "ScreensWindowControlling.h"
#include "WindowCatalogService.h"
#include "WindowControlling.h"
#include "WindowInteractionTracker.h"
#include "WindowManagerService.h"

#include <memory>

/*!
 * A scripted desktop with two displays side by side (1920 × 1080 primary, 1280 × 1024 to its
 * right, tops aligned) and a catalogue over it, made on demand so a test scripts first.
 */
struct CatalogFixture {
    FakeAccessibility ax;
    FakeScreens screens;
    FakeEventMonitors monitors;
    ManualScheduler scheduler;
    ScreensWindowControlling windowManager{screens};
    WindowInteractionTracker tracker{ax, screens, monitors, scheduler};
    QSet<QString> ignored;
    std::unique_ptr<WindowCatalogService> catalog;

    static constexpr qint32 ownPid = 999;

    CatalogFixture()
    {
        screens.addScreen(1, Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1050));
        screens.addScreen(2, Rect(1920, 56, 1280, 1024), Rect(1920, 56, 1280, 1024));
    }

    WindowCatalogService &load()
    {
        if (!catalog) {
            catalog = std::make_unique<WindowCatalogService>(ax, screens, windowManager, tracker, [this] { return ignored; });
            catalog->setOwnProcessIdentifier(ownPid);
        }
        catalog->refresh();
        return *catalog;
    }

    //! Global (y up) frame of an accessibility rectangle on this desktop.
    static Rect global(const Rect &accessibility) { return Rect(accessibility.minX(), 1080 - accessibility.minY() - accessibility.height(), accessibility.width(), accessibility.height()); }
};
