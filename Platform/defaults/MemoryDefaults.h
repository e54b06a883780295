// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UserDefaults.h"

#include <QHash>

//! A store that lives only as long as the object: for tests and throw-away environments.
class MemoryDefaults final : public UserDefaults
{
public:
    [[nodiscard]] std::optional<DefaultsValue> value(const QString &key) const override;
    void setValue(const QString &key, const DefaultsValue &value) override;
    void remove(const QString &key) override;
    bool synchronize() override { return true; }
    [[nodiscard]] bool backingFileExists() const override { return false; }

    //! How many writes (sets and removals) the store has taken, for tests of write-through.
    [[nodiscard]] int writeCount() const { return m_writeCount; }

private:
    QHash<QString, DefaultsValue> m_values;
    int m_writeCount = 0;
};
