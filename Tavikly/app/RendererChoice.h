// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class QProcess;

/*!
 * \brief Which scene graph Qt Quick draws with: OpenGL on a real GPU, Qt Quick's software
 * renderer where the only OpenGL is a software rasteriser or there is none.
 *
 * On a software rasteriser (Mesa's llvmpipe, softpipe, swrast) the OpenGL scene graph costs
 * far more memory than drawing in software and draws no better, and every view is designed to
 * look the same in both. The user's own choice (QT_QUICK_BACKEND, or QSG_RHI_BACKEND for
 * Qt's hardware interface) always wins.
 *
 * The renderer string comes from a short-lived process of this same program (probeOption):
 * asking it in the application's own process would load the whole OpenGL driver into it for
 * good, which on a software rasteriser costs more than the choice saves.
 */
namespace RendererChoice
{
enum class Decision {
    userChoice, //!< the user chose through the environment: leave it to Qt
    openGL, //!< a real GPU: Qt's default, OpenGL
    software, //!< Qt Quick's software renderer
};

//! The option that makes this program print its OpenGL renderer string and exit.
inline constexpr QLatin1String probeOption{"--probe-opengl-renderer"};
//! How long the application waits for the probe before it draws in software.
inline constexpr std::chrono::milliseconds probeTimeout{3000};

/*!
 * \brief The decision from \a userBackend (what the user set in QT_QUICK_BACKEND or
 * QSG_RHI_BACKEND; empty when neither), whether an OpenGL context could be made, and its
 * renderer string \a openGLRenderer.
 *
 * A renderer string that names no software rasteriser counts as a real GPU, an empty one too:
 * only a known software rasteriser, or no OpenGL at all, changes Qt's default.
 */
[[nodiscard]] Decision decide(const QByteArray &userBackend, bool openGLAvailable, const QString &openGLRenderer);
//! Whether \a openGLRenderer names one of Mesa's software rasterisers (letter case ignored).
[[nodiscard]] bool isSoftwareRasterizer(const QString &openGLRenderer);
//! What the user set for Qt Quick's backend in this process's environment, else empty.
[[nodiscard]] QByteArray userBackend();

//! Whether any argument after the program name is exactly probeOption.
[[nodiscard]] bool isProbeRequested(int argc, char **argv);
/*!
 * \brief The probe's own run: makes an OpenGL context on an offscreen surface, prints its
 * renderer string and a line feed to standard output and returns 0, or returns 1 when no
 * context can be made.
 */
[[nodiscard]] int runProbe(int argc, char **argv);

/*!
 * \brief The probe as a child process of \a program, started at construction with the
 * application's own \a arguments (so that Qt's, such as "-platform", hold for it too) and
 * waited for by renderer(). The child is killed if it is still running when the probe goes.
 */
class Probe
{
public:
    Probe(const QString &program, const QStringList &arguments);
    ~Probe();
    Probe(const Probe &) = delete;
    Probe &operator=(const Probe &) = delete;

    /*!
     * \brief Waits up to \a timeout for the child's answer: the renderer string, or nothing
     * when the child made no OpenGL context, failed or did not answer in time.
     */
    [[nodiscard]] std::optional<QString> renderer(std::chrono::milliseconds timeout);

private:
    std::unique_ptr<QProcess> m_process;
};

//! Applies \a decision to every Qt Quick window made from now on; call before the first one.
void apply(Decision decision);
} // namespace RendererChoice
