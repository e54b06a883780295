// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModelContext.h"

#include "ModelContainer.h"
#include "SqlSchema_p.h"
#include "StoreError.h"

#include <QLoggingCategory>

#include <sqlite3.h>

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

ModelContextRegistration::Key keyOf(const QVariant &identity)
{
    if (identity.metaType() == QMetaType::fromType<QUuid>())
        return {*static_cast<const QUuid *>(identity.constData()), QString()};
    return {QUuid(), identity.toString()};
}

//! Value \a index of \a values; absent (SQL NULL) past the end, as a record that gives too few values stores them.
const QVariant &valueAt(const QVariantList &values, int index)
{
    static const QVariant absent;
    return index < values.size() ? values.at(index) : absent;
}
} // namespace

ModelContext::ModelContext(std::shared_ptr<ModelContainer> container)
    : m_container(std::move(container))
{
    for (const EntityDescription *entity : m_container->schema().entities)
        m_records.push_back({entity, {}});
}

ModelContext::~ModelContext()
{
    for (const EntityRecords &records : m_records) {
        for (const auto &[key, registration] : records.byKey)
            detach(registration.model.get());
    }
}

void ModelContext::detach(PersistentModel *model)
{
    model->m_context = nullptr;
    model->m_registration = nullptr;
}

ModelContext::EntityRecords *ModelContext::recordsOf(const EntityDescription &entity)
{
    for (EntityRecords &records : m_records) {
        if (records.entity == &entity)
            return &records;
    }
    return nullptr;
}

ModelContext::Registration &ModelContext::add(EntityRecords &records, Registration::Key key, std::shared_ptr<PersistentModel> model)
{
    Registration &registration = records.byKey.try_emplace(key).first->second;
    registration.key = std::move(key);
    registration.entity = records.entity;
    model->m_context = this;
    model->m_registration = &registration;
    registration.model = std::move(model);
    return registration;
}

void ModelContext::setState(Registration &registration, State state)
{
    registration.state = state;
    if (state == State::clean)
        m_pending.remove(&registration);
    else
        m_pending.insert(&registration);
}

void ModelContext::forget(Registration &registration)
{
    const Registration::Key key = registration.key;
    EntityRecords *records = recordsOf(*registration.entity);
    m_pending.remove(&registration);
    detach(registration.model.get());
    records->byKey.erase(key);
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
        Registration *registration = model->m_registration;
        if (registration->state == State::deleted)
            setState(*registration, model->attributeValues() == registration->storedValues ? State::clean : State::changed);
        return;
    }
    Registration::Key key = keyOf(model->attributeValues().value(0));
    if (records->byKey.contains(key)) {
        qCWarning(lcObjectStore, "another %s with the same identity is already in this context", qPrintable(entity.name));
        return;
    }
    Registration &registration = add(*records, std::move(key), model);
    registration.order = pendingOrderBase + ++m_insertSequence;
    setState(registration, State::inserted);
}

void ModelContext::remove(const std::shared_ptr<PersistentModel> &model)
{
    if (!model || model->m_context != this)
        return;
    Registration &registration = *model->m_registration;
    if (registration.state == State::inserted)
        forget(registration);
    else
        setState(registration, State::deleted);
}

void ModelContext::modelDidChange(PersistentModel *model)
{
    if (model->m_registration->state == State::clean)
        setState(*model->m_registration, State::changed);
}

bool ModelContext::hasChanges() const
{
    return !m_pending.isEmpty();
}

