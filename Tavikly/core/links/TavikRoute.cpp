// SPDX-License-Identifier: GPL-3.0-or-later
#include "TavikRoute.h"

#include "TavikError.h"
#include "text/Uuid.h"

#include <QStringDecoder>

namespace
{
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

//! Percent-decodes \a text; nothing when a '%' is not followed by two hex digits or the result is not UTF-8.
std::optional<QString> strictPercentDecode(const QString &text)
{
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in.at(i) != '%') {
            out.append(in.at(i));
            continue;
        }
        const int high = i + 2 < in.size() ? hexValue(in.at(i + 1)) : -1;
        const int low = i + 2 < in.size() ? hexValue(in.at(i + 2)) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        out.append(char(high * 16 + low));
        i += 2;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(out);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

// The first non-empty path segment, decoded once as a URL path is, then once more; a second
// decoding that fails leaves nothing. Segments are split before decoding, so an encoded slash
// stays inside its segment.
QString routeValue(const QUrl &url)
{
    const QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return QString();
    const auto once = strictPercentDecode(segments.first());
    if (!once)
        return QString();
    return strictPercentDecode(*once).value_or(QString());
}
} // namespace

TavikRoute TavikRoute::parse(const QUrl &url)
{
    if (url.scheme().toLower() != QLatin1String("tavikly"))
        throw TavikError::invalidURL();
    const QString host = url.host().toLower();
    if (host.isEmpty())
        throw TavikError::invalidURL();

    const QString value = routeValue(url);
    if (host == QLatin1String("workspace")) {
        if (const auto id = parseUuid(value))
            return workspace(*id);
        throw TavikError::invalidURL();
    }
    if (value.isEmpty())
        throw TavikError::invalidURL();
    if (host == QLatin1String("action"))
        return action(value);
    if (host == QLatin1String("surface"))
        return surface(value);
    if (host == QLatin1String("command"))
        return command(value);
    throw TavikError::invalidURL();
}
