// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShelfModule.h"

#include "AppServices.h"
#include "AppState.h"
#include "MainWindowPresenter.h"
#include "ShelfLog.h"
#include "ShelfManaging.h"
#include "ShelfViewServices.h"
#include "SurfacePresenter.h"
#include "TToken.h"

#include "text/Uuid.h"
#include "workspace/SystemWorkspace.h"

#include "scheduler/Scheduler.h"

#include <QDir>
#include <QPointer>

// Answers what the application asks of the shelf's module, reading the shelf from the environment
// at each call. The commands, the count and the change notice go through ShelfManaging; the views
// are fixed resource addresses. The actions handed out run later than the call that made them, so
// they hold the environment or its state weakly and check it when run. A command passes from its
// action through the scheduler to runItem(), which chooses by the item's kind.
const ModuleDescriptor &ShelfModule::staticDescriptor()
{
    // Built on the first call and kept until the program ends, so the pointer
    // ShelfPackage::moduleDescriptors() hands out stays valid.
    static const ModuleDescriptor descriptor{
        ModuleID("shelf"),
        QStringLiteral("Tavikly Shelf"),
        QStringLiteral("Stage files, pinned items, and clipboard entries in a local drag-and-drop tray."),
        QStringLiteral("Park files until they have a home"),
        QStringLiteral("tray.full"),
        &THue::amber(),
        {},
        AppSection::shelf,
        [](const ModulePermissionContext &) { return QList<PermissionRequirement>(); },
    };
    return descriptor;
}

namespace
{
QUrl viewURL(const char *file)
{
    // The name is appended as it stands: "ShelfView.qml" gives
    // "qrc:/qt/qml/Tavikly/Shelf/views/ShelfView.qml".
    return QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Shelf/views/") + QLatin1String(file));
}

// Works on the copy the command kept, so the item may have left the shelf or changed there since
// the command was made.
void runItem(AppServices &environment, const ShelfItem &item)
{
    switch (item.kind) {
    case ShelfItemKind::file:
    case ShelfItemKind::folder: {
        // The stored value is a path; anything else is not handed to the desktop at all.
        if (!QDir::isAbsolutePath(item.value)) {
            qCWarning(lcShelf) << "A shelf item's command was not run: its location is not a path.";
            return;
        }
        // fromLocalFile() takes the whole string as a path, so a "#" or "?" in a file name stays
        // part of the name.
        if (!environment.systemWorkspace().openURL(QUrl::fromLocalFile(item.value)))
            qCWarning(lcShelf) << "No application opened a shelf item.";
        return;
    }
    case ShelfItemKind::clipboard: {
        // The entry lives in the clipboard history: that is where it can be seen and used.
        AppState &state = environment.state();
        if (state.selectedSection() != AppSection::clipboard)
            state.setSelectedSection(AppSection::clipboard);
        // The section is set before the window is shown, so the window comes forward on the
        // clipboard's page.
        environment.mainWindowPresenter().showMainWindow({});
        return;
    }
    case ShelfItemKind::url:
        return;
    }
}
} // namespace

QList<ModuleHotKey> ShelfModule::hotKeys(AppServices &environment)
{
    const QString identifier = QStringLiteral("shelf");
    auto handler = [weak = WeakAppServices(environment), show = SurfacePresenter::shelfHandler(environment.state(), environment.mainWindowPresenter())] {
        // An environment on its way out has windows on their way out: nothing is brought forward.
        if (weak)
            show();
    };
    return {{identifier, {}, ModuleHotKey::singleBinding(identifier, std::move(handler))}};
}

QList<CommandDescriptor> ShelfModule::commands(AppServices &environment)
{
    const WeakAppServices weak(environment);
    const QList<ShelfItem> &items = environment.service<ShelfManaging>().items();
    QList<CommandDescriptor> commands;
    commands.reserve(std::min(items.size(), commandLimit));
    // first() must not be asked for more items than there are, hence the smaller of the two
    // numbers: 45 items give 30 commands, 3 items give 3.
    for (const ShelfItem &item : items.first(std::min(items.size(), commandLimit))) {
        commands.append(CommandDescriptor(
            QStringLiteral("shelf.") + uuidText(item.id), item.title, QStringLiteral("Shelf item"), CommandCategory::shelf,
            {item.value, rawValue(item.kind)}, item.kind == ShelfItemKind::folder ? QStringLiteral("folder") : QStringLiteral("tray.full"),
            {CommandSurface::shelf, CommandSurface::vesk, CommandSurface::url}, [] { return true; },
            [weak, item] {
                // Checked here before the scheduler is reached, and again in the posted task,
                // since the environment may go between the two.
                if (!weak)
                    return;
                weak->scheduler().post([weak, item] {
                    if (weak)
                        runItem(*weak, item);
                });
            }));
    }
    return commands;
}

ModuleStatus ShelfModule::status(AppServices &environment)
{
    // An empty shelf reads "0 staged" and keeps the positive tone.
    return {QString::number(environment.service<ShelfManaging>().items().size()) + QStringLiteral(" staged"), StatusPillTone::positive};
}

void ShelfModule::observe(AppServices &environment, QObject *context, const std::function<void()> &changed)
{
    // Tied to the context: once it is destroyed the connection ends and the callback is not called
    // again.
    QObject::connect(&environment.service<ShelfManaging>(), &ShelfManaging::itemsChanged, context, changed);
}

std::optional<ModulePrimaryAction> ShelfModule::primaryAction(AppServices &environment)
{
    return ModulePrimaryAction{QStringLiteral("Open Shelf"), openShelf(environment)};
}

std::optional<QUrl> ShelfModule::pageView() const
{
    return viewURL("ShelfView.qml");
}

std::optional<QUrl> ShelfModule::settingsView() const
{
    return viewURL("ShelfSettingsSection.qml");
}

QList<ModuleMenuSection> ShelfModule::menuSections(AppServices &, const MenuBarActions &)
{
    return {{QStringLiteral("shelf.open"), 10, QStringLiteral("Surfaces"), true, std::nullopt, viewURL("ShelfMenuSection.qml")}};
}

QObject *ShelfModule::viewServices(AppServices &environment)
{
    return &environment.service<ShelfViewServices>();
}

std::function<void()> ShelfModule::openShelf(AppServices &environment)
{
    // Only the state is held, not the environment, so the action can outlive both. ShelfPackage
    // gives this same action to the view services.
    return [state = QPointer<AppState>(&environment.state())] {
        if (state && state->selectedSection() != AppSection::shelf)
            state->setSelectedSection(AppSection::shelf);
    };
}
