// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeWindowCapture.h"
#include "ManualScheduler.h"
#include "WindowPreviewService.h"

#include <QTest>

using namespace std::chrono_literals;

namespace
{
// The title and bundle identifier go into both the item and its identity, so a different title
// argument changes both. The frame is in the catalogue's coordinates, with y up.
WindowCatalogItem item(qint64 number, const Rect &frame = Rect(100, 100, 800, 600), const QString &title = QStringLiteral("Report"))
{
    WindowCatalogItem item;
    item.identity.processIdentifier = 10;
    item.identity.windowNumber = number;
    item.bundleIdentifier = item.identity.bundleIdentifier = QStringLiteral("org.example.Editor");
    item.title = item.identity.title = title;
    item.frame = frame;
    return item;
}

//! A capture window for \a number at the catalogue's frame given y down (primary top 1080).
CaptureWindow window(qint64 number, const Rect &frame = Rect(100, 100, 800, 600))
{
    // Process 10, bundle and title repeat those of item(), so the two describe one window. The
    // default frame turns over to y = 1080 - 100 - 600 = 380.
    return CaptureWindow{number, 10, QStringLiteral("org.example.Editor"), QStringLiteral("Report"),
                         Rect(frame.minX(), 1080 - frame.minY() - frame.height(), frame.width(), frame.height())};
}

// Sorted, so that a comparison does not hang on the order in which the batch holds its pictures.
QList<qint64> keysOf(const WindowPreviewBatch &batch)
{
    QList<qint64> keys = batch.thumbnails.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}
} // namespace

// Drives the preview service with a fake capture and a hand-moved clock. A capture stays pending
// until a test completes it, and a picture ages only through advance(), so each test decides the
// order of completions and the age of the cache. Answers gather in m_batches, while the fake's
// request and content-read counts show how much work the service asked for.
class WindowPreviewServiceTest : public QObject
{
    Q_OBJECT

    FakeWindowCapture m_capture;
    ManualScheduler m_scheduler;
    std::unique_ptr<WindowPreviewService> m_service;
    // In order of completion, not of request: a later batch can come first.
    QList<WindowPreviewBatch> m_batches;

    // The answer may arrive before this returns, when there is nothing to capture, or only once
    // the captures are completed.
    void request(const QList<WindowCatalogItem> &items)
    {
        m_service->thumbnails(items, [this](const WindowPreviewBatch &batch) { m_batches.append(batch); });
    }

private Q_SLOTS:
    // Qt Test runs all the test functions on one object, so the fake's state and the batches are
    // cleared here and the service, with its cache, is made anew.
    void init()
    {
        m_capture.permitted = true;
        // An empty list is content that was read and holds no windows. A reset optional, as in
        // unreadableContentDeclinesForGood(), is content that could not be read.
        m_capture.windows = QList<CaptureWindow>{};
        m_capture.colours.clear();
        m_capture.errors.clear();
        m_capture.requests.clear();
        m_capture.contentReads = 0;
        m_batches.clear();
        // The 1080 must agree with the height window() turns frames over with, or a match by frame
        // would fail.
        m_service = std::make_unique<WindowPreviewService>(m_capture, m_scheduler, [] { return 1080.0; });
        for (qint64 n = 1; n <= 9; ++n) {
            m_capture.windows->append(window(n));
            m_capture.colours.insert(n, Qt::red);
        }
    }

    // Pending captures are answered while the service still exists, also after a test that stopped
    // halfway.
    void cleanup()
    {
        m_capture.completeAll();
        m_service.reset();
    }

    // The rows fit a width held to 320…640, an aspect ratio held to 0.45…2.4 and a height of at
    // least 180. So 300 x 900 gives 320 / 0.45 = 711, 2000 x 500 gives 640 / 2.4 = 266, and 100 x
    // 50 would give 160 but is raised to 180. Sizes that are not finite still end within these
    // bounds.
    void outputSize_data()
    {
        QTest::addColumn<Rect>("frame");
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280 x 800") << Rect(0, 0, 1280, 800) << QSize(640, 400);
        QTest::newRow("300 x 900") << Rect(0, 0, 300, 900) << QSize(320, 711);
        QTest::newRow("2000 x 500") << Rect(0, 0, 2000, 500) << QSize(640, 266);
        QTest::newRow("100 x 50") << Rect(0, 0, 100, 50) << QSize(320, 180);
        QTest::newRow("height below 1") << Rect(0, 0, 400, 0.5) << QSize(400, 180);
        QTest::newRow("infinite width") << Rect(0, 0, qInf(), 600) << QSize(640, 266);
        QTest::newRow("not a number") << Rect(0, 0, qQNaN(), qQNaN()) << QSize(320, 711);
    }

    void outputSize()
    {
        QFETCH(Rect, frame);
        QFETCH(QSize, size);
        QCOMPARE(WindowPreviewService::outputSize(frame), size);
    }

