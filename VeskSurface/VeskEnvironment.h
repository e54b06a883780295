// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VeskContentInsets.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

/*!
 * \brief What the surface hands down to the items of a subtree, read and set as
 * VeskEnvironment.contentInsets.
 *
 * An item that sets contentInsets gives them to itself and everything below it; an item that
 * sets nothing sees those of its nearest ancestor that did, and VeskContentInsets::zero when none
 * did. Reparented items and changed ancestors are followed.
 */
class VeskEnvironmentAttached : public QObject
{
    Q_OBJECT
    Q_PROPERTY(VeskContentInsets contentInsets READ contentInsets WRITE setContentInsets RESET resetContentInsets NOTIFY
                   contentInsetsChanged)

public:
    explicit VeskEnvironmentAttached(QObject *owner);

    [[nodiscard]] VeskContentInsets contentInsets() const;
    void setContentInsets(const VeskContentInsets &insets);
    //! Inherits again from the nearest ancestor.
    void resetContentInsets();

Q_SIGNALS:
    void contentInsetsChanged();

private:
    void followParent();

    QObject *m_owner;
    std::optional<VeskContentInsets> m_explicit;
    QPointer<VeskEnvironmentAttached> m_inherited;
    QMetaObject::Connection m_inheritedConnection;
};

class VeskEnvironment : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("VeskEnvironment only provides attached properties")
    QML_ATTACHED(VeskEnvironmentAttached)

public:
    static VeskEnvironmentAttached *qmlAttachedProperties(QObject *owner) { return new VeskEnvironmentAttached(owner); }
};
