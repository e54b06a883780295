// SPDX-License-Identifier: GPL-3.0-or-later
#include "ManualScheduler.h"
#include "WindowPreviewService.h"
#include "X11Fixture.h"

#include "capture/X11WindowCapture.h"
#include "xcb/XcbDisplay.h"

#include <QTest>

namespace
{
constexpr quint32 red = 0xd02020;
constexpr quint32 blue = 0x2040c0;

// The product gives up on a server that has not answered within half a second; a machine busy
// with the rest of the suite may take longer, and these tests wait for the answers themselves.
const X11WindowCapture::Timeouts patient{std::chrono::seconds(10), std::chrono::seconds(10), std::chrono::seconds(10)};

struct Captured {
    bool done = false;
    std::optional<QImage> image;
    int error = 0;
};
} // namespace

// Captures of real windows under openbox on both monitors of the session, filled by the server
// with known colours.
class WindowCaptureX11Test : public QObject
{
    Q_OBJECT

    std::unique_ptr<X11Fixture> m_x11;

    xcb_window_t start(const QString &title, QPoint position, QSize size, quint32 fill)
    {
        X11Fixture::TestClientOptions options;
        options.title = title;
        options.position = position;
        options.size = size;
        options.fill = fill;
        return m_x11->startTestClient(options);
    }

    //! The catalogue's view of \a window: its outer frame in global coordinates (primary top 1080).
    WindowCatalogItem itemFor(xcb_window_t window, const QString &title) const
    {
        const QRect frame = *m_x11->frame(window);
        WindowCatalogItem item;
        item.identity.windowNumber = qint64(window);
        item.title = item.identity.title = title;
        item.bundleIdentifier = item.identity.bundleIdentifier = QStringLiteral("TavikTestClient");
        item.frame = Rect(frame.x(), 1080 - frame.y() - frame.height(), frame.width(), frame.height());
        return item;
    }

    static Captured captureNow(X11WindowCapture &capture, const CaptureWindow &window, QSize size)
    {
        Captured result;
        capture.capture(window, size.width(), size.height(), [&](const std::optional<QImage> &image, int error) {
            result = Captured{true, image, error};
        });
        X11Fixture::waitFor([&] { return result.done; });
        return result;
    }

    static std::optional<QList<CaptureWindow>> contentOf(X11WindowCapture &capture)
    {
        bool done = false;
        std::optional<QList<CaptureWindow>> content;
        capture.shareableContent([&](const std::optional<QList<CaptureWindow>> &windows) {
            content = windows;
            done = true;
        });
        X11Fixture::waitFor([&] { return done; });
        return content;
    }

    static std::optional<CaptureWindow> listed(const QList<CaptureWindow> &windows, xcb_window_t window)
    {
        for (const CaptureWindow &w : windows) {
            if (w.windowID == qint64(window))
                return w;
        }
        return std::nullopt;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("opens windows, so it runs only inside scripts/test-session");
    }

    void init() { m_x11 = std::make_unique<X11Fixture>(); }
    void cleanup() { m_x11.reset(); }

    void capturesKnownColoursOnBothMonitors_data()
    {
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<quint32>("fill");
        QTest::newRow("primary") << QPoint(100, 100) << QSize(400, 300) << red;
        QTest::newRow("secondary") << QPoint(2100, 200) << QSize(900, 500) << blue;
        // Scaled to less than half: the area-averaging road.
        QTest::newRow("large, primary") << QPoint(10, 10) << QSize(1800, 1000) << blue;
    }

    void capturesKnownColoursOnBothMonitors()
    {
        QFETCH(QPoint, position);
        QFETCH(QSize, size);
        QFETCH(quint32, fill);
        const xcb_window_t window = start(QStringLiteral("Filled"), position, size, fill);
        QVERIFY(window);
        X11WindowCapture capture(XcbDisplay(), patient);
        QVERIFY(capture.preflight());
        const auto content = contentOf(capture);
        QVERIFY(content);
        const auto offered = listed(*content, window);
        QVERIFY(offered);
        QCOMPARE(offered->title, QStringLiteral("Filled"));
        QCOMPARE(offered->bundleIdentifier, std::optional(QStringLiteral("TavikTestClient")));
        QVERIFY(offered->processIdentifier > 0);
        const QRect frame = *m_x11->frame(window);
        QCOMPARE(offered->frame, Rect(frame.x(), frame.y(), frame.width(), frame.height()));

        const QSize output = WindowPreviewService::outputSize(itemFor(window, QStringLiteral("Filled")).frame);
        const Captured captured = captureNow(capture, *offered, output);
        QVERIFY(captured.done);
        QCOMPARE(captured.error, int(WindowCapture::noError));
        QVERIFY(captured.image);
        QCOMPARE(captured.image->size(), output);
        // Opaque, as the screen shows it: the server fills the background with core requests.
        QCOMPARE(captured.image->pixelColor(output.width() / 2, output.height() / 2), QColor(QRgb(fill)));
    }

