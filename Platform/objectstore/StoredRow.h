// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "objectstore/EntityDescription.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <QVariantList>

#include <optional>
#include <vector>

struct sqlite3_stmt;

/*!
 * \brief A row of a fetch, as a record type reads it into its own members.
 *
 * A record's readStoredRow() passes each stored attribute's member to attribute(): the row
 * either sets the member to the stored value or compares the two, so one function both reads a
 * record and tells whether another context stored newer values, with no QVariant in between.
 * The row fits the schema already (a row that does not is left out before any record sees it);
 * a member's type matches its attribute's (EntityDescription.h): an optional attribute's absent
 * value is std::nullopt, or the member's empty value for a type without std::optional.
 */
class StoredRow
{
public:
    StoredRow(const StoredRow &) = delete;
    StoredRow &operator=(const StoredRow &) = delete;

    void attribute(int index, QUuid &value);
    void attribute(int index, QString &value);
    void attribute(int index, std::optional<QString> &value);
    void attribute(int index, QDateTime &value);
    void attribute(int index, bool &value);
    void attribute(int index, qint64 &value);
    void attribute(int index, double &value);
    void attribute(int index, QByteArray &value);

    //! Every attribute of the row as a QVariant, in the entity's order (made once per row).
    [[nodiscard]] const QVariantList &values();

private:
    friend class ModelContext;
    friend class PersistentModel;
    enum class Mode { assign, compare };

    StoredRow(const EntityDescription &entity, sqlite3_stmt *statement);
    //! Starts on the statement's current row.
    void next();
    [[nodiscard]] bool isNull(int index) const;
    [[nodiscard]] bool sets() const { return m_mode == Mode::assign; }
    void note(bool differs) { m_differs = m_differs || differs; }
    template<typename T>
    void empty(T &value);

    const EntityDescription &m_entity;
    sqlite3_stmt *m_statement;
    Mode m_mode = Mode::assign;
    bool m_differs = false;
    QVariantList m_values; //!< values(), once asked for in this row
    // The last text read per attribute: a text that repeats row after row (a kind, an
    // application's name) is shared rather than made again.
    std::vector<QString> m_lastTexts;
};
