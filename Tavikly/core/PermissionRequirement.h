// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PermissionKind.h"
#include "PermissionState.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

//! What the user gains from a permission.
enum class AppCapability {
    windowControl,
    altTabSwitching,
    windowThumbnails,
    workspaceRestoration,
    calendarEvents,
    cameraMirror,
    trackpadWindowSnap,
};

template<>
struct RawEnumTraits<AppCapability> {
    static constexpr std::array<std::pair<AppCapability, const char *>, 7> cases{{
        {AppCapability::windowControl, "windowControl"},
        {AppCapability::altTabSwitching, "altTabSwitching"},
        {AppCapability::windowThumbnails, "windowThumbnails"},
        {AppCapability::workspaceRestoration, "workspaceRestoration"},
        {AppCapability::calendarEvents, "calendarEvents"},
        {AppCapability::cameraMirror, "cameraMirror"},
        {AppCapability::trackpadWindowSnap, "trackpadWindowSnap"},
    }};
};

//! How a capability needs its permission under the current settings.
enum class PermissionUsage { required, optional, inactive };

template<>
struct RawEnumTraits<PermissionUsage> {
    static constexpr std::array<std::pair<PermissionUsage, const char *>, 3> cases{{
        {PermissionUsage::required, "required"},
        {PermissionUsage::optional, "optional"},
        {PermissionUsage::inactive, "inactive"},
    }};
};

//! The name every text uses for a permission.
[[nodiscard]] QString permissionTitle(PermissionKind kind);
//! The order in which required permissions are listed and set up.
[[nodiscard]] QList<PermissionKind> permissionSetupOrder();
[[nodiscard]] QString capabilityTitle(AppCapability capability);

//! One need of one module: a permission, the capability that needs it, and how strongly.
struct PermissionRequirement {
    PermissionKind permission;
    AppCapability capability;
    PermissionUsage usage;

    //! "<permission>.<capability>": the usage is not part of it.
    [[nodiscard]] QString id() const { return rawValue(permission) + QLatin1Char('.') + rawValue(capability); }

    bool operator==(const PermissionRequirement &) const = default;
};

//! The result of one functional check of a permission.
struct PermissionSnapshot {
    PermissionKind permission;
    PermissionState state;
    QDateTime checkedAt;
    std::optional<QString> diagnostic;

    bool operator==(const PermissionSnapshot &) const = default;
};
