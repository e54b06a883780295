// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ShelfItemAvailability.h"
#include "ShelfItemKind.h"

#include <QByteArray>
#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <optional>

struct ShelfItemReading;

/*!
 * \brief One entry of the file shelf; identified by id, equal over all nine fields.
 *
 * The shelf keeps its entries as one JSON array of these objects in the user defaults, so the
 * JSON form is a stored format: the keys are the field names, createdAt is seconds since
 * 2001-01-01 00:00:00 UTC, the id is upper-case UUID text, and bookmarkData (Base64) and
 * pinOrder are left out when absent. createdAt keeps milliseconds, which is what a stored
 * value reads back to.
 */
struct ShelfItem {
    Q_GADGET
    Q_PROPERTY(QString id READ idText CONSTANT)
    Q_PROPERTY(QString kind READ kindText CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString value MEMBER value CONSTANT)
    Q_PROPERTY(bool isPinned MEMBER isPinned CONSTANT)
    Q_PROPERTY(QDateTime createdAt MEMBER createdAt CONSTANT)
    Q_PROPERTY(QString availability READ availabilityText CONSTANT)
    Q_PROPERTY(QVariant pinOrder READ pinOrderValue CONSTANT)

public:
    QUuid id;
    ShelfItemKind kind = ShelfItemKind::file;
    //! The text shown for the entry; for a clipboard entry, the clipboard preview.
    QString title;
    //! The standardised path of a file or folder, or a clipboard item's id.
    QString value;
    bool isPinned = false;
    //! UTC.
    QDateTime createdAt;
    //! Access grant of the file or folder, kept byte for byte as it was stored.
    std::optional<QByteArray> bookmarkData;
    ShelfItemAvailability availability = ShelfItemAvailability::available;
    //! Rank among pinned entries; absent counts as 0.
    std::optional<qint64> pinOrder;

    bool operator==(const ShelfItem &) const = default;

    [[nodiscard]] QString idText() const;
    [[nodiscard]] QString kindText() const { return rawValue(kind); }
    [[nodiscard]] QString availabilityText() const { return rawValue(availability); }
    [[nodiscard]] QVariant pinOrderValue() const { return pinOrder ? QVariant(*pinOrder) : QVariant(); }

    [[nodiscard]] QJsonObject toJson() const;
    /*!
     * \brief Reads one stored element.
     *
     * id, kind, title and value are required; isPinned (false), createdAt (\a now),
     * bookmarkData (none), availability (available) and pinOrder (none) take their default
     * when missing or null. A wrong type, a kind or availability that is not exactly a raw
     * value, or a number out of range refuses the element, with the reason.
     */
    [[nodiscard]] static ShelfItemReading fromJson(const QJsonValue &json, const QDateTime &now);

    /*!
     * \brief The stored text of a whole shelf: a compact JSON array with every forward slash
     * written as "\/"; nothing when a text cannot be written as JSON (broken UTF-16).
     */
    [[nodiscard]] static std::optional<QByteArray> encodeList(const QList<ShelfItem> &items);
    /*!
     * \brief Reads a stored shelf element by element, so one bad element costs only itself;
     * nothing when \a json is not a JSON array at all.
     */
    [[nodiscard]] static std::optional<QList<ShelfItemReading>> decodeList(const QByteArray &json, const QDateTime &now);
};

Q_DECLARE_METATYPE(ShelfItem)

//! What reading one stored element gave: the item, or the reason it was refused.
struct ShelfItemReading {
    std::optional<ShelfItem> item;
    //! Empty when the element was read.
    QString refusal;

    bool operator==(const ShelfItemReading &) const = default;
};

inline size_t qHash(const ShelfItem &item, size_t seed = 0) noexcept
{
    return qHashMulti(seed, item.id, item.kind, item.title, item.value, item.isPinned, item.createdAt, item.bookmarkData.has_value(),
                      item.bookmarkData.value_or(QByteArray()), item.availability, item.pinOrder.has_value(), item.pinOrder.value_or(0));
}
