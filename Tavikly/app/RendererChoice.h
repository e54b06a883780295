// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QProcess;
struct xcb_connection_t;

/*!
 * \brief Which scene graph Qt Quick draws with: OpenGL on a real GPU, Qt Quick's software
 * renderer where the only OpenGL is a software rasteriser or there is none.
 *
 * On a software rasteriser (Mesa's llvmpipe, softpipe, swrast) the OpenGL scene graph costs
 * far more memory than drawing in software and draws no better, and every view is designed to
 * look the same in both. The user's own choice (QT_QUICK_BACKEND, or QSG_RHI_BACKEND for
 * Qt's hardware interface) always wins.
 *
 * The choice is made without waiting on anything: what the machine tells without an OpenGL
 * context (its render nodes, the X server's extensions, NVIDIA's kernel driver, Mesa's own
 * switch) settles the common cases, and an earlier probe's answer, kept in the cache folder
 * under a key made of what decides the renderer, settles the rest. Only where neither does,
 * the start draws with Qt's default and the probe runs once the first frame is out, for the
 * next start (see chooseAtStart()).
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
//! How long a probe may take before it counts as no answer (it never holds up a frame).
inline constexpr std::chrono::milliseconds probeTimeout{10000};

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

//! What the X server says about OpenGL, asked without an OpenGL context.
struct ServerFacts {
    QString vendor; //!< the server's vendor string; empty without a server
    std::uint32_t release = 0; //!< the server's release number
    bool glx = false; //!< the server offers GLX
    bool dri3 = false; //!< the server hands out render nodes (DRI3)
    bool dri2 = false; //!< the server offers the older DRI2
};

//! Reads \a connection's vendor, release and extensions (one round trip); empty for no connection.
[[nodiscard]] ServerFacts serverFacts(xcb_connection_t *connection);

//! Where the machine's facts are read; tests point them at folders of their own.
struct Places {
    QString deviceFolder; //!< the DRM device nodes (/dev/dri)
    QString deviceClassFolder; //!< the DRM devices' sysfs entries (/sys/class/drm)
    QString libraryFolder; //!< the system's library folder, holding the GL libraries and dri/
    QString nvidiaVersionFile; //!< NVIDIA's kernel driver's version file
    QString cacheFile; //!< where a probe's answer is kept
};

//! This machine's places; the library folder is the one libxcb was loaded from.
[[nodiscard]] Places systemPlaces();

//! What decides the renderer, read without an OpenGL context.
struct Facts {
    bool renderNode = false; //!< a render node exists under the device folder
    bool nvidiaDriver = false; //!< NVIDIA's own kernel driver is loaded
    bool serverGlx = false; //!< the X server offers GLX
    bool serverDirectRendering = false; //!< the X server offers DRI3 or DRI2
    bool mesaForcedSoftware = false; //!< LIBGL_ALWAYS_SOFTWARE asks Mesa for its rasteriser
    /*!
     * One line per thing the renderer depends on: each driver file (path, size, change time),
     * each render node with its kernel driver and device, NVIDIA's driver version, the X
     * server's vendor, release and extensions, and the variables that steer the GL loaders.
     */
    QStringList identity;
};

//! Reads the facts from \a places and \a server; about a hundred file stats, no process.
[[nodiscard]] Facts gatherFacts(const ServerFacts &server, const Places &places);
/*!
 * The facts a start decides by: with neither a render node nor NVIDIA's driver, or with Mesa
 * asked for its rasteriser, drawing is in software whatever else holds, so only those are read
 * (a few stats). Otherwise all of them, the server's from \a askServer (a round trip).
 */
[[nodiscard]] Facts factsAtStart(const Places &places, const std::function<ServerFacts()> &askServer);
//! The cache key of \a facts: a digest of their identity, in hex.
[[nodiscard]] QByteArray cacheKey(const Facts &facts);

//! The answer the facts alone give, and whether it is certain (no probe could change it).
struct Guess {
    Decision decision = Decision::openGL;
    bool certain = false;
};

