// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModelContext.h"

#include "ModelContainer.h"
#include "SqlSchema_p.h"
#include "StoreError.h"

#include <QLoggingCategory>

#include <sqlite3.h>

#include <tuple>

#include <algorithm>
#include <limits>

Q_DECLARE_LOGGING_CATEGORY(lcObjectStore)

namespace
{
// Records inserted but not saved order after every stored row.
constexpr qint64 pendingOrderBase = std::numeric_limits<qint64>::max() / 2;

//! A kept statement in use: reset, with its bindings dropped, when the use ends (also by an exception).
class StatementUse
{
public:
    explicit StatementUse(sqlite3_stmt *statement)
        : m_statement(statement)
    {
    }
    ~StatementUse()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    StatementUse(const StatementUse &) = delete;
    StatementUse &operator=(const StatementUse &) = delete;

private:
    sqlite3_stmt *m_statement;
};

QString errorText(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

//! Value \a index of \a values, or an absent value (stored as SQL NULL) when a record gives fewer values.
const QVariant &valueAt(const QVariantList &values, int index)
{
    static const QVariant absent;
    return index < values.size() ? values.at(index) : absent;
}
} // namespace

ModelContext::Key ModelContext::keyOf(const QVariant &identity)
{
    if (identity.metaType() == QMetaType::fromType<QUuid>())
        return {*static_cast<const QUuid *>(identity.constData()), QString()};
    return {QUuid(), identity.toString()};
}

ModelContext::Key ModelContext::keyOf(StoredRow &row)
{
    const AttributeDescription &identity = row.m_entity.attributes.first();
    if (identity.type == AttributeType::uuid)
        return {SqlSchema::readUuid(row.m_statement, 1), QString()};
    QVariant value;
    std::ignore = SqlSchema::read(identity, row.m_statement, 1, value);
    return keyOf(value);
}

QVariantList ModelContext::storedValuesOf(const PersistentModel &model)
{
    return model.m_storedValues.isEmpty() ? model.attributeValues() : model.m_storedValues;
}

ModelContext::ModelContext(std::shared_ptr<ModelContainer> container)
    : m_container(std::move(container))
{
    for (const EntityDescription *entity : m_container->schema().entities)
        m_records.push_back({entity, {}});
}

ModelContext::~ModelContext()
{
    for (const EntityRecords &records : m_records) {
        for (const std::shared_ptr<PersistentModel> &model : records.byKey)
            detach(*model);
    }
}

void ModelContext::detach(PersistentModel &model)
{
    model.m_context = nullptr;
    model.m_storeEntity = nullptr;
    model.m_storeKey = {};
    model.m_storedValues = {};
    model.m_storeState = State::clean;
    model.m_storeOrder = 0;
    model.m_lastSeen = 0;
}

ModelContext::EntityRecords *ModelContext::recordsOf(const EntityDescription &entity)
{
    for (EntityRecords &records : m_records) {
        if (records.entity == &entity)
            return &records;
    }
    return nullptr;
}

void ModelContext::adopt(PersistentModel &model, const Key &key, const EntityDescription &entity)
{
    model.m_context = this;
    model.m_storeEntity = &entity;
    model.m_storeKey = key;
}

void ModelContext::setState(PersistentModel &model, State state)
{
    model.m_storeState = state;
    if (state == State::clean)
        m_pending.remove(&model);
    else
        m_pending.insert(&model);
}

void ModelContext::forget(PersistentModel &model)
{
    // The hash holds the record: keep it alive until it is detached.
    const std::shared_ptr<PersistentModel> keep = recordsOf(*model.m_storeEntity)->byKey.take(model.m_storeKey);
    m_pending.remove(&model);
    detach(model);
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
    EntityRecords *records = recordsOf(entity);
    if (!records) {
        qCWarning(lcObjectStore, "the entity %s is not part of this store", qPrintable(entity.name));
        return;
    }
    if (model->m_context == this) {
        if (model->m_storeState == State::deleted)
            setState(*model, model->attributeValues() == storedValuesOf(*model) ? State::clean : State::changed);
        return;
    }
    const Key key = keyOf(model->attributeValues().value(0));
    std::shared_ptr<PersistentModel> &held = records->byKey[key];
    if (held) {
        qCWarning(lcObjectStore, "another %s with the same identity is already in this context", qPrintable(entity.name));
        return;
    }
    held = model;
    adopt(*model, key, entity);
    model->m_storeOrder = pendingOrderBase + ++m_insertSequence;
    setState(*model, State::inserted);
}

void ModelContext::remove(const std::shared_ptr<PersistentModel> &model)
{
    if (!model || model->m_context != this)
        return;
    if (model->m_storeState == State::inserted)
        forget(*model);
    else
        setState(*model, State::deleted);
}

bool ModelContext::takeStored(const std::shared_ptr<PersistentModel> &model, qint64 rowid)
{
    if (!model || model->m_context)
        return false;
    const EntityDescription &entity = model->entityDescription();
    EntityRecords *records = recordsOf(entity);
    if (!records)
        return false;
    QVariantList values = model->attributeValues();
    const Key key = keyOf(values.value(0));
    if (records->byKey.contains(key))
        return false;
    records->byKey.insert(key, model);
    adopt(*model, key, entity);
    model->m_storedValues = std::move(values);
    model->m_storeOrder = rowid;
    model->m_storeState = State::clean;
    return true;
}

void ModelContext::forgetStored(const std::shared_ptr<PersistentModel> &model)
{
    if (model && model->m_context == this)
        forget(*model);
}

void ModelContext::modelDidChange(PersistentModel *model)
{
    if (model->m_storeState == State::clean)
        setState(*model, State::changed);
}

bool ModelContext::hasChanges() const
{
    return !m_pending.isEmpty();
}

std::vector<std::shared_ptr<PersistentModel>> ModelContext::fetchModels(const EntityDescription &entity, const SortDescriptor &sort, Factory make)
{
    EntityRecords *records = recordsOf(entity);
    if (!records)
        throw StoreError(QStringLiteral("The entity %1 is not part of this store.").arg(entity.name));
    const int sortIndex = entity.indexOf(sort.attribute);
    if (sortIndex < 0 || !entity.sortableAttributes.contains(sort.attribute))
        throw StoreError(QStringLiteral("%1 records cannot be sorted by \"%2\".").arg(entity.name, sort.attribute));
    const AttributeDescription &sortAttribute = entity.attributes.at(sortIndex);

    struct Row {
        std::shared_ptr<PersistentModel> model;
        QVariant sortValue;
        qint64 order;
    };
    std::vector<Row> rows;
    const qsizetype expected = m_container->lastRowCount(&entity);
    rows.reserve(size_t(expected));
    if (records->byKey.isEmpty())
        records->byKey.reserve(expected);
    // Records that took newer values from the store hear of it once the fetch is complete, so a
    // listener that fetches again finds this one finished.
    std::vector<std::shared_ptr<PersistentModel>> refreshed;
    const quint64 fetch = ++m_fetchCount;
    const int count = int(entity.attributes.size());
    qsizetype cleanSeen = 0;
    {
        sqlite3_stmt *select = m_container->statement(ModelContainer::Statement::select, &entity, sortIndex, sort.order);
        StatementUse use(select);
        StoredRow row(entity, select);
        // The sort value of a row as stored: one value per row, not per attribute.
        const auto storedSortValue = [&] {
            QVariant value;
            std::ignore = SqlSchema::read(sortAttribute, select, sortIndex + 1, value);
            return value;
        };
        int status;
        while ((status = sqlite3_step(select)) == SQLITE_ROW) {
            row.next();
            bool fits = true;
            for (int i = 0; i < count && fits; ++i)
                fits = SqlSchema::fits(entity.attributes.at(i), select, i + 1);
            const qint64 rowid = sqlite3_column_int64(select, 0);
            if (!fits) {
                qCWarning(lcObjectStore, "%s row %lld does not fit the schema; left out and kept as stored", qPrintable(entity.name), rowid);
                continue;
            }
            Key key = keyOf(row);
            std::shared_ptr<PersistentModel> &held = records->byKey[key];
            if (!held) {
                try {
                    held = make(row);
                } catch (...) {
                    records->byKey.remove(key);
                    throw;
                }
                if (!held) {
                    records->byKey.remove(key);
                    qCWarning(lcObjectStore, "%s row %lld cannot be read; left out and kept as stored", qPrintable(entity.name), rowid);
                    continue;
                }
                PersistentModel &model = *held;
                adopt(model, key, entity);
                // A record type that reads rows itself keeps its stored values as its members.
                model.m_storedValues = std::move(row.m_values);
                model.m_storeOrder = rowid;
                model.m_lastSeen = fetch;
                ++cleanSeen;
                rows.push_back({held, storedSortValue(), rowid});
                continue;
            }
            PersistentModel &model = *held;
            if (model.m_lastSeen != fetch && model.m_storeState == State::clean)
                ++cleanSeen;
            model.m_lastSeen = fetch;
            if (model.m_storeState == State::deleted || model.m_storeState == State::inserted)
                continue;
            model.m_storeOrder = rowid;
            if (model.m_storeState == State::clean) {
                row.m_mode = StoredRow::Mode::compare;
                model.readStoredRow(row);
                if (row.m_differs) {
                    // Another context saved newer values.
                    row.m_mode = StoredRow::Mode::assign;
                    model.m_storedValues.clear();
                    model.readStoredRow(row);
                    refreshed.push_back(held);
                }
                rows.push_back({held, storedSortValue(), rowid});
            } else {
                // A changed record sorts by its own values and keeps the row's as its stored ones.
                rows.push_back({held, model.attributeValues().at(sortIndex), rowid});
                model.m_storedValues = row.values();
            }
        }
        if (status != SQLITE_DONE)
            throw StoreError(QStringLiteral("%1 records cannot be read: %2").arg(entity.name, errorText(m_container->handle())));
        m_container->setLastRowCount(&entity, qsizetype(rows.size()));
    }

    qsizetype pendingOfEntity = 0;
    for (PersistentModel *model : std::as_const(m_pending)) {
        if (model->m_storeEntity != &entity)
            continue;
        ++pendingOfEntity;
        if (model->m_storeState == State::inserted)
            rows.push_back({records->byKey.value(model->m_storeKey), model->attributeValues().at(sortIndex), model->m_storeOrder});
    }
    // Clean records whose rows are gone were deleted through another context. Only look for
    // them when the fetch did not see every clean record.
    if (cleanSeen < records->byKey.size() - pendingOfEntity) {
        for (auto it = records->byKey.begin(); it != records->byKey.end();) {
            PersistentModel &model = **it;
            if (model.m_storeState == State::clean && model.m_lastSeen != fetch) {
                detach(model);
                it = records->byKey.erase(it);
            } else {
                ++it;
            }
        }
    }

    const bool forward = sort.order == SortOrder::forward;
    const auto before = [&](const Row &a, const Row &b) {
        const int byValue = SqlSchema::compare(sortAttribute.type, a.sortValue, b.sortValue);
        if (byValue != 0)
            return forward ? byValue < 0 : byValue > 0;
        return forward ? a.order < b.order : a.order > b.order;
    };
    // The store hands the rows over in this order already unless pending changes move some.
    if (!std::is_sorted(rows.begin(), rows.end(), before))
        std::sort(rows.begin(), rows.end(), before);
    std::vector<std::shared_ptr<PersistentModel>> result;
    result.reserve(rows.size());
    for (Row &row : rows)
        result.push_back(std::move(row.model));

    for (const auto &model : refreshed)
        Q_EMIT model->changed();
    return result;
}

void ModelContext::save()
{
    if (m_pending.isEmpty())
        return;
    struct Pending {
        PersistentModel *model;
        QVariantList values;
        qint64 rowid = 0;
    };
    std::vector<Pending> deletions, insertions, updates;
    for (PersistentModel *model : std::as_const(m_pending)) {
        switch (model->m_storeState) {
        case State::clean:
            break;
        case State::deleted:
            deletions.push_back({model, storedValuesOf(*model)});
            break;
        case State::inserted:
            insertions.push_back({model, model->attributeValues()});
            break;
        case State::changed:
            updates.push_back({model, model->attributeValues()});
            break;
        }
    }
    // Rows are stored in the order the records were inserted, which fetches use to order ties.
    std::sort(insertions.begin(), insertions.end(), [](const Pending &a, const Pending &b) { return a.model->m_storeOrder < b.model->m_storeOrder; });

    sqlite3 *db = m_container->handle();
    using Statement = ModelContainer::Statement;
    sqlite3_stmt *rollback = m_container->statement(Statement::rollback);
    {
        sqlite3_stmt *begin = m_container->statement(Statement::begin);
        StatementUse use(begin);
        if (sqlite3_step(begin) != SQLITE_DONE)
            throw StoreError(QStringLiteral("The store could not save: %1").arg(errorText(db)));
    }
    // One row written; a failure is reported for \a entity.
    const auto write = [&](Statement kind, const EntityDescription &entity, const QVariantList &values) {
        sqlite3_stmt *statement = m_container->statement(kind, &entity);
        StatementUse use(statement);
        const int count = int(entity.attributes.size());
        int status = SQLITE_OK;
        const auto bind = [&](int parameter, int attribute) {
            if (status == SQLITE_OK)
                status = SqlSchema::bind(statement, parameter, entity.attributes.at(attribute).type, valueAt(values, attribute));
        };
        // Values are bound in attribute order; an update names its record by the identity last.
        if (kind == Statement::remove) {
            bind(1, 0);
        } else if (kind == Statement::insert) {
            for (int i = 0; i < count; ++i)
                bind(i + 1, i);
        } else {
            for (int i = 1; i < count; ++i)
                bind(i, i);
            bind(count, 0);
        }
        if (status == SQLITE_OK)
            status = sqlite3_step(statement);
        if (status != SQLITE_DONE)
            throw StoreError(QStringLiteral("The store could not save %1: %2").arg(entity.name, errorText(db)));
        return sqlite3_last_insert_rowid(db);
    };
    try {
        for (const Pending &pending : deletions)
            write(Statement::remove, *pending.model->m_storeEntity, pending.values);
        for (Pending &pending : insertions)
            pending.rowid = write(Statement::insert, *pending.model->m_storeEntity, pending.values);
        for (const Pending &pending : updates)
            write(Statement::update, *pending.model->m_storeEntity, pending.values);
        sqlite3_stmt *commit = m_container->statement(Statement::commit);
        StatementUse use(commit);
        if (sqlite3_step(commit) != SQLITE_DONE)
            throw StoreError(QStringLiteral("The store could not save its changes: %1").arg(errorText(db)));
    } catch (...) {
        // SQLite may have ended the transaction itself; otherwise nothing of this save stays.
        if (!sqlite3_get_autocommit(db)) {
            StatementUse use(rollback);
            sqlite3_step(rollback);
        }
        throw;
    }

    for (Pending &pending : insertions) {
        pending.model->m_storeState = State::clean;
        pending.model->m_storedValues = std::move(pending.values);
        pending.model->m_storeOrder = pending.rowid;
    }
    for (Pending &pending : updates) {
        pending.model->m_storeState = State::clean;
        pending.model->m_storedValues = std::move(pending.values);
    }
    m_pending.clear();
    for (const Pending &pending : deletions)
        forget(*pending.model);
}

bool ModelContext::restore(PersistentModel &model)
{
    if (model.m_storedValues.isEmpty()) {
        // Never changed since it was read.
        setState(model, State::clean);
        return false;
    }
    const bool differs = model.attributeValues() != model.m_storedValues;
    if (differs)
        model.applyAttributeValues(model.m_storedValues);
    setState(model, State::clean);
    return differs;
}

void ModelContext::rollback()
{
    // Records hear of their restored values once every pending change is undone.
    std::vector<std::shared_ptr<PersistentModel>> restored;
    const QList<PersistentModel *> pending = m_pending.values();
    for (PersistentModel *model : pending) {
        if (model->m_storeState == State::inserted) {
            forget(*model);
        } else if (restore(*model)) {
            restored.push_back(recordsOf(*model->m_storeEntity)->byKey.value(model->m_storeKey));
        }
    }
    for (const auto &model : restored)
        Q_EMIT model->changed();
}
