// SPDX-License-Identifier: GPL-3.0-or-later
#include "WordmarkOutline.h"

#include <QDataStream>
#include <QFile>
#include <QFontMetricsF>
#include <QLoggingCategory>

#include <map>
#include <mutex>

namespace
{
Q_LOGGING_CATEGORY(lcWordmark, "tavikly.design.wordmark", QtInfoMsg)

const QString bundlePath = QStringLiteral(":/wordmark/outlines");
constexpr quint32 bundleMagic = 0x54574d4b; // "TWMK"
constexpr quint8 bundleVersion = 1;
constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_0;

// The tracking of each part, in ems.
constexpr qreal tracking[2] = {-0.075, -0.06};
} // namespace

QString WordmarkOutline::text(int part)
{
    return part == 0 ? QStringLiteral("Tavik") : QStringLiteral("ly");
}

QFont WordmarkOutline::font(int part, int pixelSize)
{
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(pixelSize);
    font.setWeight(part == 0 ? QFont::DemiBold : QFont::Medium);
    font.setItalic(part == 1);
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking[part] * pixelSize);
    return font;
}

WordmarkOutline::Parts WordmarkOutline::measure(int pixelSize)
{
    Parts parts;
    for (int i = 0; i < 2; ++i) {
        const QFont font = WordmarkOutline::font(i, pixelSize);
        const QFontMetricsF metrics(font);
        parts[i].path.addText(QPointF(), font, text(i));
        parts[i].advance = metrics.horizontalAdvance(text(i));
        parts[i].ascent = metrics.ascent();
        parts[i].descent = metrics.descent();
    }
    return parts;
}

QByteArray WordmarkOutline::write(std::span<const int> pixelSizes)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream.setVersion(streamVersion);
    stream << bundleMagic << bundleVersion << quint32(pixelSizes.size());
    for (const int pixelSize : pixelSizes) {
        stream << qint32(pixelSize);
        for (const Part &part : measure(pixelSize))
            stream << part.path << part.advance << part.ascent << part.descent;
    }
    return data;
}

std::optional<WordmarkOutline::Parts> WordmarkOutline::read(const QByteArray &data, int pixelSize)
{
    QDataStream stream(data);
    stream.setVersion(streamVersion);
    quint32 magic = 0;
    quint8 version = 0;
    quint32 count = 0;
    stream >> magic >> version >> count;
    if (stream.status() != QDataStream::Ok || magic != bundleMagic || version != bundleVersion)
        return std::nullopt;
    for (quint32 i = 0; i < count; ++i) {
        qint32 size = 0;
        Parts parts;
        stream >> size;
        for (Part &part : parts)
            stream >> part.path >> part.advance >> part.ascent >> part.descent;
        if (stream.status() != QDataStream::Ok)
            return std::nullopt;
        if (size == pixelSize)
            return parts;
    }
    return std::nullopt;
}

const WordmarkOutline::Parts &WordmarkOutline::parts(int pixelSize)
{
    // Read once per size, on the thread that paints first; the map's entries never move.
    static std::mutex mutex;
    static std::map<int, Parts> known;
    const std::lock_guard lock(mutex);
    if (const auto found = known.find(pixelSize); found != known.end())
        return found->second;
    QFile bundle(bundlePath);
    std::optional<Parts> parts;
    if (bundle.open(QIODevice::ReadOnly))
        parts = read(bundle.readAll(), pixelSize);
    if (!parts) {
        qCWarning(lcWordmark) << "The wordmark at" << pixelSize << "px is not bundled; it is measured from its fonts.";
        parts = measure(pixelSize);
    }
    return known.emplace(pixelSize, std::move(*parts)).first->second;
}
