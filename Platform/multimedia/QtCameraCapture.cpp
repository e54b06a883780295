// SPDX-License-Identifier: GPL-3.0-or-later
// The camera module: the only code that links Qt Multimedia, loaded by QtCameraBackend.
#include "multimedia/CameraCapture.h"

#include <QCamera>
#include <QCameraDevice>
#include <QLoggingCategory>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{
Q_LOGGING_CATEGORY(lcCameraLayer, "tavikly.platform.camera")

// The other desktop's medium preset gives about this size; the nearest format stands in for it.
constexpr int mediumWidth = 640;
constexpr int mediumHeight = 480;

QCameraDevice chosenDevice(const QByteArray &deviceId)
{
    if (deviceId.isEmpty())
        return QMediaDevices::defaultVideoInput();
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    const auto found = std::find_if(inputs.cbegin(), inputs.cend(), [&](const QCameraDevice &device) { return device.id() == deviceId; });
    return found == inputs.cend() ? QCameraDevice() : *found;
}

int distanceFromMedium(const QCameraFormat &format)
{
    const QSize size = format.resolution();
    return std::abs(size.width() - mediumWidth) + std::abs(size.height() - mediumHeight);
}

class QtCameraCapture final : public CameraCapture
{
public:
    QtCameraCapture(QByteArray deviceId, Listener &listener)
        : m_deviceId(std::move(deviceId))
        , m_listener(listener)
    {
    }

    ~QtCameraCapture() override
    {
        if (m_camera)
            m_camera->stop();
        if (m_session)
            m_session->setCamera(nullptr);
    }

    bool configure() override
    {
        if (m_camera)
            return true;
        const QCameraDevice device = chosenDevice(m_deviceId);
        if (device.isNull())
            return false;

        auto camera = std::make_unique<QCamera>(device);
        if (camera->error() != QCamera::NoError || !camera->isAvailable()) {
            qCWarning(lcCameraLayer) << "The camera" << device.description() << "could not be opened:" << camera->errorString();
            return false;
        }
        const QList<QCameraFormat> formats = device.videoFormats();
        const auto medium = std::min_element(formats.cbegin(), formats.cend(), [](const QCameraFormat &a, const QCameraFormat &b) {
            return distanceFromMedium(a) < distanceFromMedium(b);
        });
        if (medium != formats.cend())
            camera->setCameraFormat(*medium);

        if (!m_session)
            m_session = std::make_unique<QMediaCaptureSession>();
        m_session->setCamera(camera.get());
        if (m_session->camera() != camera.get())
            return false;
        if (m_preview)
            m_session->setVideoOutput(m_preview);

        Listener &listener = m_listener;
        QObject::connect(camera.get(), &QCamera::activeChanged, camera.get(), [&listener](bool active) { listener.activeChanged(active); });
        QObject::connect(camera.get(), &QCamera::errorOccurred, camera.get(),
                         [&listener](QCamera::Error, const QString &reason) { listener.errorOccurred(reason); });
        m_camera = std::move(camera);
        return true;
    }

    void start() override
    {
        if (m_camera)
            m_camera->start();
    }

    void stop() override
    {
        if (m_camera)
            m_camera->stop();
    }

    [[nodiscard]] bool isActive() const override { return m_camera && m_camera->isActive(); }

    void setPreview(QObject *output) override
    {
        m_preview = output;
        if (m_session)
            m_session->setVideoOutput(output);
    }

private:
    QByteArray m_deviceId;
    Listener &m_listener;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    QPointer<QObject> m_preview;
};
} // namespace

extern "C" Q_DECL_EXPORT CameraCapture *tavikMakeCameraCapture(const QByteArray &deviceId, CameraCapture::Listener &listener)
{
    return new QtCameraCapture(deviceId, listener);
}

// The backend calls it through MakeCameraCapture: the two must stay one type.
static_assert(std::is_same_v<decltype(&tavikMakeCameraCapture), MakeCameraCapture>);
