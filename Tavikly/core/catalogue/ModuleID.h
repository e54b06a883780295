// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QString>

/*!
 * \brief A feature module's stable identifier ("windowManagement", "vesk", …).
 *
 * Made from any string; equality and hashing use the raw value, and it is stored as that
 * string (in "enabledModules.v2" and "notch.contents.v1").
 */
struct ModuleID {
    QString rawValue;

    ModuleID() = default;
    explicit ModuleID(QString raw)
        : rawValue(std::move(raw))
    {
    }
    explicit ModuleID(const char *raw)
        : rawValue(QString::fromUtf8(raw))
    {
    }

    bool operator==(const ModuleID &) const = default;
    bool operator<(const ModuleID &other) const { return rawValue < other.rawValue; }
};

inline size_t qHash(const ModuleID &id, size_t seed = 0) noexcept
{
    return qHash(id.rawValue, seed);
}

Q_DECLARE_METATYPE(ModuleID)
