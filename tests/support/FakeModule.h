// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TavikModule.h"

#include <QStringList>

/*!
 * \brief A module with a descriptor of the test's choosing that writes "start <id>" and
 * "stop <id>" into a shared journal.
 */
class FakeModule final : public TavikModule
{
public:
    FakeModule(const QString &id, QStringList *journal, QSet<ModuleID> requiredModules = {}, std::optional<AppSection> section = std::nullopt)
        : m_journal(journal)
    {
        m_descriptor.id = ModuleID(id);
        m_descriptor.title = id;
        m_descriptor.requiredModules = std::move(requiredModules);
        m_descriptor.section = section;
        m_descriptor.permissions = [](const ModulePermissionContext &) { return QList<PermissionRequirement>(); };
    }

    [[nodiscard]] const ModuleDescriptor &descriptor() const override { return m_descriptor; }
    void start(AppServices &) override { m_journal->append(QStringLiteral("start ") + m_descriptor.id.rawValue); }
    void stop(AppServices &) override { m_journal->append(QStringLiteral("stop ") + m_descriptor.id.rawValue); }
    [[nodiscard]] QList<ModuleHotKey> hotKeys(AppServices &) override
    {
        return {{m_descriptor.id.rawValue, {}, ModuleHotKey::singleBinding(m_descriptor.id.rawValue, [] {})}};
    }
    [[nodiscard]] QList<CommandDescriptor> commands(AppServices &) override
    {
        return {CommandDescriptor(QStringLiteral("fake.") + m_descriptor.id.rawValue, m_descriptor.title, std::nullopt,
                                  CommandCategory::navigation, {}, QStringLiteral("app"), {CommandSurface::url}, [] { return true; }, [] {})};
    }

private:
    ModuleDescriptor m_descriptor;
    QStringList *m_journal;
};
