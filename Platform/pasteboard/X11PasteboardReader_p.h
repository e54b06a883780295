// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Not part of the pasteboard's API: X11Pasteboard's reads, on a thread and a connection of their own.

#include "pasteboard/Pasteboard.h"

#include <chrono>
#include <memory>
#include <optional>

class XcbDisplay;

/*!
 * \brief Follows and reads CLIPBOARD for X11Pasteboard on a thread and an X connection of its own.
 *
 * Its connection selects XFixes set-owner notices on CLIPBOARD, so a new owner is seen at once,
 * whatever the main loop is doing: it is named there and then (X11ClipboardOwner) and, while a
 * follower is set, read with the reading the follower makes for it, before any other read. A read
 * converts the selection to a window of that connection and waits for the owner, which may take
 * its time (or never answer), so nothing of it runs on the main thread. Readings run one at a
 * time: changes seen first, in their order, then posted reads in the order posted. Each
 * conversion's answer is waited for at most 0.5 s; an INCR transfer goes on while its chunks keep
 * coming, and is abandoned once none has come for \a stall or its bytes pass \a bytes; the
 * reading's other requests then give nothing at once. Destroying the reader cuts a wait short and
 * drops the readings not yet run.
 */
class X11PasteboardReader
{
public:
    //! How a reading went: why a transfer was abandoned, if one was, and who owned the clipboard.
    struct Outcome {
        std::optional<QString> abandoned;
        std::optional<PasteboardOwner> owner;
        //! The size of a copy whose transfer stalled.
        std::optional<qint64> stalledBytes;
        //! A newer owner came before this one's content could be read.
        bool superseded = false;
    };
    //! Called on the reader's thread once a reading has run.
    using Finished = std::function<void(const Outcome &outcome)>;
    /*!
     * What the reader tells of new owners of CLIPBOARD that are not this process, on its thread,
     * in this order for each: \c ownerSeen as soon as the owner is seen (whether a follower's
     * reading of it will be reported), then \c changeRead with that reading's \c done and outcome.
     */
    struct Listener {
        std::function<void(bool read)> ownerSeen;
        std::function<void(Pasteboard::ReadDone done, const Outcome &outcome)> changeRead;
    };
    //! Which windows are this process's: those of Qt's connection, by its id range.
    struct OwnWindows {
        uint32_t base = 0;
        uint32_t mask = 0;
    };

    /*!
     * On a connection of its own to \a display, telling \a listener of new owners; windows in
     * \a ownWindows (else of this process by X-Resource) are our own writes and are not told.
     */
    X11PasteboardReader(const XcbDisplay &display, qint64 bytes, std::chrono::milliseconds stall, std::optional<OwnWindows> ownWindows,
                        Listener listener);
    ~X11PasteboardReader();
    X11PasteboardReader(const X11PasteboardReader &) = delete;
    X11PasteboardReader &operator=(const X11PasteboardReader &) = delete;

    //! Whether its connection, window and XFixes are there; without them nothing is posted.
    [[nodiscard]] bool isAvailable() const;

    /*!
     * Runs \a reading on the reader's thread, then \a finished there. With \a own (our own
     * content, while we own the clipboard), the reading is answered from it without asking the
     * server: the main thread might be the one to serve the conversion.
     */
    void post(std::optional<QList<Pasteboard::Item>> own, Pasteboard::Reading reading, Finished finished);
    //! Reads every change seen from now on with a reading \a follower makes; empty: none.
    void follow(Pasteboard::Follower follower);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
