// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

//! Why the clipboard's key is asked for, which decides whether the user may be prompted and told.
enum class ClipboardKeyAttempt {
    //! A keyring changed or a prompt was answered: read the key if it can be; ask nobody, report nothing.
    keyringChanged,
    //! The clipboard page came into view: the user may be asked to unlock; nothing is reported.
    pageShown,
    //! The module started, or the user resumed, tried again or cleared: asks, and reports a failure.
    requested,
};
