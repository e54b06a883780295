// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

/*!
 * \brief The subset of the binary property list format ("bplist00") that clipboard payloads use.
 *
 * Values: dictionaries with string keys (QVariantMap), strings (QString; a QUrl is written as
 * its absolute string), data (QByteArray) and arrays (QVariantList, QStringList). Nothing else:
 * no numbers, dates, Booleans or shared objects.
 *
 * The writer is deterministic, so equal values give equal bytes: keys in sorted order, objects
 * numbered depth first (a dictionary, its keys, then its values), a string in ASCII when every
 * character is, else in UTF-16 big-endian, every size in the fewest bytes. The reader checks
 * every count, offset and reference against the input before it reads or allocates, so a
 * damaged list is an error, never a crash or an allocation larger than the input.
 */
namespace BinaryPropertyList
{
//! Takes written bytes piece by piece (a buffer, a MAC, a cipher).
class Sink
{
public:
    virtual ~Sink() = default;
    virtual void append(const char *data, qsizetype size) = 0;
};

/*!
 * \brief A value laid out as a binary property list, written on demand: into one array, or piece
 * by piece into a sink, so that a sealed or authenticated copy needs no plaintext copy first.
 * The layout shares the value's strings and bytes; it holds no copy of them.
 */
class Encoding
{
public:
    //! One entry of a dictionary laid out directly (see the constructor that takes entries).
    struct Entry {
        QString key;
        std::variant<QString, QByteArray, QStringList> value;
    };

    //! \throws std::invalid_argument for a value outside the subset, or a key that is not a string.
    explicit Encoding(const QVariant &root);
    /*!
     * \brief The dictionary of \a entries, laid out without a QVariant in between (for callers
     * that write one on every copy); the same bytes as the QVariantMap of the same entries.
     * \throws std::invalid_argument when the keys are not in strictly ascending order.
     */
    explicit Encoding(std::span<const Entry> entries);
    ~Encoding();
    Encoding(const Encoding &) = delete;
    Encoding &operator=(const Encoding &) = delete;

    //! The number of bytes written.
    [[nodiscard]] qsizetype size() const;
    void writeTo(Sink &sink) const;
    [[nodiscard]] QByteArray bytes() const;

private:
    struct Layout;
    std::unique_ptr<Layout> d;
};

/*!
 * \brief \a root as a binary property list.
 * \throws std::invalid_argument for a value of a type outside the subset, or a dictionary key
 * that is not a string.
 */
[[nodiscard]] QByteArray write(const QVariant &root);
/*!
 * \brief The value held by \a bytes (dictionaries as QVariantMap, arrays as QVariantList), or
 * nothing when they are not a well-formed list of the subset; \a error, when given, says why.
 */
[[nodiscard]] std::optional<QVariant> read(const QByteArray &bytes, QString *error = nullptr);
} // namespace BinaryPropertyList
