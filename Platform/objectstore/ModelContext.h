// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "objectstore/EntityDescription.h"
#include "objectstore/PersistentModel.h"
#include "objectstore/StoredRow.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <vector>

class ModelContainer;

/*!
 * \brief A working set of records on one container: insert, delete, fetch, save.
 *
 * Inserts, deletions and attribute changes stay pending until save(), which writes them all
 * in one transaction: either every change is stored or none is, also when the process dies
 * half-way. A failed save leaves the changes pending (rollback() drops them). Contexts on
 * the same container see each other's saved changes at their next fetch.
 *
 * The context keeps every record it has handed out or been given until that record is
 * deleted and saved, or the context is destroyed (which detaches them; later writes to a
 * detached record are stored nowhere). It tracks which of them have pending changes, so a save
 * costs what was changed, not what is held. Main thread only.
 */
class ModelContext
{
public:
    explicit ModelContext(std::shared_ptr<ModelContainer> container);
    ~ModelContext();
    ModelContext(const ModelContext &) = delete;
    ModelContext &operator=(const ModelContext &) = delete;

    [[nodiscard]] const std::shared_ptr<ModelContainer> &container() const { return m_container; }

    //! Registers a new record; it is stored at the next save. A record of another context is refused.
    void insert(const std::shared_ptr<PersistentModel> &model);
    //! Deletes \a model: it disappears from fetches at once and from the store at the next save.
    void remove(const std::shared_ptr<PersistentModel> &model);

    /*!
     * \brief Every record of \a T, ordered by \a sort, with this context's pending changes applied.
     *
     * \a sort must name one of the entity's sortable attributes. A stored row that does not fit
     * the schema is left out (and logged); it stays in the store untouched. Throws StoreError.
     */
    template<typename T>
    [[nodiscard]] std::vector<std::shared_ptr<T>> fetch(const SortDescriptor &sort)
    {
        auto models = fetchModels(T::entity(), sort, [](StoredRow &row) -> std::shared_ptr<PersistentModel> {
            if constexpr (requires { T::fromStoredRow(row); })
                return T::fromStoredRow(row);
            else
                return T::fromAttributeValues(row.values());
        });
        std::vector<std::shared_ptr<T>> result;
        result.reserve(models.size());
        for (auto &model : models)
            result.push_back(std::static_pointer_cast<T>(std::move(model)));
        return result;
    }

    /*!
     * Holds \a model, which a StoreWriter stored in row \a rowid, as a stored record with no
     * pending change. False, and \a model is left alone, when it belongs to a context already or
     * this one holds a record of its identity (a fetch met the row first).
     */
    bool takeStored(const std::shared_ptr<PersistentModel> &model, qint64 rowid);
    //! Lets go of \a model, whose row a StoreWriter deleted, with any change it had pending.
    void forgetStored(const std::shared_ptr<PersistentModel> &model);

    //! Writes every pending change in one transaction; throws StoreError and keeps them pending on failure.
    void save();
    //! Drops pending inserts and deletions and restores changed records to their stored values.
    void rollback();
    [[nodiscard]] bool hasChanges() const;

private:
    friend class PersistentModel;
    using State = PersistentModel::StoreState;
    using Key = PersistentModel::StoreKey;
    //! The records of one entity this context holds, by identity.
    struct EntityRecords {
        const EntityDescription *entity;
        QHash<Key, std::shared_ptr<PersistentModel>> byKey;
    };
    using Factory = std::shared_ptr<PersistentModel> (*)(StoredRow &);

    std::vector<std::shared_ptr<PersistentModel>> fetchModels(const EntityDescription &entity, const SortDescriptor &sort, Factory make);
    [[nodiscard]] EntityRecords *recordsOf(const EntityDescription &entity);
    [[nodiscard]] static Key keyOf(const QVariant &identity);
    [[nodiscard]] static Key keyOf(StoredRow &row);
    //! What \a model holds as stored: its stored values, or its current ones when it keeps none apart.
    [[nodiscard]] static QVariantList storedValuesOf(const PersistentModel &model);
    void adopt(PersistentModel &model, const Key &key, const EntityDescription &entity);
    void setState(PersistentModel &model, State state);
    void forget(PersistentModel &model);
    void modelDidChange(PersistentModel *model);
    //! Gives \a model its stored values again; true when that changed them.
    bool restore(PersistentModel &model);
    static void detach(PersistentModel &model);

    std::shared_ptr<ModelContainer> m_container;
    std::vector<EntityRecords> m_records; //!< one per entity of the schema, in its order
    QSet<PersistentModel *> m_pending; //!< exactly the records held here that are not clean
    qint64 m_insertSequence = 0;
    quint64 m_fetchCount = 0;
};
