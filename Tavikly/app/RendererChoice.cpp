// SPDX-License-Identifier: GPL-3.0-or-later
#include "RendererChoice.h"

#include "AppLog.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <cstdio>
#include <cstring>

namespace RendererChoice
{
Decision decide(const QByteArray &userBackend, bool openGLAvailable, const QString &openGLRenderer)
{
    if (!userBackend.isEmpty())
        return Decision::userChoice;
    if (!openGLAvailable || isSoftwareRasterizer(openGLRenderer))
        return Decision::software;
    return Decision::openGL;
}

bool isSoftwareRasterizer(const QString &openGLRenderer)
{
    // llvmpipe and softpipe are Gallium's; "Software Rasterizer" is what the older swrast
    // driver calls itself. Each can be wrapped ("zink (llvmpipe …)"), so a substring counts.
    for (const char *name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (openGLRenderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QByteArray userBackend()
{
    const QByteArray quick = qgetenv("QT_QUICK_BACKEND");
    return quick.isEmpty() ? qgetenv("QSG_RHI_BACKEND") : quick;
}

bool isProbeRequested(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && QLatin1String(argv[i]) == probeOption)
            return true;
    }
    return false;
}

int runProbe(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface))
        return 1;
    const auto *renderer = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    std::printf("%s\n", renderer ? renderer : "");
    context.doneCurrent();
    return 0;
}

Probe::Probe(const QString &program, const QStringList &arguments)
    : m_process(std::make_unique<QProcess>())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The probe is no session client of its own.
    environment.remove(QStringLiteral("SESSION_MANAGER"));
    m_process->setProcessEnvironment(environment);
    // What the driver says when it fails belongs in the application's log.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->start(program, QStringList{probeOption} + arguments);
}

Probe::~Probe()
{
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

std::optional<QString> Probe::renderer(std::chrono::milliseconds timeout)
{
    if (!m_process->waitForFinished(int(timeout.count()))) {
        if (m_process->state() != QProcess::NotRunning) {
            qCWarning(tavikAppLog).noquote() << "The OpenGL driver did not answer within" << timeout.count()
                                             << "ms, so Qt Quick draws in software.";
            m_process->kill();
            m_process->waitForFinished(1000);
        }
        return std::nullopt;
    }
    if (m_process->exitStatus() != QProcess::NormalExit || m_process->exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(m_process->readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
}

void apply(Decision decision)
{
    if (decision == Decision::software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}
} // namespace RendererChoice
