// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContextMenuAccessible.h"

#include <QAccessibleActionInterface>
#include <QAccessibleObject>
#include <QPointer>
#include <QQuickWindow>

namespace
{
// Qt Quick's `Accessible` attached object, found by its class as the item's child: its type is
// not public, its properties are.
QObject *accessibleAttached(const QObject *item)
{
    for (QObject *child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    }
    // Null when the QML set no Accessible property on the item, since an attached object is made
    // on first use; callers have to allow for it.
    return nullptr;
}

// Geometry, visibility and window come from the item; name, role, selection and the press action
// come from its Accessible attached object, looked up anew on each call. The item may be gone
// while the interface is still asked, so the methods that need it test the guarded pointer first.
class ContextMenuAccessibleInterface : public QAccessibleObject, public QAccessibleActionInterface
{
public:
    explicit ContextMenuAccessibleInterface(ContextMenuAccessible *item)
        : QAccessibleObject(item)
        , m_item(item)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast is needed: the action interface is the second base, at another address than
        // this object, and a void pointer leaves the caller no type to adjust by.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QWindow *window() const override { return m_item ? m_item->window() : nullptr; }

    // The nearest item above that lists this one among its accessible children, as Qt Quick's
    // own elements answer; the window at the top.
    QAccessibleInterface *parent() const override
    {
        if (!m_item)
            return nullptr;
        QQuickWindow *window = m_item->window();
        const QQuickItem *content = window ? window->contentItem() : nullptr;
        for (QQuickItem *above = m_item->parentItem(); above; above = above->parentItem()) {
            // Reaching the content item means that no item in between claimed this one, so the
            // window is the parent.
            if (above == content)
                return QAccessible::queryAccessibleInterface(window);
            QAccessibleInterface *candidate = QAccessible::queryAccessibleInterface(above);
            // An ancestor can have an interface and yet not list this item. Taking it as the
            // parent would make the tree read differently upwards and downwards.
            if (candidate && candidate->indexOfChild(this) >= 0)
                return candidate;
        }
        return nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return attachedValue("name").toString();
        case QAccessible::Description:
            return attachedValue("description").toString();
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        if (!m_item || !m_item->window())
            return {};
        const QRectF scene = m_item->mapRectToScene(QRectF(0, 0, m_item->width(), m_item->height()));
        // Clients expect screen coordinates, so the corner goes from scene to window to screen.
        // The size is taken in the scene, which includes any scaling by items above.
        return QRect(m_item->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
    }

    QAccessible::Role role() const override
    {
        const QVariant role = attachedValue("role");
        // A missing attached object and a role left at NoRole both end as Client.
        return role.isValid() && role.toInt() != QAccessible::NoRole ? QAccessible::Role(role.toInt()) : QAccessible::Client;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        // An item's isVisible() already accounts for hidden ancestors but not for a hidden window,
        // hence the separate test.
        if (!m_item || !m_item->isVisible() || !m_item->window() || !m_item->window()->isVisible()) {
            state.invisible = true;
            state.offscreen = true;
        }
        if (m_item && !m_item->isEnabled())
            state.disabled = true;
        state.selectable = attachedValue("selectable").toBool();
        state.selected = attachedValue("selected").toBool();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        // Uses the same test as doAction(), so a press is listed exactly when it would be carried
        // out.
        if (pressHandled())
            names << pressAction();
        names << showMenuAction();
        return names;
    }

    void doAction(const QString &name) override
    {
        // The request comes from outside and may arrive after the item was disabled or destroyed.
        if (!m_item || !m_item->isEnabled())
            return;
        // The press is a signal of the attached object, invoked by name because its type is not
        // public; that runs the QML handler. pressHandled() also ensures that the attached object
        // exists.
        if (name == pressAction() && pressHandled())
            QMetaObject::invokeMethod(accessibleAttached(m_item), "pressAction");
        else if (name == showMenuAction())
            Q_EMIT m_item->showMenuAction();
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QVariant attachedValue(const char *name) const
    {
        const QObject *attached = m_item ? accessibleAttached(m_item) : nullptr;
        // An invalid variant converts to an empty string or to false, so text() and state() need
        // no check of their own.
        return attached ? attached->property(name) : QVariant();
    }

    // Pressing is offered only where the QML handles it, as Qt Quick's own elements do.
    bool pressHandled() const
    {
        QObject *attached = m_item ? accessibleAttached(m_item) : nullptr;
        if (!attached)
            return false;
        // The check is protected on QObject; a pointer to it taken through a subclass is not.
        struct Peek : QObject {
            using QObject::isSignalConnected;
        };
        // The member was declared in QObject, so this pointer has QObject's member type and can be
        // applied to an object that is no Peek.
        constexpr auto isConnected = &Peek::isSignalConnected;
        const int index = attached->metaObject()->indexOfSignal("pressAction()");
        return index >= 0 && (attached->*isConnected)(attached->metaObject()->method(index));
    }

    QPointer<ContextMenuAccessible> m_item;
};

QAccessibleInterface *contextMenuAccessibleFactory(const QString &className, QObject *object)
{
    // Qt asks with each class name up the object's inheritance chain, so a type derived in QML
    // matches too and the cast holds. Null lets Qt go on to the next factory.
    if (className == QLatin1String("ContextMenuAccessible"))
        return new ContextMenuAccessibleInterface(static_cast<ContextMenuAccessible *>(object));
    return nullptr;
}
} // namespace

ContextMenuAccessible::ContextMenuAccessible(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Asked before Qt Quick's own factory, which would answer for any item.
    static const bool installed = [] {
        // A local static is initialised once, so the first item installs the factory and later
        // ones do not add it again.
        QAccessible::installFactory(contextMenuAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed)
}
