// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <optional>

/*!
 * \brief The upcoming calendar events for the notch's calendar page.
 *
 * Starts with the opt-in status text, no next-event title and no events. Reading events is not
 * built yet: refresh() keeps all three and logs so. The event store and the event list join
 * this class with the calendar. Main thread only.
 */
class CalendarService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

public:
    static inline const QString initialStatus =
        QStringLiteral("Calendar widgets are opt-in and require Calendar permission.");

    explicit CalendarService(QObject *parent = nullptr);

    [[nodiscard]] QString status() const { return m_status; }
    [[nodiscard]] std::optional<QString> nextEventTitle() const { return m_nextEventTitle; }
    [[nodiscard]] int eventCount() const { return 0; }

    //! Re-reads the upcoming events; never fails.
    void refresh();

Q_SIGNALS:
    void statusChanged();

private:
    QString m_status = initialStatus;
    std::optional<QString> m_nextEventTitle;
};
