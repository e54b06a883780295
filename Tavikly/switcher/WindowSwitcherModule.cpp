// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSwitcherModule.h"

#include "TToken.h"

const ModuleDescriptor &WindowSwitcherModule::staticDescriptor()
{
    static const ModuleDescriptor descriptor{
        ModuleID("windowSwitcher"),
        QStringLiteral("Cmd-Tab Window Switching"),
        QStringLiteral("Switch between real macOS windows with the ⌥Tab shortcut and optional snapshots."),
        QStringLiteral("Option-Tab through real windows"),
        QStringLiteral("rectangle.stack"),
        &THue::violet(),
        {},
        std::nullopt,
        [](const ModulePermissionContext &context) {
        const PermissionUsage thumbnails = context.previewKind == WindowPreviewKind::icon ? PermissionUsage::optional : PermissionUsage::required;
        return QList<PermissionRequirement>{
            {PermissionKind::accessibility, AppCapability::altTabSwitching, PermissionUsage::required},
            {PermissionKind::screenRecording, AppCapability::windowThumbnails, thumbnails},
        };
    },
    };
    return descriptor;
}
