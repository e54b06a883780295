// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pasteboard/Pasteboard.h"

#include <memory>

/*!
 * \brief The X11 CLIPBOARD selection (never PRIMARY: select-to-copy would hand every highlighted
 * password to the history).
 *
 * Changes are watched, not polled: a connection of its own selects XFixes selection-owner
 * notices on CLIPBOARD and is read from the main loop. A notice naming a new owner that is not a
 * window of this process (X-Resource client pid) moves the count and emits changed(); an owner
 * that quits moves nothing. Reads convert the selection to a window of that connection, TARGETS
 * first, then the type asked for, INCR transfers included; each wait is bounded by 0.5 s (an
 * owner slower than that is not readable yet, and is not asked for that type again until the
 * main loop turns, so one capture pass waits once per type at most) and content above
 * readLimit bytes is not read. What a change offered is read once and kept until the next change.
 *
 * Writes go through QClipboard, which serves the conversions (and INCR) from Qt's own loop; the
 * count moves at once, and reads of our own content are answered from what was written, as the
 * main thread cannot both serve and wait for its own selection. A write counts only once this
 * connection sees one of Qt's windows owning CLIPBOARD: the X server silently ignores a take-over
 * stamped earlier than the current owner's, and Qt stamps it with the last event time its
 * connection has handled, which lags while a newer copy's notice still waits in Qt's queue.
 */
class X11Pasteboard final : public Pasteboard
{
    Q_OBJECT

public:
    //! The largest content read, in bytes; larger content gives nothing.
    static constexpr qint64 readLimit = 262'144'000;

    explicit X11Pasteboard(QObject *parent = nullptr);
    ~X11Pasteboard() override;

    //! Whether the display and XFixes are there; without them nothing changes and nothing is read.
    [[nodiscard]] bool isAvailable() const;

    [[nodiscard]] qint64 changeCount() const override;
    [[nodiscard]] QStringList types() const override;
    [[nodiscard]] std::optional<QByteArray> data(const QString &type) const override;
    [[nodiscard]] bool write(const QList<Item> &items) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
