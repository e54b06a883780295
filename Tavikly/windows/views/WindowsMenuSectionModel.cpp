// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowsMenuSectionModel.h"

#include "AppSettings.h"
#include "WindowViewServices.h"

// Builds the rows of the windows menu section from a fixed table of action groups, adding shortcut
// text, conflict mark, tooltip and dividers to each. Changed shortcuts or conflicts and replaced
// services all emit rowsChanged, and the constructor's connection then refills the row list from
// rowValues(). The accessibility state is kept apart from the rows and changes only when an answer
// to refreshAccessibility() comes in.
const QList<WindowsMenuSectionModel::Group> &WindowsMenuSectionModel::groups()
{
    using enum WindowAction;
    // Built once, on the first call, and shared by reference afterwards. The order of groups and
    // of actions within them is the order of the rows.
    static const QList<Group> table{
        {QStringLiteral("halves"), {leftHalf, rightHalf, topHalf, bottomHalf}},
        {QStringLiteral("corners"), {topLeft, topRight, bottomLeft, bottomRight}},
        {QStringLiteral("thirds"), {leftThird, centerThird, rightThird, leftTwoThirds, rightTwoThirds}},
        {QStringLiteral("placement"), {maximize, restore, center, undo}},
        {QStringLiteral("displays"), {nextDisplay, previousDisplay}},
    };
    return table;
}

WindowsMenuSectionModel::WindowsMenuSectionModel(QObject *parent)
    : WindowServicesModel(parent)
{
    // The first fill happens before any services exist, so these rows show a dash and no conflict.
    m_rows.setRecords(rowValues());
    connect(this, &WindowsMenuSectionModel::rowsChanged, this, [this] { m_rows.setRecords(rowValues()); });
}

QList<QMetaObject::Connection> WindowsMenuSectionModel::watch(WindowViewServices &services)
{
    AppSettings &settings = services.settings();
    return {connect(&settings, &AppSettings::shortcutsChanged, this, &WindowsMenuSectionModel::rowsChanged),
            connect(&settings, &AppSettings::shortcutConflictsChanged, this, &WindowsMenuSectionModel::rowsChanged)};
}

void WindowsMenuSectionModel::servicesReplaced()
{
    Q_EMIT rowsChanged();
}

QString WindowsMenuSectionModel::shortcutLabel(WindowAction action) const
{
    if (!m_services)
        return QStringLiteral("—");
    return windowShortcutText(action, m_services->settings().shortcuts(), QStringLiteral("—"));
}

QList<WindowsMenuSectionModel::Row> WindowsMenuSectionModel::rowValues() const
{
    QList<Row> rows;
    // Fetched once before the loops rather than for each row; without services an empty set leaves
    // the rows unmarked.
    const QSet<QString> conflicts = m_services ? m_services->settings().shortcutConflicts() : QSet<QString>();
    bool firstGroup = true;
    for (const Group &group : groups()) {
        bool firstRow = true;
        for (WindowAction action : group.actions) {
            Row row;
            row.action = action;
            row.label = shortcutLabel(action);
            // Only the action's own binding counts; a conflict of its alternate alone does not.
            row.isConflicted = conflicts.contains(rawValue(action));
            // Depends on label and isConflicted, which therefore have to be set beforehand.
            row.tooltip = row.isConflicted ? QStringLiteral("Shortcut conflicts with another app")
                                           : QStringLiteral("Press ") + row.label + QStringLiteral(" on the focused window");
            row.accessibleLabel = title(action) + QStringLiteral(", ") + row.label;
            // Marks the first row of each group except the very first. With groups of 4, 4, 5, 4
            // and 2 actions, dividers fall above rows 4, 8, 13 and 17, counting from 0.
            row.hasDividerAbove = firstRow && !firstGroup;
            rows.append(row);
            firstRow = false;
        }
        firstGroup = false;
    }
    return rows;
}

void WindowsMenuSectionModel::refreshAccessibility()
{
    if (!m_services)
        return;
    // The answer may come after this model is gone; the weak pointer is then null and the answer
    // is ignored.
    m_services->permissions().state(PermissionKind::accessibility, [self = QPointer(this)](PermissionState state) {
        if (self)
            self->setAccessibilityState(state);
    });
}

void WindowsMenuSectionModel::setAccessibilityState(PermissionState state)
{
    // Announces real changes only, so asking again with the same result leaves listeners
    // undisturbed.
    if (m_accessibilityState == state)
        return;
    m_accessibilityState = state;
    Q_EMIT accessibilityStateChanged();
}
