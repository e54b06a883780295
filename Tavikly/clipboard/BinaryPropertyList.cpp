// SPDX-License-Identifier: GPL-3.0-or-later
#include "BinaryPropertyList.h"

#include <QUrl>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Encodes values as binary property lists and decodes such bytes again. For writing, Collector
// flattens the value into numbered objects and references, Layout works out widths and the total
// size, and writeTo() sends header, objects, offset table and trailer through Emitter to a sink.
// This order is fixed, since reference widths depend on the object count and offsets on those
// widths. For reading, Reader checks the trailer and the whole offset table before it follows a
// reference, then builds the value from the root down and keeps the first failure as its error
// text.
constexpr char magic[] = "bplist00";
constexpr qsizetype magicLength = 8;
// Six zero bytes, two one-byte widths and three eight-byte numbers: 6 + 2 + 24 = 32.
constexpr qsizetype trailerLength = 32;
// Payloads nest three deep (dictionary, array, string); the bound only keeps a damaged list
// from recursing without end.
constexpr int maximumDepth = 32;

// The high four bits give the type and the low four a count, or for an integer the power of two of
// its width. These values therefore keep their low bits clear.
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
    // 255 still takes one byte and 256 takes two. Only powers of two come back, because
    // putMarker() has to express the width as an exponent.
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFFu)
        return 4;
    return 8;
}

//! The bytes a marker takes with its count: one, or one plus an integer object.
qsizetype markerLength(quint64 count)
{
    // Has to agree with putMarker(): a count of 14 takes 1 byte, 15 takes 3 (marker, integer
    // marker, one byte) and 300 takes 4.
    return count < 15 ? 1 : 2 + widthFor(count);
}

// Long texts (a copied document) are checked and narrowed many characters at a time: one
// character a step would cost more than sealing them.
bool isAscii(QStringView text)
{
    const char16_t *characters = text.utf16();
    const qsizetype length = text.size();
    qsizetype i = 0;
    // Collects the bits of all characters by OR. A character of 0x80 or above leaves a high bit
    // set, so one comparison at the end settles the whole text; an empty text counts as ASCII.
    char16_t seen = 0;
#if defined(__SSE2__)
    const auto load = [characters](qsizetype at) {
        // An unaligned load, since nothing guarantees that the view starts on a 16-byte boundary.
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(characters + at));
    };
    __m128i vectorSeen = _mm_setzero_si128();
    // Each loop takes over where the last one stopped: of 45 characters, 32 go here, 8 in the next
    // loop and 5 in the plain loop at the end.
    for (; i + 32 <= length; i += 32)
        vectorSeen = _mm_or_si128(vectorSeen, _mm_or_si128(_mm_or_si128(load(i), load(i + 8)),
                                                           _mm_or_si128(load(i + 16), load(i + 24))));
    for (; i + 8 <= length; i += 8)
        vectorSeen = _mm_or_si128(vectorSeen, load(i));
    // The aligned store below requires this 16-byte alignment.
    alignas(16) char16_t lanes[8];
    _mm_store_si128(reinterpret_cast<__m128i *>(lanes), vectorSeen);
    for (const char16_t lane : lanes)
        seen |= lane;
#endif
    for (; i < length; ++i)
        seen |= characters[i];
    return seen < 0x80;
}

//! Writes ASCII \a text as one byte per character at \a out; returns the end.
unsigned char *narrowed(QStringView text, unsigned char *out)
{
    const char16_t *characters = text.utf16();
    const qsizetype length = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= length; i += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(characters + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(characters + i + 8));
        // Packing clamps values that do not fit a byte instead of cutting them, so the result is
        // exact only for text that passed isAscii().
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < length; ++i)
        out[i] = static_cast<unsigned char>(characters[i]);
    return out + length;
}

// One flat record serves every type: strings use text, data uses bytes, and containers use the
// reference run.
struct Object {
    unsigned char marker = 0;
    QString text;
    QByteArray bytes;
    //! A container's references: a run of Collection::references.
    qsizetype firstReference = 0;
    // For a dictionary this counts keys and values together, so it is twice the number of entries.
    qsizetype referenceCount = 0;
};

//! The objects of a value, and every container's references in one list; a clipboard
//! payload's fit in place, so laying one out allocates nothing more.
struct Collection {
    QVarLengthArray<Object, 8> objects;
    QVarLengthArray<quint64, 16> references;
};

//! Collects the objects of a value depth first: a dictionary, its keys, then its values.
class Collector
{
public:
    explicit Collector(Collection &into)
        : collected(into)
    {
    }

