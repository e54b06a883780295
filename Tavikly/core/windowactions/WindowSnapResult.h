// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowAction.h"

#include <QString>

#include <optional>

//! What a performed window action did, with the text of its snap notice.
struct WindowSnapResult {
    enum class Outcome {
        //! The frame was written.
        moved,
        //! The window was already within tolerance of the target; nothing was written.
        alreadyAtTarget,
    };

    //! The target window's application as the window manager names it.
    QString applicationName;
    //! The window's title ("Untitled Window" when it has none).
    QString windowTitle;
    Outcome outcome = Outcome::moved;

    bool operator==(const WindowSnapResult &) const = default;

    /*!
     * The notice for this result of \a action: the action's title ("Already " before it when
     * nothing moved), " · ", and the application name followed by " · " and the trimmed title
     * unless the title is blank or "Untitled Window".
     */
    [[nodiscard]] QString noticeMessage(WindowAction action) const;
};

//! One running and at most one waiting window action, as the environment queues them.
struct WindowSnapQueue {
    //! True while a drain task runs.
    bool inFlight = false;
    //! The newest requested action that has not started.
    std::optional<WindowAction> pending;

    bool operator==(const WindowSnapQueue &) const = default;
};
