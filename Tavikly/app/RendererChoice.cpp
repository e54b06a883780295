// SPDX-License-Identifier: GPL-3.0-or-later
#include "RendererChoice.h"

#include "AppLog.h"
#include "bundle/Bundle.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <xcb/xcb.h>

#include <dlfcn.h>
#include <glob.h>

#include <cstdio>
#include <cstring>

namespace RendererChoice
{
namespace
{
//! Raised when the cache's layout or what goes into its key changes, so older files no longer match.
constexpr int cacheFormat = 1;
//! How long LaterProbe waits for a first frame before it probes anyway.
constexpr std::chrono::milliseconds firstFrameGrace{5000};

//! The GL libraries whose files decide which driver a context gets (glvnd's, Mesa's, NVIDIA's).
constexpr const char *libraryFiles[] = {"libGL.so.1", "libGLX.so.0", "libGLX_mesa.so.0", "libGLX_nvidia.so.0", "libEGL.so.1",
                                        "libEGL_mesa.so.0", "libglapi.so.0", "libGLdispatch.so.0"};
//! The variables the GL loaders and Qt's GL integration read when they pick a driver.
constexpr const char *steeringVariables[] = {"LIBGL_ALWAYS_SOFTWARE", "LIBGL_ALWAYS_INDIRECT", "LIBGL_DRIVERS_PATH", "GALLIUM_DRIVER",
                                             "MESA_LOADER_DRIVER_OVERRIDE", "__GLX_VENDOR_LIBRARY_NAME", "__EGL_VENDOR_LIBRARY_FILENAMES",
                                             "QT_XCB_GL_INTEGRATION", "QT_OPENGL"};

QString fileLine(const QFileInfo &file)
{
    return QStringLiteral("file %1 %2 %3")
        .arg(file.absoluteFilePath())
        .arg(file.size())
        .arg(file.lastModified().toMSecsSinceEpoch());
}

/*!
 * The files in \a folder whose names match \a pattern, sorted by name. glob() reads the folder
 * with the C library's matching: Qt's name filters matched each of a library folder's two
 * thousand entries with a regular expression, several milliseconds of every start.
 */
QFileInfoList filesMatching(const QString &folder, const char *pattern)
{
    QByteArray path;
    for (const char c : QFile::encodeName(folder)) {
        if (std::strchr("*?[\\", c))
            path.append('\\');
        path.append(c);
    }
    path.append('/').append(pattern);
    QFileInfoList files;
    glob_t found{};
    if (glob(path.constData(), 0, nullptr, &found) == 0) {
        for (std::size_t i = 0; i < found.gl_pathc; ++i) {
            const QFileInfo file(QFile::decodeName(found.gl_pathv[i]));
            if (file.isFile())
                files.append(file);
        }
    }
    globfree(&found);
    return files;
}

QString firstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readLine(256)).trimmed();
}

//! Mesa's reading of a boolean variable: set and not one of its "no" words.
bool isMesaTrue(const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        return false;
    const QString value = qEnvironmentVariable(name).toLower();
    return !(value == u"0" || value == u"n" || value == u"no" || value == u"f" || value == u"false");
}
} // namespace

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

ServerFacts serverFacts(xcb_connection_t *connection)
{
    ServerFacts facts;
    if (!connection || xcb_connection_has_error(connection))
        return facts;
    const xcb_setup_t *setup = xcb_get_setup(connection);
    facts.vendor = QString::fromLatin1(xcb_setup_vendor(setup), xcb_setup_vendor_length(setup));
    facts.release = setup->release_number;
    // The three questions go out together: one round trip.
    const char *names[] = {"GLX", "DRI3", "DRI2"};
    xcb_query_extension_cookie_t cookies[3];
    for (int i = 0; i < 3; ++i)
        cookies[i] = xcb_query_extension(connection, uint16_t(std::strlen(names[i])), names[i]);
    bool *present[] = {&facts.glx, &facts.dri3, &facts.dri2};
    for (int i = 0; i < 3; ++i) {
        xcb_query_extension_reply_t *reply = xcb_query_extension_reply(connection, cookies[i], nullptr);
        *present[i] = reply && reply->present;
        std::free(reply);
    }
    return facts;
}

Places systemPlaces()
{
    Places places;
    places.deviceFolder = QStringLiteral("/dev/dri");
    places.deviceClassFolder = QStringLiteral("/sys/class/drm");
    places.nvidiaVersionFile = QStringLiteral("/proc/driver/nvidia/version");
    // The GL libraries sit beside libxcb on every layout (multiarch or not), and it is loaded already.
    Dl_info library{};
    if (dladdr(reinterpret_cast<void *>(&xcb_connect), &library) && library.dli_fname)
        places.libraryFolder = QFileInfo(QString::fromLocal8Bit(library.dli_fname)).canonicalPath();
    places.cacheFile = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
                           .filePath(QString::fromLatin1(Bundle::applicationIdentifier) + QStringLiteral("/renderer.json"));
    return places;
}

