// SPDX-License-Identifier: GPL-3.0-or-later
#include "UntrustedImage.h"

#include <QBuffer>
#include <QImageReader>

QImage UntrustedImage::decode(const QByteArray &data, const QSize &covering, int allocationLimitMegabytes, qint64 maxPixels)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setAllocationLimit(allocationLimitMegabytes);
    const QSize full = reader.size();
    // Read from the header alone: a picture that claims too much is refused before any decoding,
    // since a reader that cannot scale while decoding decodes it whole first.
    if (!full.isValid() || full.isEmpty() || qint64(full.width()) * full.height() > maxPixels)
        return {};
    const bool wantsSmaller = covering.width() > 0 && covering.height() > 0
        && (full.width() > covering.width() || full.height() > covering.height());
    if (wantsSmaller) {
        const QSize scaled = full.scaled(covering, Qt::KeepAspectRatioByExpanding);
        if (scaled.width() < full.width() && scaled.height() < full.height())
            reader.setScaledSize(scaled.expandedTo(QSize(1, 1)));
    }
    return reader.read();
}
