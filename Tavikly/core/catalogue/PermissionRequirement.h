// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleID.h"
#include "PermissionKind.h"
#include "PermissionState.h"
#include "StatusPillTone.h"
#include "WindowPreviewKind.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QStringList>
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
//! The symbol name (SymbolCatalog) a permission is shown with.
[[nodiscard]] QString permissionSymbolName(PermissionKind kind);
//! One line on what the permission is needed for.
[[nodiscard]] QString permissionPurpose(PermissionKind kind);
//! The status pill's text for a state.
[[nodiscard]] QString permissionStateLabel(PermissionState state);
//! The status pill's tone: positive only when granted, neutral only when waiting for a relaunch.
[[nodiscard]] StatusPillTone permissionStateTone(PermissionState state);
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

    /*!
     * \brief The requirements of the modules of \a enabledModules that may run, in catalogue
     * order, each module's list as it declares it for the given context. Nothing is merged.
     */
    [[nodiscard]] static QList<PermissionRequirement> requirements(const QSet<ModuleID> &enabledModules, WindowPreviewKind previewKind,
                                                                   bool gestureEnabled);
    //! The permissions some enabled module requires, each once, in setup order.
    [[nodiscard]] static QList<PermissionKind> requiredPermissions(const QSet<ModuleID> &enabledModules, WindowPreviewKind previewKind,
                                                                   bool gestureEnabled);
    //! The titles of the capabilities that require \a kind, in requirement order, not de-duplicated.
    [[nodiscard]] static QStringList requiredCapabilityTitles(PermissionKind kind, const QSet<ModuleID> &enabledModules,
                                                              WindowPreviewKind previewKind, bool gestureEnabled);
};

//! The result of one functional check of a permission.
struct PermissionSnapshot {
    PermissionKind permission;
    PermissionState state;
    QDateTime checkedAt;
    std::optional<QString> diagnostic;

    bool operator==(const PermissionSnapshot &) const = default;
};