    void freshnessAndFingerprint()
    {
        // From 10.2 to 810.2 the integral frame runs 10…811; the moved frame below, 10.7 to 810.7,
        // rounds outwards to the same.
        request({item(1, Rect(10.2, 100, 800, 600))});
        QCOMPARE(m_capture.requests.size(), 1);
        QCOMPARE(m_capture.requests[0].width, 640);
        QCOMPARE(m_capture.requests[0].height, 480);
        m_capture.completeAll();
        QCOMPARE(keysOf(m_batches.last()), QList<qint64>{1});
        QCOMPARE(m_batches.last().thumbnails.value(1).size(), QSize(640, 480));

        // The same integral frame (10.7 → 10…811) within 4 s: served, nothing asked.
        m_scheduler.advance(3900ms);
        const WindowCatalogItem moved = item(1, Rect(10.7, 100, 800, 600));
        QVERIFY(m_service->cachedThumbnail(moved));
        request({moved});
        QCOMPARE(m_capture.requests.size(), 1);
        // A batch served wholly from the cache does not read the window list again.
        QCOMPARE(m_capture.contentReads, 1);
        QCOMPARE(keysOf(m_batches.last()), QList<qint64>{1});
        // Another integral frame or title: stale at once.
        QVERIFY(!m_service->cachedThumbnail(item(1, Rect(11.5, 100, 800, 600))));
        QVERIFY(!m_service->cachedThumbnail(item(1, Rect(10.2, 100, 800, 600), QStringLiteral("Report*"))));
        // At 4.0 s it is stale, but a minimised window keeps it whatever its age.
        m_scheduler.advance(100ms);
        // 3900 ms and 100 ms make exactly 4 s, so the limit itself already counts as stale.
        QVERIFY(!m_service->cachedThumbnail(moved));
        WindowCatalogItem minimised = moved;
        minimised.isMinimized = true;
        // The new title would make an ordinary window's picture stale; for a minimised one it is
        // still served.
        minimised.title = QStringLiteral("Renamed");
        QVERIFY(m_service->cachedThumbnail(minimised));
        // The lookups that found the picture stale left the entry in the cache.
        QCOMPARE(m_service->cachedThumbnailCount(), 1);
    }

    void minimisedWithoutEntryIsNeverCaptured()
    {
        WindowCatalogItem minimised = item(2);
        minimised.isMinimized = true;
        // Numbers of zero and below are passed over like the minimised window. With nothing left
        // to capture, the window list is not read and the batch is answered at once, empty.
        request({minimised, item(0), item(-3)});
        QCOMPARE(m_capture.requests.size(), 0);
        QCOMPARE(m_capture.contentReads, 0);
        QCOMPARE(m_batches.size(), 1);
        QVERIFY(m_batches[0].thumbnails.isEmpty());
    }

    void groupsOfFour()
    {
        request({item(1), item(2), item(3), item(4), item(5)});
        QCOMPARE(m_capture.pendingWindows(), (QList<qint64>{1, 2, 3, 4}));
        // The fifth counts as in flight from the request on, though its capture has not been asked
        // for yet.
        QCOMPARE(m_service->capturesInFlight(), 5);
        // The fifth waits for all four, in whatever order they finish.
        QVERIFY(m_capture.complete(3));
        QVERIFY(m_capture.complete(1));
        QVERIFY(m_capture.complete(4));
        QCOMPARE(m_capture.pendingWindows(), (QList<qint64>{2}));
        QVERIFY(m_batches.isEmpty());
        QVERIFY(m_capture.complete(2));
        QCOMPARE(m_capture.pendingWindows(), QList<qint64>{5});
        QCOMPARE(m_service->capturesInFlight(), 1);
        m_capture.completeAll();
        QCOMPARE(m_batches.size(), 1);
        QCOMPARE(keysOf(m_batches[0]), (QList<qint64>{1, 2, 3, 4, 5}));
        QCOMPARE(m_service->capturesInFlight(), 0);
        QCOMPARE(m_capture.contentReads, 1);
    }

    void overlappingBatchesAndRepeats()
    {
        // This batch claims windows 1 and 2, so it alone will report them.
        request({item(1), item(2)});
        // The later batch leaves window 1 to the first one; window 3 listed twice is captured once.
        request({item(1), item(3), item(3)});
        QCOMPARE(m_capture.pendingWindows(), (QList<qint64>{1, 2, 3}));
        QVERIFY(m_capture.complete(3));
        QCOMPARE(m_batches.size(), 1);
        // The later batch finishes first and without window 1: it neither waits for the other
        // batch's capture nor captures the window itself.
        QCOMPARE(keysOf(m_batches[0]), QList<qint64>{3});
        QVERIFY(m_service->isCapturing(1));
        m_capture.completeAll();
        QCOMPARE(keysOf(m_batches[1]), (QList<qint64>{1, 2}));
        QCOMPARE(m_service->capturesInFlight(), 0);
    }

