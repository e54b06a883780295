// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

//! A window action's title and symbol by its raw value, for QML (singleton "WindowActionInfo").
class WindowActionInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    //! Empty for a name that is no action.
    Q_INVOKABLE static QString title(const QString &action);
    //! Empty for a name that is no action.
    Q_INVOKABLE static QString systemImage(const QString &action);

    static WindowActionInfo *create(QQmlEngine *, QJSEngine *);

private:
    WindowActionInfo() = default;
};
