// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <memory>

class XcbConnection;

/*!
 * \brief The X display the application runs on, as every X11 backend is handed it.
 *
 * The application makes one and hands it down; copies share everything. Backends that only make
 * requests share its request connection (requests()); a backend whose selections, grabs or
 * redirections must bring their events to it alone opens a connection of its own through it
 * (openConnection()), to the same display. No connection is opened before one is asked for.
 */
class XcbDisplay
{
public:
    //! \a name as for xcb_connect; empty means $DISPLAY as it is now.
    explicit XcbDisplay(const QByteArray &name = {});

    [[nodiscard]] QByteArray name() const;
    /*!
     * The connection for backends without events of their own: opened on the first call, and
     * made anew for the next caller once it broke (or could not be made). Thread-safe; reading
     * its events stays with the main thread.
     */
    [[nodiscard]] std::shared_ptr<XcbConnection> requests() const;
    //! A new connection of its own to the same display; check hasError().
    [[nodiscard]] std::shared_ptr<XcbConnection> openConnection() const;

private:
    struct Shared;
    std::shared_ptr<Shared> d;
};
