// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

/*!
 * \brief Launching through GIO, loaded the first time something is launched.
 *
 * GIO, GObject and the libraries they need (libmount, libselinux, libblkid, PCRE) are about two
 * MiB that a process keeps resident once it maps them, and a start pays for loading and binding
 * them. Only launching needs them, so they are loaded with the first launch (dlopen), and a
 * start that launches nothing maps none of them. Main thread only.
 */
class GioLaunching
{
public:
    GioLaunching() = default;
    ~GioLaunching();
    GioLaunching(const GioLaunching &) = delete;
    GioLaunching &operator=(const GioLaunching &) = delete;

    /*!
     * Starts the application of the desktop entry at \a path, as GIO does (its Exec line, startup
     * notification); false with why in \a error when GIO cannot be loaded, the entry is no longer
     * launchable, or the launch fails.
     */
    bool launchEntry(const QByteArray &path, QString *error);
    //! Opens \a uri with its default handler; false with why in \a error.
    bool openUri(const QByteArray &uri, QString *error);

private:
    struct Functions;
    //! GIO's functions, loaded once for the process's life; nothing, with why in \a error, when it cannot be.
    static const Functions *load(QString *error);
    void holdSessionBus(const Functions &gio);

    //! GIO keeps the session bus connection only while someone holds it: each launch would
    //! otherwise connect and authenticate anew (several milliseconds, paid per workspace entry).
    void *m_sessionBus = nullptr;
};
