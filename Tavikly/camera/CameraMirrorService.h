// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CameraMirroring.h"

#include "scheduler/Scheduler.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

class CameraBackend;
class PermissionChecking;

/*!
 * \brief The camera preview of the notch's camera page: the one camera capture, started while
 * the page wants it, with whether it runs and a one-line status.
 *
 * A start reads the camera permission (never asks for it), sets the capture up once and asks the
 * camera to start; the answer comes as the camera's activeChanged(true) or errorOccurred, or
 * not within startTimeout, on the Scheduler. Starts and stops run on the main thread in call
 * order and never wait on the device. The later request decides: a start that completes after
 * a newer stop (or after its own time-out) stops the camera again, so the camera never stays on
 * after its page has gone. Main thread only.
 */
class CameraMirrorService : public CameraMirroring
{
    Q_OBJECT
    Q_PROPERTY(bool isConfigured READ isConfigured NOTIFY isConfiguredChanged)

public:
    static inline const QString initialStatus = QStringLiteral("Camera Mirror is ready when you open it.");
    static inline const QString accessRequiredStatus = QStringLiteral("Camera access is required.");
    static inline const QString noCameraStatus = QStringLiteral("No available camera was found.");
    static inline const QString activeStatus = QStringLiteral("Camera active");
    static inline const QString couldNotStartStatus = QStringLiteral("Camera could not start.");
    //! How long a start waits for the camera to report itself running.
    static constexpr std::chrono::seconds startTimeout{5};

    CameraMirrorService(CameraBackend &session, PermissionChecking &permissions, Scheduler &scheduler, QObject *parent = nullptr);
    ~CameraMirrorService() override;

    [[nodiscard]] QString status() const override { return m_status; }
    [[nodiscard]] bool isConfigured() const { return m_isConfigured; }
    [[nodiscard]] bool isRunning() const override { return m_isRunning; }
    //! The capture, shared with the camera page's preview.
    [[nodiscard]] CameraBackend &session() const override { return m_session; }

    /*!
     * Starts the camera unless it runs already, when the camera permission is granted; the
     * outcome shows in isRunning and status. Without the permission nothing is opened; when the
     * permission layer finds no camera device, none is looked for either.
     */
    Q_INVOKABLE void start() override;
    //! Stops the camera, also one still starting, and shows the ready text again, or, when the
    //! permission layer finds no camera device, that none was found.
    Q_INVOKABLE void stop() override;
    //! Shows the capture in the camera page's VideoOutput (null: nowhere).
    Q_INVOKABLE void setPreview(QObject *videoOutput);

Q_SIGNALS:
    void isConfiguredChanged();

private:
    bool configureSession();
    void settleStart(bool running);
    //! Ends a start that waits and stops the device if it runs or starts.
    void switchOff();
    void cancelWait();
    void deviceActiveChanged(bool active);
    void deviceFailed();
    void setStatus(const QString &status);
    void setRunning(bool running);
    //! The status while the camera is off: ready, or no camera found.
    [[nodiscard]] QString restingStatus() const;

    CameraBackend &m_session;
    PermissionChecking &m_permissions;
    Scheduler &m_scheduler;

    bool m_isConfigured = false;
    QString m_status = initialStatus;
    bool m_isRunning = false;

    //! Every start and stop takes the next generation.
    std::uint64_t m_generation = 0;
    //! Whether the latest request wants the camera on.
    bool m_wantsCamera = false;
    //! The generation of the start that asked the camera to start and waits for its answer.
    std::optional<std::uint64_t> m_waitingStart;
    Scheduler::Handle m_startTimeout;
};
