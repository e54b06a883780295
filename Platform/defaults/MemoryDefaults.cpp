// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryDefaults.h"

std::optional<DefaultsValue> MemoryDefaults::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    return it == m_values.cend() ? std::nullopt : std::optional(*it);
}

void MemoryDefaults::setValue(const QString &key, const DefaultsValue &value)
{
    m_values.insert(key, value);
    ++m_writeCount;
}

void MemoryDefaults::remove(const QString &key)
{
    m_values.remove(key);
    ++m_writeCount;
}
