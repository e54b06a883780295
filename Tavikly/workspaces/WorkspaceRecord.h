// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowPlacement.h"
#include "WorkspaceEntry.h"

#include "objectstore/PersistentModel.h"
#include "objectstore/StoredRow.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <memory>

/*!
 * \brief One stored workspace: a name, its entries and its saved window placements.
 *
 * The entries and placements are kept as JSON arrays in entriesData and placementsData.
 * Reading entries() or placements() never fails: bytes that do not decode read as an empty
 * list. Writing them encodes the list (empty bytes if that fails) and moves updatedAt to the
 * current time, also when the list is unchanged.
 */
class WorkspaceRecord final : public PersistentModel
{
    Q_OBJECT
    Q_PROPERTY(QUuid id READ id CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QDateTime createdAt READ createdAt NOTIFY changed)
    Q_PROPERTY(QDateTime updatedAt READ updatedAt NOTIFY changed)

public:
    WorkspaceRecord(const QUuid &id, const QString &name, const QDateTime &createdAt, const QDateTime &updatedAt,
                    const QByteArray &entriesData, const QByteArray &placementsData);

    /*!
     * \brief A new workspace as the workspace service creates it.
     *
     * A new random id; \a requestedName without surrounding white space and line breaks, or
     * "Untitled Workspace" when nothing is left; createdAt and updatedAt the current time;
     * the JSON of \a entries and \a placements.
     */
    [[nodiscard]] static std::shared_ptr<WorkspaceRecord> make(const QString &requestedName, const QList<WorkspaceEntry> &entries = {},
                                                               const QList<WindowPlacement> &placements = {});

    [[nodiscard]] static const EntityDescription &entity();
    //! A record from values read from the store, in the entity's attribute order.
    [[nodiscard]] static std::shared_ptr<WorkspaceRecord> fromAttributeValues(const QVariantList &values);
    //! A record read straight from a fetched row.
    [[nodiscard]] static std::shared_ptr<WorkspaceRecord> fromStoredRow(StoredRow &row);
    //! The order the workspace list is shown in: most recently updated first.
    [[nodiscard]] static SortDescriptor recentlyUpdatedFirst() { return {QStringLiteral("updatedAt"), SortOrder::reverse}; }

    [[nodiscard]] QUuid id() const { return m_id; }
    [[nodiscard]] QString name() const { return m_name; }
    [[nodiscard]] QDateTime createdAt() const { return m_createdAt; }
    [[nodiscard]] QDateTime updatedAt() const { return m_updatedAt; }
    [[nodiscard]] QByteArray entriesData() const { return m_entriesData; }
    [[nodiscard]] QByteArray placementsData() const { return m_placementsData; }

    void setName(const QString &name);
    void setUpdatedAt(const QDateTime &updatedAt);

    [[nodiscard]] QList<WorkspaceEntry> entries() const;
    void setEntries(const QList<WorkspaceEntry> &entries);
    [[nodiscard]] QList<WindowPlacement> placements() const;
    void setPlacements(const QList<WindowPlacement> &placements);

    [[nodiscard]] const EntityDescription &entityDescription() const override { return entity(); }
    [[nodiscard]] QVariantList attributeValues() const override;

protected:
    void applyAttributeValues(const QVariantList &values) override;
    void readStoredRow(StoredRow &row) override;

private:
    QUuid m_id;
    QString m_name;
    QDateTime m_createdAt;
    QDateTime m_updatedAt;
    QByteArray m_entriesData;
    QByteArray m_placementsData;
};
