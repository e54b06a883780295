// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipboardViewServices.h"
#include "ConnectionList.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief The clipboard's settings section: the monitoring switch, the unreadable-records warning
 * and the clear button with its confirmation.
 *
 * A switch change writes "clipboardMonitoring" and then starts the running modules again, so the
 * clipboard module (only when it runs) starts or stops capture to match. Clearing is possible
 * whenever records are stored, readable or not (also without an encryptor); a clear that cannot
 * be saved shows the store's error as an error banner. `confirmClear` starts false with every
 * section. Main thread only.
 */
class ClipboardSettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ClipboardViewServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(bool monitoringEnabled READ monitoringEnabled NOTIFY monitoringEnabledChanged)
    Q_PROPERTY(bool hasUnreadableRecords READ hasUnreadableRecords NOTIFY hasUnreadableRecordsChanged)
    Q_PROPERTY(bool canClearHistory READ canClearHistory NOTIFY canClearHistoryChanged)
    Q_PROPERTY(bool confirmClear READ confirmClear WRITE setConfirmClear NOTIFY confirmClearChanged)

public:
    explicit ClipboardSettingsModel(QObject *parent = nullptr);

    [[nodiscard]] ClipboardViewServices *services() const { return m_services; }
    void setServices(ClipboardViewServices *services);
    [[nodiscard]] bool monitoringEnabled() const;
    [[nodiscard]] bool hasUnreadableRecords() const;
    [[nodiscard]] bool canClearHistory() const;
    [[nodiscard]] bool confirmClear() const { return m_confirmClear; }
    void setConfirmClear(bool confirm);

    //! The switch: a real change is stored and the running modules are started again.
    Q_INVOKABLE void setMonitoringEnabled(bool enabled);
    //! "Clear History": every record, pinned ones too; the confirmation closes either way.
    Q_INVOKABLE void clearHistory();

Q_SIGNALS:
    void servicesChanged();
    void monitoringEnabledChanged();
    void hasUnreadableRecordsChanged();
    void canClearHistoryChanged();
    void confirmClearChanged();

private:
    QPointer<ClipboardViewServices> m_services;
    bool m_confirmClear = false;
    // Last, so it disconnects first.
    ConnectionList m_connections;
};