    Collection &collected;

    // Returns the index of the new object, which is what a container stores as its reference.
    // Equal values are not merged; each gets its own object.
    quint64 add(const QVariant &value)
    {
        switch (value.metaType().id()) {
        case QMetaType::QString:
            return addString(value.toString());
        case QMetaType::QUrl:
            return addString(value.toUrl().toString(QUrl::FullyEncoded));
        case QMetaType::QByteArray:
            return addData(value.toByteArray());
        case QMetaType::QStringList:
            return addStrings(value.toStringList());
        case QMetaType::QVariantList: {
            const QVariantList list = value.toList();
            // The container is added before its children, so the root gets index 0, as the trailer
            // states. For ["a", ["b"]] the outer array is object 0 with slots 0 and 1, "a" is 1,
            // the inner array is 2 with slot 2, and "b" is 3, giving the references 1, 2, 3.
            const auto [index, first] = addContainer(arrayMarker, list.size());
            // add() may grow and move the reference list. The assignment evaluates its right side
            // first, so the slot is looked up only after that; a slot reference taken earlier
            // could dangle.
            for (qsizetype i = 0; i < list.size(); ++i)
                collected.references[first + i] = add(list.at(i));
            return index;
        }
        case QMetaType::QVariantMap: {
            // QVariantMap iterates in sorted key order already.
            const QVariantMap map = value.toMap();
            const auto [index, first] = addContainer(dictionaryMarker, 2 * map.size());
            // Runs on through both loops: with two entries the keys fill slots 0 and 1 and the
            // values slots 2 and 3.
            qsizetype i = 0;
            for (auto entry = map.cbegin(); entry != map.cend(); ++entry, ++i)
                collected.references[first + i] = addString(entry.key());
            for (auto entry = map.cbegin(); entry != map.cend(); ++entry, ++i)
                collected.references[first + i] = add(entry.value());
            return index;
        }
        default:
            // An invalid QVariant has no type name, hence the fallback text.
            throw std::invalid_argument(std::string("A binary property list cannot hold a value of type ")
                                        + (value.metaType().name() ? value.metaType().name() : "none") + '.');
        }
    }

    quint64 addDictionary(std::span<const BinaryPropertyList::Encoding::Entry> entries)
    {
        // Strict order rules out duplicate keys as well as unsorted ones, and it is checked before
        // any object is added. Empty and single-entry lists pass.
        for (size_t i = 1; i < entries.size(); ++i) {
            if (!(entries[i - 1].key < entries[i].key))
                throw std::invalid_argument("Dictionary entries must come in strictly ascending key order.");
        }
        const qsizetype count = qsizetype(entries.size());
        const auto [index, first] = addContainer(dictionaryMarker, 2 * count);
        for (qsizetype i = 0; i < count; ++i)
            collected.references[first + i] = addString(entries[i].key);
        for (qsizetype i = 0; i < count; ++i) {
            const auto &value = entries[i].value;
            quint64 reference = 0;
            if (const auto *text = std::get_if<QString>(&value))
                reference = addString(*text);
            else if (const auto *bytes = std::get_if<QByteArray>(&value))
                reference = addData(*bytes);
            else
                reference = addStrings(std::get<QStringList>(value));
            collected.references[first + count + i] = reference;
        }
        return index;
    }

private:
    quint64 addString(const QString &text)
    {
        // One character outside ASCII turns the whole string into UTF-16, at two bytes per unit.
        // Keeping the QString shares its characters rather than copying them.
        collected.objects.push_back({isAscii(text) ? asciiMarker : utf16Marker, text, {}, 0, 0});
        return collected.objects.size() - 1;
    }

    quint64 addData(const QByteArray &bytes)
    {
        collected.objects.push_back({dataMarker, {}, bytes, 0, 0});
        return collected.objects.size() - 1;
    }

    quint64 addStrings(const QStringList &strings)
    {
        const auto [index, first] = addContainer(arrayMarker, strings.size());
        for (qsizetype i = 0; i < strings.size(); ++i)
            collected.references[first + i] = addString(strings.at(i));
        return index;
    }

    //! A container with room for \a referenceCount references, filled in as its children are added.
    std::pair<quint64, qsizetype> addContainer(unsigned char marker, qsizetype referenceCount)
    {
        // Reserving the whole run now keeps a container's references contiguous, even though
        // nested containers append their own runs while it is being filled.
        const qsizetype first = qsizetype(collected.references.size());
        collected.references.resize(collected.references.size() + referenceCount);
        collected.objects.push_back({marker, {}, {}, first, referenceCount});
        return {collected.objects.size() - 1, first};
    }
};

