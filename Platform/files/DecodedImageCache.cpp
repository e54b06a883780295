// SPDX-License-Identifier: GPL-3.0-or-later
#include "DecodedImageCache.h"

#include <QCryptographicHash>

#include <algorithm>

DecodedImageCache::DecodedImageCache(qint64 byteLimit, Decoder decoder, QObject *parent)
    : QObject(parent)
    , m_decoder(std::move(decoder))
    , m_images(std::max<qint64>(byteLimit, 1))
{
    // Two at a time: a burst of new pictures keeps the other core for the main thread.
    m_pool.setMaxThreadCount(2);
    m_pool.setExpiryTimeout(5000);
}

DecodedImageCache::~DecodedImageCache()
{
    m_pool.clear();
    m_pool.waitForDone();
}

QString DecodedImageCache::sourceOf(const QByteArray &bytes)
{
    return QStringLiteral("sha1:") + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

std::optional<QImage> DecodedImageCache::image(const Key &key, const QByteArray &bytes)
{
    if (const QImage *kept = m_images.object(key))
        return *kept;
    if (m_decoding.contains(key))
        return std::nullopt;
    m_decoding.insert(key);
    // The cache outlives every decode (its destructor waits for them), and a result posted to it
    // after it went is dropped with its other events.
    m_pool.start([this, key, bytes] {
        const QImage decoded = m_decoder(bytes, key.size);
        QMetaObject::invokeMethod(this, [this, key, decoded] { finish(key, decoded); }, Qt::QueuedConnection);
    });
    return std::nullopt;
}

void DecodedImageCache::finish(const Key &key, const QImage &image)
{
    m_decoding.remove(key);
    // A picture larger than the whole bound is handed out and not kept.
    m_images.insert(key, new QImage(image), std::max<qint64>(image.sizeInBytes(), 1));
    Q_EMIT decoded(key.source, key.size, image);
}

#include "moc_DecodedImageCache.cpp"
