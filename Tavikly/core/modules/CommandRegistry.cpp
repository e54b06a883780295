// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandRegistry.h"

#include "AppState.h"
#include "TavikError.h"

#include "workspace/SystemWorkspace.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>

namespace
{
// Builds the command list from sections, modules, running applications and application folders,
// and runs one command by id. rebuild() fills a local list, compares what it shows with
// m_commands, stores it and only then signals, so a listener that calls commands() gets the new
// list. execute() goes through rebuild() first, so an id is looked up in a list made from the
// current state. installedApplicationURLs() stands between rebuild() and the folder scan and may
// answer from a timed cache; the other sources are asked again on each rebuild.
const QSet<CommandSurface> applicationSurfaces{CommandSurface::vesk, CommandSurface::url};

// What a view shows of a command; the functions cannot be compared.
bool sameAppearance(const QList<CommandDescriptor> &a, const QList<CommandDescriptor> &b)
{
    // The four-iterator form also compares the lengths, so an added or removed command counts as a
    // change, and so does a new order. A change in isAvailable or execute alone goes unnoticed
    // here.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const CommandDescriptor &x, const CommandDescriptor &y) {
        return x.id == y.id && x.title == y.title && x.subtitle == y.subtitle && x.category == y.category
            && x.keywords == y.keywords && x.systemImage == y.systemImage && x.surfaces == y.surfaces;
    });
}
} // namespace

CommandRegistry::CommandRegistry(AppState &appState, ModuleRunning isModuleRunning, ModuleCommands moduleCommands,
                                 SectionOwner sectionOwner, SystemWorkspace &workspace, Scheduler &scheduler,
                                 ActivateApplication activateApplication, QObject *parent)
    : QObject(parent)
    , m_appState(appState)
    , m_isModuleRunning(std::move(isModuleRunning))
    , m_moduleCommands(std::move(moduleCommands))
    , m_sectionOwner(std::move(sectionOwner))
    , m_workspace(workspace)
    , m_scheduler(scheduler)
    , m_activateApplication(std::move(activateApplication))
{
}

CommandRegistry::~CommandRegistry() = default;

bool CommandRegistry::isSectionAvailable(AppSection section) const
{
    const std::optional<ModuleID> owner = m_sectionOwner(section);
    // A section without an owner is available whatever runs; otherwise it follows its module's
    // running state.
    return !owner || m_isModuleRunning(*owner);
}

void CommandRegistry::rebuild()
{
    QList<CommandDescriptor> list;
    for (const AppSection section : allCases<AppSection>()) {
        if (isSectionAvailable(section))
            list.append(navigationCommand(section));
    }

    // Module commands go in unfiltered and are not checked for duplicate ids; execute() settles a
    // clash by taking the first.
    list.append(m_moduleCommands());

    // Shared by both loops below: running applications enter their identifiers first, which makes
    // the second loop skip the installed entry of the same application.
    QSet<QString> seen;
    const std::optional<QString> ownIdentifier = m_workspace.mainBundleIdentifier();
    for (const WorkspaceApplication &application : m_workspace.runningApplications()) {
        if (application.activationPolicy != WorkspaceApplication::ActivationPolicy::regular
            || application.bundleIdentifier == ownIdentifier)
            continue;
        if (!application.bundleIdentifier || seen.contains(*application.bundleIdentifier))
            continue;
        const QString identifier = *application.bundleIdentifier;
        seen.insert(identifier);
        // A local pointer lets the command capture the workspace without capturing the registry.
        // The application is captured by value, because the loop's reference is gone when the
        // command runs. An identifier "org.example.editor" gives the id
        // "application.org.example.editor".
        SystemWorkspace *workspace = &m_workspace;
        list.append(CommandDescriptor(
            QStringLiteral("application.") + identifier, application.localizedName.value_or(identifier), QStringLiteral("Running application"),
            CommandCategory::application, {identifier, QStringLiteral("switch"), QStringLiteral("open")}, QStringLiteral("app"), applicationSurfaces,
            [] { return true; }, [workspace, application] { workspace->activate(application); }));
    }

    for (const QUrl &url : installedApplicationURLs()) {
        const std::optional<ApplicationBundle> bundle = m_workspace.openBundle(url);
        if (!bundle || bundle->bundleIdentifier.isEmpty() || seen.contains(bundle->bundleIdentifier))
            continue;
        seen.insert(bundle->bundleIdentifier);
        // A hidden entry still holds its identifier: the user's own folder hides the system's copy.
        if (bundle->hidden)
            continue;
        // completeBaseName() cuts only the last suffix: without a display name,
        // "org.example.Editor.desktop" is titled "org.example.Editor", where baseName() would
        // leave just "org".
        const QString title = bundle->displayName.value_or(QFileInfo(url.fileName()).completeBaseName());
        SystemWorkspace *workspace = &m_workspace;
        list.append(CommandDescriptor(
            QStringLiteral("application.") + bundle->bundleIdentifier, title, QStringLiteral("Application"), CommandCategory::application,
            {bundle->bundleIdentifier, QStringLiteral("launch"), QStringLiteral("open")}, QStringLiteral("app"), applicationSurfaces, [] { return true; },
            [workspace, url] { workspace->openApplication(url); }));
    }

    // Has to be worked out before the move below, which replaces the old list and empties the new
    // one.
    const bool changed = !sameAppearance(m_commands, list);
    // The new functions are kept either way: they hold the windows as they are now.
    m_commands = std::move(list);
    if (changed)
        Q_EMIT commandsChanged();
}

