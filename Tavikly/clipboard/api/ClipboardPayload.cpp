// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardPayload.h"

#include <QLocale>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace
{
constexpr int previewCharacterLimit = 240;

//! The first \a limit user-perceived characters of \a text, never cutting one in two.
QString firstCharacters(const QString &text, int limit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype position = 0;
    while (count < limit) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        position = next;
        ++count;
    }
    return text.left(position);
}

/*!
 * firstCharacters() of \a text trimmed, looking only at as much of a long text as holds them:
 * finding boundaries costs as much as the text it is given, and a copy may be a hundred megabytes.
 * A boundary before the end of a window of the text is one of the whole text too (the rules look
 * back, and at one character ahead), so the window's answer is the text's.
 */
QString leadingCharacters(const QString &text, int limit)
{
    // Trimmed as QString::trimmed() trims, without copying the text.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start).isSpace())
        ++start;
    while (end > start && text.at(end - 1).isSpace())
        --end;
    const QStringView trimmed = QStringView(text).sliced(start, end - start);
    // A character is a few code units in most text; the window grows for one that is longer.
    for (qsizetype window = qsizetype(limit) * 8; window < trimmed.size(); window *= 2) {
        const QString head = trimmed.first(window).toString();
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head);
        int count = 0;
        qsizetype position = 0;
        for (qsizetype next = finder.toNextBoundary(); count < limit && next > 0 && next < window; next = finder.toNextBoundary()) {
            position = next;
            ++count;
        }
        if (count == limit)
            return head.left(position);
    }
    return firstCharacters(trimmed.toString(), limit);
}

//! The last path component as a file manager names it: "b.txt" for ".../a/b.txt", "a" for ".../a/".
QString lastPathComponent(const QUrl &url)
{
    QString path = url.path(QUrl::FullyDecoded);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path == QLatin1String("/"))
        return path;
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

const QString kindKey = QStringLiteral("kind");
const QString plainTextKey = QStringLiteral("plainText");
const QString dataKey = QStringLiteral("data");
const QString urlsKey = QStringLiteral("urls");
} // namespace

QString ClipboardPayload::preview() const
{
    switch (kind) {
    case ClipboardKind::text:
    case ClipboardKind::richText:
        if (!plainText)
            return QStringLiteral("Empty text");
        return leadingCharacters(*plainText, previewCharacterLimit);
    case ClipboardKind::url:
        if (!urls.isEmpty())
            return urls.first().toString(QUrl::FullyEncoded);
        if (plainText)
            return *plainText;
        return QStringLiteral("Link");
    case ClipboardKind::image:
        return QStringLiteral("Image · ") + formattedByteCount(data ? data->size() : 0);
    case ClipboardKind::files: {
        QStringList names;
        for (const QUrl &url : urls)
            names.append(lastPathComponent(url));
        return names.join(QStringLiteral(", "));
    }
    }
    return QString();
}

QVariantMap ClipboardPayload::encode() const
{
    QVariantMap values;
    values.insert(kindKey, rawValue(kind));
    if (plainText)
        values.insert(plainTextKey, *plainText);
    if (data)
        values.insert(dataKey, *data);
    QStringList texts;
    for (const QUrl &url : urls)
        texts.append(url.toString(QUrl::FullyEncoded));
    values.insert(urlsKey, texts);
    return values;
}

std::optional<ClipboardPayload> ClipboardPayload::decode(const QVariantMap &values, QString *error)
{
    ClipboardPayload payload;
    const QVariant kindValue = values.value(kindKey);
    if (kindValue.metaType().id() != QMetaType::QString) {
        fail(error, QStringLiteral("the payload has no kind"));
        return std::nullopt;
    }
    const std::optional<ClipboardKind> kind = fromRawValue<ClipboardKind>(kindValue.toString());
    if (!kind) {
        fail(error, QStringLiteral("the payload's kind \"%1\" is unknown").arg(kindValue.toString()));
        return std::nullopt;
    }
    payload.kind = *kind;

    if (values.contains(plainTextKey)) {
        const QVariant text = values.value(plainTextKey);
        if (text.metaType().id() != QMetaType::QString) {
            fail(error, QStringLiteral("the payload's text is not a string"));
            return std::nullopt;
        }
        payload.plainText = text.toString();
    }
    if (values.contains(dataKey)) {
        const QVariant bytes = values.value(dataKey);
        if (bytes.metaType().id() != QMetaType::QByteArray) {
            fail(error, QStringLiteral("the payload's data are not bytes"));
            return std::nullopt;
        }
        payload.data = bytes.toByteArray();
    }

    if (!values.contains(urlsKey)) {
        fail(error, QStringLiteral("the payload has no URL list"));
        return std::nullopt;
    }
    const QVariant urls = values.value(urlsKey);
    const int type = urls.metaType().id();
    if (type != QMetaType::QStringList && type != QMetaType::QVariantList) {
        fail(error, QStringLiteral("the payload's URL list is not a list"));
        return std::nullopt;
    }
    for (const QVariant &entry : urls.toList()) {
        const QUrl url(entry.toString(), QUrl::StrictMode);
        if (entry.metaType().id() != QMetaType::QString || !url.isValid() || url.isEmpty()) {
            fail(error, QStringLiteral("the payload holds a URL that cannot be read"));
            return std::nullopt;
        }
        payload.urls.append(url);
    }
    return payload;
}

QString formattedByteCount(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}
