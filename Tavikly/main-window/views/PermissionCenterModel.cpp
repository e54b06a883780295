// SPDX-License-Identifier: GPL-3.0-or-later
#include "PermissionCenterModel.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "PermissionAccess.h"
#include "PermissionRowModel.h"

#include <algorithm>

// Sorts the permission kinds into required, optional and inactive groups and keeps one row object
// per kind in each group. Setting an environment discards the old rows, connects the settings that
// affect requirements and calls regroup(), which also runs whenever one of those settings changes.
// regroup() computes the requirements, reuses matching rows, creates missing ones and retires the
// rest. The accessors then read m_rows, whose positions follow the order of
// allCases<PermissionUsage>(), so code that indexes it must use that same order.
QList<PermissionKind> PermissionCenterModel::permissions(PermissionUsage usage, const QList<PermissionRequirement> &requirements)
{
    QList<PermissionKind> kinds;
    for (PermissionKind kind : allCases<PermissionKind>()) {
        // Inactive means that no requirement mentions the kind at all. A kind with both a required
        // and an optional requirement is listed in both of those groups, but never in the inactive
        // one.
        const bool listed = usage == PermissionUsage::inactive
            ? std::none_of(requirements.cbegin(), requirements.cend(), [kind](const PermissionRequirement &r) { return r.permission == kind; })
            : std::any_of(requirements.cbegin(), requirements.cend(),
                          [kind, usage](const PermissionRequirement &r) { return r.permission == kind && r.usage == usage; });
        if (listed)
            kinds.append(kind);
    }
    return kinds;
}

QString PermissionCenterModel::heading(PermissionUsage usage)
{
    switch (usage) {
    case PermissionUsage::required:
        return QStringLiteral("Required now");
    case PermissionUsage::optional:
        return QStringLiteral("Optional upgrades");
    case PermissionUsage::inactive:
        return QStringLiteral("Not currently used");
    }
    // A value outside the listed usages yields an empty heading instead of undefined behaviour.
    return {};
}

QString PermissionCenterModel::headingSymbol(PermissionUsage usage)
{
    switch (usage) {
    case PermissionUsage::required:
        return QStringLiteral("checkmark.shield");
    case PermissionUsage::optional:
        return QStringLiteral("plus.shield");
    case PermissionUsage::inactive:
        return QStringLiteral("minus.circle");
    }
    return {};
}

PermissionCenterModel::PermissionCenterModel(QObject *parent)
    : QObject(parent)
{
}

PermissionCenterModel::~PermissionCenterModel() = default;

void PermissionCenterModel::setEnvironment(AppServices *environment)
{
    // Setting the same environment again keeps the existing rows and emits nothing.
    if (m_environment == environment)
        return;
    m_connections.clear();
    m_environment = environment;
    // Cards of another environment read and act through its services: none of them stays.
    for (QList<PermissionRowModel *> &group : m_rows) {
        // Deletion is deferred to the event loop, so the row objects remain valid for code still
        // running with them.
        for (PermissionRowModel *row : std::as_const(group))
            row->deleteLater();
        group.clear();
    }
    if (environment) {
        AppSettings &settings = environment->settings();
        m_connections << connect(&settings, &AppSettings::enabledModulesChanged, this, &PermissionCenterModel::regroup)
                      << connect(&settings, &AppSettings::windowPreviewKindChanged, this, &PermissionCenterModel::regroup)
                      << connect(&settings, &AppSettings::gestureEnabledChanged, this, &PermissionCenterModel::regroup);
    }
    // The groups are filled before environmentChanged is emitted, so its listeners already find
    // the new rows.
    regroup();
    Q_EMIT environmentChanged();
}

void PermissionCenterModel::regroup()
{
    QList<PermissionRequirement> requirements;
    if (m_environment) {
        const AppSettings &settings = m_environment->settings();
        requirements = PermissionRequirement::requirements(settings.enabledModules(), settings.windowPreviewKind(), settings.gestureEnabled());
    }
    bool changed = false;
    QList<PermissionRowModel *> gone;
    constexpr auto usages = allCases<PermissionUsage>();
    for (qsizetype group = 0; group < qsizetype(usages.size()); ++group) {
        const PermissionUsage usage = usages[group];
        // Without an environment each group gets no kinds, so the creation of rows below, which
        // dereferences m_environment, is not reached.
        const QList<PermissionKind> kinds = m_environment ? permissions(usage, requirements) : QList<PermissionKind>();
        QList<PermissionRowModel *> &rows = m_rows[group];
        QList<PermissionRowModel *> next;
        for (PermissionKind kind : kinds) {
            // Collects the requirements of this kind whatever their usage, so a row in the
            // optional group also receives the kind's required entries. For the inactive group the
            // list is empty.
            QList<PermissionRequirement> own;
            for (const PermissionRequirement &requirement : std::as_const(requirements)) {
                if (requirement.permission == kind)
                    own.append(requirement);
            }
            // The search covers this group only. A kind that moves from optional to required gets
            // a new row, built with the new usage, and its old row is retired.
            const auto kept = std::find_if(rows.cbegin(), rows.cend(), [kind](PermissionRowModel *row) { return row->kind() == kind; });
            if (kept != rows.cend()) {
                (*kept)->setRequirements(own);
                next.append(*kept);
                continue;
            }
            // The model is the parent, so rows that are never retired are destroyed along with it.
            next.append(new PermissionRowModel(kind, usage, own, m_environment->state(), m_environment->permissionAccess(),
                                               m_environment->scheduler(), this));
        }
        for (PermissionRowModel *row : std::as_const(rows)) {
            if (!next.contains(row))
                gone.append(row);
        }
        // Compares pointers and their order. If the same rows merely received new requirements,
        // the lists are equal and groupsChanged is not emitted; the rows themselves carry that
        // update.
        if (next != rows) {
            rows = next;
            changed = true;
        }
    }
    // Emitted once, after all groups are in place, so a listener does not see one group updated
    // and the next still old.
    if (changed)
        Q_EMIT groupsChanged();
    // Later, so the views that showed them let go first.
    for (PermissionRowModel *row : std::as_const(gone))
        row->deleteLater();
}

QList<PermissionGroup> PermissionCenterModel::groups() const
{
    QList<PermissionGroup> groups;
    constexpr auto usages = allCases<PermissionUsage>();
    for (qsizetype group = 0; group < qsizetype(usages.size()); ++group) {
        // Empty groups are left out, so a position in the returned list need not match the
        // position in m_rows.
        if (m_rows.at(group).isEmpty())
            continue;
        const PermissionUsage usage = usages[group];
        groups.append({rawValue(usage), heading(usage), headingSymbol(usage), m_rows.at(group)});
    }
    return groups;
}

bool PermissionCenterModel::isTranslocated() const
{
    return m_environment && m_environment->permissionAccess().isAppTranslocated();
}

QList<PermissionRowModel *> PermissionCenterModel::rows(PermissionUsage usage) const
{
    constexpr auto usages = allCases<PermissionUsage>();
    const auto group = std::find(usages.cbegin(), usages.cend(), usage);
    // A usage that is not among the cases gives an empty list rather than an index past the end.
    return group == usages.cend() ? QList<PermissionRowModel *>() : m_rows.at(group - usages.cbegin());
}

QList<PermissionRowModel *> PermissionCenterModel::allRows() const
{
    QList<PermissionRowModel *> all;
    // Rows come in group order. A kind that is both required and optional contributes two separate
    // row objects.
    for (const QList<PermissionRowModel *> &group : m_rows)
        all.append(group);
    return all;
}

#include "moc_PermissionCenterModel.cpp"
