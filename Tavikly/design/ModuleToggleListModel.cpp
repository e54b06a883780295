// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleToggleListModel.h"

#include "ModuleCatalog.h"
#include "TToken.h"

#include <algorithm>

ModuleToggleRow::ModuleToggleRow(const ModuleDescriptor &descriptor, QObject *parent)
    : QObject(parent)
    , m_descriptor(descriptor)
{
}

QString ModuleToggleRow::moduleId() const
{
    return m_descriptor.id.rawValue;
}

QString ModuleToggleRow::title() const
{
    return m_descriptor.title;
}

QString ModuleToggleRow::summary() const
{
    return m_descriptor.summary;
}

QString ModuleToggleRow::systemImage() const
{
    return m_descriptor.systemImage;
}

QString ModuleToggleRow::hue() const
{
    return m_descriptor.hue ? m_descriptor.hue->id : THue::blue().id;
}

void ModuleToggleRow::setOn(bool on)
{
    if (on == m_isOn)
        return;
    m_isOn = on;
    Q_EMIT isOnChanged();
}

ModuleToggleCard::ModuleToggleCard(ModuleToggleRow *root, QList<ModuleToggleRow *> dependents, QObject *parent)
    : QObject(parent)
    , m_root(root)
    , m_dependents(std::move(dependents))
{
    connect(m_root, &ModuleToggleRow::isOnChanged, this, &ModuleToggleCard::showsDependentsChanged);
}

ModuleToggleListModel::ModuleToggleListModel(QObject *parent)
    : QObject(parent)
{
    for (const ModuleDescriptor *root : ModuleCatalog::rootDescriptors()) {
        auto *rootRow = new ModuleToggleRow(*root, this);
        m_rows.append(rootRow);
        QList<ModuleToggleRow *> dependents;
        for (const ModuleDescriptor *dependent : ModuleCatalog::dependents(root->id)) {
            auto *row = new ModuleToggleRow(*dependent, this);
            m_rows.append(row);
            dependents.append(row);
        }
        m_cards.append(new ModuleToggleCard(rootRow, dependents, this));
    }
}

void ModuleToggleListModel::setEnabledModules(const QSet<ModuleID> &enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    for (ModuleToggleRow *row : std::as_const(m_rows))
        row->setOn(m_enabled.contains(ModuleID(row->moduleId())));
    Q_EMIT enabledModulesChanged();
}

QStringList ModuleToggleListModel::enabledModuleNames() const
{
    return names(m_enabled);
}

void ModuleToggleListModel::setEnabledModuleNames(const QStringList &names)
{
    QSet<ModuleID> enabled;
    for (const QString &name : names)
        enabled.insert(ModuleID(name));
    setEnabledModules(enabled);
}

QSet<ModuleID> ModuleToggleListModel::editedSet(const ModuleID &moduleId, bool on) const
{
    return on ? ModuleCatalog::enabling(moduleId, m_enabled) : ModuleCatalog::disabling(moduleId, m_enabled);
}

void ModuleToggleListModel::setModuleEnabled(const QString &moduleId, bool on)
{
    Q_EMIT enabledModulesEdited(names(editedSet(ModuleID(moduleId), on)));
}

QStringList ModuleToggleListModel::names(const QSet<ModuleID> &modules)
{
    QStringList known;
    for (const ModuleID &id : ModuleCatalog::ids()) {
        if (modules.contains(id))
            known.append(id.rawValue);
    }
    QStringList unknown;
    for (const ModuleID &id : modules) {
        if (!ModuleCatalog::descriptor(id))
            unknown.append(id.rawValue);
    }
    std::sort(unknown.begin(), unknown.end());
    return known + unknown;
}

#include "moc_ModuleToggleListModel.cpp"
