// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowCatalogService.h"

WindowCatalogService::WindowCatalogService(WindowControlling &windowManager, WindowInteractionTracker &interactionTracker,
                                           IgnoredBundleIdentifiersProvider ignoredBundleIdentifiersProvider, QObject *parent)
    : QObject(parent)
    , m_windowManager(windowManager)
    , m_interactionTracker(interactionTracker)
    , m_ignoredBundleIdentifiersProvider(std::move(ignoredBundleIdentifiersProvider))
{
    m_itemIDs = loadItems();
}

QStringList WindowCatalogService::loadItems() const
{
    // Window listing arrives with the switcher's catalogue; until then nothing is listed.
    return {};
}

void WindowCatalogService::refresh()
{
    const QStringList items = loadItems();
    if (items == m_itemIDs)
        return;
    m_itemIDs = items;
    Q_EMIT itemsChanged();
}

#include "moc_WindowCatalogService.cpp"
