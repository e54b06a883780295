// SPDX-License-Identifier: GPL-3.0-or-later
#include "BinaryPropertyList.h"

#include <QUrl>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr char magic[] = "bplist00";
constexpr qsizetype magicLength = 8;
constexpr qsizetype trailerLength = 32;
// Payloads nest three deep (dictionary, array, string); the bound only keeps a damaged list
// from recursing without end.
constexpr int maximumDepth = 32;

enum Marker : unsigned char {
    intMarker = 0x10,
    dataMarker = 0x40,
    asciiMarker = 0x50,
    utf16Marker = 0x60,
    arrayMarker = 0xA0,
    dictionaryMarker = 0xD0,
};

//! The fewest of 1, 2, 4 or 8 bytes that hold \a value.
int widthFor(quint64 value)
{
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFFu)
        return 4;
    return 8;
}

void appendBigEndian(QByteArray &out, quint64 value, int width)
{
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

void appendMarker(QByteArray &out, unsigned char marker, quint64 count)
{
    if (count < 15) {
        out.append(char(marker | count));
        return;
    }
    out.append(char(marker | 0x0F));
    const int width = widthFor(count);
    const int exponent = width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
    out.append(char(intMarker | exponent));
    appendBigEndian(out, count, width);
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

class Writer
{
public:
    QByteArray write(const QVariant &root)
    {
        add(root);
        const quint64 count = m_objects.size();
        const int referenceWidth = widthFor(count - 1);

        QByteArray out(magic, magicLength);
        std::vector<quint64> offsets;
        offsets.reserve(m_objects.size());
        for (const Object &object : m_objects) {
            offsets.push_back(quint64(out.size()));
            switch (object.marker) {
            case dataMarker:
                appendMarker(out, dataMarker, quint64(object.bytes.size()));
                out.append(object.bytes);
                break;
            case asciiMarker:
                appendMarker(out, asciiMarker, quint64(object.text.size()));
                out.append(object.text.toLatin1());
                break;
            case utf16Marker:
                appendMarker(out, utf16Marker, quint64(object.text.size()));
                for (const QChar c : object.text)
                    appendBigEndian(out, c.unicode(), 2);
                break;
            default: {
                // A dictionary's references are its keys, then its values.
                const quint64 entries = object.marker == dictionaryMarker ? object.references.size() / 2
                                                                          : object.references.size();
                appendMarker(out, object.marker, entries);
                for (const quint64 reference : object.references)
                    appendBigEndian(out, reference, referenceWidth);
            }
            }
        }

        const quint64 tableOffset = quint64(out.size());
        const int offsetWidth = widthFor(offsets.back());
        for (const quint64 offset : offsets)
            appendBigEndian(out, offset, offsetWidth);
        out.append(QByteArray(6, '\0')); // unused bytes and the sort version
        out.append(char(offsetWidth));
        out.append(char(referenceWidth));
        appendBigEndian(out, count, 8);
        appendBigEndian(out, 0, 8); // the root is the first object
        appendBigEndian(out, tableOffset, 8);
        return out;
    }

private:
    struct Object {
        unsigned char marker = 0;
        QString text;
        QByteArray bytes;
        std::vector<quint64> references;
    };

    quint64 addString(const QString &text)
    {
        m_objects.push_back({isAscii(text) ? asciiMarker : utf16Marker, text, {}, {}});
        return m_objects.size() - 1;
    }

    quint64 add(const QVariant &value)
    {
        switch (value.metaType().id()) {
        case QMetaType::QString:
            return addString(value.toString());
        case QMetaType::QUrl:
            return addString(value.toUrl().toString(QUrl::FullyEncoded));
        case QMetaType::QByteArray:
            m_objects.push_back({dataMarker, {}, value.toByteArray(), {}});
            return m_objects.size() - 1;
        case QMetaType::QStringList:
        case QMetaType::QVariantList: {
            const quint64 index = reserve(arrayMarker);
            std::vector<quint64> references;
            for (const QVariant &element : value.toList())
                references.push_back(add(element));
            m_objects[index].references = std::move(references);
            return index;
        }
        case QMetaType::QVariantMap: {
            // QVariantMap iterates in sorted key order already.
            const QVariantMap map = value.toMap();
            const quint64 index = reserve(dictionaryMarker);
            std::vector<quint64> references;
            for (auto entry = map.cbegin(); entry != map.cend(); ++entry)
                references.push_back(addString(entry.key()));
            for (auto entry = map.cbegin(); entry != map.cend(); ++entry)
                references.push_back(add(entry.value()));
            m_objects[index].references = std::move(references);
            return index;
        }
        default:
            throw std::invalid_argument(std::string("A binary property list cannot hold a value of type ")
                                        + (value.metaType().name() ? value.metaType().name() : "none") + '.');
        }
    }

    quint64 reserve(unsigned char marker)
    {
        m_objects.push_back({marker, {}, {}, {}});
        return m_objects.size() - 1;
    }

    std::vector<Object> m_objects;
};

class Reader
{
public:
    explicit Reader(const QByteArray &bytes)
        : m_data(reinterpret_cast<const unsigned char *>(bytes.constData()))
        , m_size(quint64(bytes.size()))
    {
    }

    std::optional<QVariant> read()
    {
        if (m_size < quint64(magicLength + trailerLength) || std::memcmp(m_data, magic, magicLength) != 0)
            return fail(QStringLiteral("not a binary property list"));
        const unsigned char *trailer = m_data + m_size - trailerLength;
        m_offsetWidth = trailer[6];
        m_referenceWidth = trailer[7];
        m_count = bigEndian(trailer + 8, 8);
        const quint64 top = bigEndian(trailer + 16, 8);
        m_tableOffset = bigEndian(trailer + 24, 8);
        const quint64 tableSpace = m_size - trailerLength;
        if (m_offsetWidth < 1 || m_offsetWidth > 8 || m_referenceWidth < 1 || m_referenceWidth > 8)
            return fail(QStringLiteral("the trailer's sizes are out of range"));
        if (m_tableOffset < quint64(magicLength) || m_tableOffset > tableSpace || m_count == 0
            || m_count > (tableSpace - m_tableOffset) / m_offsetWidth || top >= m_count)
            return fail(QStringLiteral("the trailer's counts or offsets are out of range"));

        m_offsets.resize(m_count);
        for (quint64 i = 0; i < m_count; ++i) {
            const quint64 offset = bigEndian(m_data + m_tableOffset + i * m_offsetWidth, m_offsetWidth);
            if (offset < quint64(magicLength) || offset >= m_tableOffset)
                return fail(QStringLiteral("object %1 lies outside the object area").arg(i));
            m_offsets[i] = offset;
        }
        m_values.resize(m_count);
        m_states.assign(m_count, State::unread);
        return object(top, 0);
    }

    QString error;

private:
    enum class State : unsigned char { unread, reading, read };

    std::nullopt_t fail(const QString &why)
    {
        if (error.isEmpty())
            error = why;
        return std::nullopt;
    }

    static quint64 bigEndian(const unsigned char *p, int width)
    {
        quint64 value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 8) | p[i];
        return value;
    }

    //! Reads the count that follows a marker; \a position moves past it.
    std::optional<quint64> count(unsigned char marker, quint64 &position)
    {
        const quint64 info = marker & 0x0F;
        if (info < 15)
            return info;
        if (position >= m_tableOffset || (m_data[position] & 0xF0) != intMarker || (m_data[position] & 0x0F) > 3)
            return fail(QStringLiteral("a length is not a valid integer"));
        const int width = 1 << (m_data[position] & 0x0F);
        ++position;
        if (quint64(width) > m_tableOffset - position)
            return fail(QStringLiteral("a length runs past the object area"));
        const quint64 value = bigEndian(m_data + position, width);
        position += width;
        if (width == 8 && (value >> 63))
            return fail(QStringLiteral("a length is negative"));
        return value;
    }

    std::optional<QVariant> object(quint64 index, int depth)
    {
        if (index >= m_count)
            return fail(QStringLiteral("a reference points past the last object"));
        if (m_states[index] == State::read)
            return m_values[index];
        if (m_states[index] == State::reading)
            return fail(QStringLiteral("an object contains itself"));
        if (depth > maximumDepth)
            return fail(QStringLiteral("objects nest too deeply"));
        m_states[index] = State::reading;

        quint64 position = m_offsets[index];
        const unsigned char marker = m_data[position++];
        const std::optional<quint64> n = count(marker, position);
        if (!n)
            return std::nullopt;
        const quint64 room = m_tableOffset - position;
        std::optional<QVariant> value;
        switch (marker & 0xF0) {
        case dataMarker:
            if (*n > room)
                return fail(QStringLiteral("data run past the object area"));
            value = QByteArray(reinterpret_cast<const char *>(m_data + position), qsizetype(*n));
            break;
        case asciiMarker: {
            if (*n > room)
                return fail(QStringLiteral("a string runs past the object area"));
            const char *text = reinterpret_cast<const char *>(m_data + position);
            for (quint64 i = 0; i < *n; ++i) {
                if (m_data[position + i] >= 0x80)
                    return fail(QStringLiteral("an ASCII string holds a byte above 127"));
            }
            value = QString::fromLatin1(text, qsizetype(*n));
            break;
        }
        case utf16Marker: {
            if (*n > room / 2)
                return fail(QStringLiteral("a string runs past the object area"));
            QString text(qsizetype(*n), Qt::Uninitialized);
            for (quint64 i = 0; i < *n; ++i)
                text[qsizetype(i)] = QChar(char16_t(bigEndian(m_data + position + 2 * i, 2)));
            value = text;
            break;
        }
        case arrayMarker: {
            if (*n > room / m_referenceWidth)
                return fail(QStringLiteral("an array runs past the object area"));
            QVariantList list;
            list.reserve(qsizetype(*n));
            for (quint64 i = 0; i < *n; ++i) {
                const std::optional<QVariant> element =
                    object(bigEndian(m_data + position + i * m_referenceWidth, m_referenceWidth), depth + 1);
                if (!element)
                    return std::nullopt;
                list.append(*element);
            }
            value = list;
            break;
        }
        case dictionaryMarker: {
            if (*n > room / m_referenceWidth / 2)
                return fail(QStringLiteral("a dictionary runs past the object area"));
            QVariantMap map;
            const unsigned char *values = m_data + position + *n * m_referenceWidth;
            for (quint64 i = 0; i < *n; ++i) {
                const std::optional<QVariant> key =
                    object(bigEndian(m_data + position + i * m_referenceWidth, m_referenceWidth), depth + 1);
                if (!key)
                    return std::nullopt;
                if (key->metaType().id() != QMetaType::QString)
                    return fail(QStringLiteral("a dictionary key is not a string"));
                if (map.contains(key->toString()))
                    return fail(QStringLiteral("a dictionary holds a key twice"));
                const std::optional<QVariant> entry =
                    object(bigEndian(values + i * m_referenceWidth, m_referenceWidth), depth + 1);
                if (!entry)
                    return std::nullopt;
                map.insert(key->toString(), *entry);
            }
            value = map;
            break;
        }
        default:
            return fail(QStringLiteral("object %1 has a type outside the subset (marker 0x%2)")
                            .arg(index)
                            .arg(marker, 2, 16, QLatin1Char('0')));
        }
        m_values[index] = *value;
        m_states[index] = State::read;
        return value;
    }

    const unsigned char *m_data;
    quint64 m_size;
    int m_offsetWidth = 0;
    int m_referenceWidth = 0;
    quint64 m_count = 0;
    quint64 m_tableOffset = 0;
    std::vector<quint64> m_offsets;
    std::vector<QVariant> m_values;
    std::vector<State> m_states;
};
} // namespace

QByteArray BinaryPropertyList::write(const QVariant &root)
{
    return Writer().write(root);
}

std::optional<QVariant> BinaryPropertyList::read(const QByteArray &bytes, QString *error)
{
    Reader reader(bytes);
    std::optional<QVariant> value = reader.read();
    if (!value && error)
        *error = reader.error;
    return value;
}
