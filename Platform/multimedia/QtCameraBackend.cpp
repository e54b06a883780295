// SPDX-License-Identifier: GPL-3.0-or-later
#include "multimedia/QtCameraBackend.h"

#include "bundle/BundledModule.h"

#include <QLoggingCategory>

namespace
{
Q_LOGGING_CATEGORY(lcCameraLayer, "tavikly.platform.camera")
} // namespace

QtCameraBackend::QtCameraBackend(QByteArray deviceId, QString moduleFolder, QObject *parent)
    : CameraBackend(parent)
    , m_deviceId(std::move(deviceId))
    , m_moduleFolder(moduleFolder.isEmpty() ? BundledModule::applicationFolder() : std::move(moduleFolder))
{
}

// The capture goes first: it may still report while it stops, and this listener is alive then.
QtCameraBackend::~QtCameraBackend() = default;

bool QtCameraBackend::configure()
{
    if (!m_capture) {
        const auto make = BundledModule::resolve<MakeCameraCapture>(m_moduleFolder, QLatin1String(cameraModuleFile), makeCameraCaptureSymbol);
        if (const QString *error = std::get_if<QString>(&make)) {
            qCWarning(lcCameraLayer) << "The camera module could not be loaded:" << *error;
            return false;
        }
        m_capture.reset(std::get<MakeCameraCapture>(make)(m_deviceId, *this));
        if (m_preview)
            m_capture->setPreview(m_preview);
    }
    return m_capture->configure();
}

void QtCameraBackend::start()
{
    if (m_capture)
        m_capture->start();
}

void QtCameraBackend::stop()
{
    if (m_capture)
        m_capture->stop();
}

bool QtCameraBackend::isActive() const
{
    return m_capture && m_capture->isActive();
}

void QtCameraBackend::setPreview(QObject *output)
{
    m_preview = output;
    if (m_capture)
        m_capture->setPreview(output);
}

#include "moc_QtCameraBackend.cpp"
