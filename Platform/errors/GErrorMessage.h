// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <glib.h>

//! The message of \a error, which it frees; \a none when there is no error to read.
inline QString takeGErrorMessage(GError *error, const QString &none)
{
    if (!error)
        return none;
    const QString message = QString::fromUtf8(error->message);
    g_error_free(error);
    return message;
}
