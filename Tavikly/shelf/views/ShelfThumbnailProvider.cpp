// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShelfThumbnailProvider.h"

#include "RoundedTile.h"

#include "files/UntrustedFile.h"
#include "files/UntrustedImage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QMutex>
#include <QPixmap>
#include <QStandardPaths>

#include <algorithm>
#include <memory>

namespace
{
//! The ten picture extensions known whatever the MIME database says.
const QStringList pictureExtensions{
    QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("heic"), QStringLiteral("heif"),
    QStringLiteral("gif"),  QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("webp"), QStringLiteral("bmp"),
};

class ShelfThumbnailResponse;

/*!
 * How a picture made elsewhere reaches its response: the response may be gone by then (the
 * row scrolled away), and the lock keeps it from going while a picture is posted to it.
 */
struct Delivery {
    QMutex mutex;
    ShelfThumbnailResponse *response = nullptr;

    void deliver(const QImage &image);
};

class ShelfThumbnailResponse final : public QQuickImageResponse
{
public:
    ShelfThumbnailResponse()
        : m_delivery(std::make_shared<Delivery>())
    {
        m_delivery->response = this;
    }

    ~ShelfThumbnailResponse() override
    {
        const QMutexLocker lock(&m_delivery->mutex);
        m_delivery->response = nullptr;
    }

    [[nodiscard]] std::shared_ptr<Delivery> delivery() const { return m_delivery; }

    void finish(const QImage &image)
    {
        m_image = image;
        Q_EMIT finished();
    }

    // The engine gives up on a picture (its view went, or the engine itself): nothing is posted
    // here any more, and finished() tells the engine it may delete the response, which it
    // otherwise keeps for good.
    void cancel() override
    {
        {
            const QMutexLocker lock(&m_delivery->mutex);
            m_delivery->response = nullptr;
        }
        Q_EMIT finished();
    }

    // No picture is answered as one transparent pixel, which the view takes as none: an error
    // would be logged for every entry without one.
    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image.isNull() ? ShelfThumbnailProvider::noPicture() : m_image);
    }

private:
    std::shared_ptr<Delivery> m_delivery;
    QImage m_image;
};

void Delivery::deliver(const QImage &image)
{
    const QMutexLocker lock(&mutex);
    if (!response)
        return;
    // Posted to the response's own thread; a response deleted first takes the call with it.
    ShelfThumbnailResponse *target = response;
    QMetaObject::invokeMethod(target, [target, image] { target->finish(image); }, Qt::QueuedConnection);
}

//! Scaled down (never up) until it just covers the thumbnail size.
QImage fitted(const QImage &image)
{
    const QSize size = ShelfThumbnailProvider::thumbnailSize;
    if (image.isNull() || (image.width() <= size.width() && image.height() <= size.height()))
        return image;
    const QSize covering = image.size().scaled(size, Qt::KeepAspectRatioByExpanding);
    if (covering.width() >= image.width() || covering.height() >= image.height())
        return image;
    return image.scaled(covering.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
} // namespace

QImage ShelfThumbnailProvider::noPicture()
{
    QImage none(1, 1, QImage::Format_ARGB32_Premultiplied);
    none.fill(Qt::transparent);
    return none;
}

ShelfThumbnailProvider::ShelfThumbnailProvider()
{
    m_pool.setMaxThreadCount(2);
    m_pool.setExpiryTimeout(5000);
}

ShelfThumbnailProvider::~ShelfThumbnailProvider()
{
    m_pool.waitForDone();
}

QString ShelfThumbnailProvider::imageSource(const QUrl &url)
{
    if (!url.isLocalFile() || !url.host().isEmpty())
        return {};
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return {};
    const QByteArray encoded = path.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QStringLiteral("image://%1/%2/%3")
        .arg(providerName, QString::number(info.lastModified().toMSecsSinceEpoch()), QString::fromLatin1(encoded));
}

QString ShelfThumbnailProvider::pathOf(const QString &id)
{
    const QStringList parts = id.split(QLatin1Char('/'));
    if (parts.size() < 2)
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(parts.at(1).toLatin1(),
                                                        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    const QString path = QString::fromUtf8(*decoded);
    return QDir::isAbsolutePath(path) ? path : QString();
}

std::optional<qreal> ShelfThumbnailProvider::tileCorner(const QString &id)
{
    const QStringList parts = id.split(QLatin1Char('/'));
    if (parts.size() != 4 || parts.at(2) != QLatin1String("tile"))
        return std::nullopt;
    bool ok = false;
    const qreal corner = parts.at(3).toDouble(&ok);
    return ok && corner >= 0 ? std::optional(corner) : std::nullopt;
}

QQuickImageResponse *ShelfThumbnailProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    auto *response = new ShelfThumbnailResponse;
    const QString path = pathOf(id);
    if (path.isEmpty()) {
        // Finished once the engine has connected to it.
        response->delivery()->deliver({});
        return response;
    }
    // A tile is cut to its rounded square here: the view has no mask to clip a picture with.
    const auto finish = [corner = tileCorner(id), requestedSize](QImage image) {
        if (!corner || image.isNull())
            return image;
        const int edge = std::min(image.width(), image.height());
        return roundedTile(image, requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(edge, edge), *corner);
    };
    m_pool.start([delivery = response->delivery(), path, finish] {
        Made made = make(path);
        if (!made.image.isNull() || made.iconNames.isEmpty()) {
            delivery->deliver(finish(std::move(made.image)));
            return;
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), [delivery, finish, names = std::move(made.iconNames)] {
            delivery->deliver(finish(themeIcon(names)));
        }, Qt::QueuedConnection);
    });
    return response;
}

