// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TavikModule.h"

/*!
 * \brief The "Media Controls" feature module: while it runs, the media service observes what
 * plays (once setup is done), and its status is the service's status line. Its settings
 * section takes the environment itself as its `services` property.
 */
class MediaModule final : public TavikModule
{
public:
    static const ModuleDescriptor &staticDescriptor();
    [[nodiscard]] const ModuleDescriptor &descriptor() const override { return staticDescriptor(); }

    //! Ambient observation and the launch recovery after setup, else no observation; safe to repeat.
    void start(AppServices &environment) override;
    void stop(AppServices &environment) override;
    [[nodiscard]] ModuleStatus status(AppServices &environment) override;
    void observe(AppServices &environment, QObject *context, const std::function<void()> &changed) override;
    [[nodiscard]] std::optional<QUrl> settingsView() const override;
    //! The environment's own object.
    [[nodiscard]] QObject *viewServices(AppServices &environment) override;
};
