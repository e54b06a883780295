// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleCatalog.h"
#include "TavikModule.h"

#include <QMap>

/*!
 * \brief A module with a catalogue module's descriptor that contributes the menu sections,
 * panels (by key), page and view services a test gives it, and keeps the actions it was handed.
 */
class FakeMenuModule final : public TavikModule
{
public:
    FakeMenuModule(const QString &catalogueID, QList<ModuleMenuSection> sections, QMap<QString, QUrl> panels = {},
                   QObject *services = nullptr)
        : m_descriptor(*ModuleCatalog::descriptor(ModuleID(catalogueID)))
        , m_sections(std::move(sections))
        , m_panels(std::move(panels))
        , m_services(services)
    {
    }

    [[nodiscard]] const ModuleDescriptor &descriptor() const override { return m_descriptor; }
    [[nodiscard]] QList<ModuleMenuSection> menuSections(AppServices &, const MenuBarActions &actions) override
    {
        lastActions = actions;
        return m_sections;
    }
    [[nodiscard]] std::optional<QUrl> menuPanel(const QString &key, AppServices &, const MenuBarActions &actions) override
    {
        lastActions = actions;
        const auto panel = m_panels.constFind(key);
        return panel == m_panels.cend() ? std::nullopt : std::optional(*panel);
    }
    [[nodiscard]] std::optional<QUrl> pageView() const override { return page; }
    [[nodiscard]] QObject *viewServices(AppServices &) override { return m_services; }

    //! Removes the panel \a key, as a deleted item would.
    void dropPanel(const QString &key) { m_panels.remove(key); }

    std::optional<QUrl> page;
    MenuBarActions lastActions;

private:
    ModuleDescriptor m_descriptor;
    QList<ModuleMenuSection> m_sections;
    QMap<QString, QUrl> m_panels;
    QObject *m_services;
};
