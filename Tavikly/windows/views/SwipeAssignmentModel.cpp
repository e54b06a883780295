// SPDX-License-Identifier: GPL-3.0-or-later
#include "SwipeAssignmentModel.h"

// Turns a direction, an action and the Shift flag into the texts and picker rows of one swipe
// tile. Each setter drops a value that changes nothing and otherwise emits the one shared signal,
// which refreshes the properties and rebuilds the rows.
QString SwipeAssignmentModel::identifier(SwipeDirection direction, bool includesShift)
{
    return (includesShift ? QStringLiteral("gesture-swipe-shift-") : QStringLiteral("gesture-swipe-")) + rawValue(direction);
}

QString SwipeAssignmentModel::accessibleLabel(SwipeDirection direction, bool includesShift)
{
    QString name = rawValue(direction);
    // Needs a raw value of at least one character.
    name[0] = name.at(0).toUpper();
    return (includesShift ? QStringLiteral("Shift ") : QString()) + name + QStringLiteral(" swipe");
}

SwipeAssignmentModel::SwipeAssignmentModel(QObject *parent)
    : QObject(parent)
{
    // The first fill is done by hand, as no signal has been emitted yet.
    m_pickerRows.setRecords(pickerRowValues());
    connect(this, &SwipeAssignmentModel::changed, this, [this] { m_pickerRows.setRecords(pickerRowValues()); });
}

void SwipeAssignmentModel::setDirectionName(const QString &name)
{
    const auto direction = fromRawValue<SwipeDirection>(name);
    // An unchanged name emits nothing, so writing the same value back cannot start a round of
    // updates.
    if (!direction || *direction == m_direction)
        return;
    m_direction = *direction;
    Q_EMIT changed();
}

void SwipeAssignmentModel::setActionName(const QString &name)
{
    const auto action = fromRawValue<WindowAction>(name);
    if (!action || *action == m_action)
        return;
    m_action = *action;
    Q_EMIT changed();
}

void SwipeAssignmentModel::setIncludesShift(bool includesShift)
{
    if (m_includesShift == includesShift)
        return;
    m_includesShift = includesShift;
    Q_EMIT changed();
}

QList<SwipePickerRow> SwipeAssignmentModel::pickerRowValues() const
{
    QList<SwipePickerRow> rows;
    // Rebuilds the full list, so the mark moves from the old action to the new one.
    for (WindowAction action : allCases<WindowAction>())
        rows.append({action, action == m_action});
    return rows;
}
