// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PermissionKind.h"
#include "PermissionRequirement.h"
#include "PermissionState.h"
#include "StatusPillTone.h"
#include "TavikModule.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

//! What a dashboard tile shows in its pill and which one button it offers.
struct TileStatus {
    enum class Button { none, openPermissions, primaryAction };

    QString text;
    StatusPillTone tone = StatusPillTone::positive;
    Button button = Button::none;
    //! The button's title: "Open Permissions" or the primary action's.
    QString buttonTitle;
    //! The button's hover help; only "Open Permissions" has one.
    QString help;

    bool operator==(const TileStatus &) const = default;
};

/*!
 * \brief The pill and button of a running module's tile.
 *
 * \a requirements are the module's, evaluated for the current settings, in the module's order;
 * \a states holds the permission states read so far (a kind absent has not been read). A
 * required permission read in any state but granted or requiresRelaunch is missing: the first
 * one makes the tile "Needs permission" with "Open Permissions", and the primary action is not
 * offered. Otherwise a required permission waiting for a relaunch makes it "Enabled — reopen";
 * else the tile shows \a moduleStatus. Optional and inactive requirements never count.
 * \a primaryActionTitle is the module's primary action, if it has one.
 */
[[nodiscard]] TileStatus tileStatus(const QList<PermissionRequirement> &requirements, const QHash<PermissionKind, PermissionState> &states,
                                    const ModuleStatus &moduleStatus, const std::optional<QString> &primaryActionTitle);
