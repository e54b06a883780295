// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "QmlHarness.h"

#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QTest>

/*!
 * \brief The first item named \a objectName at or below \a item, through the item tree.
 *
 * Items made by a Repeater, placed through a default-property alias or shown in a popup have no
 * QObject parent on the way up, so `findChild` does not reach them.
 */
inline QQuickItem *findItem(QQuickItem *item, const QString &objectName)
{
    if (!item)
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

//! The accessible name QML gave \a item.
inline QString accessibleName(QQuickItem *item)
{
    return QQmlProperty(item, QStringLiteral("Accessible.name"), qmlContext(item)).read().toString();
}

//! Fails with both colours named when \a actual is not \a expected (within an optional tolerance).
#define VERIFY_COLOR(actual, expected, ...)                                                                            \
    QVERIFY2(sameColor((actual), (expected) __VA_OPT__(, ) __VA_ARGS__),                                               \
             qPrintable(QStringLiteral("%1 is %2, expected %3").arg(QLatin1String(#actual), (actual).name(), (expected).name())))
