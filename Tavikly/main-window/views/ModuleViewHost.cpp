// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleViewHost.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

namespace
{
Q_LOGGING_CATEGORY(lcViews, "tavikly.views")
} // namespace

ModuleViewHost::ModuleViewHost(QQuickItem *parent)
    : QQuickItem(parent)
{
}

ModuleViewHost::~ModuleViewHost()
{
    release();
}

void ModuleViewHost::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    // Until the component is complete the setters only store their values. A host declared with
    // source, services and panelKey thus makes its view once, in componentComplete(), and not
    // three times.
    if (isComponentComplete())
        reload();
}

void ModuleViewHost::setServices(QObject *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
    if (isComponentComplete())
        reload();
}

void ModuleViewHost::setPanelKey(const QString &key)
{
    if (m_panelKey == key)
        return;
    m_panelKey = key;
    Q_EMIT panelKeyChanged();
    if (isComponentComplete())
        reload();
}

void ModuleViewHost::componentComplete()
{
    QQuickItem::componentComplete();
    reload();
}

void ModuleViewHost::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Size goes from host to view here, while implicit size goes from view to host in
    // followImplicitSize().
    if (m_item)
        m_item->setSize(size());
}

void ModuleViewHost::release()
{
    // Disconnected first, so that nothing the old view emits while it waits for deletion comes out
    // as a signal of this host.
    m_connections.clear();
    if (!m_item)
        return;
    // The view may be in one of its own handlers right now: hide it at once, delete it later.
    QQuickItem *old = m_item;
    m_item = nullptr;
    old->setVisible(false);
    old->setParentItem(nullptr);
    old->deleteLater();
}

void ModuleViewHost::reload()
{
    // Read before release(), which nulls m_item. The early exits need it to signal only when a
    // view was really lost, not when the host was empty already.
    const bool hadItem = m_item;
    release();
    QQmlContext *context = qmlContext(this);
    if (m_source.isEmpty() || !context) {
        setImplicitSize(0, 0);
        if (hadItem)
            Q_EMIT itemChanged();
        return;
    }

    // The component is used only if it is ready straight away; one still loading is treated as a
    // failure, like one with errors.
    QQmlComponent component(context->engine(), m_source, QQmlComponent::PreferSynchronous);
    QObject *object = component.isReady() ? component.beginCreate(context) : nullptr;
    if (!object) {
        qCWarning(lcViews).noquote() << "The module view" << m_source.toString() << "could not be made:" << component.errorString();
        setImplicitSize(0, 0);
        if (hadItem)
            Q_EMIT itemChanged();
        return;
    }
    // Values are set between beginCreate() and completeCreate(), so the view's bindings and its
    // completion handler already see them. Each is checked for first, since a view need not
    // declare it and setting an unknown property is an error.
    QVariantMap initial;
    if (object->metaObject()->indexOfProperty("services") >= 0)
        initial.insert(QStringLiteral("services"), QVariant::fromValue(m_services.data()));
    if (object->metaObject()->indexOfProperty("panelKey") >= 0)
        initial.insert(QStringLiteral("panelKey"), m_panelKey);
    if (!initial.isEmpty())
        component.setInitialProperties(object, initial);
    component.completeCreate();

    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        qCWarning(lcViews).noquote() << "The module view" << m_source.toString() << "is not an item";
        delete object;
        setImplicitSize(0, 0);
        if (hadItem)
            Q_EMIT itemChanged();
        return;
    }
    // Keeps the JavaScript garbage collector from deleting the view; its lifetime belongs to this
    // host, through the parent and release().
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParent(this);
    item->setParentItem(this);
    item->setSize(size());
    // Must be set before the forward() calls and followImplicitSize(), which work on m_item.
    m_item = item;
    forward("openSection(QString)", "openSection(QString)");
    forward("showPanel(QString,QString)", "showPanel(QString,QString)");
    forward("back()", "back()");
    m_connections << connect(item, &QQuickItem::implicitWidthChanged, this, &ModuleViewHost::followImplicitSize);
    m_connections << connect(item, &QQuickItem::implicitHeightChanged, this, &ModuleViewHost::followImplicitSize);
    followImplicitSize();
    Q_EMIT itemChanged();
}

// Connects a view's signal to the host's one by meta-method, because the view's type is known only
// at run time. The signature must match name and parameter types exactly; a view that lacks the
// signal is skipped.
void ModuleViewHost::forward(const char *signature, const char *hostSignature)
{
    const QMetaObject *viewMeta = m_item->metaObject();
    const int index = viewMeta->indexOfSignal(signature);
    if (index < 0)
        return;
    const QMetaMethod hostSignal = metaObject()->method(metaObject()->indexOfSignal(hostSignature));
    m_connections << connect(m_item, viewMeta->method(index), this, hostSignal);
}

void ModuleViewHost::followImplicitSize()
{
    if (m_item)
        setImplicitSize(m_item->implicitWidth(), m_item->implicitHeight());
}

#include "moc_ModuleViewHost.cpp"
