// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickItem;

/*!
 * \brief An ambient colour published upwards by items of the expanded content, read and set as
 * VeskAmbientColor.color and VeskAmbientColor.combinedColor.
 *
 * An item publishes a colour by setting color (undefined, the default, publishes none). Any item
 * reads combinedColor: the colours published by it and the items below it, combined in item
 * order (an item before its children, children in their order): each present colour replaces
 * the combined value and an absent one leaves it, so the last published colour wins. With no
 * colour published it is undefined. It follows colours set or reset, and items added, removed
 * or moved below it.
 */
class VeskAmbientColorAttached : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor RESET resetColor NOTIFY colorChanged)
    Q_PROPERTY(QVariant combinedColor READ combinedColor NOTIFY combinedColorChanged)

public:
    explicit VeskAmbientColorAttached(QObject *owner);

    //! The colour this item publishes; invalid when it publishes none.
    [[nodiscard]] QColor color() const { return m_color.value_or(QColor()); }
    [[nodiscard]] std::optional<QColor> published() const { return m_color; }
    //! Publishes \a color; an invalid colour publishes none.
    void setColor(const QColor &color);
    void resetColor();

    //! The combined colour of this item's subtree, or nothing.
    [[nodiscard]] std::optional<QColor> combined();
    //! combined() for QML: the colour, or undefined.
    [[nodiscard]] QVariant combinedColor();

Q_SIGNALS:
    void colorChanged();
    void combinedColorChanged();

private:
    void setPublished(std::optional<QColor> color);
    void recombine();
    void subtreeChanged();
    void watchSubtree();

    QQuickItem *m_item;
    std::optional<QColor> m_color;
    //! Whether combinedColor has been read: only then is the subtree followed.
    bool m_following = false;
    bool m_rescanPending = false;
    std::optional<QColor> m_combined;
    QList<QMetaObject::Connection> m_watches;
};

class VeskAmbientColor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("VeskAmbientColor only provides attached properties")
    QML_ATTACHED(VeskAmbientColorAttached)

public:
    static VeskAmbientColorAttached *qmlAttachedProperties(QObject *owner) { return new VeskAmbientColorAttached(owner); }

    //! \a published combined in order: the last present colour, or nothing when none is present.
    [[nodiscard]] static std::optional<QColor> combine(const QList<std::optional<QColor>> &published);
};