std::vector<std::shared_ptr<PersistentModel>> ModelContext::fetchModels(const EntityDescription &entity, const SortDescriptor &sort,
                                                                          const Factory &make)
{
    EntityRecords *records = recordsOf(entity);
    if (!records)
        throw StoreError(QStringLiteral("The entity %1 is not part of this store.").arg(entity.name));
    const int sortIndex = entity.indexOf(sort.attribute);
    if (sortIndex < 0 || !entity.sortableAttributes.contains(sort.attribute))
        throw StoreError(QStringLiteral("%1 records cannot be sorted by \"%2\".").arg(entity.name, sort.attribute));
    const AttributeDescription &sortAttribute = entity.attributes.at(sortIndex);

    struct Row {
        Registration *registration;
        QVariant sortValue;
        qint64 order;
    };
    std::vector<Row> rows;
    // Records that took newer values from the store hear of it once the fetch is complete, so a
    // listener that fetches again finds this one finished.
    std::vector<std::shared_ptr<PersistentModel>> refreshed;
    const quint64 fetch = ++m_fetchCount;
    const int count = int(entity.attributes.size());
    {
        sqlite3_stmt *select = m_container->statement(ModelContainer::Statement::select, &entity, sortIndex, sort.order);
        StatementUse use(select);
        int status;
        while ((status = sqlite3_step(select)) == SQLITE_ROW) {
            QVariantList values(count);
            QVariant *value = values.data();
            bool fits = true;
            for (int i = 0; i < count && fits; ++i)
                fits = SqlSchema::read(entity.attributes.at(i), select, i + 1, value[i]);
            const qint64 rowid = sqlite3_column_int64(select, 0);
            if (!fits) {
                qCWarning(lcObjectStore, "%s row %lld does not fit the schema; left out and kept as stored", qPrintable(entity.name), rowid);
                continue;
            }
            Registration::Key key = keyOf(values.first());
            const auto it = records->byKey.find(key);
            if (it == records->byKey.end()) {
                std::shared_ptr<PersistentModel> model = make(values);
                if (!model) {
                    qCWarning(lcObjectStore, "%s row %lld cannot be read; left out and kept as stored", qPrintable(entity.name), rowid);
                    continue;
                }
                QVariant sortValue = values.at(sortIndex);
                Registration &registration = add(*records, std::move(key), std::move(model));
                registration.storedValues = std::move(values);
                registration.order = rowid;
                registration.lastSeen = fetch;
                rows.push_back({&registration, std::move(sortValue), rowid});
                continue;
            }
            Registration &registration = it->second;
            registration.lastSeen = fetch;
            if (registration.state == State::deleted || registration.state == State::inserted)
                continue;
            registration.order = rowid;
            if (registration.state == State::clean && registration.model->attributeValues() != values) {
                // Another context saved newer values.
                registration.model->applyAttributeValues(values);
                refreshed.push_back(registration.model);
            }
            // A clean record holds what was read; a changed one sorts by its own values.
            QVariant sortValue = registration.state == State::clean ? values.at(sortIndex) : registration.model->attributeValues().at(sortIndex);
            registration.storedValues = std::move(values);
            rows.push_back({&registration, std::move(sortValue), rowid});
        }
        if (status != SQLITE_DONE)
            throw StoreError(QStringLiteral("%1 records cannot be read: %2").arg(entity.name, errorText(m_container->handle())));
    }

    for (auto it = records->byKey.begin(); it != records->byKey.end();) {
        Registration &registration = it->second;
        if (registration.state == State::inserted) {
            rows.push_back({&registration, registration.model->attributeValues().at(sortIndex), registration.order});
            ++it;
        } else if (registration.state == State::clean && registration.lastSeen != fetch) {
            // Deleted through another context.
            detach(registration.model.get());
            it = records->byKey.erase(it);
        } else {
            ++it;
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
    for (const Row &row : rows)
        result.push_back(row.registration->model);

    for (const auto &model : refreshed)
        Q_EMIT model->changed();
    return result;
}

void ModelContext::save()
{
    if (m_pending.isEmpty())
        return;
    struct Pending {
        Registration *registration;
        QVariantList values;
        qint64 rowid = 0;
    };
    std::vector<Pending> deletions, insertions, updates;
    for (Registration *registration : std::as_const(m_pending)) {
        switch (registration->state) {
        case State::clean:
            break;
        case State::deleted:
            deletions.push_back({registration, registration->storedValues});
            break;
        case State::inserted:
            insertions.push_back({registration, registration->model->attributeValues()});
            break;
        case State::changed:
            updates.push_back({registration, registration->model->attributeValues()});
            break;
        }
    }
    // Rows are stored in the order the records were inserted, which fetches use to order ties.
    std::sort(insertions.begin(), insertions.end(), [](const Pending &a, const Pending &b) { return a.registration->order < b.registration->order; });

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
            write(Statement::remove, pending.registration->model->entityDescription(), pending.values);
        for (Pending &pending : insertions)
            pending.rowid = write(Statement::insert, pending.registration->model->entityDescription(), pending.values);
        for (const Pending &pending : updates)
            write(Statement::update, pending.registration->model->entityDescription(), pending.values);
        sqlite3_stmt *commit = m_container->statement(Statement::commit);
        StatementUse use(commit);
        if (sqlite3_step(commit) != SQLITE_DONE)
            throw StoreError(QStringLiteral("The store could not save its changes: %1").arg(errorText(db)));
    } catch (const StoreError &) {
        // SQLite may have ended the transaction itself; otherwise nothing of this save stays.
        if (!sqlite3_get_autocommit(db)) {
            StatementUse use(rollback);
            sqlite3_step(rollback);
        }
        throw;
    }

    for (Pending &pending : insertions) {
        pending.registration->state = State::clean;
        pending.registration->storedValues = std::move(pending.values);
        pending.registration->order = pending.rowid;
    }
    for (Pending &pending : updates) {
        pending.registration->state = State::clean;
        pending.registration->storedValues = std::move(pending.values);
    }
    m_pending.clear();
    for (const Pending &pending : deletions)
        forget(*pending.registration);
}

void ModelContext::restore(Registration &registration)
{
    if (registration.model->attributeValues() != registration.storedValues) {
        registration.model->applyAttributeValues(registration.storedValues);
        Q_EMIT registration.model->changed();
    }
    setState(registration, State::clean);
}

void ModelContext::rollback()
{
    const QList<Registration *> pending = m_pending.values();
    for (Registration *registration : pending) {
        if (registration->state == State::inserted)
            forget(*registration);
        else
            restore(*registration);
    }
}