    void pictureKeepsItsAspectBetweenClearBands_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<bool>("banded");
        QTest::newRow("wide window, square picture") << QSize(600, 300) << QSize(200, 200) << true;
        QTest::newRow("tall window, wide picture") << QSize(300, 600) << QSize(300, 150) << true;
        // Its frame's own size (decorations included): no band.
        QTest::newRow("the frame's size") << QSize(600, 300) << QSize() << false;
    }

    void pictureKeepsItsAspectBetweenClearBands()
    {
        // The picture is centred at its aspect; only the bands beside it are cleared, and they
        // are wholly clear (nothing left from earlier memory), the picture wholly opaque.
        QFETCH(QSize, size);
        QFETCH(QSize, asked);
        QFETCH(bool, banded);
        const xcb_window_t window = start(QStringLiteral("Filled"), QPoint(100, 100), size, red);
        QVERIFY(window);
        X11WindowCapture capture(XcbDisplay(), patient);
        const auto content = contentOf(capture);
        QVERIFY(content);
        const auto offered = listed(*content, window);
        QVERIFY(offered);
        if (!asked.isValid())
            asked = m_x11->frame(window)->size();
        for (int round = 0; round < 2; ++round) {
            const Captured captured = captureNow(capture, *offered, asked);
            QVERIFY(captured.image);
            const QImage &image = *captured.image;
            QCOMPARE(image.size(), asked);
            QCOMPARE(image.pixelColor(asked.width() / 2, asked.height() / 2), QColor(QRgb(red)));
            for (const QPoint corner : {QPoint(0, 0), QPoint(asked.width() - 1, asked.height() - 1)}) {
                const QColor colour = image.pixelColor(corner);
                if (banded)
                    QCOMPARE(colour.alpha(), 0);
                else
                    QCOMPARE(colour.alpha(), 255);
            }
        }
    }

    // xterm fills its background with core requests, which leave a depth-24 pixel's top byte 0, and
    // draws its text through Render, which sets it: the picture is the terminal as the screen
    // shows it, opaque, also while another window covers it.
    void coveredTerminalGivesItsText()
    {
        const QColor background(0x20, 0x40, 0x80);
        const QColor foreground(0xf0, 0xe0, 0x40);
        // Apart from both and from the decorations' colours.
        const quint32 green = 0x30c030;
        const xcb_window_t terminal = m_x11->startXterm({QStringLiteral("-geometry"), QStringLiteral("60x20+100+100"), QStringLiteral("-bg"),
                                                         background.name(), QStringLiteral("-fg"), foreground.name(), QStringLiteral("-fa"),
                                                         QStringLiteral("Monospace"), QStringLiteral("-fs"), QStringLiteral("14"), QStringLiteral("-e"),
                                                         QStringLiteral("sh"), QStringLiteral("-c"),
                                                         QStringLiteral("yes 'WWWW MMMM ####' | head -n 30; exec sleep 600")});
        QVERIFY(terminal);
        const QRect terminalFrame = *m_x11->frame(terminal);
        const xcb_window_t cover = start(QStringLiteral("Cover"), terminalFrame.topLeft() - QPoint(20, 20), terminalFrame.size() + QSize(40, 40), green);
        QVERIFY(cover);
        QVERIFY(m_x11->turnTo(cover));
        QVERIFY(X11Fixture::waitFor([&] { return m_x11->isStackedAbove(cover, terminal); }));
        m_x11->sync();

        X11WindowCapture capture(XcbDisplay(), patient);
        const auto offered = listed(*contentOf(capture), terminal);
        QVERIFY(offered);
        const QSize output = WindowPreviewService::outputSize(offered->frame);
        Captured captured;
        // Scaled text blends the two colours: count what is near either, and what is the cover's.
        const auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
        };
        int backgroundPixels = 0, foregroundPixels = 0, coverPixels = 0, opaque = 0;
        const auto count = [&] {
            backgroundPixels = foregroundPixels = coverPixels = opaque = 0;
            for (int y = 0; y < captured.image->height(); ++y) {
                for (int x = 0; x < captured.image->width(); ++x) {
                    const QColor pixel = captured.image->pixelColor(x, y);
                    if (pixel.alpha() < 255)
                        continue;
                    ++opaque;
                    backgroundPixels += near(pixel, background);
                    foregroundPixels += near(pixel, foreground);
                    coverPixels += near(pixel, QColor(QRgb(green)));
                }
            }
        };
        // The terminal may not have drawn its text yet: capture again until it has.
        X11Fixture::waitFor([&] {
            captured = captureNow(capture, *offered, output);
            if (captured.error != int(WindowCapture::noError) || !captured.image)
                return true;
            count();
            return foregroundPixels > opaque / 200;
        });
        QCOMPARE(captured.error, int(WindowCapture::noError));
        QVERIFY(captured.image);
        // The picture keeps the frame's aspect: at most a line of clear pixels around it.
        QVERIFY2(opaque > captured.image->width() * captured.image->height() * 9 / 10, qPrintable(QStringLiteral("%1 opaque pixels").arg(opaque)));
        QVERIFY2(backgroundPixels > opaque / 4, qPrintable(QStringLiteral("%1 of %2 pixels are the terminal's background").arg(backgroundPixels).arg(opaque)));
        QVERIFY2(foregroundPixels > opaque / 200, qPrintable(QStringLiteral("%1 of %2 pixels are its text").arg(foregroundPixels).arg(opaque)));
        QCOMPARE(coverPixels, 0);
    }

    void iconifiedWindowGivesNone()
    {
        const xcb_window_t window = start(QStringLiteral("Iconified"), QPoint(200, 200), QSize(400, 300), red);
        QVERIFY(window);
        X11WindowCapture capture(XcbDisplay(), patient);
        const auto offered = listed(*contentOf(capture), window);
        QVERIFY(offered);
        m_x11->sendToRoot(window, "WM_CHANGE_STATE", {3, 0, 0, 0, 0});
        QVERIFY(X11Fixture::waitFor([&] { return !m_x11->isViewable(window); }));
        // Still offered (mapped or not), but there is nothing to picture.
        QVERIFY(listed(*contentOf(capture), window));
        const Captured captured = captureNow(capture, *offered, QSize(320, 240));
        QVERIFY(captured.done);
        QVERIFY(!captured.image);
        QCOMPARE(captured.error, int(WindowCapture::windowUnavailable));
    }

    void windowClosedDuringABatchGivesNone()
    {
        QList<xcb_window_t> windows;
        for (int i = 0; i < 4; ++i) {
            windows.append(start(QStringLiteral("Batch %1").arg(i), QPoint(50 + 60 * i, 50 + 40 * i), QSize(400, 300), i % 2 ? red : blue));
            QVERIFY(windows.last());
        }
        // Apart from the others, with a title of its own: once gone, nothing else stands for it.
        windows.append(start(QStringLiteral("Closing soon"), QPoint(2600, 600), QSize(400, 300), red));
        QVERIFY(windows.last());
        X11WindowCapture capture(XcbDisplay(), patient);
        ManualScheduler scheduler;
        WindowPreviewService previews(capture, scheduler, [] { return 1080.0; });
        QList<WindowCatalogItem> items;
        for (int i = 0; i < 5; ++i)
            items.append(itemFor(windows[i], i < 4 ? QStringLiteral("Batch %1").arg(i) : QStringLiteral("Closing soon")));
        std::optional<WindowPreviewBatch> batch;
        previews.thumbnails(items, [&](const WindowPreviewBatch &result) { batch = result; });
        // The fifth waits for the first group: it goes before its turn comes.
        m_x11->destroyWindow(windows[4]);
        QVERIFY(X11Fixture::waitFor([&] { return batch.has_value(); }));
        QCOMPARE(batch->thumbnails.size(), 4);
        QVERIFY(!batch->thumbnails.contains(qint64(windows[4])));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(batch->thumbnails.value(qint64(windows[i])).size(), WindowPreviewService::outputSize(items[i].frame));
        QCOMPARE(previews.capturesInFlight(), 0);
    }
};

QTEST_MAIN(WindowCaptureX11Test)
#include "WindowCaptureX11Test.moc"
