// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVersionNumber>

#include <optional>

/*!
 * \brief The kinds of value a stored attribute holds, and how each travels in a QVariant.
 *
 * uuid: QUuid (TEXT, canonical upper-case form); string: QString (TEXT); date: QDateTime
 * (REAL, seconds since 1970 UTC, millisecond precision); boolean: bool (INTEGER 0/1);
 * integer64: qint64 (INTEGER); real: double (REAL); bytes: QByteArray (BLOB).
 * An optional attribute that is absent is an invalid QVariant (SQL NULL).
 */
enum class AttributeType { uuid, string, date, boolean, integer64, real, bytes };

struct AttributeDescription {
    QString name; //!< the name the record type uses ("createdAt")
    QString column; //!< the SQL column ("created_at"): fixed in code, never from outside
    AttributeType type = AttributeType::string;
    bool isOptional = false;
};

/*!
 * \brief One stored entity: its table and attributes.
 *
 * The first attribute is the entity's unique identity and its table's primary key. Only
 * the attributes listed in sortableAttributes may order a fetch.
 */
struct EntityDescription {
    QString name; //!< "ClipboardRecord"
    QString table; //!< "clipboard_record"
    QList<AttributeDescription> attributes;
    QStringList sortableAttributes;

    [[nodiscard]] int indexOf(const QString &attributeName) const
    {
        for (int i = 0; i < attributes.size(); ++i) {
            if (attributes.at(i).name == attributeName)
                return i;
        }
        return -1;
    }
};

//! The whole stored model: the entities in schema order, with the schema's version.
struct SchemaDescription {
    QVersionNumber version;
    QList<const EntityDescription *> entities;
};

enum class SortOrder { forward, reverse };

/*!
 * \brief How a fetch orders its results: one sortable attribute and a direction.
 *
 * Equal values keep the order in which the rows were stored (oldest first going forward,
 * newest first in reverse); records inserted but not yet saved count as the newest.
 */
struct SortDescriptor {
    QString attribute;
    SortOrder order = SortOrder::forward;

    bool operator==(const SortDescriptor &) const = default;
};
