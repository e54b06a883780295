// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuBarContentModel.h"

#include "AppServices.h"
#include "AppState.h"
#include "MainWindowPresenter.h"
#include "ModuleRegistry.h"
#include "OpenWindowAction.h"
#include "TavikModule.h"

#include <algorithm>

// Gathers the menu sections of the running modules into blocks for a home page and keeps track of
// the module panel shown in its place. Changes in the environment lead to refresh(), which
// collects the entries, groups them here and then asks for the panel again. Navigation goes
// through setRoute() instead, which touches only the route and the panel. Both paths end in
// resolvePanel() and signal only when something differs from what is stored.
QList<MenuBarBlock> MenuBarContentModel::buildBlocks(QList<MenuBarEntry> entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const MenuBarEntry &a, const MenuBarEntry &b) { return a.section.order < b.section.order; });
    QList<MenuBarBlock> blocks;
    for (const MenuBarEntry &entry : std::as_const(entries)) {
        const ModuleMenuSection &section = entry.section;
        if (section.isCompact) {
            // The title alone is not enough to join. With compact "Tools" at order 1, a full
            // "Tools" at 2 and another compact "Tools" at 3, the result is two blocks: the first
            // holds orders 1 and 3, the second only order 2.
            const auto joined = std::find_if(blocks.begin(), blocks.end(), [&section](const MenuBarBlock &block) {
                return block.isCompact && block.title == section.title;
            });
            if (joined != blocks.end()) {
                // The block keeps its first section's "More".
                joined->sections.append(entry);
                continue;
            }
        }
        blocks.append({section.id, section.title, section.isCompact, section.morePanel, {entry}});
    }
    return blocks;
}

MenuBarContentModel::MenuBarContentModel(QObject *parent)
    : QObject(parent)
{
}

MenuBarContentModel::~MenuBarContentModel()
{
    m_connections.clear();
}

void MenuBarContentModel::setEnvironment(AppServices *environment)
{
    if (m_environment == environment)
        return;
    m_connections.clear();
    m_environment = environment;
    if (m_environment)
        m_connections << connect(&m_environment->modules(), &ModuleRegistry::runningChanged, this, &MenuBarContentModel::refresh);
    Q_EMIT environmentChanged();
    // Needed for a null environment too: no entries are collected then, so the old blocks go away
    // and an open panel loses its source.
    refresh();
}

void MenuBarContentModel::setOpenWindow(OpenWindowAction *openWindow)
{
    if (m_openWindow == openWindow)
        return;
    m_openWindow = openWindow;
    Q_EMIT openWindowChanged();
}

MenuBarActions MenuBarContentModel::actions()
{
    // The callbacks are copied into modules and may be called after this model is gone. The
    // QPointer then reads null and the call does nothing, where a captured `this` would dangle.
    QPointer<MenuBarContentModel> self(this);
    return {
        [self](const ModuleID &module, const QString &key) {
            if (self)
                self->setRoute(std::pair(module, key));
        },
        [self] {
            if (self)
                self->setRoute(std::nullopt);
        },
        [self](AppSection section) {
            if (self)
                self->openSection(section);
        },
    };
}

void MenuBarContentModel::showPanel(const QString &module, const QString &key)
{
    setRoute(std::pair(ModuleID(module), key));
}

void MenuBarContentModel::back()
{
    setRoute(std::nullopt);
}

void MenuBarContentModel::openSection(const QString &section)
{
    // Text that matches no section is dropped without bringing the window forward.
    if (const std::optional<AppSection> parsed = fromRawValue<AppSection>(section))
        openSection(*parsed);
}

void MenuBarContentModel::openSection(AppSection section)
{
    if (!m_environment)
        return;
    openMainWindow();
    m_environment->state().setSelectedSection(section);
}

void MenuBarContentModel::openMainWindow()
{
    if (!m_environment)
        return;
    m_environment->mainWindowPresenter().showMainWindow(m_openWindow ? m_openWindow->action(QStringLiteral("main")) : nullptr);
}

void MenuBarContentModel::refresh()
{
    m_statusWatch.watch(m_environment.data());
    QList<MenuBarEntry> entries;
    if (m_environment) {
        const MenuBarActions callbacks = actions();
        for (TavikModule *module : m_environment->modules().runningModules()) {
            QObject *services = module->viewServices(*m_environment);
            for (const ModuleMenuSection &section : module->menuSections(*m_environment, callbacks))
                entries.append({section, services});
        }
    }
    const QList<MenuBarBlock> blocks = buildBlocks(entries);
    // Entries compare by id, content and services alone, so a change in a later joined section's
    // "More" causes no signal; the block does not show it.
    if (blocks != m_blocks) {
        m_blocks = blocks;
        Q_EMIT blocksChanged();
    }
    // A panel whose item has gone in the meantime turns stale.
    if (resolvePanel())
        Q_EMIT routeChanged();
}

void MenuBarContentModel::setRoute(std::optional<std::pair<ModuleID, QString>> route)
{
    if (route == m_route)
        return;
    m_route = std::move(route);
    // The panel is looked up before the signal, so that handlers read the new key, source and
    // services together. The result is ignored because the route itself has changed, even if both
    // routes give the same panel.
    resolvePanel();
    Q_EMIT routeChanged();
}

// Starts from an empty source and null services and fills them only if the module is found and has
// a panel for the key. On failure m_route stays set, so showsPanel() remains true with an empty
// panelSource().
bool MenuBarContentModel::resolvePanel()
{
    QUrl source;
    QObject *services = nullptr;
    if (m_route && m_environment) {
        if (TavikModule *module = m_environment->modules().module(m_route->first)) {
            if (const std::optional<QUrl> panel = module->menuPanel(m_route->second, *m_environment, actions())) {
                source = *panel;
                services = module->viewServices(*m_environment);
            }
        }
    }
    if (source == m_panelSource && services == m_panelServices)
        return false;
    m_panelSource = source;
    m_panelServices = services;
    return true;
}

#include "moc_MenuBarContentModel.cpp"
