// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeskEnvironment.h"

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

VeskEnvironmentAttached::VeskEnvironmentAttached(QObject *owner)
    : QObject(owner)
    , m_owner(owner)
{
    // Only items report a new parent; any other owner has its parent looked up just once, below.
    if (auto *item = qobject_cast<QQuickItem *>(owner))
        connect(item, &QQuickItem::parentChanged, this, &VeskEnvironmentAttached::followParent);
    followParent();
}

// Resolves upwards: an own value wins, otherwise the ancestor's object answers in the same way,
// and zero ends the chain.
VeskContentInsets VeskEnvironmentAttached::contentInsets() const
{
    if (m_explicit)
        return *m_explicit;
    return m_inherited ? m_inherited->contentInsets() : VeskContentInsets::zero;
}

void VeskEnvironmentAttached::setContentInsets(const VeskContentInsets &insets)
{
    // An unset value never equals insets, so setting zero over an inherited zero is still stored
    // and shuts out later ancestor changes.
    if (m_explicit == insets)
        return;
    const VeskContentInsets before = contentInsets();
    m_explicit = insets;
    if (insets != before)
        Q_EMIT contentInsetsChanged();
}

void VeskEnvironmentAttached::resetContentInsets()
{
    if (!m_explicit)
        return;
    const VeskContentInsets before = contentInsets();
    m_explicit.reset();
    if (contentInsets() != before)
        Q_EMIT contentInsetsChanged();
}

void VeskEnvironmentAttached::followParent()
{
    // Taken before m_inherited changes, so that the signal is sent only when the visible value
    // differs.
    const VeskContentInsets before = contentInsets();
    disconnect(m_inheritedConnection);
    m_inherited = nullptr;
    if (QObject *parent = parentOf(m_owner)) {
        // Passing true creates the parent's object if needed; its constructor runs followParent()
        // too, which links the chain up to the root.
        m_inherited = qobject_cast<VeskEnvironmentAttached *>(qmlAttachedPropertiesObject<VeskEnvironment>(parent, true));
        if (m_inherited) {
            m_inheritedConnection = connect(m_inherited, &VeskEnvironmentAttached::contentInsetsChanged, this, [this] {
                // An own value hides the ancestor's change; otherwise the signal is passed on to
                // the objects below.
                if (!m_explicit)
                    Q_EMIT contentInsetsChanged();
            });
        }
    }
    if (contentInsets() != before)
        Q_EMIT contentInsetsChanged();
}

#include "moc_VeskEnvironment.cpp"