/*!
 * \brief The decision \a facts give without a probe.
 *
 * Certain: without a render node (and without NVIDIA's driver, which needs none) Mesa reaches
 * no GPU; on an X server that offers neither DRI3 nor DRI2 (Xvfb, Xvnc, a server on another
 * machine) Mesa's GLX has only its rasteriser; LIBGL_ALWAYS_SOFTWARE asks for it. Everything
 * else leans to Qt's default, OpenGL, which a probe may still overrule, but to software on a
 * server without GLX, where Qt has only EGL to try.
 */
[[nodiscard]] Guess guess(const Facts &facts);

/*!
 * \brief The decision a probe's answer kept in \a cacheFile gives, when the file holds one made
 * under \a key; nothing when it is missing, unreadable, damaged or made under another key.
 */
[[nodiscard]] std::optional<Decision> cachedDecision(const QString &cacheFile, const QByteArray &key);
/*!
 * \brief Keeps a probe's answer under \a key in \a cacheFile (replacing what was there): the
 * renderer string, or nothing when the probe made no OpenGL context. False when it cannot be written.
 */
bool keepAnswer(const QString &cacheFile, const QByteArray &key, const std::optional<QString> &renderer);

//! What the application draws with at start, and whether a probe is still owed.
struct Choice {
    Decision decision = Decision::openGL;
    bool probeAfterFirstFrame = false; //!< run the probe once the first frame is out, for the next start
};

/*!
 * \brief The choice at start, in this order: the user's variable; a certain guess; a probe's
 * answer kept under the facts' key; else the guess, with the probe owed.
 *
 * Why not wait for the probe: making an OpenGL context loads the driver, which takes one to two
 * seconds on a loaded machine, longer than all the rest of the start. The cases that a probe
 * decides are also the ones where Qt's default is right most of the time (a render node and a
 * server that hands it out), so drawing the first start after a driver change with it and
 * keeping the probe's answer for later starts costs at most one start on the wrong renderer,
 * against every start waiting.
 */
[[nodiscard]] Choice chooseAtStart(const QByteArray &userBackend, const Facts &facts, const QString &cacheFile);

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
 * application's own \a arguments (so that Qt's, such as "-platform", hold for it too); its
 * answer comes to the callback given to whenAnswered(), on the event loop. The child is
 * killed if it is still running when the probe goes.
 */
class Probe
{
public:
    //! The renderer string, or nothing when the child made no OpenGL context or failed.
    using Answer = std::optional<QString>;

    Probe(const QString &program, const QStringList &arguments);
    ~Probe();
    Probe(const Probe &) = delete;
    Probe &operator=(const Probe &) = delete;

    /*!
     * \brief Calls \a answered once with the child's answer. A child that does not end within
     * probeTimeout is killed and gives no answer: \a answered is then not called.
     */
    void whenAnswered(std::function<void(const Answer &)> answered);

private:
    std::unique_ptr<QProcess> m_process;
};

/*!
 * \brief Runs the owed probe once the application has drawn, and keeps its answer under
 * \a key in \a cacheFile for the next start.
 */
class LaterProbe
{
public:
    LaterProbe(QString program, QStringList arguments, QString cacheFile, QByteArray key);
    ~LaterProbe();
    LaterProbe(const LaterProbe &) = delete;
    LaterProbe &operator=(const LaterProbe &) = delete;

    /*!
     * \brief Starts the probe after the first frame of any Qt Quick window shown now, or after a
     * few seconds when none is shown or none draws. Should such a window fail to draw at all, that
     * is kept as the answer (no OpenGL) and the application ends with a clear message, where Qt
     * would abort.
     */
    void startAfterFirstFrame();
    //! Starts the probe now; \a kept (if any) is called once its answer is written.
    void start(std::function<void()> kept = {});

private:
    QString m_program;
    QStringList m_arguments;
    QString m_cacheFile;
    QByteArray m_key;
    std::unique_ptr<Probe> m_probe;
    std::shared_ptr<bool> m_started = std::make_shared<bool>(false);
};

//! Applies \a decision to every Qt Quick window made from now on; call before the first one.
void apply(Decision decision);
} // namespace RendererChoice
