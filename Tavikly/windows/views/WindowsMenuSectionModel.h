// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PermissionState.h"
#include "RecordListModel.h"
#include "WindowAction.h"
#include "WindowServicesModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief One row of the Windows block: the action (raw value), its title and symbol, the shortcut
 * label, whether its binding is in conflict, the tooltip, the label for assistive technologies and
 * whether a divider goes above it.
 */
struct WindowsMenuRow {
    Q_GADGET
    Q_PROPERTY(QString action READ actionName CONSTANT)
    Q_PROPERTY(QString title READ titleText CONSTANT)
    Q_PROPERTY(QString systemImage READ systemImageName CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(bool isConflicted MEMBER isConflicted CONSTANT)
    Q_PROPERTY(QString tooltip MEMBER tooltip CONSTANT)
    Q_PROPERTY(QString accessibleLabel MEMBER accessibleLabel CONSTANT)
    Q_PROPERTY(bool hasDividerAbove MEMBER hasDividerAbove CONSTANT)

public:
    WindowAction action = WindowAction::maximize;
    QString label;
    bool isConflicted = false;
    QString tooltip;
    QString accessibleLabel;
    bool hasDividerAbove = false;

    [[nodiscard]] QString actionName() const { return rawValue(action); }
    [[nodiscard]] QString titleText() const { return title(action); }
    [[nodiscard]] QString systemImageName() const { return systemImage(action); }

    bool operator==(const WindowsMenuRow &) const = default;
};

/*!
 * \brief What the Windows block of the menu-bar extra shows: every window action in five groups
 * with its shortcut, and whether the Accessibility warning is shown.
 *
 * Rows follow the shortcuts and their conflicts as they change. The Accessibility state starts
 * at notRequested, so the warning shows until refreshAccessibility() reads it as granted.
 */
class WindowsMenuSectionModel : public WindowServicesModel
{
    Q_OBJECT
    QML_ELEMENT
    //! WindowsMenuRow roles, rebuilt whenever rowsChanged is emitted.
    Q_PROPERTY(QAbstractItemModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString accessibilityState READ accessibilityStateName NOTIFY accessibilityStateChanged)
    Q_PROPERTY(bool showsAccessibilityWarning READ showsAccessibilityWarning NOTIFY accessibilityStateChanged)

public:
    struct Group {
        QString id;
        QList<WindowAction> actions;
    };
    //! halves, corners, thirds, placement, displays: each action once.
    [[nodiscard]] static const QList<Group> &groups();

    using Row = WindowsMenuRow;

    explicit WindowsMenuSectionModel(QObject *parent = nullptr);

    //! The shortcut label: the stored chord, " or " and the alternate where there is one, or "—".
    [[nodiscard]] QString shortcutLabel(WindowAction action) const;
    [[nodiscard]] QList<Row> rowValues() const;
    [[nodiscard]] RecordListModel<Row> *rows() { return &m_rows; }

    [[nodiscard]] PermissionState accessibilityState() const { return m_accessibilityState; }
    [[nodiscard]] QString accessibilityStateName() const { return rawValue(m_accessibilityState); }
    [[nodiscard]] bool showsAccessibilityWarning() const { return m_accessibilityState != PermissionState::granted; }

    //! Reads the Accessibility state; the view calls it each time the block comes on screen.
    Q_INVOKABLE void refreshAccessibility();

Q_SIGNALS:
    void rowsChanged();
    void accessibilityStateChanged();

protected:
    QList<QMetaObject::Connection> watch(WindowViewServices &services) override;
    void servicesReplaced() override;

private:
    void setAccessibilityState(PermissionState state);

    PermissionState m_accessibilityState = PermissionState::notRequested;
    RecordListModel<Row> m_rows{this};
};
