// SPDX-License-Identifier: GPL-3.0-or-later
// Capture, copy-back and paste-back on the real display: tavik-test-client windows own
// CLIPBOARD or paste from it under openbox; the clipboard service runs over the X11 layers.
#include "ClipboardCryptoService.h"
#include "ClipboardService.h"

#include "ManualScheduler.h"
#include "MemoryLogSink.h"
#include "X11Fixture.h"
#include "XTestKeyboard.h"

#include "accessibility/X11Accessibility.h"
#include "errors/DescribedError.h"
#include "ClipboardPackage.h"
#include "PackageStore.h"
#include "objectstore/ModelContext.h"
#include "pasteboard/X11Pasteboard.h"
#include "windowserver/XTestKeystrokePoster.h"
#include "workspace/X11SystemWorkspace.h"
#include "xcb/XcbDisplay.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using Offers = QList<std::pair<QString, QByteArray>>;
using Limits = X11Pasteboard::Limits;
Q_DECLARE_METATYPE(Limits)

namespace
{
const QByteArray key(32, '\x42');
const QString sourceClass = QStringLiteral("TavikCopySource");

QByteArray pngBytes()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

class ClipboardX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_x11 = std::make_unique<X11Fixture>();
        if (!m_x11->isConnected())
            QSKIP("No X display");
        m_pasteboard = std::make_unique<X11Pasteboard>(m_display);
        QVERIFY(m_pasteboard->isAvailable());
        m_accessibility = std::make_unique<X11Accessibility>(m_display);
        m_container = packageStore<ClipboardPackage>(true);
        m_clipboard = std::make_unique<ClipboardService>(std::make_unique<ModelContext>(m_container),
                                                         std::make_shared<ClipboardCryptoService>(key), ClipboardRetentionPolicy::standard());
        m_clipboard->setPasteboard(m_pasteboard.get(), &m_scheduler);
        m_clipboard->setPasteBack(&m_workspace, &m_keystrokes);
        m_clipboard->observeApplicationActivation(*m_accessibility);
        m_clipboard->reload();
        m_clipboard->startMonitoring();
    }

    void cleanup()
    {
        m_clipboard.reset();
        m_accessibility.reset();
        m_pasteboard.reset();
        m_x11.reset();
    }

    void copiesBecomeEntries_data()
    {
        QTest::addColumn<Offers>("offers");
        QTest::addColumn<std::optional<int>>("incrAbove");
        QTest::addColumn<std::optional<ClipboardKind>>("kind");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QByteArray>("data");
        const QByteArray png = pngBytes();
        QTest::newRow("text") << Offers{{"UTF8_STRING", "copied text"}, {"text/plain;charset=utf-8", "copied text"}} << std::optional<int>()
                              << std::optional(ClipboardKind::text) << QStringLiteral("copied text") << QByteArray();
        QTest::newRow("PNG") << Offers{{"image/png", png}} << std::optional<int>() << std::optional(ClipboardKind::image) << QString() << png;
        QTest::newRow("PNG in INCR chunks") << Offers{{"image/png", png}} << std::optional<int>(16) << std::optional(ClipboardKind::image)
                                            << QString() << png;
        QTest::newRow("uri-list") << Offers{{"text/uri-list", "file:///tmp/one.txt\r\nfile:///tmp/two%20words.txt\r\n"}, {"UTF8_STRING", "/tmp/one.txt"}}
                                  << std::optional<int>() << std::optional(ClipboardKind::files) << QString() << QByteArray();
        QTest::newRow("RTF") << Offers{{"text/rtf", "{\\rtf1 Bold}"}, {"UTF8_STRING", "Bold"}} << std::optional<int>()
                             << std::optional(ClipboardKind::richText) << QStringLiteral("Bold") << QByteArrayLiteral("{\\rtf1 Bold}");
        QTest::newRow("password-hinted") << Offers{{"UTF8_STRING", "hunter2"}, {"x-kde-passwordManagerHint", "secret"}} << std::optional<int>()
                                         << std::optional<ClipboardKind>() << QString() << QByteArray();
    }

    void copiesBecomeEntries()
    {
        QFETCH(Offers, offers);
        QFETCH(std::optional<int>, incrAbove);
        QFETCH(std::optional<ClipboardKind>, kind);
        QFETCH(QString, preview);
        QFETCH(QByteArray, data);
        X11Fixture::TestClientOptions options = ownerOptions(offers);
        options.incrAbove = incrAbove;
        QVERIFY(m_x11->startTestClient(options) != XCB_WINDOW_NONE);
        // The source is the owner's, whichever window the window manager put in front meanwhile.
        QTRY_COMPARE(m_pasteboard->changeCount(), 1);
        QVERIFY(capture());

        QCOMPARE(m_clipboard->lastChangeCount(), 1);
        QVERIFY(!m_clipboard->pendingChange());
        if (!kind) {
            QVERIFY(m_clipboard->items().isEmpty());
            return;
        }
        QCOMPARE(m_clipboard->items().size(), 1);
        const ClipboardItem item = m_clipboard->items().constFirst();
        QCOMPARE(item.kind, *kind);
        QCOMPARE(item.sourceBundleIdentifier, std::optional(sourceClass));
        const ClipboardPayload payload = m_clipboard->encryptor()->open(m_clipboard->records().constFirst()->encryptedPayload());
        if (!preview.isEmpty())
            QCOMPARE(payload.plainText, std::optional(preview));
        if (!data.isEmpty())
            QCOMPARE(payload.data, std::optional(data));
        if (*kind == ClipboardKind::files)
            QCOMPARE(payload.urls, (QList<QUrl>{QUrl("file:///tmp/one.txt"), QUrl("file:///tmp/two%20words.txt")}));
    }

    void sourceIsTheClipboardsOwner_data()
    {
        using Owner = X11Fixture::TestClientOptions::ClipboardOwner;
        QTest::addColumn<std::optional<Owner>>("owner");
        QTest::addColumn<QString>("source");
        QTest::newRow("its shown window") << std::optional(Owner::window) << sourceClass;
        QTest::newRow("a hidden window beside its shown one") << std::optional(Owner::hiddenWindow) << sourceClass;
        QTest::newRow("a program that shows nothing") << std::optional(Owner::nothingShown) << QStringLiteral("tavik-test-client");
        // A window of this process names no other application: the one in front stands in.
        QTest::newRow("a window of ours") << std::optional<Owner>() << QStringLiteral("XTerm");
    }

    void sourceIsTheClipboardsOwner()
    {
        using Owner = X11Fixture::TestClientOptions::ClipboardOwner;
        QFETCH(std::optional<Owner>, owner);
        QFETCH(QString, source);
        const xcb_window_t xterm = m_x11->startXterm({QStringLiteral("-title"), QStringLiteral("In front")});
        QVERIFY(xterm != XCB_WINDOW_NONE);
        QVERIFY(m_x11->turnTo(xterm));
        QTRY_COMPARE_WITH_TIMEOUT(m_clipboard->lastExternalApplication(), std::optional(QStringLiteral("XTerm")), 20000);
        // Copied from a script, or by an application behind the one in front.
        std::unique_ptr<OwnClipboardOwner> ours;
        if (owner) {
            X11Fixture::TestClientOptions options = ownerOptions({{"UTF8_STRING", "copied behind"}});
            options.clipboardOwner = *owner;
            QVERIFY(m_x11->startTestClient(options) != XCB_WINDOW_NONE);
        } else {
            ours = std::make_unique<OwnClipboardOwner>("copied behind");
            QVERIFY(ours->owns());
        }
        QTRY_COMPARE(m_pasteboard->changeCount(), 1);
        QVERIFY(capture());
        QCOMPARE(m_clipboard->items().size(), 1);
        QCOMPARE(m_clipboard->items().constFirst().preview, QStringLiteral("copied behind"));
        QCOMPARE(m_clipboard->items().constFirst().sourceBundleIdentifier, std::optional(source));
    }

    void aScriptsCopyNamesItsProgram_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("alwaysNamed");
        // Waiting in the foreground, the process the X server knows is xclip's own until its
        // copy is taken, so it is always named.
        QTest::newRow("in the foreground") << QStringLiteral("-quiet") << true;
        // By default xclip puts itself in the background: the process that connected quits at
        // once, and may be gone before it is named. Either way the terminal in front is not it.
        QTest::newRow("in the background, as by default") << QStringLiteral("-silent") << false;
    }

    void aScriptsCopyNamesItsProgram()
    {
        QFETCH(QString, mode);
        QFETCH(bool, alwaysNamed);
        // xclip hands its copy over once and quits; its window has no class and no _NET_WM_PID.
        const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
        QVERIFY2(!xclip.isEmpty(), "xclip is missing: scripts/install-deps.sh installs it");
        const xcb_window_t xterm = m_x11->startXterm({QStringLiteral("-title"), QStringLiteral("In front")});
        QVERIFY(xterm != XCB_WINDOW_NONE);
        QVERIFY(m_x11->turnTo(xterm));
        QTRY_COMPARE_WITH_TIMEOUT(m_clipboard->lastExternalApplication(), std::optional(QStringLiteral("XTerm")), 20000);
        for (int copy = 1; copy <= 3; ++copy) {
            QProcess script;
            script.start(xclip, {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-l"), QStringLiteral("1"), mode});
            QVERIFY(script.waitForStarted());
            script.write(QStringLiteral("copied by a script %1").arg(copy).toUtf8());
            script.closeWriteChannel();
            QTRY_COMPARE(m_pasteboard->changeCount(), copy);
            QVERIFY(capture());
            QCOMPARE(m_clipboard->items().size(), copy);
            QCOMPARE(m_clipboard->items().constFirst().preview, QStringLiteral("copied by a script %1").arg(copy));
            const std::optional<QString> source = m_clipboard->items().constFirst().sourceBundleIdentifier;
            if (alwaysNamed)
                QCOMPARE(source, std::optional(QStringLiteral("xclip")));
            else
                QVERIFY2(!source || *source == QLatin1String("xclip"), qPrintable(source.value_or(QString())));
            script.waitForFinished(5000);
        }
    }

    void copiesFasterThanTheMainLoopAreAllKept()
    {
        // Copies 60 ms apart while the main loop is held the whole time (a busy application):
        // each is read as it comes, none waits for the loop or for the capture before it. Only a
        // repeat of the copy before it is kept once.
        OwnClipboardOwner owner("first");
        QVERIFY(owner.owns());
        for (const QByteArray text : {"second", "second", "third", "fourth"}) {
            std::this_thread::sleep_for(60ms);
            owner.copy(text);
        }
        std::this_thread::sleep_for(300ms);
        QTRY_COMPARE(m_pasteboard->changeCount(), 5);
        QVERIFY(capture());
        QStringList kept;
        for (const ClipboardItem &item : m_clipboard->items())
            kept.append(item.preview);
        QCOMPARE(kept, (QStringList{"fourth", "third", "second", "first"}));
        QCOMPARE(m_clipboard->lastChangeCount(), 5);
    }

    void lateOwnerIsCaughtOnRetry()
    {
        X11Fixture::TestClientOptions options = ownerOptions({{"UTF8_STRING", "slow"}});
        options.answerAfterMs = 1200;
        QVERIFY(m_x11->startTestClient(options) != XCB_WINDOW_NONE);
        QTRY_COMPARE(m_pasteboard->changeCount(), 1);
        QVERIFY(capture());
        QCOMPARE(m_clipboard->pendingChange(), (ClipboardService::PendingChange{1, 1}));
        // Each retry waits its bounded time for the owner; the owner answers after a while.
        QTRY_VERIFY_WITH_TIMEOUT((m_scheduler.advance(ClipboardService::captureRetryDelay), !m_clipboard->items().isEmpty()), 8000);
        QCOMPARE(m_clipboard->items().constFirst().preview, QStringLiteral("slow"));
        QVERIFY(!m_clipboard->pendingChange());
    }

    void aSlowOwnerNeverHoldsTheMainLoop()
    {
        // One chunk of 64 bytes every 0.1 s: each within the 0.5 s a chunk may take, two seconds in all.
        QByteArray text;
        while (text.size() < 20 * 64)
            text += "slowly handed over ";
        X11Fixture::TestClientOptions options = ownerOptions({{"UTF8_STRING", text}});
        options.incrAbove = 64;
        options.incrEveryMs = 100;
        QVERIFY(m_x11->startTestClient(options) != XCB_WINDOW_NONE);
        QTRY_COMPARE(m_pasteboard->changeCount(), 1);

        int turns = 0;
        QTimer turn;
        connect(&turn, &QTimer::timeout, [&] { turns += m_clipboard->isCapturing() ? 1 : 0; });
        turn.start(20);
        m_scheduler.runPending();
        QVERIFY(m_clipboard->isCapturing());
        QTRY_VERIFY_WITH_TIMEOUT(!m_clipboard->isCapturing(), 20000);
        // The main loop kept turning while the owner took its time.
        QVERIFY2(turns >= 10, qPrintable(QStringLiteral("%1 turns").arg(turns)));
        QCOMPARE(m_clipboard->items().size(), 1);
        QCOMPARE(m_clipboard->encryptor()->open(m_clipboard->records().constFirst()->encryptedPayload()).plainText, QString::fromUtf8(text));
    }

    void aTransferPastItsBoundIsAbandoned_data()
    {
        QTest::addColumn<Limits>("limits");
        QTest::addColumn<std::optional<int>>("incrAbove");
        QTest::addColumn<int>("stallAfter");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");
        // The owner hands four chunks over, then nothing: the copy's announced size is shown.
        QTest::newRow("stalled longer than its bound") << Limits{X11Pasteboard::readLimit, 1000ms} << std::optional(64) << 4
                                                       << QStringLiteral("the owner handed nothing over for 1 s")
                                                       << QStringLiteral("A copy of 4.1 kB was too slow to save.");
        QTest::newRow("more INCR bytes announced") << Limits{1000, X11Pasteboard::stallLimit} << std::optional(512) << 0
                                                   << QStringLiteral("the content holds more than the 1000 bytes read") << QString();
        QTest::newRow("more bytes at once") << Limits{1000, X11Pasteboard::stallLimit} << std::optional<int>() << 0
                                            << QStringLiteral("the content holds more than the 1000 bytes read") << QString();
    }

    void aTransferPastItsBoundIsAbandoned()
    {
        QFETCH(Limits, limits);
        QFETCH(std::optional<int>, incrAbove);
        QFETCH(int, stallAfter);
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        usePasteboard(limits);
        // 4 KB in chunks of 64 bytes every 0.1 s.
        const QByteArray text(4096, 'a');
        X11Fixture::TestClientOptions options = ownerOptions({{"UTF8_STRING", text}});
        options.incrAbove = incrAbove;
        options.incrEveryMs = 100;
        options.incrStallAfter = stallAfter;
        MemoryLogSink log;
        QVERIFY(m_x11->startTestClient(options) != XCB_WINDOW_NONE);
        QTRY_COMPARE(m_pasteboard->changeCount(), 1);

        int turns = 0;
        QTimer turn;
        connect(&turn, &QTimer::timeout, [&] { turns += m_clipboard->isCapturing() ? 1 : 0; });
        turn.start(20);
        m_scheduler.runPending();
        QTRY_VERIFY_WITH_TIMEOUT(!m_clipboard->isCapturing(), 20000);
        if (incrAbove == 64)
            QVERIFY2(turns >= 10, qPrintable(QStringLiteral("%1 turns").arg(turns)));
        // Given up with its reason, nothing stored, and never read again.
        QVERIFY(m_clipboard->items().isEmpty());
        QVERIFY(!m_clipboard->pendingChange());
        QCOMPARE(m_clipboard->lastChangeCount(), 1);
        QStringList messages;
        for (const LogRecord &record : log.records())
            messages.append(record.message);
        QCOMPARE(messages, QStringList{QStringLiteral("Clipboard change 1 skipped: ") + reason});
        QCOMPARE(m_scheduler.pendingCount(), 0);
        // What the clipboard page shows under its bar.
        QCOMPARE(m_clipboard->storageErrorText(), shown);
    }

    void aTransferThatKeepsComingOutlastsItsBound()
    {
        // 2 KB in chunks of 64 bytes every 0.1 s: over three seconds, each chunk well within the
        // second the owner may go without handing one over.
        usePasteboard(Limits{X11Pasteboard::readLimit, 1000ms});
        QByteArray text;
        while (text.size() < 2048)
            text += "handed over steadily ";
        X11Fixture::TestClientOptions options = ownerOptions({{"UTF8_STRING", text}});
        options.incrAbove = 64;
        options.incrEveryMs = 100;
        QVERIFY(m_x11->startTestClient(options) != XCB_WINDOW_NONE);
        QTRY_COMPARE(m_pasteboard->changeCount(), 1);
        QElapsedTimer took;
        took.start();
        QVERIFY(capture());
        QVERIFY2(took.elapsed() > 1000, qPrintable(QStringLiteral("%1 ms").arg(took.elapsed())));
        QCOMPARE(m_clipboard->items().size(), 1);
        QCOMPARE(m_clipboard->encryptor()->open(m_clipboard->records().constFirst()->encryptedPayload()).plainText, QString::fromUtf8(text));
        QVERIFY(!m_clipboard->storageError());
    }

    void copyBackReadsBackInASecondClient()
    {
        const QByteArray png = pngBytes();
        m_clipboard->insert(ClipboardPayload{ClipboardKind::image, std::nullopt, png, {}}, std::nullopt);
        m_clipboard->copy(m_clipboard->items().constFirst().id);
        const qint64 afterCopy = m_pasteboard->changeCount();
        QCOMPARE(m_clipboard->lastChangeCount(), afterCopy);

        const QString pasted = m_dir.filePath(QStringLiteral("copy-back.png"));
        const xcb_window_t reader = startPasteTarget(pasted, QStringLiteral("image/png"));
        QVERIFY(reader != XCB_WINDOW_NONE);
        QVERIFY(m_x11->turnTo(reader));
        pressPaste();
        QTRY_VERIFY(QFile::exists(pasted));
        QCOMPARE(contents(pasted), png);
        // Our own ownership notice is no new copy.
        m_scheduler.runPending();
        QCOMPARE(m_pasteboard->changeCount(), afterCopy);
        QCOMPARE(m_clipboard->records().size(), 1);
    }

    void aCopyMadeWhileAReadWaitsIsNotLost()
    {
        // An owner of this test's own answers TARGETS and, at once, a second window of it takes
        // CLIPBOARD: that notice reaches the layer while it still waits on the read's replies.
        // Capture reads nothing meanwhile: the owner answers one request, this test's.
        m_clipboard->stopMonitoring();
        xcb_connection_t *other = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(other));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        const auto makeWindow = [&] {
            const xcb_window_t window = xcb_generate_id(other);
            xcb_create_window(other, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
            return window;
        };
        const xcb_window_t first = makeWindow();
        const xcb_window_t second = makeWindow();
        const xcb_atom_t clipboard = internAtom(other, "CLIPBOARD");
        const xcb_atom_t utf8 = internAtom(other, "UTF8_STRING");
        xcb_set_selection_owner(other, first, clipboard, XCB_CURRENT_TIME);
        QCOMPARE(ownerOf(other, clipboard), first);
        QTRY_COMPARE(m_pasteboard->changeCount(), 1);

        std::thread owner([&] {
            const auto until = std::chrono::steady_clock::now() + 10s;
            while (std::chrono::steady_clock::now() < until) {
                xcb_generic_event_t *event = xcb_poll_for_event(other);
                if (!event) {
                    std::this_thread::sleep_for(1ms);
                    continue;
                }
                if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                    const auto *request = reinterpret_cast<xcb_selection_request_event_t *>(event);
                    xcb_change_property(other, XCB_PROP_MODE_REPLACE, request->requestor, request->property, XCB_ATOM_ATOM, 32, 1, &utf8);
                    xcb_selection_notify_event_t notify{};
                    notify.response_type = XCB_SELECTION_NOTIFY;
                    notify.time = request->time;
                    notify.requestor = request->requestor;
                    notify.selection = request->selection;
                    notify.target = request->target;
                    notify.property = request->property;
                    xcb_send_event(other, 0, request->requestor, 0, reinterpret_cast<const char *>(&notify));
                    xcb_set_selection_owner(other, second, clipboard, XCB_CURRENT_TIME);
                    xcb_flush(other);
                    std::free(event);
                    return;
                }
                std::free(event);
            }
        });
        const QStringList offered = m_pasteboard->blockingTypes();
        owner.join();
        QCOMPARE(offered, QStringList{QStringLiteral("UTF8_STRING")});
        QTRY_COMPARE(m_pasteboard->changeCount(), 2);
        xcb_disconnect(other);
    }

    void aTakeOverTheServerRefusesIsNoCopy()
    {
        m_clipboard->insert(ClipboardPayload{ClipboardKind::text, QStringLiteral("kept out"), std::nullopt, {}}, std::nullopt);
        const auto record = m_clipboard->records().constFirst();
        const QDateTime lastUsed = record->lastUsedAt();
        // A shown window gives Qt's connection an event time to stamp its take-over with.
        QWindow own;
        own.resize(100, 50);
        own.show();
        QVERIFY(QTest::qWaitForWindowExposed(&own));

        // Another client takes CLIPBOARD now, and Qt's loop does not turn before the copy-back:
        // Qt's take-over carries an older time than the new owner's, which the server ignores.
        xcb_connection_t *other = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(other));
        const xcb_window_t otherWindow = xcb_generate_id(other);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        xcb_create_window(other, XCB_COPY_FROM_PARENT, otherWindow, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t clipboard = internAtom(other, "CLIPBOARD");
        xcb_set_selection_owner(other, otherWindow, clipboard, XCB_CURRENT_TIME);
        QCOMPARE(ownerOf(other, clipboard), otherWindow);
        const qint64 before = m_pasteboard->changeCount();

        bool refused = false;
        try {
            m_clipboard->copy(record->id());
        } catch (const DescribedError &error) {
            refused = error.description() == ClipboardService::clipboardKeptError;
        }
        QVERIFY(refused);
        QCOMPARE(ownerOf(other, clipboard), otherWindow);
        QCOMPARE(m_pasteboard->changeCount(), before);
        QCOMPARE(record->lastUsedAt(), lastUsed);

        // Once Qt has seen the new owner, the same copy-back takes the clipboard.
        QTRY_COMPARE(m_pasteboard->changeCount(), before + 1);
        m_scheduler.runPending();
        m_clipboard->copy(record->id());
        QVERIFY(ownerOf(other, clipboard) != otherWindow);
        QCOMPARE(m_pasteboard->changeCount(), before + 2);
        xcb_disconnect(other);
    }

    void pasteBackReachesTheClientThatWasInFront()
    {
        m_clipboard->insert(ClipboardPayload{ClipboardKind::text, QStringLiteral("pasted back"), std::nullopt, {}}, std::nullopt);
        const QString pasted = m_dir.filePath(QStringLiteral("paste-back.txt"));
        const xcb_window_t target = startPasteTarget(pasted, QStringLiteral("UTF8_STRING"));
        QVERIFY(target != XCB_WINDOW_NONE);
        QVERIFY(m_x11->turnTo(target));
        QTRY_COMPARE(m_clipboard->lastExternalApplication(), std::optional(QStringLiteral("TavikPasteTarget")));

        // The user turns to our window to pick the entry: it is never the paste target.
        QWindow own;
        own.resize(200, 100);
        own.show();
        own.requestActivate();
        QVERIFY(X11Fixture::waitFor([&] { return m_x11->activeWindow() != target; }));
        QTRY_VERIFY(own.isActive());

        m_clipboard->copy(m_clipboard->items().constFirst().id, true);
        QVERIFY(X11Fixture::waitFor([&] { return m_x11->activeWindow() == target; }));
        m_scheduler.advance(ClipboardService::pasteDelay);
        QTRY_VERIFY(QFile::exists(pasted));
        QCOMPARE(contents(pasted), QByteArrayLiteral("pasted back"));
    }

    void pasteBackReachesATerminal()
    {
        m_clipboard->insert(ClipboardPayload{ClipboardKind::text, QStringLiteral("pasted back"), std::nullopt, {}}, std::nullopt);
        const QString pasted = m_dir.filePath(QStringLiteral("terminal.txt"));
        // Raw input: the pasted bytes reach the program without waiting for a line's end.
        const QString script = QStringLiteral("stty -icanon min 1; head -c 11 > \"$0\"");
        const xcb_window_t xterm = m_x11->startXterm({QStringLiteral("-title"), QStringLiteral("Paste terminal"), QStringLiteral("-e"),
                                                      QStringLiteral("sh"), QStringLiteral("-c"), script, pasted});
        QVERIFY(xterm != XCB_WINDOW_NONE);
        QVERIFY(m_x11->turnTo(xterm));
        QTRY_COMPARE(m_clipboard->lastExternalApplication(), std::optional(QStringLiteral("XTerm")));

        QWindow own;
        own.resize(200, 100);
        own.show();
        own.requestActivate();
        QVERIFY(X11Fixture::waitFor([&] { return m_x11->activeWindow() != xterm; }));
        QTRY_VERIFY(own.isActive());

        m_clipboard->copy(m_clipboard->items().constFirst().id, true);
        QVERIFY(X11Fixture::waitFor([&] { return m_x11->activeWindow() == xterm; }));
        m_scheduler.advance(ClipboardService::pasteDelay);
        QTRY_COMPARE(contents(pasted), QByteArrayLiteral("pasted back"));
    }

private:
    /*!
     * A window of this process that owns CLIPBOARD with one text, on an X connection of its own,
     * answering TARGETS and UTF8_STRING from a thread until it goes.
     */
    //! CLIPBOARD taken by a connection of this test's own, each copy with a window of its own.
    class OwnClipboardOwner
    {
    public:
        explicit OwnClipboardOwner(const QByteArray &text)
            : m_connection(xcb_connect(nullptr, nullptr))
        {
            if (xcb_connection_has_error(m_connection))
                return;
            m_clipboard = internAtom(m_connection, "CLIPBOARD");
            const xcb_atom_t targets = internAtom(m_connection, "TARGETS");
            const xcb_atom_t utf8 = internAtom(m_connection, "UTF8_STRING");
            copy(text);
            m_thread = std::thread([this, targets, utf8] {
                while (!m_stopping) {
                    xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
                    if (!event) {
                        std::this_thread::sleep_for(1ms);
                        continue;
                    }
                    if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                        answer(*reinterpret_cast<xcb_selection_request_event_t *>(event), targets, utf8);
                    std::free(event);
                }
            });
        }
        ~OwnClipboardOwner()
        {
            m_stopping = true;
            if (m_thread.joinable())
                m_thread.join();
            xcb_disconnect(m_connection);
        }

        //! Copies \a text: a new window takes CLIPBOARD and hands it over.
        void copy(const QByteArray &text)
        {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
            const xcb_window_t window = xcb_generate_id(m_connection);
            xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                              XCB_COPY_FROM_PARENT, 0, nullptr);
            {
                const std::lock_guard lock(m_mutex);
                m_texts.insert(window, text);
                m_window = window;
            }
            xcb_set_selection_owner(m_connection, window, m_clipboard, XCB_CURRENT_TIME);
            xcb_flush(m_connection);
        }

        [[nodiscard]] bool owns() const { return m_window != XCB_WINDOW_NONE && ownerOf(m_connection, m_clipboard) == m_window; }

    private:
        void answer(const xcb_selection_request_event_t &request, xcb_atom_t targets, xcb_atom_t utf8)
        {
            QByteArray text;
            {
                const std::lock_guard lock(m_mutex);
                text = m_texts.value(request.owner);
            }
            xcb_selection_notify_event_t notify{};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request.time;
            notify.requestor = request.requestor;
            notify.selection = request.selection;
            notify.target = request.target;
            notify.property = request.property;
            if (request.target == targets) {
                const xcb_atom_t offered[] = {targets, utf8};
                xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, XCB_ATOM_ATOM, 32, 2, offered);
            } else if (request.target == utf8) {
                xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, utf8, 8, uint32_t(text.size()),
                                    text.constData());
            } else {
                notify.property = XCB_ATOM_NONE;
            }
            xcb_send_event(m_connection, 0, request.requestor, 0, reinterpret_cast<const char *>(&notify));
            xcb_flush(m_connection);
        }

        xcb_connection_t *m_connection = nullptr;
        std::atomic<xcb_window_t> m_window = XCB_WINDOW_NONE;
        xcb_atom_t m_clipboard = XCB_ATOM_NONE;
        std::mutex m_mutex;
        QHash<xcb_window_t, QByteArray> m_texts;
        std::atomic<bool> m_stopping{false};
        std::thread m_thread;
    };

    //! Runs the passes due, and waits until what they capture has been read, sealed and stored.
    [[nodiscard]] bool capture()
    {
        m_scheduler.runPending();
        return QTest::qWaitFor([this] { return !m_clipboard->isCapturing(); }, 20000);
    }

    //! Captures through a pasteboard of \a limits from now on.
    void usePasteboard(const Limits &limits)
    {
        auto pasteboard = std::make_unique<X11Pasteboard>(m_display, limits);
        QVERIFY(pasteboard->isAvailable());
        m_clipboard->setPasteboard(pasteboard.get(), &m_scheduler);
        m_clipboard->startMonitoring();
        m_pasteboard = std::move(pasteboard);
    }

    X11Fixture::TestClientOptions ownerOptions(const Offers &offers)
    {
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Copy source");
        options.instance = QStringLiteral("copysource");
        options.className = sourceClass;
        for (qsizetype i = 0; i < offers.size(); ++i) {
            const QString path = m_dir.filePath(QStringLiteral("offer-%1").arg(i));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(offers[i].second);
            options.clipboardOffers.append({offers[i].first, path});
        }
        return options;
    }

    xcb_window_t startPasteTarget(const QString &pasteTo, const QString &type)
    {
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Paste target");
        options.instance = QStringLiteral("pastetarget");
        options.className = QStringLiteral("TavikPasteTarget");
        options.pasteTo = pasteTo;
        options.pasteType = type;
        return m_x11->startTestClient(options);
    }

    void pressPaste()
    {
        XTestKeyboard keyboard;
        QVERIFY(keyboard.isConnected());
        keyboard.tap({0xffe3 /* Control_L */}, keyboard.keycode(0x76 /* v */));
    }

    static xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
    {
        auto *reply = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    static xcb_window_t ownerOf(xcb_connection_t *connection, xcb_atom_t selection)
    {
        auto *reply = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
        const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        return owner;
    }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<X11Fixture> m_x11;
    XcbDisplay m_display;
    std::unique_ptr<X11Pasteboard> m_pasteboard;
    std::unique_ptr<X11Accessibility> m_accessibility;
    X11SystemWorkspace m_workspace{m_display};
    XTestKeystrokePoster m_keystrokes{m_display};
    ManualScheduler m_scheduler;
    std::shared_ptr<ModelContainer> m_container;
    std::unique_ptr<ClipboardService> m_clipboard;
};

QTEST_MAIN(ClipboardX11Test)
#include "ClipboardX11Test.moc"
