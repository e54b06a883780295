// SPDX-License-Identifier: GPL-3.0-or-later
#include "NowPlayingArtwork.h"

#include "files/UntrustedFile.h"
#include "files/UntrustedImage.h"

#include <QBuffer>
#include <QImage>
#include <QUrl>

std::optional<QString> NowPlayingArtwork::localPath(const QString &url)
{
    // An address longer than any path the system allows names no file we would read.
    if (url.size() > 8192)
        return std::nullopt;
    QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("file"))
        return std::nullopt;
    const QString host = parsed.host();
    if (!host.isEmpty() && host != QLatin1String("localhost"))
        return std::nullopt;
    // "localhost" is this machine; left in, toLocalFile() would make a network path of it.
    parsed.setHost(QString());
    const QString path = parsed.toLocalFile();
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return path;
}

NowPlayingArtwork::Result NowPlayingArtwork::read(const QString &url)
{
    const std::optional<QString> path = localPath(url);
    if (!path)
        return {};
    const UntrustedFile::Contents contents = UntrustedFile::read(*path, maxFileBytes);
    if (!contents.isRead())
        return {std::nullopt, contents.reason.isEmpty() ? QStringLiteral("the cover file cannot be read") : contents.reason};
    QImage image = UntrustedImage::decode(contents.bytes, QSize(coverSide, coverSide), allocationLimitMegabytes, maxCoverPixels);
    if (image.isNull())
        return {std::nullopt, QStringLiteral("the cover is not a picture that can be decoded within bounds")};
    // decode() scales only until the picture covers the square; a long strip still needs fitting in.
    if (image.width() > coverSide || image.height() > coverSide)
        image = image.scaled(coverSide, coverSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {std::nullopt, QStringLiteral("the cover cannot be encoded")};
    return {png, {}};
}
