// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardModule.h"

#include "AppEnvironment.h"
#include "TToken.h"

// Describes the encrypted clipboard history feature to the application through one shared
// descriptor and hands its views the environment as their services.
const ModuleDescriptor &ClipboardModule::staticDescriptor()
{
    // Built on the first call and shared by reference, so pointers to it, as
    // ClipboardPackage::moduleDescriptors() returns, stay valid.
    static const ModuleDescriptor descriptor{
        ModuleID("clipboardHistory"),
        QStringLiteral("Encrypted Clipboard"),
        QStringLiteral("Keep a searchable, encrypted local history of copied text, links, images, and files."),
        QStringLiteral("Search encrypted clipboard history"),
        QStringLiteral("clipboard"),
        &THue::teal(),
        {},
        AppSection::clipboard,
        [](const ModulePermissionContext &) { return QList<PermissionRequirement>(); },
    };
    return descriptor;
}

QObject *ClipboardModule::viewServices(AppEnvironment &environment)
{
    return &environment;
}
