// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PermissionKind.h"
#include "PermissionState.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief What the access card of a notch page says about one permission in one state: its
 * symbol, heading and message, whether it offers to open the permission's settings (only
 * when the settings alone can help: denied or restricted), and the title of the button that
 * asks for a consent Tavikly keeps itself again (empty: no such button).
 */
struct NotchAccessStatus {
    Q_GADGET
    Q_PROPERTY(QString symbolName MEMBER symbolName CONSTANT)
    Q_PROPERTY(QString heading MEMBER heading CONSTANT)
    Q_PROPERTY(QString message MEMBER message CONSTANT)
    Q_PROPERTY(bool offersSettings MEMBER offersSettings CONSTANT)
    Q_PROPERTY(QString askAgainTitle MEMBER askAgainTitle CONSTANT)

public:
    QString symbolName;
    QString heading;
    QString message;
    bool offersSettings = false;
    QString askAgainTitle;

    bool operator==(const NotchAccessStatus &) const = default;
};

/*!
 * \brief The texts of the notch pages' access cards, for C++ and, by raw values, for QML.
 */
class NotchAccessCard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    //! The card's message for \a kind in \a state.
    [[nodiscard]] static QString accessStatusMessage(PermissionKind kind, PermissionState state);
    //! The kind's title, " access " and the state's word ("Calendar access denied").
    [[nodiscard]] static QString heading(PermissionKind kind, PermissionState state);
    [[nodiscard]] static NotchAccessStatus status(PermissionKind kind, PermissionState state);

    //! status() for raw values (NotchAccessStatus); undefined when either names no case.
    Q_INVOKABLE static QVariant statusOf(const QString &kind, const QString &state);
};

Q_DECLARE_METATYPE(NotchAccessStatus)
