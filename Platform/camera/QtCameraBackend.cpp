// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/QtCameraBackend.h"

#include <QCamera>
#include <QCameraDevice>
#include <QLoggingCategory>
#include <QMediaCaptureSession>
#include <QMediaDevices>

#include <algorithm>
#include <cstdlib>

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
} // namespace

QtCameraBackend::QtCameraBackend(QByteArray deviceId, QObject *parent)
    : CameraBackend(parent)
    , m_deviceId(std::move(deviceId))
{
}

QtCameraBackend::~QtCameraBackend()
{
    if (m_camera)
        m_camera->stop();
    if (m_session)
        m_session->setCamera(nullptr);
}

bool QtCameraBackend::configure()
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

    connect(camera.get(), &QCamera::activeChanged, this, &CameraBackend::activeChanged);
    connect(camera.get(), &QCamera::errorOccurred, this,
            [this](QCamera::Error, const QString &reason) { Q_EMIT errorOccurred(reason); });
    m_camera = std::move(camera);
    return true;
}

void QtCameraBackend::start()
{
    if (m_camera)
        m_camera->start();
}

void QtCameraBackend::stop()
{
    if (m_camera)
        m_camera->stop();
}

bool QtCameraBackend::isActive() const
{
    return m_camera && m_camera->isActive();
}

void QtCameraBackend::setPreview(QObject *output)
{
    m_preview = output;
    if (m_session)
        m_session->setVideoOutput(output);
}

#include "moc_QtCameraBackend.cpp"