/*!
 * Hands bytes to a sink through a small buffer: markers, references and offsets are gathered,
 * data of some size goes straight through, and text is narrowed (or turned big-endian) a block
 * at a time, so a long text or a picture is never copied whole.
 */
class Emitter
{
public:
    explicit Emitter(BinaryPropertyList::Sink &sink)
        : m_sink(sink)
    {
    }

    void put(unsigned char byte)
    {
        if (m_used == capacity)
            flush();
        m_buffer[m_used++] = char(byte);
    }

    void putBigEndian(quint64 value, int width)
    {
        // Highest byte first: 0x0102 at width 2 gives 01, then 02.
        for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
            put((value >> shift) & 0xFF);
    }

    void putMarker(unsigned char marker, quint64 count)
    {
        // A low half of 15 means that the count follows as an integer, so only counts up to 14 fit
        // in the marker. ASCII text of 14 characters starts with 5E; 300 characters start with 5F
        // 11 01 2C.
        if (count < 15) {
            put(marker | count);
            return;
        }
        put(marker | 0x0F);
        const int width = widthFor(count);
        // The integer marker stores the exponent of its width, so 1, 2, 4 and 8 become 0 to 3;
        // Reader::count() shifts it back.
        put(intMarker | (width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3));
        putBigEndian(count, width);
    }

    void putBytes(const char *data, qsizetype size)
    {
        if (size <= capacity - m_used) {
            std::memcpy(m_buffer + m_used, data, size);
            m_used += size;
            return;
        }
        // What is already buffered has to reach the sink first, or the bytes would change order.
        // With 4000 bytes buffered, 200 more do not fit in the remaining 96, so the buffer is
        // flushed and the 200 go straight to the sink.
        flush();
        m_sink.append(data, size);
    }

    void putAscii(QStringView text)
    {
        for (qsizetype done = 0; done < text.size();) {
            if (m_used == capacity)
                flush();
            // Limited by both the free space and the remaining text. After the flush above there
            // is room, so each pass makes progress.
            const qsizetype piece = std::min(capacity - m_used, text.size() - done);
            narrowed(text.mid(done, piece), reinterpret_cast<unsigned char *>(m_buffer + m_used));
            m_used += piece;
            done += piece;
        }
    }

    void putUtf16(QStringView text)
    {
        // Goes by UTF-16 unit, so a surrogate pair is written as two units, in line with the count
        // taken from text.size().
        for (const QChar c : text) {
            put(c.unicode() >> 8);
            put(c.unicode() & 0xFF);
        }
    }

    void flush()
    {
        // The sink is not called for an empty buffer.
        if (m_used > 0)
            m_sink.append(m_buffer, m_used);
        m_used = 0;
    }

private:
    static constexpr qsizetype capacity = 4096;
    BinaryPropertyList::Sink &m_sink;
    char m_buffer[capacity];
    qsizetype m_used = 0;
};

class ArraySink final : public BinaryPropertyList::Sink
{
public:
    // Left uninitialized because the encoding fills it completely. The size has to be the one from
    // Layout::complete(), as append() relies on it for room.
    explicit ArraySink(qsizetype size)
        : bytes(size, Qt::Uninitialized)
    {
    }
    void append(const char *data, qsizetype size) override
    {
        std::memcpy(bytes.data() + m_written, data, size);
        m_written += size;
    }
    QByteArray bytes;

private:
    qsizetype m_written = 0;
};
} // namespace

struct BinaryPropertyList::Encoding::Layout {
    Collection collected;
    int referenceWidth = 1;
    int offsetWidth = 1;
    qsizetype objectsEnd = magicLength;
    qsizetype size = 0;

    // Runs once, after all objects are collected, because objectsEnd is added to in place.
    void complete()
    {
        const quint64 count = collected.objects.size();
        // The largest reference is count - 1, so 256 objects still need only one byte each. The
        // root makes count at least 1. The width must be set before the loop, as length() uses it.
        referenceWidth = widthFor(count - 1);
        for (const Object &object : collected.objects)
            objectsEnd += length(object);
        // The end of the objects is where the offset table starts and lies above every object's
        // offset, so its width fits them all.
        offsetWidth = widthFor(quint64(objectsEnd));
        // A lone string "a" takes 2 bytes after the 8-byte header, so the objects end at 10; one
        // offset byte and the trailer make 43.
        size = objectsEnd + qsizetype(count) * offsetWidth + trailerLength;
    }

