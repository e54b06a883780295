// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TavikModule.h"

/*!
 * \brief The "Workspaces & Profiles" feature module.
 *
 * Its views (page, menu block, menu panel) take the environment itself as their `services`
 * property and reach it through its QML-facing part.
 */
class WorkspacesModule final : public TavikModule
{
public:
    static const ModuleDescriptor &staticDescriptor();
    [[nodiscard]] const ModuleDescriptor &descriptor() const override { return staticDescriptor(); }

    [[nodiscard]] std::optional<QUrl> pageView() const override;
    //! The environment.
    [[nodiscard]] QObject *viewServices(AppEnvironment &environment) override;
};
