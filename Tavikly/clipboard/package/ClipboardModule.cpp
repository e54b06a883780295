// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardModule.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "AppState.h"
#include "ClipboardActions.h"
#include "ClipboardMenuPanels.h"
#include "ClipboardService.h"
#include "ClipboardViewServices.h"
#include "TToken.h"
#include "text/Uuid.h"

#include "scheduler/Scheduler.h"

#include <QPointer>

// Answers the app's module system for the clipboard: it starts and stops capture and supplies the
// commands, status, menu block, panels and view URLs. Nothing is cached here; each call reads the
// service and settings out of the AppServices it is given, and observe() tells the caller when
// those answers may have changed. A command runs later than it is built, so it carries only an
// entry's id and a weak environment, and copyBack() does the work when the posted task runs.
const ModuleDescriptor &ClipboardModule::staticDescriptor()
{
    // Built once, on the first call, and kept until the program ends, so the reference returned
    // here and the address that ClipboardPackage::moduleDescriptors() hands out stay valid.
    static const ModuleDescriptor descriptor{
        ModuleID("clipboardHistory"),
        QStringLiteral("Encrypted Clipboard"),
        QStringLiteral("Keep a searchable, encrypted local history of copied text, links, images, and files."),
        QStringLiteral("Search encrypted clipboard history"),
        QStringLiteral("clipboard"),
        &THue::teal(),
        {},
        AppSection::clipboard,
        [](const ModulePermissionContext &) { return QList<PermissionRequirement>(); },
    };
    return descriptor;
}

namespace
{
QUrl viewURL(const char *file)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Clipboard/views/") + QLatin1String(file));
}

// The success banner appears only when the copy gives a result that tests true; otherwise nothing
// is added here.
void copyBack(AppServices &environment, const QUuid &id)
{
    if (ClipboardActions::copyBack(environment.service<ClipboardService>(), environment.state(), id, false))
        environment.state().showBanner(ClipboardActions::copiedBanner, AppBanner::Style::success);
}
} // namespace

// The key is asked for before capture is switched. KeyAttempt::requested is the attempt whose
// failure ClipboardPackage logs and shows as a banner, so a failed start is not silent.
void ClipboardModule::start(AppServices &environment)
{
    ClipboardService &clipboard = environment.service<ClipboardService>();
    // Not before setup is done: a keyring prompt holds the keyboard, and with it every hot key,
    // and a new user would meet it before the welcome.
    if (environment.settings().didCompleteOnboarding())
        clipboard.requestEncryptor(ClipboardService::KeyAttempt::requested);
    // The setting is read on each call, so running start() again after it changed brings capture
    // into line, in either direction.
    if (environment.settings().clipboardMonitoringEnabled())
        clipboard.startMonitoring();
    else
        clipboard.stopMonitoring();
}

// Ends capture only. The stored setting is left alone, so the next start() resumes capture if it
// is still on.
void ClipboardModule::stop(AppServices &environment)
{
    environment.service<ClipboardService>().stopMonitoring();
}

QList<CommandDescriptor> ClipboardModule::commands(AppServices &environment)
{
    const WeakAppServices weak(environment);
    const QList<ClipboardItem> &items = environment.service<ClipboardService>().items();
    QList<CommandDescriptor> commands;
    commands.reserve(std::min(items.size(), commandLimit));
    // first() needs a count no larger than the list, hence the minimum: 12 entries give 12
    // commands, 55 give 40.
    for (const ClipboardItem &item : items.first(std::min(items.size(), commandLimit))) {
        const QString kindTitle = clipboardKindTitle(item.kind);
        commands.append(CommandDescriptor(
            QStringLiteral("clipboard.") + uuidText(item.id), clipboardItemLabel(item.preview, item.kind),
            QStringLiteral("Copy from clipboard history"), CommandCategory::clipboard,
            {kindTitle, item.sourceBundleIdentifier.value_or(QString())}, clipboardKindSystemImage(item.kind),
            {CommandSurface::vesk, CommandSurface::shelf, CommandSurface::url}, [] { return true; },
            [weak, id = item.id] {
                // Tested here and again in the posted task, because the environment may go away
                // before the command is run or between the post and the task.
                if (!weak)
                    return;
                weak->scheduler().post([weak, id] {
                    if (weak)
                        copyBack(*weak, id);
                });
            }));
    }
    return commands;
}

ModuleStatus ClipboardModule::status(AppServices &environment)
{
    if (environment.service<ClipboardService>().isMonitoring())
        return {QStringLiteral("Monitoring"), StatusPillTone::positive};
    return {QStringLiteral("Paused"), StatusPillTone::caution};
}

// The connections belong to context and end with it, so whatever changed captures must live at
// least as long as context. Monitoring changes affect status(); item changes affect commands() and
// menuSections().
void ClipboardModule::observe(AppServices &environment, QObject *context, const std::function<void()> &changed)
{
    ClipboardService &clipboard = environment.service<ClipboardService>();
    QObject::connect(&clipboard, &ClipboardService::isMonitoringChanged, context, changed);
    QObject::connect(&clipboard, &ClipboardService::itemsChanged, context, changed);
}

std::optional<QUrl> ClipboardModule::dashboardAccessory(AppServices &)
{
    return viewURL("ClipboardDashboardView.qml");
}

std::optional<ModulePrimaryAction> ClipboardModule::primaryAction(AppServices &environment)
{
    // The action may be kept longer than the AppState. The QPointer then reads null and the action
    // does nothing.
    return ModulePrimaryAction{QStringLiteral("Open Clipboard"), [state = QPointer<AppState>(&environment.state())] {
                                   if (state)
                                       state->setSelectedSection(AppSection::clipboard);
                               }};
}

std::optional<QUrl> ClipboardModule::settingsView() const
{
    return viewURL("ClipboardSettingsSection.qml");
}

QList<ModuleMenuSection> ClipboardModule::menuSections(AppServices &environment, const MenuBarActions &)
{
    if (environment.service<ClipboardService>().items().isEmpty())
        return {};
    // The key "list" in the pair is the one menuPanel() tests for, so both must change together.
    return {{QStringLiteral("clipboard.recent"), 40, QStringLiteral("Recent Clipboard"), false,
             std::pair(staticDescriptor().id, QStringLiteral("list")), viewURL("ClipboardMenuRecent.qml")}};
}

std::optional<QUrl> ClipboardModule::menuPanel(const QString &key, AppServices &, const MenuBarActions &)
{
    if (key == QLatin1String("list"))
        return viewURL("ClipboardMenuPanel.qml");
    // Only the form of the key is checked, not whether the entry still exists, so an item panel
    // can be opened for an entry that is gone.
    if (ClipboardMenuPanels::itemPanelID(key))
        return viewURL("ClipboardMenuItemPanel.qml");
    return std::nullopt;
}

// ClipboardPackage owns the returned object; the caller must not delete it.
QObject *ClipboardModule::viewServices(AppServices &environment)
{
    return &environment.service<ClipboardViewServices>();
}
