// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RecordListModel.h"
#include "SwipeDirection.h"
#include "WindowAction.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

//! One row of a swipe tile's action picker: the action (raw value), its title and whether it is
//! the one assigned now.
struct SwipePickerRow {
    Q_GADGET
    Q_PROPERTY(QString action READ actionName CONSTANT)
    Q_PROPERTY(QString title READ titleText CONSTANT)
    Q_PROPERTY(bool isCurrent MEMBER isCurrent CONSTANT)

public:
    WindowAction action = WindowAction::leftHalf;
    bool isCurrent = false;

    [[nodiscard]] QString actionName() const { return rawValue(action); }
    [[nodiscard]] QString titleText() const { return ::title(action); }

    bool operator==(const SwipePickerRow &) const = default;
};

/*!
 * \brief What a swipe assignment tile says about itself and what its action picker lists.
 *
 * The tile of one direction in the plain or the Shift set: its identifier, its label and value for
 * assistive technologies, and the picker's rows (every window action, the current one checked).
 * The tile stores nothing; a choice goes to its owner.
 */
class SwipeAssignmentModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString direction READ directionName WRITE setDirectionName NOTIFY changed)
    Q_PROPERTY(QString action READ actionName WRITE setActionName NOTIFY changed)
    Q_PROPERTY(bool includesShift READ includesShift WRITE setIncludesShift NOTIFY changed)
    Q_PROPERTY(QString identifier READ identifier NOTIFY changed)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    //! SwipePickerRow roles, rebuilt whenever changed is emitted.
    Q_PROPERTY(QAbstractItemModel *pickerRows READ pickerRows CONSTANT)

public:
    //! "gesture-swipe-" or "gesture-swipe-shift-", then the direction's raw value.
    [[nodiscard]] static QString identifier(SwipeDirection direction, bool includesShift);
    //! "Shift " for the Shift set, the direction capitalised, " swipe": "Shift Up swipe".
    [[nodiscard]] static QString accessibleLabel(SwipeDirection direction, bool includesShift);

    explicit SwipeAssignmentModel(QObject *parent = nullptr);

    [[nodiscard]] SwipeDirection direction() const { return m_direction; }
    [[nodiscard]] QString directionName() const { return rawValue(m_direction); }
    //! Names that are no direction are ignored.
    void setDirectionName(const QString &name);
    [[nodiscard]] WindowAction action() const { return m_action; }
    [[nodiscard]] QString actionName() const { return rawValue(m_action); }
    //! Names that are no action are ignored.
    void setActionName(const QString &name);
    [[nodiscard]] bool includesShift() const { return m_includesShift; }
    void setIncludesShift(bool includesShift);

    [[nodiscard]] QString identifier() const { return identifier(m_direction, m_includesShift); }
    [[nodiscard]] QString accessibleLabel() const { return accessibleLabel(m_direction, m_includesShift); }
    [[nodiscard]] QString title() const { return ::title(m_action); }
    //! Every window action in order, the current one marked.
    [[nodiscard]] QList<SwipePickerRow> pickerRowValues() const;
    [[nodiscard]] RecordListModel<SwipePickerRow> *pickerRows() { return &m_pickerRows; }

Q_SIGNALS:
    void changed();

private:
    SwipeDirection m_direction = SwipeDirection::left;
    WindowAction m_action = WindowAction::leftHalf;
    bool m_includesShift = false;
    RecordListModel<SwipePickerRow> m_pickerRows{this};
};
