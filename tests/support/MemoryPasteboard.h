// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pasteboard/Pasteboard.h"

#include <QHash>

/*!
 * \brief A clipboard in memory: a test offers content as another application would, and may
 * hold its data back (a slow owner) while its types are already listed. A read never waits:
 * the reading runs, and the report comes, before read() returns.
 */
class MemoryPasteboard final : public Pasteboard, public PasteboardContent
{
public:
    //! Another application copies \a items: the count moves and changed() is emitted.
    void offer(const QList<Item> &items, bool deliversData = true)
    {
        m_items = items;
        m_deliversData = deliversData;
        ++m_changeCount;
        Q_EMIT changed();
    }
    //! The owner starts delivering its data.
    void deliver() { m_deliversData = true; }

    [[nodiscard]] qint64 changeCount() const override { return m_changeCount; }
    void read(QObject *, Reading reading, ReadDone done) override
    {
        const qint64 count = m_changeCount;
        reading(*this);
        done({count, m_abandons, m_owner, m_stalledBytes, false});
    }
    /*!
     * Reads from now on report a transfer abandoned for \a reason (none: they run their course),
     * one that stalled when \a stalledBytes is given.
     */
    void setAbandons(const std::optional<QString> &reason, std::optional<qint64> stalledBytes = std::nullopt)
    {
        m_abandons = reason;
        m_stalledBytes = stalledBytes;
    }
    //! Reads from now on name \a owner as the clipboard's owner (none: the desktop does not tell).
    void setOwner(const std::optional<PasteboardOwner> &owner) { m_owner = owner; }
    [[nodiscard]] QStringList types() const override
    {
        QStringList names;
        for (const Item &item : m_items)
            names.append(item.first);
        return names;
    }
    [[nodiscard]] std::optional<QByteArray> data(const QString &type) const override
    {
        ++m_reads;
        if (!m_deliversData)
            return std::nullopt;
        for (const Item &item : m_items) {
            if (item.first == type)
                return item.second;
        }
        return std::nullopt;
    }
    [[nodiscard]] bool write(const QList<Item> &items) override
    {
        if (m_refusesWrites)
            return false;
        m_items = items;
        m_deliversData = true;
        m_writes.append(items);
        ++m_changeCount;
        Q_EMIT changed();
        return true;
    }
    //! Another application keeps the clipboard: writes take nothing.
    void setRefusesWrites(bool refuses) { m_refusesWrites = refuses; }

    [[nodiscard]] const QList<Item> &items() const { return m_items; }
    [[nodiscard]] const QList<QList<Item>> &writes() const { return m_writes; }
    //! How many data reads were asked for so far.
    [[nodiscard]] int reads() const { return m_reads; }

private:
    QList<Item> m_items;
    QList<QList<Item>> m_writes;
    qint64 m_changeCount = 0;
    bool m_deliversData = true;
    bool m_refusesWrites = false;
    std::optional<QString> m_abandons;
    std::optional<qint64> m_stalledBytes;
    std::optional<PasteboardOwner> m_owner;
    mutable int m_reads = 0;
};
