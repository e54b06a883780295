// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeskAmbientColor.h"

#include <QQmlEngine>
#include <QQuickItem>

namespace {

// Lets items publish a colour and lets an item read the one that wins among itself and its
// descendants. Following starts with the first read of the combination, which hooks up the subtree
// and caches the result. After that, a changed colour walks up the parent chain at once, while
// added or removed items trigger a queued rescan. Both paths end in recombine(), which signals
// only when the result differs.
VeskAmbientColorAttached *attachedTo(const QQuickItem *item)
{
    // Passing false looks up an existing attached object without creating one, so scanning a
    // subtree adds nothing to items that never used the property.
    return qobject_cast<VeskAmbientColorAttached *>(qmlAttachedPropertiesObject<VeskAmbientColor>(item, false));
}

//! The colours published at and below \a item, in item order.
void collect(const QQuickItem *item, QList<std::optional<QColor>> &published)
{
    if (const VeskAmbientColorAttached *attached = attachedTo(item))
        published.append(attached->published());
    const QList<QQuickItem *> children = item->childItems();
    for (const QQuickItem *child : children)
        collect(child, published);
}

} // namespace

// The last colour present wins and empty entries are skipped: none, red, blue, none gives blue. As
// collect() lists an item before its children, a descendant overrides its ancestor and a later
// sibling an earlier one.
std::optional<QColor> VeskAmbientColor::combine(const QList<std::optional<QColor>> &published)
{
    std::optional<QColor> combined;
    for (const std::optional<QColor> &color : published) {
        if (color)
            combined = color;
    }
    return combined;
}

VeskAmbientColorAttached::VeskAmbientColorAttached(QObject *owner)
    : QObject(owner)
    , m_item(qobject_cast<QQuickItem *>(owner))
{
    if (!m_item)
        qWarning() << "VeskAmbientColor is attached to an item only, not to" << owner;
}

void VeskAmbientColorAttached::setColor(const QColor &color)
{
    // An invalid colour counts as publishing nothing, the same as resetColor().
    setPublished(color.isValid() ? std::optional(color) : std::nullopt);
}

void VeskAmbientColorAttached::resetColor()
{
    setPublished(std::nullopt);
}

void VeskAmbientColorAttached::setPublished(std::optional<QColor> color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    // Every ancestor that is followed combines again, this item's own combination first.
    for (QQuickItem *item = m_item; item; item = item->parentItem()) {
        if (VeskAmbientColorAttached *attached = attachedTo(item); attached && attached->m_following)
            attached->recombine();
    }
}

std::optional<QColor> VeskAmbientColorAttached::combined()
{
    if (!m_item)
        return std::nullopt;
    if (!m_following) {
        // Until this is set, setPublished() passes this object by and no childrenChanged
        // connection exists, so combinedColorChanged is not emitted before a first read.
        m_following = true;
        watchSubtree();
        QList<std::optional<QColor>> published;
        collect(m_item, published);
        m_combined = VeskAmbientColor::combine(published);
    }
    return m_combined;
}

QVariant VeskAmbientColorAttached::combinedColor()
{
    const std::optional<QColor> color = combined();
    return color ? QVariant(*color) : QVariant();
}

void VeskAmbientColorAttached::recombine()
{
    QList<std::optional<QColor>> published;
    collect(m_item, published);
    const std::optional<QColor> combined = VeskAmbientColor::combine(published);
    if (combined == m_combined)
        return;
    m_combined = combined;
    Q_EMIT combinedColorChanged();
}

void VeskAmbientColorAttached::watchSubtree()
{
    // The old connections go first; otherwise items still in the subtree would be connected twice.
    for (const QMetaObject::Connection &watch : std::as_const(m_watches))
        disconnect(watch);
    m_watches.clear();
    QList<QQuickItem *> pending{m_item};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeLast();
        // childrenChanged reports direct children only, so each item in the subtree needs its own
        // connection.
        m_watches.append(connect(item, &QQuickItem::childrenChanged, this, &VeskAmbientColorAttached::subtreeChanged));
        pending.append(item->childItems());
    }
}

void VeskAmbientColorAttached::subtreeChanged()
{
    // Items come and go in bursts (a Repeater, a Loader, an item torn down with its children):
    // look at the subtree once they have settled, never in the middle of a destructor.
    if (m_rescanPending)
        return;
    m_rescanPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the scan, so a later change can queue another one.
            m_rescanPending = false;
            watchSubtree();
            recombine();
        },
        Qt::QueuedConnection);
}

#include "moc_VeskAmbientColor.cpp"
