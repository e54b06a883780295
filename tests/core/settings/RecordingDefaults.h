// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "defaults/UserDefaults.h"

#include <QHash>
#include <QStringList>

//! An in-memory store that remembers which keys were written (set or removed), in order.
class RecordingDefaults final : public UserDefaults
{
public:
    [[nodiscard]] std::optional<DefaultsValue> value(const QString &key) const override
    {
        const auto it = m_values.constFind(key);
        return it == m_values.cend() ? std::nullopt : std::optional(*it);
    }
    void setValue(const QString &key, const DefaultsValue &value) override
    {
        m_values.insert(key, value);
        m_writes.append(key);
    }
    void remove(const QString &key) override
    {
        m_values.remove(key);
        m_writes.append(key);
    }
    bool synchronize() override { return true; }
    [[nodiscard]] bool backingFileExists() const override { return false; }

    //! Puts a value in place without counting it as a write, as a store loaded from disk would.
    void seed(const QString &key, const DefaultsValue &value) { m_values.insert(key, value); }

    [[nodiscard]] const QStringList &writes() const { return m_writes; }
    void clearWrites() { m_writes.clear(); }
    [[nodiscard]] QStringList keys() const { return m_values.keys(); }

private:
    QHash<QString, DefaultsValue> m_values;
    QStringList m_writes;
};
