// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief The permission texts for QML, by raw values: the words and symbols the permission
 * centre and the setup's permission steps show alike. A raw value that names no case gives an
 * empty text.
 */
class PermissionTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString title(const QString &kind);
    Q_INVOKABLE static QString symbolName(const QString &kind);
    Q_INVOKABLE static QString purpose(const QString &kind);
    Q_INVOKABLE static QString stateLabel(const QString &state);
    //! The tone's raw value ("positive", "neutral", "caution").
    Q_INVOKABLE static QString stateTone(const QString &state);
    Q_INVOKABLE static QString capabilityTitle(const QString &capability);
};
