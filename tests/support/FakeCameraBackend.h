// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "multimedia/CameraBackend.h"

#include <QPointer>
#include <QStringList>

/*!
 * \brief A camera a test answers for: whether one is found, and when it reports itself running
 * or failing (reportActive, reportFailure); until then a start waits, as a real device does.
 *
 * log lists every call in order: "configure", "start", "stop".
 */
class FakeCameraBackend final : public CameraBackend
{
    Q_OBJECT

public:
    //! Whether configure() finds a camera.
    bool hasCamera = true;
    QStringList log;
    QPointer<QObject> preview;

    bool configure() override
    {
        log << QStringLiteral("configure");
        return hasCamera;
    }
    void start() override { log << QStringLiteral("start"); }
    void stop() override
    {
        log << QStringLiteral("stop");
        if (m_active) {
            m_active = false;
            Q_EMIT activeChanged(false);
        }
    }
    [[nodiscard]] bool isActive() const override { return m_active; }
    void setPreview(QObject *output) override { preview = output; }

    //! The device reports itself running, whether or not anyone still wants it.
    void reportActive()
    {
        m_active = true;
        Q_EMIT activeChanged(true);
    }
    //! The device reports a failure and is not running afterwards.
    void reportFailure(const QString &reason = QStringLiteral("device busy"))
    {
        m_active = false;
        Q_EMIT errorOccurred(reason);
    }
    //! How many times \a call was made.
    [[nodiscard]] qsizetype count(const QString &call) const { return log.count(call); }

private:
    bool m_active = false;
};
