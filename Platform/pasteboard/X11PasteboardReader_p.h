// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Not part of the pasteboard's API: X11Pasteboard's reads, on a thread and a connection of their own.

#include "pasteboard/Pasteboard.h"

#include <chrono>
#include <memory>
#include <optional>

class XcbDisplay;

/*!
 * \brief Reads CLIPBOARD for X11Pasteboard on a thread and an X connection of its own.
 *
 * A read converts the selection to a window of that connection and waits for the owner, which
 * may take its time (or never answer), so nothing of it runs on the main thread. Readings run one
 * at a time in the order posted. Each conversion's answer, and each INCR chunk, is waited for at
 * most 0.5 s; a whole transfer at most \a transferTime and \a bytes: past either it is abandoned,
 * and the reading's other requests give nothing at once. Before each reading of another client's
 * content it asks who owns CLIPBOARD (X-Resource, else _NET_WM_PID; WM_CLASS; the process's
 * program name). Destroying the reader cuts a wait short and drops the readings not yet run.
 */
class X11PasteboardReader
{
public:
    //! How a reading went: why a transfer was abandoned, if one was, and who owned the clipboard.
    struct Outcome {
        std::optional<QString> abandoned;
        std::optional<PasteboardOwner> owner;
    };
    //! Called on the reader's thread once a reading has run.
    using Finished = std::function<void(const Outcome &outcome)>;

    //! On a connection of its own to \a display.
    X11PasteboardReader(const XcbDisplay &display, qint64 bytes, std::chrono::milliseconds transferTime);
    ~X11PasteboardReader();
    X11PasteboardReader(const X11PasteboardReader &) = delete;
    X11PasteboardReader &operator=(const X11PasteboardReader &) = delete;

    //! Whether its connection and window are there; without them nothing is posted.
    [[nodiscard]] bool isAvailable() const;

    /*!
     * Runs \a reading on the reader's thread, then \a finished there. With \a own (our own
     * content, while we own the clipboard), the reading is answered from it without asking the
     * server: the main thread might be the one to serve the conversion.
     */
    void post(std::optional<QList<Pasteboard::Item>> own, Pasteboard::Reading reading, Finished finished);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
