// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QMetaProperty>

/*!
 * \brief A list of Q_GADGET records for a view's Repeater: one role per property of \a Record,
 * named as the property, in the order the record declares them.
 *
 * setRecords() resets the model, so a view rebuilds every delegate as it would for a new list.
 */
template<typename Record>
class RecordListModel final : public QAbstractListModel
{
public:
    explicit RecordListModel(QObject *parent = nullptr)
        : QAbstractListModel(parent)
    {
    }

    [[nodiscard]] const QList<Record> &records() const { return m_records; }
    void setRecords(QList<Record> records)
    {
        beginResetModel();
        m_records = std::move(records);
        endResetModel();
    }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_records.size());
    }

    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const QMetaObject &meta = Record::staticMetaObject;
        const int property = role - firstRole + meta.propertyOffset();
        if (property < meta.propertyOffset() || property >= meta.propertyCount())
            return {};
        return meta.property(property).readOnGadget(&m_records.at(index.row()));
    }

    [[nodiscard]] QHash<int, QByteArray> roleNames() const override
    {
        const QMetaObject &meta = Record::staticMetaObject;
        QHash<int, QByteArray> names;
        for (int property = meta.propertyOffset(); property < meta.propertyCount(); ++property)
            names.insert(firstRole + property - meta.propertyOffset(), meta.property(property).name());
        return names;
    }

private:
    static constexpr int firstRole = Qt::UserRole + 1;

    QList<Record> m_records;
};
