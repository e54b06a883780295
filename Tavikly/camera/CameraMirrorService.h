// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

/*!
 * \brief The camera preview of the notch's camera page.
 *
 * Starts not configured, not running, with the ready status text. Capture is not built yet, so
 * it never runs and stop() has nothing to stop. The capture session joins this class with the
 * camera mirror. Main thread only.
 */
class CameraMirrorService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

public:
    static inline const QString initialStatus = QStringLiteral("Camera Mirror is ready when you open it.");

    explicit CameraMirrorService(QObject *parent = nullptr);

    [[nodiscard]] QString status() const { return m_status; }
    [[nodiscard]] bool isConfigured() const { return false; }
    [[nodiscard]] bool isRunning() const { return false; }

    //! Stops capture; nothing runs yet, so nothing happens.
    void stop();

Q_SIGNALS:
    void statusChanged();

private:
    QString m_status = initialStatus;
};
