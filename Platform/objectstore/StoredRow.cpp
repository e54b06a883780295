// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoredRow.h"

#include "SqlSchema_p.h"

#include <sqlite3.h>

#include <tuple>

#include <cstring>

// Column 0 of a fetch is the rowid: attribute i is column i + 1.

StoredRow::StoredRow(const EntityDescription &entity, sqlite3_stmt *statement)
    : m_entity(entity)
    , m_statement(statement)
    , m_lastTexts(size_t(entity.attributes.size()))
{
}

void StoredRow::next()
{
    m_mode = Mode::assign;
    m_differs = false;
    m_values.clear();
}

bool StoredRow::isNull(int index) const
{
    return sqlite3_column_type(m_statement, index + 1) == SQLITE_NULL;
}

template<typename T>
void StoredRow::empty(T &value)
{
    if (sets())
        value = T();
    else
        note(!(value == T()));
}

const QVariantList &StoredRow::values()
{
    if (m_values.isEmpty()) {
        const int count = int(m_entity.attributes.size());
        m_values.resize(count);
        for (int i = 0; i < count; ++i)
            std::ignore = SqlSchema::read(m_entity.attributes.at(i), m_statement, i + 1, m_values[i]);
    }
    return m_values;
}

void StoredRow::attribute(int index, QUuid &value)
{
    Q_ASSERT(m_entity.attributes.at(index).type == AttributeType::uuid);
    if (isNull(index))
        return empty(value);
    const QUuid stored = SqlSchema::readUuid(m_statement, index + 1);
    if (sets())
        value = stored;
    else
        note(stored != value);
}

void StoredRow::attribute(int index, QString &value)
{
    Q_ASSERT(m_entity.attributes.at(index).type == AttributeType::string);
    if (isNull(index)) {
        if (sets())
            value = QString();
        else
            note(!value.isNull());
        return;
    }
    if (!sets())
        return note(!SqlSchema::textEquals(m_statement, index + 1, value));
    QString &last = m_lastTexts[size_t(index)];
    if (last.isNull() || !SqlSchema::textEquals(m_statement, index + 1, last))
        last = SqlSchema::readText(m_statement, index + 1);
    value = last;
}

void StoredRow::attribute(int index, std::optional<QString> &value)
{
    if (isNull(index)) {
        if (sets())
            value.reset();
        else
            note(value.has_value());
        return;
    }
    if (!value) {
        if (!sets())
            return note(true);
        value.emplace();
    }
    attribute(index, *value);
}

void StoredRow::attribute(int index, QDateTime &value)
{
    Q_ASSERT(m_entity.attributes.at(index).type == AttributeType::date);
    if (isNull(index))
        return empty(value);
    const qint64 msecs = SqlSchema::readMSecs(m_statement, index + 1);
    if (sets())
        value = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    else
        note(!value.isValid() || value.toMSecsSinceEpoch() != msecs);
}

void StoredRow::attribute(int index, bool &value)
{
    Q_ASSERT(m_entity.attributes.at(index).type == AttributeType::boolean);
    if (isNull(index))
        return empty(value);
    const bool stored = sqlite3_column_int64(m_statement, index + 1) == 1;
    if (sets())
        value = stored;
    else
        note(stored != value);
}

void StoredRow::attribute(int index, qint64 &value)
{
    Q_ASSERT(m_entity.attributes.at(index).type == AttributeType::integer64);
    if (isNull(index))
        return empty(value);
    const qint64 stored = sqlite3_column_int64(m_statement, index + 1);
    if (sets())
        value = stored;
    else
        note(stored != value);
}

void StoredRow::attribute(int index, double &value)
{
    Q_ASSERT(m_entity.attributes.at(index).type == AttributeType::real);
    if (isNull(index))
        return empty(value);
    const double stored = sqlite3_column_double(m_statement, index + 1);
    if (sets())
        value = stored;
    else
        note(stored != value);
}

void StoredRow::attribute(int index, QByteArray &value)
{
    Q_ASSERT(m_entity.attributes.at(index).type == AttributeType::bytes);
    if (isNull(index)) {
        if (sets())
            value = QByteArray();
        else
            note(!value.isNull());
        return;
    }
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_statement, index + 1));
    const int size = sqlite3_column_bytes(m_statement, index + 1);
    if (sets())
        value = QByteArray(bytes, size);
    else
        note(value.size() != size || (size > 0 && std::memcmp(value.constData(), bytes, size_t(size)) != 0));
}
