// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModelContext.h"

#include "ModelContainer.h"
#include "SqlSchema_p.h"
#include "StoreError.h"

#include <QLoggingCategory>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <limits>

Q_DECLARE_LOGGING_CATEGORY(lcObjectStore)

namespace
{
// Records inserted but not saved order after every stored row.
constexpr qint64 pendingOrderBase = std::numeric_limits<qint64>::max() / 2;

QString keyOf(const QVariant &identity)
{
    return identity.metaType() == QMetaType::fromType<QUuid>() ? identity.toUuid().toString(QUuid::WithoutBraces).toUpper()
                                                               : identity.toString();
}

void bindAll(QSqlQuery &query, const EntityDescription &entity, const QVariantList &values, int from)
{
    for (int i = from; i < entity.attributes.size(); ++i)
        query.addBindValue(SqlSchema::toSql(entity.attributes.at(i).type, values.value(i)));
}

[[noreturn]] void failSave(QSqlDatabase &db, const QString &entity, const QString &detail)
{
    db.rollback();
    throw StoreError(QStringLiteral("The store could not save %1: %2").arg(entity, detail));
}
} // namespace

ModelContext::ModelContext(std::shared_ptr<ModelContainer> container)
    : m_container(std::move(container))
{
}

ModelContext::~ModelContext()
{
    for (const Registration &registration : std::as_const(m_registered))
        detach(registration.model.get());
}

void ModelContext::detach(PersistentModel *model)
{
    model->m_context = nullptr;
    model->m_registeredID = {};
}

void ModelContext::insert(const std::shared_ptr<PersistentModel> &model)
{
    if (!model)
        return;
    if (model->m_context && model->m_context != this) {
        qCWarning(lcObjectStore, "a record of another context cannot be inserted");
        return;
    }
    const EntityDescription &entity = model->entityDescription();
    if (m_container->entity(entity.name) != &entity) {
        qCWarning(lcObjectStore, "the entity %s is not part of this store", qPrintable(entity.name));
        return;
    }
    if (model->m_context == this) {
        Registration &registration = m_registered[model->m_registeredID];
        if (registration.state == State::deleted)
            registration.state = model->attributeValues() == registration.storedValues ? State::clean : State::changed;
        return;
    }
    const PersistentIdentifier id = model->persistentModelID();
    if (m_registered.contains(id)) {
        qCWarning(lcObjectStore, "another %s with the same identity is already in this context", qPrintable(entity.name));
        return;
    }
    model->m_context = this;
    model->m_registeredID = id;
    m_registered.insert(id, {model, {}, State::inserted, pendingOrderBase + ++m_insertSequence});
}

void ModelContext::remove(const std::shared_ptr<PersistentModel> &model)
{
    if (!model || model->m_context != this)
        return;
    const auto it = m_registered.find(model->m_registeredID);
    if (it == m_registered.end())
        return;
    if (it->state == State::inserted) {
        detach(model.get());
        m_registered.erase(it);
        return;
    }
    it->state = State::deleted;
}

void ModelContext::modelDidChange(PersistentModel *model)
{
    const auto it = m_registered.find(model->m_registeredID);
    if (it != m_registered.end() && it->state == State::clean)
        it->state = State::changed;
}

bool ModelContext::hasChanges() const
{
    return std::any_of(m_registered.cbegin(), m_registered.cend(), [](const Registration &r) { return r.state != State::clean; });
}

std::vector<std::shared_ptr<PersistentModel>> ModelContext::fetchModels(const EntityDescription &entity, const SortDescriptor &sort,
                                                                          const Factory &make)
{
    if (m_container->entity(entity.name) != &entity)
        throw StoreError(QStringLiteral("The entity %1 is not part of this store.").arg(entity.name));
    const int sortIndex = entity.indexOf(sort.attribute);
    if (sortIndex < 0 || !entity.sortableAttributes.contains(sort.attribute))
        throw StoreError(QStringLiteral("%1 records cannot be sorted by \"%2\".").arg(entity.name, sort.attribute));
    const AttributeDescription &sortAttribute = entity.attributes.at(sortIndex);
    const QString direction = sort.order == SortOrder::forward ? QStringLiteral("ASC") : QStringLiteral("DESC");

    QSqlDatabase db = m_container->database();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Only names from the schema reach the statement text.
    const QString sql = QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY %3 %4, rowid %4")
                            .arg(SqlSchema::columnList(entity), entity.table, sortAttribute.column, direction);
    if (!query.exec(sql))
        throw StoreError(QStringLiteral("%1 records cannot be read: %2").arg(entity.name, query.lastError().text()));

    struct Row {
        std::shared_ptr<PersistentModel> model;
        QVariant sortValue;
        qint64 order;
    };
    std::vector<Row> rows;
    QSet<QString> seen;
    const int count = int(entity.attributes.size());
    while (query.next()) {
        QVariantList values;
        values.reserve(count);
        bool fits = true;
        for (int i = 0; i < count && fits; ++i) {
            const std::optional<QVariant> value = SqlSchema::fromSql(entity.attributes.at(i), query, i + 1);
            fits = value.has_value();
            if (fits)
                values.append(*value);
        }
        const qint64 rowid = query.value(0).toLongLong();
        if (!fits) {
            qCWarning(lcObjectStore, "%s row %lld does not fit the schema; left out and kept as stored", qPrintable(entity.name), rowid);
            continue;
        }
        const PersistentIdentifier id{entity.name, keyOf(values.first())};
        seen.insert(id.key);
        const auto it = m_registered.find(id);
        if (it == m_registered.end()) {
            std::shared_ptr<PersistentModel> model = make(values);
            if (!model) {
                qCWarning(lcObjectStore, "%s row %lld cannot be read; left out and kept as stored", qPrintable(entity.name), rowid);
                continue;
            }
            model->m_context = this;
            model->m_registeredID = id;
            m_registered.insert(id, {model, values, State::clean, rowid});
            rows.push_back({model, values.at(sortIndex), rowid});
            continue;
        }
        Registration &registration = *it;
        if (registration.state == State::deleted || registration.state == State::inserted)
            continue;
        registration.storedValues = values;
        registration.order = rowid;
        if (registration.state == State::clean && registration.model->attributeValues() != values) {
            // Another context saved newer values.
            registration.model->applyAttributeValues(values);
            Q_EMIT registration.model->changed();
        }
        rows.push_back({registration.model, registration.model->attributeValues().at(sortIndex), rowid});
    }
    query.finish();

    for (auto it = m_registered.begin(); it != m_registered.end();) {
        if (it.key().entityName != entity.name) {
            ++it;
        } else if (it->state == State::inserted) {
            rows.push_back({it->model, it->model->attributeValues().at(sortIndex), it->order});
            ++it;
        } else if (it->state == State::clean && !seen.contains(it.key().key)) {
            // Deleted through another context.
            detach(it->model.get());
            it = m_registered.erase(it);
        } else {
            ++it;
        }
    }

    const bool forward = sort.order == SortOrder::forward;
    std::sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
        const int byValue = SqlSchema::compare(sortAttribute.type, a.sortValue, b.sortValue);
        if (byValue != 0)
            return forward ? byValue < 0 : byValue > 0;
        return forward ? a.order < b.order : a.order > b.order;
    });
    std::vector<std::shared_ptr<PersistentModel>> result;
    result.reserve(rows.size());
    for (Row &row : rows)
        result.push_back(std::move(row.model));
    return result;
}