    void failedCaptureKeepsTheOldEntry()
    {
        request({item(1)});
        m_capture.completeAll();
        // Past the 4 s, so the next request has to capture again.
        m_scheduler.advance(5s);
        m_capture.errors.insert(1, WindowCapture::windowUnavailable);
        request({item(1)});
        m_capture.completeAll();
        // The batch does not fall back on the stale picture, yet the entry stays in the cache,
        // where the window could still use it if minimised.
        QVERIFY(m_batches.last().thumbnails.isEmpty());
        QCOMPARE(m_service->cachedThumbnailCount(), 1);
        // An unavailable window concerns that window alone; userDeclined is what stops capture as
        // a whole.
        QVERIFY(!m_service->screenCaptureDeclined());
    }

    void notPermittedServesTheCacheOnly()
    {
        request({item(1)});
        m_capture.completeAll();
        m_capture.permitted = false;
        // No time has passed, so window 1 is still fresh; window 2 has no picture and is left out.
        request({item(1), item(2)});
        QCOMPARE(m_capture.requests.size(), 1);
        QCOMPARE(keysOf(m_batches.last()), QList<qint64>{1});
        QCOMPARE(m_service->capturesInFlight(), 0);
        QVERIFY(!m_service->screenCaptureDeclined());
        // Allowed again: the next batch captures.
        m_capture.permitted = true;
        request({item(2)});
        m_capture.completeAll();
        QCOMPARE(keysOf(m_batches.last()), QList<qint64>{2});
    }

    void unreadableContentDeclinesForGood()
    {
        m_capture.windows.reset();
        request({item(1)});
        QVERIFY(m_service->screenCaptureDeclined());
        QCOMPARE(m_service->capturesInFlight(), 0);
        QVERIFY(m_batches.last().thumbnails.isEmpty());
        // The content is readable again, but the service has already given up: the counts below
        // show neither a second read nor a capture.
        m_capture.windows = QList<CaptureWindow>{window(1)};
        request({item(1)});
        QCOMPARE(m_capture.contentReads, 1);
        QCOMPARE(m_capture.requests.size(), 0);
    }

    void declinedCaptureStopsLaterGroups()
    {
        m_capture.errors.insert(2, WindowCapture::userDeclined);
        request({item(1), item(2), item(3), item(4), item(5)});
        // Completing the first four would start the fifth, had window 2 not been declined.
        m_capture.completeAll();
        // The running group finishes; the fifth is given up.
        QCOMPARE(m_capture.requests.size(), 4);
        QCOMPARE(keysOf(m_batches.last()), (QList<qint64>{1, 3, 4}));
        QVERIFY(m_service->screenCaptureDeclined());
        QCOMPARE(m_service->capturesInFlight(), 0);
    }

    void matchingWithoutTheNumber()
    {
        // The capture side lists the window under another number, given y down.
        m_capture.windows = QList<CaptureWindow>{window(40, Rect(1000, 500, 300, 200)), window(41)};
        m_capture.colours.insert(41, Qt::blue);
        request({item(7)});
        QCOMPARE(m_capture.requests.size(), 1);
        QCOMPARE(m_capture.requests[0].window.windowID, 41);
        m_capture.completeAll();
        // Cached under the catalogue's number.
        QCOMPARE(keysOf(m_batches.last()), QList<qint64>{7});
        m_capture.windows = QList<CaptureWindow>{};
        // With no candidate at all the batch is still answered, and window 8 does not stay in
        // flight.
        request({item(8)});
        QCOMPARE(m_capture.requests.size(), 1);
        QVERIFY(m_batches.last().thumbnails.isEmpty());
        QCOMPARE(m_service->capturesInFlight(), 0);
    }

    void pruning()
    {
        request({item(1), item(2), item(3)});
        m_capture.completeAll();
        QCOMPARE(m_service->cachedThumbnailCount(), 3);
        // The argument names the windows to keep. 9 has no entry and gains none, so only 2
        // remains; the empty set further down clears the cache.
        m_service->pruneCache({2, 9});
        QCOMPARE(m_service->cachedThumbnailCount(), 1);
        QVERIFY(m_service->cachedThumbnail(item(2)));
        m_service->pruneCache({});
        QCOMPARE(m_service->cachedThumbnailCount(), 0);
    }

    void singleThumbnail()
    {
        // The outer optional tells whether the callback ran, the inner one whether it brought a
        // picture.
        std::optional<std::optional<QImage>> answer;
        m_service->thumbnail(item(1), [&](const std::optional<QImage> &image) { answer = image; });
        QVERIFY(!answer);
        m_capture.completeAll();
        QVERIFY(answer && *answer);
        answer.reset();
        m_service->thumbnail(item(1), [&](const std::optional<QImage> &image) { answer = image; });
        QVERIFY(answer && *answer); // from the cache, at once
        QCOMPARE(m_capture.requests.size(), 1);
    }
};

// No GUI application is needed, as QImage works without one.
QTEST_GUILESS_MAIN(WindowPreviewServiceTest)
#include "WindowPreviewServiceTest.moc"
