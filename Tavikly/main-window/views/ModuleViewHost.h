// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ConnectionList.h"

#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief Makes the module view at source (a page, dashboard accessory, settings section, menu
 * section or panel) and shows it at its own size.
 *
 * The view gets `services` as its `services` property when it declares one, and a panel its
 * route's `panelKey` (the key its module resolved, "item:" and an id for instance) as its
 * `panelKey` property when it declares one. Its signals
 * `openSection(string)`, `showPanel(string, string)` and `back()`, where it declares them, come
 * out as the host's own. A new source, services object or panel key makes the view anew, so view state
 * starts afresh; the old view goes on the next turn of the loop, so a view may change its own
 * host from its handlers. The host's implicit size is the view's. A source that does not make an
 * item leaves the host empty, with the reason logged on "tavikly.views". Main thread only.
 */
class ModuleViewHost : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QObject *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QString panelKey READ panelKey WRITE setPanelKey NOTIFY panelKeyChanged)
    Q_PROPERTY(QQuickItem *item READ item NOTIFY itemChanged)

public:
    explicit ModuleViewHost(QQuickItem *parent = nullptr);
    ~ModuleViewHost() override;

    [[nodiscard]] QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    [[nodiscard]] QObject *services() const { return m_services; }
    void setServices(QObject *services);
    [[nodiscard]] QString panelKey() const { return m_panelKey; }
    void setPanelKey(const QString &key);
    //! The view made, or null.
    [[nodiscard]] QQuickItem *item() const { return m_item; }

Q_SIGNALS:
    void sourceChanged();
    void servicesChanged();
    void panelKeyChanged();
    void itemChanged();
    void openSection(const QString &section);
    void showPanel(const QString &module, const QString &key);
    void back();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void reload();
    void release();
    void forward(const char *signature, const char *hostSignature);
    void followImplicitSize();

    QUrl m_source;
    QPointer<QObject> m_services;
    QString m_panelKey;
    QPointer<QQuickItem> m_item;
    ConnectionList m_connections;
};