bool ShelfThumbnailProvider::isPictureName(const QString &path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (type.isValid() && type.name().startsWith(QLatin1String("image/")))
        return true;
    return pictureExtensions.contains(QFileInfo(path).suffix().toLower());
}

QImage ShelfThumbnailProvider::cachedThumbnail(const QString &path, const QDateTime &modified)
{
    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    const QString name = QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex()) + QStringLiteral(".png");
    const QDir root(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails"));
    for (const char *size : {"x-large", "large", "normal"}) {
        const UntrustedFile::Contents contents = UntrustedFile::read(root.filePath(QLatin1String(size) + QLatin1Char('/') + name), cachedThumbnailLimit);
        if (!contents.isRead())
            continue;
        QBuffer buffer;
        buffer.setData(contents.bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        reader.setAllocationLimit(allocationLimitMegabytes);
        const QImage image = reader.read();
        // A thumbnail of another file with the same hash, or of this one before it changed, is no use.
        if (image.isNull() || image.text(QStringLiteral("Thumb::URI")) != uri)
            continue;
        bool ok = false;
        const qint64 mtime = image.text(QStringLiteral("Thumb::MTime")).toLongLong(&ok);
        if (ok && mtime == modified.toSecsSinceEpoch())
            return fitted(image);
    }
    return {};
}

ShelfThumbnailProvider::Made ShelfThumbnailProvider::make(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return {{}, {QStringLiteral("folder")}};
    // Anything but a regular file (a FIFO, socket or device) is never opened.
    if (!info.isFile())
        return {};
    if (isPictureName(path)) {
        const UntrustedFile::Contents contents = UntrustedFile::read(path, pictureFileLimit);
        if (contents.isRead()) {
            if (QImage image = UntrustedImage::decode(contents.bytes, thumbnailSize, allocationLimitMegabytes); !image.isNull())
                return {std::move(image), {}};
        }
    }
    if (QImage cached = cachedThumbnail(path, info.lastModified()); !cached.isNull())
        return {std::move(cached), {}};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    QStringList names{type.iconName(), type.genericIconName(), QStringLiteral("text-x-generic")};
    names.removeAll(QString());
    return {{}, names};
}

QImage ShelfThumbnailProvider::themeIcon(const QStringList &names)
{
    for (const QString &name : names) {
        const QIcon icon = QIcon::fromTheme(name);
        if (icon.isNull())
            continue;
        const QPixmap pixmap = icon.pixmap(thumbnailSize);
        if (!pixmap.isNull())
            return pixmap.toImage();
    }
    return {};
}