    [[nodiscard]] qsizetype length(const Object &object) const
    {
        // Has to match byte for byte what writeTo() emits for each type, since both the offset
        // table and the total size are derived from it.
        switch (object.marker) {
        case dataMarker:
            return markerLength(object.bytes.size()) + object.bytes.size();
        case asciiMarker:
            return markerLength(object.text.size()) + object.text.size();
        case utf16Marker:
            return markerLength(object.text.size()) + 2 * object.text.size();
        // The marker counts entries, not references: 10 entries have 20 references but still a
        // one-byte marker, where a count of 20 would take three.
        case dictionaryMarker:
            return markerLength(object.referenceCount / 2) + object.referenceCount * referenceWidth;
        default:
            return markerLength(object.referenceCount) + object.referenceCount * referenceWidth;
        }
    }
};

BinaryPropertyList::Encoding::Encoding(const QVariant &root)
    : d(std::make_unique<Layout>())
{
    Collector collector(d->collected);
    collector.add(root);
    d->complete();
}

BinaryPropertyList::Encoding::Encoding(std::span<const Entry> entries)
    : d(std::make_unique<Layout>())
{
    Collector collector(d->collected);
    collector.addDictionary(entries);
    d->complete();
}

// Defined where Layout is complete, as the unique_ptr needs that to delete it.
BinaryPropertyList::Encoding::~Encoding() = default;

qsizetype BinaryPropertyList::Encoding::size() const
{
    return d->size;
}

void BinaryPropertyList::Encoding::writeTo(Sink &sink) const
{
    Emitter out(sink);
    out.putBytes(magic, magicLength);
    for (const Object &object : d->collected.objects) {
        switch (object.marker) {
        case dataMarker:
            out.putMarker(dataMarker, object.bytes.size());
            out.putBytes(object.bytes.constData(), object.bytes.size());
            break;
        case asciiMarker:
            out.putMarker(asciiMarker, object.text.size());
            out.putAscii(object.text);
            break;
        case utf16Marker:
            out.putMarker(utf16Marker, object.text.size());
            out.putUtf16(object.text);
            break;
        // Arrays and dictionaries differ only in the count they announce; both then list their
        // references in order.
        default:
            // A dictionary's references are its keys, then its values.
            out.putMarker(object.marker,
                          quint64(object.marker == dictionaryMarker ? object.referenceCount / 2 : object.referenceCount));
            for (qsizetype i = 0; i < object.referenceCount; ++i)
                out.putBigEndian(d->collected.references[object.firstReference + i], d->referenceWidth);
        }
    }
    // Offsets follow from the lengths, as the objects were written in order.
    quint64 offset = magicLength;
    // For ["a"] the array sits at 8 and takes 2 bytes, so the string's offset is 10.
    for (const Object &object : d->collected.objects) {
        out.putBigEndian(offset, d->offsetWidth);
        offset += d->length(object);
    }
    for (int i = 0; i < 6; ++i)
        out.put(0); // unused bytes and the sort version
    out.put(d->offsetWidth);
    out.put(d->referenceWidth);
    out.putBigEndian(d->collected.objects.size(), 8);
    out.putBigEndian(0, 8); // the root is the first object
    out.putBigEndian(quint64(d->objectsEnd), 8);
    // Emitter does not flush on destruction, so without this call the buffered tail, trailer
    // included, would be lost.
    out.flush();
}

QByteArray BinaryPropertyList::Encoding::bytes() const
{
    ArraySink sink(d->size);
    writeTo(sink);
    // A member of a local object is not moved implicitly on return; without the move the array
    // would be taken as a shared copy.
    return std::move(sink.bytes);
}

namespace
{
// Keeps a bare pointer into the given bytes, which have to outlive it.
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
        // Comes first because the header comparison and the trailer pointer both need these 40
        // bytes to exist.
        if (m_size < quint64(magicLength + trailerLength) || std::memcmp(m_data, magic, magicLength) != 0)
            return fail(QStringLiteral("not a binary property list"));
        const unsigned char *trailer = m_data + m_size - trailerLength;
        m_offsetWidth = trailer[6];
        m_referenceWidth = trailer[7];
        m_count = bigEndian(trailer + 8, 8);
        const quint64 top = bigEndian(trailer + 16, 8);
        m_tableOffset = bigEndian(trailer + 24, 8);
        const quint64 tableSpace = m_size - trailerLength;
        // Must precede the next check, which divides by the offset width; a width above 8 would
        // also not fit the 64-bit result.
        if (m_offsetWidth < 1 || m_offsetWidth > 8 || m_referenceWidth < 1 || m_referenceWidth > 8)
            return fail(QStringLiteral("the trailer's sizes are out of range"));
        // The table offset is checked before it is subtracted, so the difference cannot wrap, and
        // dividing avoids an overflow in count times width. In a 43-byte list with its table at
        // 10, (11 - 10) / 1 allows one object. This also bounds the allocations below by the
        // input's size.
        if (m_tableOffset < quint64(magicLength) || m_tableOffset > tableSpace || m_count == 0
            || m_count > (tableSpace - m_tableOffset) / m_offsetWidth || top >= m_count)
            return fail(QStringLiteral("the trailer's counts or offsets are out of range"));

