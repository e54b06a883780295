// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClaimingPng.h"
#include "files/DecodedImageCache.h"
#include "files/UntrustedImage.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <memory>

namespace
{
//! A decoder that makes a plain picture of the size asked and counts its calls.
struct CountingDecoder {
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);

    [[nodiscard]] DecodedImageCache::Decoder decoder() const
    {
        return [calls = calls](const QByteArray &, const QSize &size) {
            ++*calls;
            QImage image(size, QImage::Format_ARGB32);
            image.fill(Qt::red);
            return image;
        };
    }
};

//! A one-bit PNG of \a side × \a side, a few kilobytes.
QByteArray monochromePng(int side)
{
    QImage image(side, side, QImage::Format_Mono);
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 0);
    return bytes;
}

//! Waits for the decode \a key names to be handed out; its picture.
std::optional<QImage> awaited(DecodedImageCache &cache, const DecodedImageCache::Key &key, const QByteArray &bytes)
{
    QSignalSpy decoded(&cache, &DecodedImageCache::decoded);
    if (std::optional<QImage> kept = cache.image(key, bytes))
        return kept;
    while (decoded.wait()) {
        for (const QList<QVariant> &arguments : decoded) {
            if (arguments.at(0).toString() == key.source && arguments.at(1).toSize() == key.size)
                return arguments.at(2).value<QImage>();
        }
    }
    return std::nullopt;
}
} // namespace

// Pictures decoded on a worker once for every asker, pictures refused by their header, and the bound.
class DecodedImageCacheTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyAskerSharesOneDecode()
    {
        CountingDecoder counting;
        DecodedImageCache cache(1024 * 1024, counting.decoder());
        QSignalSpy decoded(&cache, &DecodedImageCache::decoded);
        const QByteArray bytes("cover");
        const DecodedImageCache::Key key{DecodedImageCache::sourceOf(bytes), QSize(80, 80)};
        // Five items ask before the decode is handed back: it is on a worker, none gets it at once.
        for (int asker = 0; asker < 5; ++asker)
            QVERIFY(!cache.image(key, bytes));
        QVERIFY(decoded.wait());
        QCOMPARE(decoded.size(), 1);
        QCOMPARE(decoded.at(0).at(2).value<QImage>().size(), QSize(80, 80));
        QCOMPARE(counting.calls->load(), 1);
        // Later askers get it at once; another size is another decode, equal bytes the same source.
        QCOMPARE(cache.image(key, bytes).value_or(QImage()).size(), QSize(80, 80));
        QCOMPARE(DecodedImageCache::sourceOf(QByteArray("cover")), key.source);
        QVERIFY(DecodedImageCache::sourceOf(QByteArray("covers")) != key.source);
        QVERIFY(awaited(cache, {key.source, QSize(36, 36)}, bytes));
        QCOMPARE(counting.calls->load(), 2);
    }

    void aHeaderClaimingTooMuchIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("shown");
        QTest::newRow("claims 20 000 × 20 000") << claimingPng(20000) << false;
        QTest::newRow("6000 × 6000, within the allocation limit") << monochromePng(6000) << false;
        QTest::newRow("4000 × 4000") << monochromePng(4000) << true;
    }
    void aHeaderClaimingTooMuchIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shown);
        // The covers' pixel count under an allocation limit that lets 6000 × 6000 through: only
        // the header's pixel count refuses it.
        auto calls = std::make_shared<std::atomic<int>>(0);
        DecodedImageCache cache(1024 * 1024, [calls](const QByteArray &bytes, const QSize &size) {
            ++*calls;
            return UntrustedImage::decode(bytes, size, 1024, qint64(4096) * 4096);
        });
        const DecodedImageCache::Key key{DecodedImageCache::sourceOf(bytes), QSize(82, 82)};
        const std::optional<QImage> image = awaited(cache, key, bytes);
        QVERIFY(image);
        QCOMPARE(!image->isNull(), shown);
        // The answer is kept, a refusal too: asked again, nothing is decoded again.
        const std::optional<QImage> again = cache.image(key, bytes);
        QVERIFY(again);
        QCOMPARE(!again->isNull(), shown);
        QCOMPARE(calls->load(), 1);
    }

    void theLeastRecentlyAskedGoesPastTheBound()
    {
        CountingDecoder counting;
        const qint64 picture = QImage(10, 10, QImage::Format_ARGB32).sizeInBytes();
        DecodedImageCache cache(3 * picture, counting.decoder());
        const auto key = [](const char *name, int side = 10) { return DecodedImageCache::Key{QString::fromLatin1(name), QSize(side, side)}; };
        for (const char *name : {"a", "b", "c"})
            QVERIFY(awaited(cache, key(name), name));
        QCOMPARE(cache.bytesHeld(), 3 * picture);
        QVERIFY(cache.image(key("a"), "a")); // a is asked again: b is now the least recent
        QVERIFY(awaited(cache, key("d"), "d"));
        QCOMPARE(cache.bytesHeld(), 3 * picture);
        QCOMPARE(counting.calls->load(), 4);
        QVERIFY(cache.image(key("a"), "a"));
        QVERIFY(cache.image(key("c"), "c"));
        QVERIFY(cache.image(key("d"), "d"));
        QCOMPARE(counting.calls->load(), 4);
        QVERIFY(!cache.image(key("b"), "b")); // dropped: decoded again
        QVERIFY(awaited(cache, key("b"), "b"));
        QCOMPARE(counting.calls->load(), 5);
        // A picture larger than the whole bound is handed to its askers and not kept.
        const std::optional<QImage> large = awaited(cache, key("large", 40), "large");
        QVERIFY(large);
        QCOMPARE(large->size(), QSize(40, 40));
        QVERIFY(cache.bytesHeld() <= 3 * picture);
        QVERIFY(!cache.image(key("large", 40), "large"));
    }
};

QTEST_GUILESS_MAIN(DecodedImageCacheTest)
#include "DecodedImageCacheTest.moc"
