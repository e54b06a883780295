// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCache>
#include <QHashFunctions>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <optional>

/*!
 * \brief Pictures decoded once per source and size, on a worker, for every item that shows them.
 *
 * A picture is named by its source (its address, or the digest of the bytes handed in: sourceOf())
 * and the size it is asked at. The first ask starts one decode on the cache's own pool; asks for
 * the same picture meanwhile join it, and decoded() hands the result to all of them on the main
 * thread. What was decoded stays within a bound in bytes, the least recently asked for dropped
 * first. A picture that could not be decoded is kept as a null image, so it is not tried again.
 *
 * The decoder runs on the pool and must be safe there (UntrustedImage::decode is). Everything
 * else is for the thread the cache lives on.
 */
class DecodedImageCache : public QObject
{
    Q_OBJECT

public:
    //! Makes a picture of \a bytes at about \a size; null when it will not.
    using Decoder = std::function<QImage(const QByteArray &bytes, const QSize &size)>;

    struct Key {
        QString source;
        QSize size;
        bool operator==(const Key &) const = default;
    };

    explicit DecodedImageCache(qint64 byteLimit, Decoder decoder, QObject *parent = nullptr);
    //! Waits for the decodes under way; their results are dropped.
    ~DecodedImageCache() override;

    //! The source that names \a bytes handed in without an address: their SHA-1, so equal bytes meet.
    [[nodiscard]] static QString sourceOf(const QByteArray &bytes);

    /*!
     * \brief The picture \a key names, if decoded (a null image: it could not be).
     *
     * Otherwise none, and \a bytes are decoded unless that picture's decode is already under
     * way; decoded() follows with it.
     */
    [[nodiscard]] std::optional<QImage> image(const Key &key, const QByteArray &bytes);

    //! What the pictures kept take, at most the limit given.
    [[nodiscard]] qint64 bytesHeld() const { return m_images.totalCost(); }

Q_SIGNALS:
    //! The picture \a source at \a size is decoded (null: it could not be).
    void decoded(const QString &source, const QSize &size, const QImage &image);

private:
    void finish(const Key &key, const QImage &image);

    Decoder m_decoder;
    QCache<Key, QImage> m_images;
    QSet<Key> m_decoding;
    QThreadPool m_pool;
};

inline size_t qHash(const DecodedImageCache::Key &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.source, key.size.width(), key.size.height());
}
