// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSwitcherModule.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "AppState.h"
#include "SwitcherChord.h"
#include "SwitcherViewServices.h"
#include "TToken.h"
#include "WindowActivityService.h"
#include "WindowCatalogService.h"
#include "WindowSwitcherController.h"

#include <QPointer>

const ModuleDescriptor &WindowSwitcherModule::staticDescriptor()
{
    static const ModuleDescriptor descriptor{
        ModuleID("windowSwitcher"),
        QStringLiteral("Alt-Tab Window Switching"),
        QStringLiteral("Switch between real windows with the Alt+Tab shortcut and optional snapshots."),
        QStringLiteral("Alt-Tab through real windows"),
        QStringLiteral("rectangle.stack"),
        &THue::violet(),
        {},
        std::nullopt,
        [](const ModulePermissionContext &context) {
        const PermissionUsage thumbnails = context.previewKind == WindowPreviewKind::icon ? PermissionUsage::optional : PermissionUsage::required;
        return QList<PermissionRequirement>{
            {PermissionKind::accessibility, AppCapability::altTabSwitching, PermissionUsage::required},
            {PermissionKind::screenRecording, AppCapability::windowThumbnails, thumbnails},
        };
    },
    };
    return descriptor;
}

void WindowSwitcherModule::start(AppServices &environment)
{
    // The service drops its earlier observers first, so the start of every refresh never stacks them.
    // The catalogue is resolved once, here, not at each event.
    const QPointer<WindowCatalogService> catalog(&environment.service<WindowCatalogService>());
    environment.service<WindowActivityService>().start([catalog] {
        if (catalog)
            catalog->refresh();
    });
    // The chord pressed again while the panel holds the keyboard reaches the panel as a key.
    environment.service<WindowSwitcherController>().setSwitcherChord([settings = QPointer<AppSettings>(&environment.settings())] {
        const KeyChord fallback = AppSettings::defaultShortcuts().value(SwitcherChord::identifier);
        return settings ? settings->shortcuts().value(SwitcherChord::identifier, fallback) : fallback;
    });
    // The reverse chord the user chose, pressed in the panel, steps back as its hot key does.
    environment.service<WindowSwitcherController>().setReverseChord([settings = QPointer<AppSettings>(&environment.settings())] {
        const std::optional<KeyChord> none;
        if (!settings || !settings->shortcuts().contains(SwitcherChord::reverseIdentifier))
            return none;
        const KeyChord chord = settings->shortcuts().value(SwitcherChord::reverseIdentifier);
        return chord.modifiersRawValue & KeyChord::modifierMask ? std::optional(chord) : none;
    });
    environment.service<WindowSwitcherController>().preparePanel();
}

void WindowSwitcherModule::stop(AppServices &environment)
{
    environment.service<WindowActivityService>().stop();
}

QList<ModuleHotKey> WindowSwitcherModule::hotKeys(AppServices &environment)
{
    // Resolved once, here: a key press goes straight to the controller, and does nothing once it is gone.
    auto activate = [controller = QPointer<WindowSwitcherController>(&environment.service<WindowSwitcherController>())](bool reverse) {
        if (controller)
            controller->activate(reverse);
    };
    return {{SwitcherChord::identifier, {SwitcherChord::reverseIdentifier}, [activate](const KeyChord &chord) {
                 return SwitcherChord::bindings(chord, [activate] { activate(false); }, [activate] { activate(true); });
             }}};
}

QList<CommandDescriptor> WindowSwitcherModule::commands(AppServices &environment)
{
    WindowCatalogService &catalog = environment.service<WindowCatalogService>();
    catalog.refresh();
    // Resolved once, here: a command acts straight on the catalogue, and does nothing once it is gone.
    const QPointer<WindowCatalogService> weakCatalog(&catalog);
    const QPointer<AppState> state(&environment.state());
    QList<CommandDescriptor> commands;
    for (const WindowCatalogItem &item : catalog.items().mid(0, maximumCommands)) {
        commands.append(CommandDescriptor(
            QStringLiteral("open-window.") + item.id(), item.title, QStringLiteral("Open window in ") + item.applicationName,
            CommandCategory::window, {item.applicationName, item.bundleIdentifier, QStringLiteral("switch"), QStringLiteral("focus")},
            QStringLiteral("macwindow"), {CommandSurface::vesk, CommandSurface::url}, [] { return true; },
            [weakCatalog, state, item] {
                if (!weakCatalog || !state)
                    return;
                // The window as it was listed; one that has gone since fails and shows nothing.
                if (weakCatalog->perform(WindowCatalogAction::focus, item))
                    state->showBanner(QStringLiteral("Focused ") + item.applicationName, AppBanner::Style::success);
            }));
    }
    return commands;
}

ModuleStatus WindowSwitcherModule::status(AppServices &environment)
{
    const qsizetype count = environment.service<WindowCatalogService>().items().size();
    return {QString::number(count) + (count == 1 ? QStringLiteral(" window") : QStringLiteral(" windows")), StatusPillTone::positive};
}

void WindowSwitcherModule::observe(AppServices &environment, QObject *context, const std::function<void()> &changed)
{
    QObject::connect(&environment.service<WindowCatalogService>(), &WindowCatalogService::itemsChanged, context, changed);
}

std::optional<ModulePrimaryAction> WindowSwitcherModule::primaryAction(AppServices &environment)
{
    return ModulePrimaryAction{QStringLiteral("Open Settings"),
                               [&environment] { environment.state().setSelectedSection(AppSection::settings); }};
}

std::optional<QUrl> WindowSwitcherModule::settingsView() const
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Switcher/views/WindowSwitcherSettingsSection.qml"));
}

QObject *WindowSwitcherModule::viewServices(AppServices &environment)
{
    return &environment.service<SwitcherViewServices>();
}