void ModelContext::save()
{
    struct Pending {
        Registration *registration;
        QVariantList values;
    };
    std::vector<Pending> deletions, insertions, updates;
    for (Registration &registration : m_registered) {
        switch (registration.state) {
        case State::clean:
            break;
        case State::deleted:
            deletions.push_back({&registration, registration.storedValues});
            break;
        case State::inserted:
            insertions.push_back({&registration, registration.model->attributeValues()});
            break;
        case State::changed:
            updates.push_back({&registration, registration.model->attributeValues()});
            break;
        }
    }
    if (deletions.empty() && insertions.empty() && updates.empty())
        return;
    // Rows are stored in the order the records were inserted, which fetches use to order ties.
    std::sort(insertions.begin(), insertions.end(), [](const Pending &a, const Pending &b) { return a.registration->order < b.registration->order; });

    QSqlDatabase db = m_container->database();
    if (!db.transaction())
        throw StoreError(QStringLiteral("The store could not save: %1").arg(db.lastError().text()));
    {
        QSqlQuery query(db);
        for (const Pending &pending : deletions) {
            const EntityDescription &entity = pending.registration->model->entityDescription();
            query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(entity.table, entity.attributes.first().column));
            query.addBindValue(SqlSchema::toSql(entity.attributes.first().type, pending.values.value(0)));
            if (!query.exec())
                failSave(db, entity.name, query.lastError().text());
        }
        for (Pending &pending : insertions) {
            const EntityDescription &entity = pending.registration->model->entityDescription();
            QStringList placeholders;
            for (int i = 0; i < entity.attributes.size(); ++i)
                placeholders.append(QStringLiteral("?"));
            query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(entity.table, SqlSchema::columnList(entity), placeholders.join(QStringLiteral(", "))));
            bindAll(query, entity, pending.values, 0);
            if (!query.exec())
                failSave(db, entity.name, query.lastError().text());
            pending.registration->order = query.lastInsertId().toLongLong();
        }
        for (const Pending &pending : updates) {
            const EntityDescription &entity = pending.registration->model->entityDescription();
            QStringList assignments;
            for (int i = 1; i < entity.attributes.size(); ++i)
                assignments.append(entity.attributes.at(i).column + QStringLiteral(" = ?"));
            query.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                              .arg(entity.table, assignments.join(QStringLiteral(", ")), entity.attributes.first().column));
            bindAll(query, entity, pending.values, 1);
            query.addBindValue(SqlSchema::toSql(entity.attributes.first().type, pending.values.value(0)));
            if (!query.exec())
                failSave(db, entity.name, query.lastError().text());
        }
    }
    if (!db.commit())
        failSave(db, QStringLiteral("its changes"), db.lastError().text());

    for (const Pending &pending : insertions) {
        pending.registration->state = State::clean;
        pending.registration->storedValues = pending.values;
    }
    for (const Pending &pending : updates) {
        pending.registration->state = State::clean;
        pending.registration->storedValues = pending.values;
    }
    // Removing from the hash may move its entries, so the pointers above are done with first.
    std::vector<PersistentModel *> deleted;
    for (const Pending &pending : deletions)
        deleted.push_back(pending.registration->model.get());
    for (PersistentModel *model : deleted) {
        const PersistentIdentifier id = model->m_registeredID;
        detach(model);
        m_registered.remove(id);
    }
}

void ModelContext::restore(Registration &registration)
{
    if (registration.model->attributeValues() != registration.storedValues) {
        registration.model->applyAttributeValues(registration.storedValues);
        Q_EMIT registration.model->changed();
    }
    registration.state = State::clean;
}

void ModelContext::rollback()
{
    for (auto it = m_registered.begin(); it != m_registered.end();) {
        if (it->state == State::inserted) {
            detach(it->model.get());
            it = m_registered.erase(it);
            continue;
        }
        if (it->state != State::clean)
            restore(*it);
        ++it;
    }
}
