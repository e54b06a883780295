// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PermissionState.h"
#include "WindowAction.h"

#include <QList>
#include "WindowServicesModel.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>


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
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QString accessibilityState READ accessibilityStateName NOTIFY accessibilityStateChanged)
    Q_PROPERTY(bool showsAccessibilityWarning READ showsAccessibilityWarning NOTIFY accessibilityStateChanged)

public:
    struct Group {
        QString id;
        QList<WindowAction> actions;
    };
    //! halves, corners, thirds, placement, displays: each action once.
    [[nodiscard]] static const QList<Group> &groups();

    //! One row: the action's raw value, title, symbol, shortcut label, conflict flag, tooltip,
    //! the label for assistive technologies and whether a divider goes above it.
    struct Row {
        WindowAction action = WindowAction::maximize;
        QString label;
        bool isConflicted = false;
        QString tooltip;
        QString accessibleLabel;
        bool hasDividerAbove = false;
    };

    explicit WindowsMenuSectionModel(QObject *parent = nullptr);


    //! The shortcut label: the stored chord, " or " and the alternate where there is one, or "—".
    [[nodiscard]] QString shortcutLabel(WindowAction action) const;
    [[nodiscard]] QList<Row> rowValues() const;
    [[nodiscard]] QVariantList rows() const;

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
};
