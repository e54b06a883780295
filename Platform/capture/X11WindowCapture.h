// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/WindowCapture.h"

#include <chrono>
#include <memory>

class XcbDisplay;

/*!
 * \brief Window pictures through Composite: requests on the display's shared connection, reads
 * on connections of its workers' own to the same display.
 *
 * - preflight: Composite 0.2 or later (NameWindowPixmap).
 * - shareableContent (read on a worker): every managed top-level (_NET_CLIENT_LIST), mapped or not, with its owner
 *   (X-Resource client pid, else _NET_WM_PID), WM_CLASS class, title (capped at 4 KiB) and
 *   outer frame relative to the primary monitor's top-left corner, y down; nothing once the
 *   connection is lost.
 * - capture: the subwindows of the root are redirected (automatic) once, before the first
 *   capture, until this object goes; that coexists with a compositor's manual redirection, and the server fills the new
 *   pixmaps from the screen. The picture is the window manager's frame around the client
 *   (decorations included, no cursor), named as a pixmap and checked first:
 *   a gone or unmapped window (minimised, on another desktop) answers with an error, and a
 *   pixmap larger than 8192 × 8192 or of a depth other than 24 or 32 is refused; either gives no
 *   picture. A depth-24 picture is opaque whatever its pixels' unused top byte holds. Naming, the transfer (MIT-SHM above 64 KiB) and the scaling (aspect kept: bilinear down to half the size, an area average below)
 *   run on at most four worker threads in the scheduler's idle class, each with a
 *   connection of its own (closed, with its segment, once the worker has idled workerIdleLifetime), so the main thread never waits for the server while it is busy with
 *   pictures; the completion comes back to the main thread. Every reply wait is bounded and no
 *   error is fatal.
 */
class X11WindowCapture final : public WindowCapture
{
    Q_OBJECT

public:
    static constexpr int largestSide = 8192;
    static constexpr int maximumWorkers = 4;
    //! Transfers larger than this go through shared memory when the server offers it.
    static constexpr qint64 sharedMemoryThreshold = 64 * 1024;
    //! How long a worker waits for more pictures before it ends, releasing its connection and segment.
    static constexpr std::chrono::milliseconds workerIdleLifetime{5000};

    /*!
     * How long each step waits for the server's answers before it gives up: reading the window
     * list (and a worker's first look at the server), naming a window's pixmap, and its transfer.
     */
    struct Timeouts {
        std::chrono::milliseconds content{450};
        std::chrono::milliseconds name{450};
        // A whole frame of the largest size allowed takes a while to cross the socket.
        std::chrono::milliseconds transfer{2000};
    };

    //! On \a display's shared connection, which redirects the windows.
    explicit X11WindowCapture(const XcbDisplay &display, QObject *parent = nullptr);
    //! As above, waiting as long as \a timeouts allow.
    X11WindowCapture(const XcbDisplay &display, const Timeouts &timeouts, QObject *parent = nullptr);
    ~X11WindowCapture() override;

    [[nodiscard]] bool isConnected() const;

    bool preflight() override;
    void shareableContent(ContentCompletion completion) override;
    void capture(const CaptureWindow &window, int width, int height, Completion completion) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