        m_offsets.resize(m_count);
        for (quint64 i = 0; i < m_count; ++i) {
            const quint64 offset = bigEndian(m_data + m_tableOffset + i * m_offsetWidth, m_offsetWidth);
            // With every offset checked here, object() can read a marker byte without a check of
            // its own.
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
        // Keeps the first reason, which is the most specific one; callers further up just pass the
        // empty result on.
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
        // The position is tested before the byte there is read. Exponents up to 3 allow widths of
        // 1, 2, 4 and 8 bytes.
        if (position >= m_tableOffset || (m_data[position] & 0xF0) != intMarker || (m_data[position] & 0x0F) > 3)
            return fail(QStringLiteral("a length is not a valid integer"));
        const int width = 1 << (m_data[position] & 0x0F);
        ++position;
        if (quint64(width) > m_tableOffset - position)
            return fail(QStringLiteral("a length runs past the object area"));
        const quint64 value = bigEndian(m_data + position, width);
        position += width;
        // Eight-byte integers are signed, so a set top bit means a negative length.
        if (width == 8 && (value >> 63))
            return fail(QStringLiteral("a length is negative"));
        return value;
    }

    std::optional<QVariant> object(quint64 index, int depth)
    {
        if (index >= m_count)
            return fail(QStringLiteral("a reference points past the last object"));
        // An object referenced several times is decoded once and then served from here, which
        // keeps heavily shared lists from being expanded again and again.
        if (m_states[index] == State::read)
            return m_values[index];
        // Still being read means that the reference leads back to an enclosing container, such as
        // an array that lists its own index.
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
        // Cannot wrap: the offset lies before the table, and count() never moves the position past
        // it.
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
            // Once all bytes are known to be below 0x80, decoding as Latin-1 gives the same text
            // as ASCII.
            for (quint64 i = 0; i < *n; ++i) {
                if (m_data[position + i] >= 0x80)
                    return fail(QStringLiteral("an ASCII string holds a byte above 127"));
            }
            value = QString::fromLatin1(text, qsizetype(*n));
            break;
        }
        case utf16Marker: {
            // Halving the room, rather than doubling the count, avoids overflow for huge counts.
            if (*n > room / 2)
                return fail(QStringLiteral("a string runs past the object area"));
            QString text(qsizetype(*n), Qt::Uninitialized);
            for (quint64 i = 0; i < *n; ++i)
                text[qsizetype(i)] = QChar(char16_t(bigEndian(m_data + position + 2 * i, 2)));
            value = text;
            break;
        }
        case arrayMarker: {
            // Checked before reserve(), so a false count cannot ask for more elements than the
            // input has references.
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
            // The values' references follow all the keys': with two entries and one-byte
            // references, keys are at 0 and 1 and values at 2 and 3.
            const unsigned char *values = m_data + position + *n * m_referenceWidth;
            for (quint64 i = 0; i < *n; ++i) {
                const std::optional<QVariant> key =
                    object(bigEndian(m_data + position + i * m_referenceWidth, m_referenceWidth), depth + 1);
                if (!key)
                    return std::nullopt;
                if (key->metaType().id() != QMetaType::QString)
                    return fail(QStringLiteral("a dictionary key is not a string"));
                // Inserting into the map would silently replace the earlier value, so a repeated
                // key is refused first.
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
        // The value is stored before the state changes, since State::read promises that it can be
        // used.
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
    // Throws std::invalid_argument when the value contains an unsupported type.
    return Encoding(root).bytes();
}

std::optional<QVariant> BinaryPropertyList::read(const QByteArray &bytes, QString *error)
{
    Reader reader(bytes);
    std::optional<QVariant> value = reader.read();
    // The error text is set only on failure, so after a success it keeps whatever the caller had
    // in it.
    if (!value && error)
        *error = reader.error;
    return value;
}
