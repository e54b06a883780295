// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayCheck.h"

#include <xcb/xcb.h>

namespace DisplayCheck
{
// Probes the display with a bare xcb connection, closed again before returning.
std::optional<QString> missingX11Display()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // An unset platform counts as xcb; "wayland" returns here.
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return std::nullopt;
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("Tavikly needs an X11 display (DISPLAY is not set).");
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    // xcb_connect never returns null: a failed connection is an object carrying an error, and it
    // too must be disconnected.
    const bool opened = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!opened)
        return QStringLiteral("Tavikly needs an X11 display (cannot open \"%1\").").arg(QString::fromLocal8Bit(display));
    return std::nullopt;
}
} // namespace DisplayCheck
