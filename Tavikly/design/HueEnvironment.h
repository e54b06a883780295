// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class HueColors;
class QQuickItem;

/*!
 * \brief The accent hue of a subtree of items, read and set as HueEnvironment.hue.
 *
 * An item that sets HueEnvironment.hue gives that hue to itself and everything below it; an
 * item that sets nothing sees the hue of its nearest ancestor that did, and THue.blue when none
 * did. Following a reparented item or a changed ancestor is automatic.
 */
class HueEnvironmentAttached : public QObject
{
    Q_OBJECT
    Q_PROPERTY(HueColors *hue READ hue WRITE setHue RESET resetHue NOTIFY hueChanged)

public:
    explicit HueEnvironmentAttached(QObject *owner);

    [[nodiscard]] HueColors *hue() const;
    void setHue(HueColors *hue);
    void resetHue();

Q_SIGNALS:
    void hueChanged();

private:
    void followParent();
    [[nodiscard]] HueColors *fallback() const;

    QObject *m_owner;
    QPointer<HueColors> m_explicit;
    QPointer<HueEnvironmentAttached> m_inherited;
    QMetaObject::Connection m_inheritedConnection;
};

class HueEnvironment : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("HueEnvironment only provides the attached property hue")
    QML_ATTACHED(HueEnvironmentAttached)

public:
    static HueEnvironmentAttached *qmlAttachedProperties(QObject *owner) { return new HueEnvironmentAttached(owner); }
};
