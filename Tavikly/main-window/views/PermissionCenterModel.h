// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppServicesReference.h"
#include "ConnectionList.h"
#include "PermissionRequirement.h"
#include "PermissionRowModel.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppServices;

//! A group of the permission centre: the permissions one usage lists, under its heading.
struct PermissionGroup {
    Q_GADGET
    QML_VALUE_TYPE(permissionGroup)
    Q_PROPERTY(QString usage MEMBER usage CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString systemImage MEMBER systemImage CONSTANT)
    Q_PROPERTY(QList<PermissionRowModel *> rows MEMBER rows CONSTANT)

public:
    //! The usage's raw value.
    QString usage;
    QString title;
    QString systemImage;
    //! The group's cards, owned by the centre.
    QList<PermissionRowModel *> rows;

    bool operator==(const PermissionGroup &) const = default;
};

/*!
 * \brief The permission centre: the five permissions grouped by how the enabled modules use
 * them, one card (PermissionRowModel) per listed permission and group.
 *
 * The groups follow the enabled modules, the switcher's preview kind and the gesture switch as
 * they change. A card that stays in its group keeps its state and takes the group's new
 * requirements; a permission that moves to another group gets a new card there, and the old one
 * is deleted on a later turn of the loop. Main thread only.
 */
class PermissionCenterModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *environment READ environmentObject WRITE setEnvironmentObject NOTIFY environmentChanged)
    //! Only the groups that list something, in usage order.
    Q_PROPERTY(QList<PermissionGroup> groups READ groups NOTIFY groupsChanged)
    Q_PROPERTY(bool isTranslocated READ isTranslocated NOTIFY environmentChanged)

public:
    //! The kinds listed under \a usage, in kind order: required and optional list a kind some
    //! requirement names with exactly that usage; inactive lists the kinds no requirement names.
    [[nodiscard]] static QList<PermissionKind> permissions(PermissionUsage usage, const QList<PermissionRequirement> &requirements);
    //! "Required now", "Optional upgrades", "Not currently used".
    [[nodiscard]] static QString heading(PermissionUsage usage);
    [[nodiscard]] static QString headingSymbol(PermissionUsage usage);

    explicit PermissionCenterModel(QObject *parent = nullptr);
    ~PermissionCenterModel() override;

    [[nodiscard]] AppServices *environment() const { return m_environment.data(); }
    void setEnvironment(AppServices *environment);
    [[nodiscard]] QObject *environmentObject() const { return m_environment.object(); }
    void setEnvironmentObject(QObject *environment) { setEnvironment(AppServicesReference::of(environment)); }

    [[nodiscard]] QList<PermissionGroup> groups() const;
    [[nodiscard]] bool isTranslocated() const;
    //! The cards of \a usage's group, in order.
    [[nodiscard]] QList<PermissionRowModel *> rows(PermissionUsage usage) const;
    //! Every card, group by group.
    [[nodiscard]] QList<PermissionRowModel *> allRows() const;

Q_SIGNALS:
    void environmentChanged();
    void groupsChanged();

private:
    void regroup();

    AppServicesReference m_environment;
    ConnectionList m_connections;
    //! The cards per usage, in the order of the usages.
    QList<QList<PermissionRowModel *>> m_rows{{}, {}, {}};
};
