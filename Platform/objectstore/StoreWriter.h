// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "objectstore/EntityDescription.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ModelContainer;
struct sqlite3;

/*!
 * \brief A connection of its own to a file store, to write rows whose size would hold the main
 * thread (a commit of a 100 MB row takes half a second).
 *
 * Made on the main thread; from then on used by one other thread at a time. Each write() is one
 * transaction. A context on the container takes the rows as stored through
 * ModelContext::takeStored() and ModelContext::forgetStored(); until then a fetch may meet them
 * as it meets any other connection's changes. A store in memory lives in its container's one
 * connection and has no writer.
 */
class StoreWriter
{
public:
    //! A writer for \a container's file, opened at its first write; nullptr for a store in memory.
    [[nodiscard]] static std::unique_ptr<StoreWriter> forContainer(const ModelContainer &container);
    ~StoreWriter();
    StoreWriter(const StoreWriter &) = delete;
    StoreWriter &operator=(const StoreWriter &) = delete;

    /*!
     * Deletes the rows of \a entity whose identities are \a deletions and inserts \a insertions
     * (attribute values in the entity's order), in one transaction; returns the inserted rows'
     * rowids. \a wanted, when given, is asked right before the commit: false rolls it all back
     * and gives nullopt. Throws StoreError, and stores none of it, when it cannot.
     */
    std::optional<std::vector<qint64>> write(const EntityDescription &entity, const std::vector<QVariantList> &insertions,
                                             const QVariantList &deletions, const std::function<bool()> &wanted = {});

private:
    explicit StoreWriter(const QString &path);
    void open();

    QString m_path;
    sqlite3 *m_handle = nullptr;
};
