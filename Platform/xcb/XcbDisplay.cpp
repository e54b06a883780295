// SPDX-License-Identifier: GPL-3.0-or-later
#include "xcb/XcbDisplay.h"

#include "xcb/XcbConnection.h"

#include <QtGlobal>

#include <mutex>

// Keeps the display's name and its one request connection, which copies of XcbDisplay share.
// requests() opens or replaces that connection under guard, while openConnection() makes a
// separate one each time.
struct XcbDisplay::Shared {
    QByteArray name;
    std::mutex guard;
    std::shared_ptr<XcbConnection> requests;
};

XcbDisplay::XcbDisplay(const QByteArray &name)
    : d(std::make_shared<Shared>())
{
    // Read once, so every connection of this display goes to the same server.
    d->name = name.isEmpty() ? qgetenv("DISPLAY") : name;
}

QByteArray XcbDisplay::name() const
{
    return d->name;
}

std::shared_ptr<XcbConnection> XcbDisplay::requests() const
{
    const std::lock_guard lock(d->guard);
    // Replacing a broken connection only drops this reference; holders of the old one keep it
    // until they let go.
    if (!d->requests || d->requests->hasError())
        d->requests = openConnection();
    return d->requests;
}

std::shared_ptr<XcbConnection> XcbDisplay::openConnection() const
{
    return XcbConnection::open(d->name);
}
