// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusContext>
#include <QObject>
#include <QStringList>

/*!
 * \brief A system tray on the test session's bus, as a panel hosts one: the status notifier
 * watcher (org.kde.StatusNotifierWatcher) with a host registered, recording the items that
 * register with it, and clicking an item as the panel does on a click of its icon. It answers on
 * a bus connection of its own. Every application started while it runs shows a tray icon, so a
 * test using it runs alone.
 */
class FakeTrayHost final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredStatusNotifierItems)

public:
    using QObject::QObject;
    ~FakeTrayHost() override;

    //! Takes the watcher's name; false without a session bus or when another holds it.
    [[nodiscard]] bool start();
    void stop();

    [[nodiscard]] bool isStatusNotifierHostRegistered() const { return true; }
    [[nodiscard]] int protocolVersion() const { return 0; }
    //! The items registered, each as its bus name and object path ("name/path").
    [[nodiscard]] QStringList registeredStatusNotifierItems() const { return m_items; }

    //! Clicks the item registered first at \a position on the screen, as a panel does; false
    //! when none is registered or the item did not answer.
    bool activateFirstItem(QPoint position);

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &serviceOrPath);
    void RegisterStatusNotifierHost(const QString &service);

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &item);
    void StatusNotifierHostRegistered();

private:
    QStringList m_items;
};