void CommandRegistry::execute(const QString &id)
{
    rebuild();
    // The search must follow the rebuild, which replaces m_commands and would invalidate an
    // earlier iterator. With duplicate ids the first match decides, even if it is unavailable and
    // a later one is not.
    const auto found = std::find_if(m_commands.cbegin(), m_commands.cend(),
                                    [&id](const CommandDescriptor &command) { return command.id == id; });
    if (found == m_commands.cend())
        throw TavikError::invalidURL();
    // A copy: the command may rebuild the list while it runs.
    const CommandDescriptor command = *found;
    if (!command.isAvailable())
        throw TavikError::invalidURL();
    command.execute();
}

CommandDescriptor CommandRegistry::navigationCommand(AppSection section) const
{
    const AppSectionPage page = appSectionPage(section);
    return CommandDescriptor(
        QStringLiteral("navigate.") + rawValue(section), QStringLiteral("Open ") + QLatin1String(page.title), std::nullopt,
        CommandCategory::navigation, {QStringLiteral("settings"), QStringLiteral("tavikly"), QStringLiteral("page")},
        QString::fromLatin1(page.systemImage),
        {CommandSurface::menuBar, CommandSurface::vesk, CommandSurface::url}, [] { return true; },
        [state = QPointer<AppState>(&m_appState), section, activate = m_activateApplication] {
            // The pointer turns null once the state is destroyed; the page is then not selected,
            // but the window is still activated below. Selecting the current section again is
            // skipped.
            if (state && state->selectedSection() != section)
                state->setSelectedSection(section);
            // Calling an empty std::function throws, and a command's execute must not.
            if (activate)
                activate();
        });
}

QList<QUrl> CommandRegistry::installedApplicationURLs()
{
    const Scheduler::TimePoint now = m_scheduler.now();
    // The comparison is strict: a listing 299 seconds old is reused, one exactly 300 seconds old
    // is made anew. An empty listing is cached like any other, since the test is whether a cache
    // exists, not whether it has entries.
    if (m_installedApplicationCache && now - m_installedApplicationCache->at < installedApplicationCacheLifetime)
        return m_installedApplicationCache->urls;
    // The time was read before the scan, so the listing's age counts from the scan's start. It is
    // stored before the signal so that listeners can already read it.
    m_installedApplicationCache = InstalledApplicationCache{scanApplicationFolders(), now};
    Q_EMIT installedApplicationCacheChanged();
    return m_installedApplicationCache->urls;
}

QList<QUrl> CommandRegistry::scanApplicationFolders() const
{
    QList<QUrl> urls;
    // Folder order matters: rebuild() keeps the first entry it meets for an identifier, so an
    // earlier folder wins over a later one.
    for (const QUrl &folder : m_workspace.applicationFolders())
        urls.append(applicationURLs(folder));
    return urls;
}

QList<QUrl> CommandRegistry::applicationURLs(const QUrl &folder) const
{
    const QDir dir(folder.toLocalFile());
    QList<QUrl> urls;
    // QDir leaves hidden files out unless asked; Files leaves subfolders out.
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files, QDir::Name)) {
        // suffix() is the part after the last dot, so "org.example.Editor.DESKTOP" is accepted.
        // Only the entry's side is lowered, so the constant itself must be lower case.
        if (entry.suffix().toLower() == QLatin1String(SystemWorkspace::applicationExtension))
            urls.append(QUrl::fromLocalFile(entry.filePath()));
    }
    return urls;
}
