// SPDX-License-Identifier: GPL-3.0-or-later
#include "RendererChoice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <optional>

// Checks how a start settles on software drawing, OpenGL or the user's own backend, and when it
// still owes a probe of the real renderer. Flags set by facts() feed the decision tables, while
// FakeMachine lays out device, driver and library files in a temporary folder for gatherFacts and
// factsAtStart to read. The cache tests share one path: facts give a key, keepAnswer stores an
// answer with it, and chooseAtStart or cachedDecision looks it up again. Each _data method fills
// the table that its namesake runs through row by row. Environment variables belong to the whole
// process, so tests that set them also unset them.
Q_DECLARE_METATYPE(RendererChoice::Decision)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(RendererChoice::Facts)

namespace
{
using RendererChoice::Decision;

//! Facts as the machine would give them: a render node or not, and so on.
RendererChoice::Facts facts(bool renderNode, bool serverDirectRendering, bool nvidia = false, bool mesaForcedSoftware = false)
{
    RendererChoice::Facts facts;
    facts.renderNode = renderNode;
    facts.serverDirectRendering = serverDirectRendering;
    facts.nvidiaDriver = nvidia;
    facts.mesaForcedSoftware = mesaForcedSoftware;
    // GLX is on for every caller; the rows about a server without it clear the flag on a copy.
    facts.serverGlx = true;
    // The identity is the same whatever the flags are, so a test that keeps an answer must build
    // its key from the very facts it later chooses with.
    facts.identity = {QStringLiteral("node renderD128 i915 0x8086:0x5917"), QStringLiteral("file /usr/lib/dri/iris_dri.so 1000 1")};
    return facts;
}

// Creates or replaces a file; its folder must exist, since QFile makes none. A failed check marks
// the test as failed but returns only from this helper, so the caller runs on. The file is closed
// on return, so its size and content are settled before the code under test looks at it.
void write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

//! A machine in folders: one GPU (an i915 render node) and Mesa's files, on a server with DRI3.
struct FakeMachine {
    // Owns every file of the machine and removes them with it; places holds nothing but paths into
    // this folder, so they are of no use after the machine is gone.
    QTemporaryDir root;
    RendererChoice::Places places;
    // Filled by position, so the order of the fields in ServerFacts matters. The kept answer test
    // changes the vendor, the release and DRI3 one at a time from these values.
    RendererChoice::ServerFacts server{QStringLiteral("The X.Org Foundation"), 12101007, true, true, true};

    FakeMachine()
    {
        const QDir folder(root.path());
        // The library folder's name holds a pattern's special characters: its files are listed
        // by pattern, and the name must be taken as it stands.
        for (const char *sub : {"dev/dri", "sys/class/drm/renderD128/device", "sys/bus/pci/drivers/i915", "sys/bus/pci/drivers/amdgpu",
                                "lib?[x86_64]*\\/dri"})
            folder.mkpath(QLatin1String(sub));
        // The paths come before the writes below, because device() and library() build their
        // results from them.
        places.deviceFolder = folder.filePath(QStringLiteral("dev/dri"));
        places.deviceClassFolder = folder.filePath(QStringLiteral("sys/class/drm"));
        places.libraryFolder = folder.filePath(QStringLiteral("lib?[x86_64]*\\"));
        // Only named, not created: the machine starts without NVIDIA's driver, and a test that
        // wants it writes this file.
        places.nvidiaVersionFile = folder.filePath(QStringLiteral("nvidia-version"));
        // The cache folder is not made here, so a keepAnswer that succeeds on this path has had to
        // make it too.
        places.cacheFile = folder.filePath(QStringLiteral("cache/renderer.json"));
        write(places.deviceFolder + QStringLiteral("/renderD128"), {});
        // The target comes first and the link's name second. The GPU's kernel driver is read from
        // where this link points, so a test changes the driver by pointing it at the amdgpu folder
        // made above.
        QFile::link(folder.filePath(QStringLiteral("sys/bus/pci/drivers/i915")), device(QStringLiteral("driver")));
        write(device(QStringLiteral("vendor")), "0x8086\n");
        write(device(QStringLiteral("device")), "0x5917\n");
        // The sizes matter, not the bytes: later rows rewrite these files with 401, 1001 and 20
        // bytes, so that each one differs in size from what the first key saw.
        write(library(QStringLiteral("libGLX_mesa.so.0")), QByteArray(400, 'g'));
        write(library(QStringLiteral("dri/iris_dri.so")), QByteArray(1000, 'd'));
        write(library(QStringLiteral("libunrelated.so.1")), QByteArray(10, 'u'));
    }

