// SPDX-License-Identifier: GPL-3.0-or-later
#include "HueEnvironment.h"

#include "HueColors.h"

#include <QQmlEngine>
#include <QQuickItem>

namespace {

QObject *parentOf(QObject *object)
{
    // An item follows its visual parent; one without (a popup's content) its owner.
    if (auto *item = qobject_cast<QQuickItem *>(object); item && item->parentItem())
        return item->parentItem();
    return object->parent();
}

} // namespace

HueEnvironmentAttached::HueEnvironmentAttached(QObject *owner)
    : QObject(owner)
    , m_owner(owner)
{
    if (auto *item = qobject_cast<QQuickItem *>(owner))
        connect(item, &QQuickItem::parentChanged, this, &HueEnvironmentAttached::followParent);
    followParent();
}

HueColors *HueEnvironmentAttached::hue() const
{
    if (m_explicit)
        return m_explicit;
    // Items outside QML (a window's root item) end the chain without an engine to ask; the
    // default then comes from this item's own engine.
    if (m_inherited) {
        if (HueColors *inherited = m_inherited->hue())
            return inherited;
    }
    return fallback();
}

void HueEnvironmentAttached::setHue(HueColors *hue)
{
    if (m_explicit == hue)
        return;
    m_explicit = hue;
    Q_EMIT hueChanged();
}

void HueEnvironmentAttached::resetHue()
{
    setHue(nullptr);
}

void HueEnvironmentAttached::followParent()
{
    disconnect(m_inheritedConnection);
    m_inherited = nullptr;
    if (QObject *parent = parentOf(m_owner)) {
        m_inherited = qobject_cast<HueEnvironmentAttached *>(qmlAttachedPropertiesObject<HueEnvironment>(parent, true));
        if (m_inherited) {
            m_inheritedConnection = connect(m_inherited, &HueEnvironmentAttached::hueChanged, this, [this] {
                if (!m_explicit)
                    Q_EMIT hueChanged();
            });
        }
    }
    if (!m_explicit)
        Q_EMIT hueChanged();
}

HueColors *HueEnvironmentAttached::fallback() const
{
    QQmlEngine *engine = qmlEngine(m_owner);
    if (!engine)
        return nullptr;
    static const int typeId = qmlTypeId("Tavikly.Design", 1, 0, "THue");
    auto *presets = engine->singletonInstance<HuePresets *>(typeId);
    return presets ? presets->blue() : nullptr;
}

#include "moc_HueEnvironment.cpp"
