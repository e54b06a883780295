// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "objectstore/EntityDescription.h"
#include "objectstore/PersistentModel.h"

#include <QSet>
#include <QUuid>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class ModelContainer;

//! What a context keeps of one record it holds; internal to the object store.
struct ModelContextRegistration {
    enum class State { clean, inserted, changed, deleted };
    //! The record's identity as the context looks it up: a uuid by value, anything else by its text.
    struct Key {
        QUuid uuid;
        QString text;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key &key) const noexcept { return key.text.isEmpty() ? qHash(key.uuid) : qHash(key.text); }
    };

    Key key;
    const EntityDescription *entity = nullptr;
    std::shared_ptr<PersistentModel> model;
    QVariantList storedValues; //!< as last read or written; empty for a pending insert
    State state = State::clean;
    qint64 order = 0; //!< the row's place in storing order
    quint64 lastSeen = 0; //!< the fetch that last read its row
};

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
        auto models = fetchModels(T::entity(), sort, [](const QVariantList &values) -> std::shared_ptr<PersistentModel> {
            return T::fromAttributeValues(values);
        });
        std::vector<std::shared_ptr<T>> result;
        result.reserve(models.size());
        for (auto &model : models)
            result.push_back(std::static_pointer_cast<T>(std::move(model)));
        return result;
    }

    //! Writes every pending change in one transaction; throws StoreError and keeps them pending on failure.
    void save();
    //! Drops pending inserts and deletions and restores changed records to their stored values.
    void rollback();
    [[nodiscard]] bool hasChanges() const;

private:
    friend class PersistentModel;
    using Registration = ModelContextRegistration;
    using State = Registration::State;
    //! The records of one entity. The map's nodes never move, so a Registration * stays valid until erased.
    struct EntityRecords {
        const EntityDescription *entity;
        std::unordered_map<Registration::Key, Registration, Registration::KeyHash> byKey;
    };
    using Factory = std::function<std::shared_ptr<PersistentModel>(const QVariantList &)>;

    std::vector<std::shared_ptr<PersistentModel>> fetchModels(const EntityDescription &entity, const SortDescriptor &sort,
                                                              const Factory &make);
    [[nodiscard]] EntityRecords *recordsOf(const EntityDescription &entity);
    Registration &add(EntityRecords &records, Registration::Key key, std::shared_ptr<PersistentModel> model);
    void setState(Registration &registration, State state);
    void forget(Registration &registration);
    void modelDidChange(PersistentModel *model);
    void restore(Registration &registration);
    static void detach(PersistentModel *model);

    std::shared_ptr<ModelContainer> m_container;
    std::vector<EntityRecords> m_records; //!< one per entity of the schema, in its order; never resized
    QSet<Registration *> m_pending; //!< exactly the registrations that are not clean
    qint64 m_insertSequence = 0;
    quint64 m_fetchCount = 0;
};