    [[nodiscard]] QString device(const QString &name) const { return places.deviceClassFolder + QStringLiteral("/renderD128/device/") + name; }
    [[nodiscard]] QString library(const QString &name) const { return places.libraryFolder + QLatin1Char('/') + name; }
    // Reads the folders and the server's values afresh at each call, so calls before and after a
    // change give two states to compare.
    [[nodiscard]] RendererChoice::Facts facts() const { return RendererChoice::gatherFacts(server, places); }
};
} // namespace

// Which scene graph Qt Quick draws with, decided from the user's variables and the OpenGL
// renderer a probe found.
class RendererChoiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decision_data()
    {
        using RendererChoice::Decision;
        // The order and types of the columns must match what each row streams in, and QFETCH finds
        // a column by exactly this name and type.
        QTest::addColumn<QByteArray>("userBackend");
        QTest::addColumn<bool>("openGLAvailable");
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<Decision>("decision");

        QTest::newRow("llvmpipe") << QByteArray() << true << QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)") << Decision::software;
        QTest::newRow("softpipe") << QByteArray() << true << QStringLiteral("softpipe") << Decision::software;
        QTest::newRow("classic swrast") << QByteArray() << true << QStringLiteral("Software Rasterizer") << Decision::software;
        QTest::newRow("swrast by name") << QByteArray() << true << QStringLiteral("swrast") << Decision::software;
        // The rasteriser's name stands inside another driver's text and in capitals, so the match
        // has to look within the string and ignore case.
        QTest::newRow("wrapped rasteriser") << QByteArray() << true << QStringLiteral("zink (LLVMPIPE (LLVM 15.0.6, 256 bits))")
                                            << Decision::software;
        // Compare with "unnamed renderer" below: both pass the same renderer and differ only in
        // the flag, so it is the missing OpenGL that leads to software here.
        QTest::newRow("no OpenGL") << QByteArray() << false << QString() << Decision::software;
        QTest::newRow("Intel") << QByteArray() << true << QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << Decision::openGL;
        // A real GPU's driver may be built on LLVM too: only the rasteriser's name counts.
        QTest::newRow("AMD on LLVM") << QByteArray() << true << QStringLiteral("AMD Radeon RX 6600 (navi23, LLVM 15.0.7, DRM 3.49, 6.1.0)")
                                     << Decision::openGL;
        QTest::newRow("NVIDIA") << QByteArray() << true << QStringLiteral("NVIDIA GeForce GTX 1080/PCIe/SSE2") << Decision::openGL;
        QTest::newRow("virtual GPU") << QByteArray() << true << QStringLiteral("virgl (AMD Radeon RX 6600)") << Decision::openGL;
        // Only a known rasteriser changes Qt's default.
        QTest::newRow("unnamed renderer") << QByteArray() << true << QString() << Decision::openGL;
        // In these three rows the variable goes against what the renderer alone would give:
        // software on a real GPU, hardware on llvmpipe, OpenGL where there is none. The answer is
        // userChoice each time, so the variable is weighed before the other two arguments.
        QTest::newRow("user: software on a GPU") << QByteArray("software") << true << QStringLiteral("Mesa Intel(R) UHD Graphics 620")
                                                 << Decision::userChoice;
        QTest::newRow("user: hardware on llvmpipe") << QByteArray("rhi") << true << QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)")
                                                    << Decision::userChoice;
        QTest::newRow("user: opengl without OpenGL") << QByteArray("opengl") << false << QString() << Decision::userChoice;
    }

    void decision()
    {
        QFETCH(QByteArray, userBackend);
        QFETCH(bool, openGLAvailable);
        QFETCH(QString, renderer);
        QFETCH(RendererChoice::Decision, decision);
        QCOMPARE(RendererChoice::decide(userBackend, openGLAvailable, renderer), decision);
    }

    void userBackendComesFromEitherVariable_data()
    {
        QTest::addColumn<QByteArray>("quickBackend");
        QTest::addColumn<QByteArray>("rhiBackend");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("neither") << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("Qt Quick's") << QByteArray("software") << QByteArray() << QByteArray("software");
        QTest::newRow("the hardware interface's") << QByteArray() << QByteArray("opengl") << QByteArray("opengl");
        // With both variables set, Qt Quick's wins and the other is not looked at: "software" and
        // "opengl" give "software".
        QTest::newRow("Qt Quick's first") << QByteArray("software") << QByteArray("opengl") << QByteArray("software");
    }

    void userBackendComesFromEitherVariable()
    {
        QFETCH(QByteArray, quickBackend);
        QFETCH(QByteArray, rhiBackend);
        QFETCH(QByteArray, expected);
        // Set but empty counts as unset, as it does for Qt.
        qputenv("QT_QUICK_BACKEND", quickBackend);
        // Both variables are set in every row, even when a row has nothing for one of them, so a
        // value from the surrounding session cannot slip into the result.
        qputenv("QSG_RHI_BACKEND", rhiBackend);
        QCOMPARE(RendererChoice::userBackend(), expected);
        qunsetenv("QT_QUICK_BACKEND");
        qunsetenv("QSG_RHI_BACKEND");
    }

    void probeOptionIsRecognisedAnywhere()
    {
        // An argument vector holds writable char pointers, so the texts live in named byte arrays
        // that outlast the vectors pointing into them.
        QByteArray program("tavikly-app");
        QByteArray link("tavikly://action/leftHalf");
        QByteArray option(RendererChoice::probeOption.data());
        // Looks much like an option for the probe but must not be taken for it.
        QByteArray near("--probe-opengl-renderer=1");
        char *withOption[] = {program.data(), link.data(), option.data(), nullptr};
        char *without[] = {program.data(), near.data(), link.data(), nullptr};
        // The option's text stands in the program's own place. Argument 0 is the name the program
        // was started by, not an option, so the search has to begin at argument 1.
        char *programOnly[] = {option.data(), nullptr};
        // The counts leave out the closing null pointer, as main's argc does: three arguments in a
        // vector of four.
        QVERIFY(RendererChoice::isProbeRequested(3, withOption));
        QVERIFY(!RendererChoice::isProbeRequested(3, without));
        QVERIFY(!RendererChoice::isProbeRequested(1, programOnly));
    }

    // The choice at start: the user's variable first, then a certain guess, then a kept answer;
    // only where none decides is the probe owed, and the start never waits for it.
    void choiceAtStart_data()
    {
        QTest::addColumn<QByteArray>("userBackend");
        QTest::addColumn<RendererChoice::Facts>("facts");
        QTest::addColumn<bool>("cached");
        QTest::addColumn<std::optional<QString>>("cachedRenderer");
        QTest::addColumn<Decision>("decision");
        QTest::addColumn<bool>("probeOwed");

        const std::optional<QString> llvmpipe = QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)");
        const std::optional<QString> intel = QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)");
        // An empty optional has a meaning of its own when kept: the probe ran and found no OpenGL.
        // Whether there is an answer at all is told by the cached column, and rows with cached
        // false never store this value.
        const std::optional<QString> noOpenGL;
        const auto gpu = facts(true, true);
        // A copy, so that clearing GLX leaves the plain GPU facts as they are for the other rows.
        auto withoutGlx = gpu;
        withoutGlx.serverGlx = false;
        QTest::newRow("user's variable over a kept answer") << QByteArray("software") << gpu << true << intel << Decision::userChoice << false;
        QTest::newRow("user's variable over a certain guess") << QByteArray("rhi") << facts(false, false) << false << noOpenGL
                                                              << Decision::userChoice << false;
        QTest::newRow("no render node") << QByteArray() << facts(false, true) << false << noOpenGL << Decision::software << false;
        // A kept answer cannot bring back a GPU that is gone.
        QTest::newRow("no render node, a GPU kept") << QByteArray() << facts(false, true) << true << intel << Decision::software << false;
        // A render node is there, but the server offers no direct rendering. That alone makes
        // software certain, so no probe is owed.
        QTest::newRow("server without DRI (Xvfb)") << QByteArray() << facts(true, false) << false << noOpenGL << Decision::software << false;
        QTest::newRow("Mesa asked for its rasteriser") << QByteArray() << facts(true, true, false, true) << false << noOpenGL
                                                       << Decision::software << false;
        // NVIDIA's driver needs no render node and ignores Mesa's variables.
        QTest::newRow("NVIDIA, nothing kept") << QByteArray() << facts(false, false, true, true) << false << noOpenGL << Decision::openGL
                                              << true;
        QTest::newRow("NVIDIA, llvmpipe kept") << QByteArray() << facts(false, false, true) << true << llvmpipe << Decision::software
                                               << false;
        // Software here is a guess and not a certainty: the probe is still owed, and in the next
        // row a kept Intel renderer turns the same facts to OpenGL. Without a render node, by
        // contrast, the same kept answer changes nothing.
        QTest::newRow("server without GLX, nothing kept") << QByteArray() << withoutGlx << false << noOpenGL << Decision::software << true;
        QTest::newRow("server without GLX, its renderer kept") << QByteArray() << withoutGlx << true << intel << Decision::openGL << false;
        QTest::newRow("GPU, nothing kept") << QByteArray() << gpu << false << noOpenGL << Decision::openGL << true;
        QTest::newRow("GPU, llvmpipe kept") << QByteArray() << gpu << true << llvmpipe << Decision::software << false;
        QTest::newRow("GPU, its renderer kept") << QByteArray() << gpu << true << intel << Decision::openGL << false;
        // Differs from "GPU, nothing kept" only in cached: a kept "no OpenGL" is a full answer, so
        // it gives software and asks for no further probe.
        QTest::newRow("GPU, no OpenGL kept") << QByteArray() << gpu << true << noOpenGL << Decision::software << false;
    }

    void choiceAtStart()
    {
        QFETCH(QByteArray, userBackend);
        QFETCH(RendererChoice::Facts, facts);
        QFETCH(bool, cached);
        QFETCH(std::optional<QString>, cachedRenderer);
        QFETCH(Decision, decision);
        QFETCH(bool, probeOwed);

        // A new folder for each row, so the cache file exists only if this row keeps an answer.
        QTemporaryDir cache;
        const QString file = cache.filePath(QStringLiteral("renderer.json"));
        if (cached)
            QVERIFY(RendererChoice::keepAnswer(file, RendererChoice::cacheKey(facts), cachedRenderer));
        // Uses the same facts the key was made from, so a kept answer always matches here; what
        // happens when the key changes is left to keptAnswerHoldsWhileItsKeyDoes.
        const RendererChoice::Choice choice = RendererChoice::chooseAtStart(userBackend, facts, file);
        QCOMPARE(choice.decision, decision);
        QCOMPARE(choice.probeAfterFirstFrame, probeOwed);
    }

    // A start asks the X server, and reads the driver files, only when the devices leave the
    // renderer open.
    void startAsksTheServerOnlyWhenItCouldMatter_data()
    {
        QTest::addColumn<QString>("machine");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<Decision>("decision");

        QTest::newRow("render node") << QStringLiteral("gpu") << true << Decision::openGL;
        QTest::newRow("no render node") << QStringLiteral("no node") << false << Decision::software;
        QTest::newRow("Mesa asked for its rasteriser") << QStringLiteral("forced") << false << Decision::software;
        QTest::newRow("NVIDIA without a render node") << QStringLiteral("nvidia") << true << Decision::openGL;
    }

    void startAsksTheServerOnlyWhenItCouldMatter()
    {
        QFETCH(QString, machine);
        QFETCH(bool, asked);
        QFETCH(Decision, decision);

        FakeMachine fake;
        QVERIFY(fake.root.isValid());
        // Only the entry in the device folder goes; the one in the class folder stays. "No node"
        // must therefore be seen from the device folder. The NVIDIA row loses its node as well, so
        // that the version file alone keeps the question open.
        if (machine == u"no node" || machine == u"nvidia")
            QVERIFY(QFile::remove(fake.places.deviceFolder + QStringLiteral("/renderD128")));
        if (machine == u"forced")
            qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
        if (machine == u"nvidia")
            write(fake.places.nvidiaVersionFile, "NVRM version: NVIDIA UNIX x86_64 Kernel Module  535.183.01\n");
        // Runs on every way out from here on, including the early return of a failed check.
        // Without it the forced rasteriser would make the later tests' guesses certain.
        const auto unset = qScopeGuard([] { qunsetenv("LIBGL_ALWAYS_SOFTWARE"); });

        int asks = 0;
        // The server's facts are handed over as a function, so the test can count the calls: none
        // where the devices settle the matter, exactly one otherwise.
        const RendererChoice::Facts facts = RendererChoice::factsAtStart(fake.places, [&] {
            ++asks;
            return fake.server;
        });
        QCOMPARE(asks, asked ? 1 : 0);
        // Asked, they are the whole facts, and key a kept answer as they always did.
        if (asked)
            QCOMPARE(facts.identity, fake.facts().identity);
        // Nothing has written the cache file in this test, so the choice rests on the facts alone.
        const RendererChoice::Choice choice = RendererChoice::chooseAtStart({}, facts, fake.places.cacheFile);
        QCOMPARE(choice.decision, decision);
        // The same column serves twice: with no answer kept, the cases that need the server are
        // the very ones whose guess is open and which owe a probe.
        QCOMPARE(choice.probeAfterFirstFrame, asked);
    }

    // A kept answer holds while nothing that decides the renderer changes, and any such change
    // (a driver file, the GPU, the X server, a loader's variable) makes the next start ask again.
    void keptAnswerHoldsWhileItsKeyDoes_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("holds");

        QTest::newRow("nothing") << QString() << true;
        // The control for the rows below: a file in the same library folder changes its size, yet
        // the key must stay the same, as the file has no part in drawing.
        QTest::newRow("another library") << QStringLiteral("unrelated library grows") << true;
        QTest::newRow("driver file grows") << QStringLiteral("driver grows") << false;
        QTest::newRow("driver file's time changes") << QStringLiteral("driver touched") << false;
        QTest::newRow("driver added") << QStringLiteral("driver added") << false;
        QTest::newRow("driver removed") << QStringLiteral("driver removed") << false;
        QTest::newRow("GLX library updated") << QStringLiteral("glx grows") << false;
        QTest::newRow("Mesa's shared library appears") << QStringLiteral("gallium added") << false;
        QTest::newRow("GPU's kernel driver") << QStringLiteral("kernel driver") << false;
        QTest::newRow("another GPU, same driver") << QStringLiteral("device id") << false;
        QTest::newRow("second render node") << QStringLiteral("second node") << false;
        QTest::newRow("NVIDIA's driver loaded") << QStringLiteral("nvidia") << false;
        QTest::newRow("X server release") << QStringLiteral("server release") << false;
        QTest::newRow("X server vendor") << QStringLiteral("server vendor") << false;
        QTest::newRow("X server drops DRI3") << QStringLiteral("server dri3") << false;
        QTest::newRow("a loader's variable") << QStringLiteral("variable") << false;
    }

    void keptAnswerHoldsWhileItsKeyDoes()
    {
        QFETCH(QString, change);
        QFETCH(bool, holds);

        FakeMachine machine;
        QVERIFY(machine.root.isValid());
        const RendererChoice::Facts before = machine.facts();
        // Makes sure the fake node is seen at all; without it software would be certain and the
        // kept answer would never be consulted.
        QVERIFY(before.renderNode);
        // The kept renderer is a rasteriser on purpose. The guess for this machine is OpenGL, so a
        // decision for software can only come from the kept answer, and the two outcomes can be
        // told apart.
        QVERIFY(RendererChoice::keepAnswer(machine.places.cacheFile, RendererChoice::cacheKey(before),
                                           QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)")));
        QCOMPARE(RendererChoice::chooseAtStart({}, before, machine.places.cacheFile).decision, Decision::software);

        // "Nothing" matches no branch and leaves the machine alone. A name misspelt in a row would
        // do the same, and a row expecting the key to change would then fail at the comparison
        // below.
        if (change == u"unrelated library grows")
            write(machine.library(QStringLiteral("libunrelated.so.1")), QByteArray(20, 'u'));
        else if (change == u"driver grows")
            write(machine.library(QStringLiteral("dri/iris_dri.so")), QByteArray(1001, 'd'));
        else if (change == u"driver touched") {
            // Size and content stay as they were and only the modification time moves on by 60
            // seconds, so the key has to include the time. QFile sets a file's time only while the
            // file is open.
            QFile driver(machine.library(QStringLiteral("dri/iris_dri.so")));
            QVERIFY(driver.open(QIODevice::ReadWrite));
            QVERIFY(driver.setFileTime(driver.fileTime(QFileDevice::FileModificationTime).addSecs(60), QFileDevice::FileModificationTime));
        } else if (change == u"driver added")
            write(machine.library(QStringLiteral("dri/radeonsi_dri.so")), QByteArray(1000, 'r'));
        else if (change == u"driver removed")
            QVERIFY(QFile::remove(machine.library(QStringLiteral("dri/iris_dri.so"))));
        else if (change == u"glx grows")
            write(machine.library(QStringLiteral("libGLX_mesa.so.0")), QByteArray(401, 'g'));
        else if (change == u"gallium added")
            write(machine.library(QStringLiteral("libgallium-24.2.8.so")), QByteArray(100, 'm'));
        else if (change == u"kernel driver") {
            // Removes the link itself and not the folder it points to. It has to go first, since
            // QFile::link does not replace an existing name.
            QVERIFY(QFile::remove(machine.device(QStringLiteral("driver"))));
            QVERIFY(QFile::link(machine.root.filePath(QStringLiteral("sys/bus/pci/drivers/amdgpu")), machine.device(QStringLiteral("driver"))));
        } else if (change == u"device id")
            write(machine.device(QStringLiteral("device")), "0x3e92\n");
        else if (change == u"second node")
            write(machine.places.deviceFolder + QStringLiteral("/renderD129"), {});
        else if (change == u"nvidia")
            write(machine.places.nvidiaVersionFile, "NVRM version: NVIDIA UNIX x86_64 Kernel Module  535.183.01\n");
        else if (change == u"server release")
            machine.server.release += 1;
        else if (change == u"server vendor")
            machine.server.vendor = QStringLiteral("TigerVNC project");
        else if (change == u"server dri3")
            machine.server.dri3 = false;
        else if (change == u"variable")
            qputenv("GALLIUM_DRIVER", "zink");

        // The variable must still be set while the facts are gathered. It is unset before the keys
        // are made, so the "variable" row also shows that its value is held in the facts and not
        // read again by cacheKey.
        const RendererChoice::Facts after = machine.facts();
        qunsetenv("GALLIUM_DRIVER");
        QCOMPARE(RendererChoice::cacheKey(after) == RendererChoice::cacheKey(before), holds);
        // None of the changes makes the guess certain, so the choice below depends only on whether
        // the kept answer still counts: software without a probe if it does, OpenGL with a probe
        // owed if not.
        QVERIFY(!RendererChoice::guess(after).certain);
        const RendererChoice::Choice choice = RendererChoice::chooseAtStart({}, after, machine.places.cacheFile);
        QCOMPARE(choice.decision, holds ? Decision::software : Decision::openGL);
        QCOMPARE(choice.probeAfterFirstFrame, !holds);
        // The next probe's answer replaces the old one and holds from then on.
        QVERIFY(RendererChoice::keepAnswer(machine.places.cacheFile, RendererChoice::cacheKey(after), QStringLiteral("AMD Radeon RX 6600")));
        QCOMPARE(RendererChoice::cachedDecision(machine.places.cacheFile, RendererChoice::cacheKey(after)), Decision::openGL);
        // The file holds one answer. If the key changed, the old key now finds nothing; if it did
        // not, both keys are equal and the old one finds the new answer.
        QCOMPARE(RendererChoice::cachedDecision(machine.places.cacheFile, RendererChoice::cacheKey(before)).has_value(), holds);
    }

    // A cache file that is not a kept answer is passed over (the probe is owed again) and the
    // probe's next answer replaces it.
    void damagedCacheIsIgnored_data()
    {
        QTest::addColumn<QByteArray>("content");

        // Must be built from the same facts as in the test itself, so that in the rows using it
        // the key is right and only the damage named by the row can cause the refusal.
        const QByteArray key = RendererChoice::cacheKey(facts(true, true));
        QTest::newRow("empty") << QByteArray();
        // The length is given because the data starts with a zero byte, where a plain C string
        // would end: 4 bytes, the 7 letters of "garbage" and 1 more make 12.
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe\x01garbage\x7f", 12);
        QTest::newRow("cut short") << QByteArray("{\"key\":\"" + key + "\",\"openGL\":true,\"rend");
        QTest::newRow("a list") << QByteArray("[\"key\", true, \"llvmpipe\"]");
        QTest::newRow("another key") << QByteArray("{\"key\":\"0123abcd\",\"openGL\":true,\"renderer\":\"llvmpipe\"}");
        QTest::newRow("no key") << QByteArray("{\"openGL\":true,\"renderer\":\"llvmpipe\"}");
        QTest::newRow("no renderer") << QByteArray("{\"key\":\"" + key + "\",\"openGL\":true}");
        QTest::newRow("answer of the wrong type") << QByteArray("{\"key\":\"" + key + "\",\"openGL\":\"yes\",\"renderer\":\"llvmpipe\"}");
        // Well formed, with the right key and types; only its size of over 100000 bytes speaks
        // against it, so the reader needs a limit on what it accepts.
        QTest::newRow("huge") << QByteArray("{\"key\":\"" + key + "\",\"openGL\":true,\"renderer\":\"llvmpipe" + QByteArray(100000, ' ')
                                            + "\"}");
    }

    void damagedCacheIsIgnored()
    {
        QFETCH(QByteArray, content);

        const RendererChoice::Facts gpu = facts(true, true);
        const QByteArray key = RendererChoice::cacheKey(gpu);
        QTemporaryDir cache;
        const QString file = cache.filePath(QStringLiteral("renderer.json"));
        write(file, content);
        // No answer at all is expected, which differs from a kept answer that says there is no
        // OpenGL; that one would give software.
        QCOMPARE(RendererChoice::cachedDecision(file, key), std::nullopt);
        const RendererChoice::Choice choice = RendererChoice::chooseAtStart({}, gpu, file);
        // Several rows name llvmpipe, so an answer wrongly taken from them would show here as
        // software in place of the GPU's guess.
        QCOMPARE(choice.decision, Decision::openGL);
        QVERIFY(choice.probeAfterFirstFrame);

        // Writes over the damaged file at the same path; the two checks after it show that the new
        // answer is read back and that the probe is no longer owed.
        QVERIFY(RendererChoice::keepAnswer(file, key, QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)")));
        QCOMPARE(RendererChoice::cachedDecision(file, key), Decision::software);
        QCOMPARE(RendererChoice::chooseAtStart({}, gpu, file).probeAfterFirstFrame, false);
    }
};

// Runs with a QCoreApplication, so no display is needed: the X server and the GPU exist only as
// values and files made up above.
QTEST_GUILESS_MAIN(RendererChoiceTest)
#include "RendererChoiceTest.moc"
