// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleID.h"
#include "ProfileTrigger.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

/*!
 * \brief A focus profile tied to a workspace: the modules it turns on and when it applies.
 *
 * Identified by id; equal, and hashed, over all five fields.
 */
struct TavikProfile {
    QUuid id;
    QString name;
    std::optional<QUuid> workspaceID;
    QSet<ModuleID> enabledModules;
    ProfileTrigger trigger = ProfileTrigger::manual;

    bool operator==(const TavikProfile &) const = default;

    /*!
     * \brief Keys "id" and "workspaceID" (upper-case UUID text; "workspaceID" left out when
     * absent), "name", "enabledModules" (module id texts, sorted so the text is stable) and
     * "trigger" (raw value).
     */
    [[nodiscard]] QJsonObject toJson() const;
    /*!
     * \brief Nothing when a required key is missing or of the wrong type, the trigger is not
     * exactly a raw value, or a present workspaceID is no UUID text; a null workspaceID reads
     * as absent and unknown keys are ignored.
     */
    [[nodiscard]] static std::optional<TavikProfile> fromJson(const QJsonValue &json);
};

inline size_t qHash(const TavikProfile &profile, size_t seed = 0) noexcept
{
    return qHashMulti(seed, profile.id, profile.name, profile.workspaceID.has_value(), profile.workspaceID.value_or(QUuid()),
                      qHashRangeCommutative(profile.enabledModules.cbegin(), profile.enabledModules.cend()), profile.trigger);
}
