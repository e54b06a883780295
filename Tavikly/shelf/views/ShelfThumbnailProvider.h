// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QImage>
#include <QQuickAsyncImageProvider>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>

#include <optional>

/*!
 * \brief The small pictures of shelf entries for QML: "image://shelf-thumbnail/<modified>/<path>",
 * and "…/<path>/tile/<r>" for the picture filling the requested size, cut to a rounded square
 * whose corner radius is r times its edge.
 *
 * The path (base64url of its UTF-8 bytes) and the file's modification time in milliseconds make
 * the id, so a file changed since its picture was made loads again while an unchanged one comes
 * from the image cache. Made on a pool of its own, in this order, at most 320 × 320 pixels:
 * - a picture file (its MIME type an image, or one of the usual picture extensions in any case)
 *   decoded under the allocation limit;
 * - the desktop's thumbnail cache, when its entry names this file and its modification time;
 * - the icon theme's icon for the file's type ("folder" for a folder), looked up on the main
 *   thread, as the icon theme is not made for other threads.
 * Only regular files and folders are read: a FIFO, socket or device at the path gives no picture
 * at once, without being opened. No picture at all is answered as noPicture(), one transparent
 * pixel, and leaves the view with its kind's symbol.
 */
class ShelfThumbnailProvider final : public QQuickAsyncImageProvider
{
public:
    static inline const QString providerName = QStringLiteral("shelf-thumbnail");
    //! The size pictures are made at, whatever size they are drawn at.
    static constexpr QSize thumbnailSize{320, 320};
    //! The most a decoded picture may take, in megabytes.
    static constexpr int allocationLimitMegabytes = 256;
    //! The largest picture file read.
    static constexpr qint64 pictureFileLimit = 64 * 1024 * 1024;
    //! The largest thumbnail cache entry read.
    static constexpr qint64 cachedThumbnailLimit = 8 * 1024 * 1024;

    ShelfThumbnailProvider();
    ~ShelfThumbnailProvider() override;

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    //! What stands for no picture: one transparent pixel.
    [[nodiscard]] static QImage noPicture();
    //! The image source for the entry at \a url, a local file URL; empty when there is none to show.
    [[nodiscard]] static QString imageSource(const QUrl &url);
    //! The path an id names; empty when it names none.
    [[nodiscard]] static QString pathOf(const QString &id);
    //! The corner (a fraction of the edge) of the tile an id asks for; none for the plain picture.
    [[nodiscard]] static std::optional<qreal> tileCorner(const QString &id);

    //! What the pool makes of the file at \a path: a picture, or the icon names to try on the main thread.
    struct Made {
        QImage image;
        QStringList iconNames;
    };
    [[nodiscard]] static Made make(const QString &path);
    //! The first of \a names the icon theme has, as a picture; main thread only.
    [[nodiscard]] static QImage themeIcon(const QStringList &names);
    //! Whether the file at \a path is a picture by its name.
    [[nodiscard]] static bool isPictureName(const QString &path);
    //! The desktop's cached thumbnail of \a path, if one names it and its modification time \a modified.
    [[nodiscard]] static QImage cachedThumbnail(const QString &path, const QDateTime &modified);

private:
    QThreadPool m_pool;
};