namespace
{
//! The render nodes, NVIDIA's driver and Mesa's own variable: what can settle on software alone.
Facts deviceFacts(const Places &places)
{
    Facts facts;
    QStringList &identity = facts.identity;
    identity.append(QStringLiteral("format %1").arg(cacheFormat));

    const QStringList nodes = QDir(places.deviceFolder)
                                  .entryList({QStringLiteral("renderD*")}, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    facts.renderNode = !nodes.isEmpty();
    for (const QString &node : nodes) {
        const QString device = places.deviceClassFolder + QLatin1Char('/') + node + QStringLiteral("/device");
        const QString driver = QFileInfo(QFileInfo(device + QStringLiteral("/driver")).canonicalFilePath()).fileName();
        identity.append(QStringLiteral("node %1 %2 %3:%4")
                            .arg(node, driver, firstLine(device + QStringLiteral("/vendor")), firstLine(device + QStringLiteral("/device"))));
    }

    const QString nvidia = firstLine(places.nvidiaVersionFile);
    facts.nvidiaDriver = !nvidia.isEmpty();
    if (facts.nvidiaDriver)
        identity.append(QStringLiteral("nvidia ") + nvidia);
    facts.mesaForcedSoftware = isMesaTrue("LIBGL_ALWAYS_SOFTWARE");
    return facts;
}

//! Whether the devices alone make guess() certain, whatever the server would say.
bool devicesDecide(Facts facts)
{
    facts.serverGlx = true;
    facts.serverDirectRendering = true;
    return guess(facts).certain;
}

//! The driver files, the server and the loaders' variables, after the device facts.
void addTheRest(Facts &facts, const ServerFacts &server, const Places &places)
{
    QStringList &identity = facts.identity;
    if (!places.libraryFolder.isEmpty()) {
        const QDir folder(places.libraryFolder);
        for (const char *name : libraryFiles) {
            const QFileInfo file(folder.filePath(QLatin1String(name)));
            if (file.exists())
                identity.append(fileLine(file));
        }
        // Mesa's drivers: the per-GPU ones and, from Mesa 24 on, the shared library they load.
        for (const QFileInfo &file : filesMatching(places.libraryFolder, "libgallium*.so"))
            identity.append(fileLine(file));
        for (const QFileInfo &file : filesMatching(folder.filePath(QStringLiteral("dri")), "*.so"))
            identity.append(fileLine(file));
    }

    facts.serverGlx = server.glx;
    facts.serverDirectRendering = server.dri3 || server.dri2;
    identity.append(QStringLiteral("server %1 %2 glx=%3 dri3=%4 dri2=%5")
                        .arg(server.vendor)
                        .arg(server.release)
                        .arg(int(server.glx))
                        .arg(int(server.dri3))
                        .arg(int(server.dri2)));

    for (const char *name : steeringVariables) {
        if (qEnvironmentVariableIsSet(name))
            identity.append(QStringLiteral("env %1=%2").arg(QLatin1String(name), qEnvironmentVariable(name)));
    }
}
} // namespace

Facts gatherFacts(const ServerFacts &server, const Places &places)
{
    Facts facts = deviceFacts(places);
    addTheRest(facts, server, places);
    return facts;
}

Facts factsAtStart(const Places &places, const std::function<ServerFacts()> &askServer)
{
    Facts facts = deviceFacts(places);
    if (!devicesDecide(facts))
        addTheRest(facts, askServer(), places);
    return facts;
}

QByteArray cacheKey(const Facts &facts)
{
    return QCryptographicHash::hash(facts.identity.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256).toHex();
}

Guess guess(const Facts &facts)
{
    // NVIDIA's own driver needs neither a render node nor DRI, and ignores Mesa's variables.
    if (facts.nvidiaDriver)
        return {Decision::openGL, false};
    if (facts.mesaForcedSoftware || !facts.renderNode || !facts.serverDirectRendering)
        return {Decision::software, true};
    // Without GLX Qt can only try EGL, which may fail: software draws for certain until a probe tells.
    if (!facts.serverGlx)
        return {Decision::software, false};
    return {Decision::openGL, false};
}

std::optional<Decision> cachedDecision(const QString &cacheFile, const QByteArray &key)
{
    QFile file(cacheFile);
    // A real answer is a few hundred bytes; anything far larger is not one.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject answer = document.object();
    const QJsonValue openGL = answer.value(QLatin1String("openGL"));
    const QJsonValue renderer = answer.value(QLatin1String("renderer"));
    if (answer.value(QLatin1String("key")).toString().toLatin1() != key || key.isEmpty() || !openGL.isBool() || !renderer.isString())
        return std::nullopt;
    return decide({}, openGL.toBool(), renderer.toString());
}

bool keepAnswer(const QString &cacheFile, const QByteArray &key, const std::optional<QString> &renderer)
{
    if (!QDir().mkpath(QFileInfo(cacheFile).absolutePath()))
        return false;
    QJsonObject answer;
    answer.insert(QLatin1String("key"), QString::fromLatin1(key));
    answer.insert(QLatin1String("openGL"), renderer.has_value());
    answer.insert(QLatin1String("renderer"), renderer.value_or(QString()));
    // Written whole or not at all: a start reading it meanwhile sees the old answer or the new.
    QSaveFile file(cacheFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(answer).toJson(QJsonDocument::Compact));
    return file.commit();
}

Choice chooseAtStart(const QByteArray &userBackend, const Facts &facts, const QString &cacheFile)
{
    if (!userBackend.isEmpty())
        return {Decision::userChoice, false};
    const Guess fromFacts = guess(facts);
    if (fromFacts.certain)
        return {fromFacts.decision, false};
    if (const std::optional<Decision> cached = cachedDecision(cacheFile, cacheKey(facts)))
        return {*cached, false};
    return {fromFacts.decision, true};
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
    // A child killed here gave no answer: nothing may take its end for one.
    m_process->disconnect();
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

void Probe::whenAnswered(std::function<void(const Answer &)> answered)
{
    QProcess *process = m_process.get();
    auto timedOut = std::make_shared<bool>(false);
    QObject::connect(process, &QProcess::finished, process, [process, timedOut, answered](int exitCode, QProcess::ExitStatus status) {
        if (*timedOut)
            return;
        if (status != QProcess::NormalExit || exitCode != 0) {
            answered(std::nullopt);
            return;
        }
        answered(QString::fromUtf8(process->readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed());
    });
    QTimer::singleShot(probeTimeout, process, [process, timedOut] {
        if (process->state() == QProcess::NotRunning)
            return;
        qCWarning(tavikAppLog).noquote() << "The OpenGL driver did not answer within" << probeTimeout.count() << "ms; the renderer stays as chosen.";
        *timedOut = true;
        process->kill();
    });
}

LaterProbe::LaterProbe(QString program, QStringList arguments, QString cacheFile, QByteArray key)
    : m_program(std::move(program))
    , m_arguments(std::move(arguments))
    , m_cacheFile(std::move(cacheFile))
    , m_key(std::move(key))
{
}

LaterProbe::~LaterProbe() = default;

void LaterProbe::startAfterFirstFrame()
{
    // Only this object's life lets the callbacks in; they may fire after it is gone.
    const std::weak_ptr<bool> alive = m_started;
    auto startOnce = [this, alive] {
        if (alive.expired() || *m_started)
            return;
        start();
    };
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (quick && quick->isVisible()) {
            // frameSwapped may come from the render thread; the application object's thread starts the probe.
            QObject::connect(quick, &QQuickWindow::frameSwapped, qApp, startOnce, Qt::QueuedConnection);
            // OpenGL chosen before any probe may fail to draw at all. Qt would abort without a word;
            // instead the failure is kept as the answer, so that the next start draws in software.
            QObject::connect(
                quick, &QQuickWindow::sceneGraphError, qApp,
                [this, alive](QQuickWindow::SceneGraphError, const QString &message) {
                    if (alive.expired())
                        return;
                    m_probe.reset();
                    *m_started = true;
                    keepAnswer(m_cacheFile, m_key, std::nullopt);
                    qCCritical(tavikAppLog).noquote() << "Qt Quick could not draw with OpenGL here (" + message
                            + "). Tavikly draws in software from its next start.";
                    QCoreApplication::exit(1);
                },
                Qt::QueuedConnection);
        }
    }
    QTimer::singleShot(firstFrameGrace, qApp, startOnce);
}

void LaterProbe::start(std::function<void()> kept)
{
    *m_started = true;
    m_probe = std::make_unique<Probe>(m_program, m_arguments);
    m_probe->whenAnswered([this, kept = std::move(kept)](const Probe::Answer &answer) {
        if (!keepAnswer(m_cacheFile, m_key, answer))
            qCWarning(tavikAppLog).noquote() << "Could not keep the renderer probe's answer in" << m_cacheFile;
        if (kept)
            kept();
    });
}

void apply(Decision decision)
{
    if (decision == Decision::software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}
} // namespace RendererChoice
