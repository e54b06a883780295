// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pasteboard/Pasteboard.h"

#include <chrono>
#include <memory>

class XcbDisplay;

/*!
 * \brief The X11 CLIPBOARD selection (never PRIMARY: select-to-copy would hand every highlighted
 * password to the history).
 *
 * Changes are watched, not polled, and read as they come: the reader (X11PasteboardReader), on a
 * thread and a connection of its own, selects XFixes selection-owner notices on CLIPBOARD. A new
 * owner that is not a window of this process is named at once (the owning window's process, its
 * class or its client leader's, its program) and, while follow() is set, read there and then,
 * whatever the main loop is doing; the count then moves on the main thread and changed() is
 * emitted, and the reading's report follows. An owner that quits moves nothing.
 *
 * Reads never wait on the main thread: they run on the reader's thread, one at a time, and
 * convert the selection to a window of that connection, TARGETS first, then each type asked for,
 * INCR transfers included. Each answer is waited for at most 0.5 s (an owner slower than that is
 * not readable yet, and is not asked for that type again in the same read). An INCR transfer
 * goes on while its chunks come, however long that takes, and is abandoned once none has come for
 * the limits' stall time or its bytes pass theirs: the read reports why (and, for a stall, the
 * copy's size), and whatever else it asks gives nothing at once.
 *
 * Writes go through QClipboard, which serves the conversions (and INCR) from Qt's own loop; the
 * count moves at once, and reads of our own content are answered from what was written. A write
 * counts only once this connection sees one of Qt's windows owning CLIPBOARD: the X server
 * silently ignores a take-over stamped earlier than the current owner's, and Qt stamps it with
 * the last event time its connection has handled, which lags while a newer copy's notice still
 * waits in Qt's queue.
 */
class X11Pasteboard final : public Pasteboard
{
    Q_OBJECT

public:
    //! The largest content read, in bytes, by default; larger content is abandoned.
    static constexpr qint64 readLimit = 262'144'000;
    //! The longest a transfer may go without a chunk, by default; one that stalls longer is abandoned.
    static constexpr std::chrono::milliseconds stallLimit{10'000};

    struct Limits {
        qint64 bytes = readLimit;
        std::chrono::milliseconds stall = stallLimit;
    };

    //! On connections of its own to \a display: the reader's, which follows and reads, and one for writes.
    explicit X11Pasteboard(const XcbDisplay &display, QObject *parent = nullptr);
    //! As above, reading no more than \a limits allow.
    X11Pasteboard(const XcbDisplay &display, const Limits &limits, QObject *parent = nullptr);
    //! Cuts a read under way short; the reports of reads not done are never given.
    ~X11Pasteboard() override;

    //! Whether the display and XFixes are there; without them nothing changes and nothing is read.
    [[nodiscard]] bool isAvailable() const;

    [[nodiscard]] qint64 changeCount() const override;
    void read(QObject *context, Reading reading, ReadDone done) override;
    bool follow(QObject *context, Follower follower) override;
    [[nodiscard]] bool write(const QList<Item> &items) override;

    /*!
     * \brief The types offered now, read while the caller waits: for tools and tests that read
     * the clipboard as another client would, never for the application's main loop.
     */
    [[nodiscard]] QStringList blockingTypes() const;
    //! The bytes offered now as \a type, read while the caller waits (see blockingTypes()).
    [[nodiscard]] std::optional<QByteArray> blockingData(const QString &type) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
