// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DrivenApp.h"

#include <QPoint>
#include <QString>

#include <algorithm>
#include <functional>

/*!
 * \brief A drag from the drag source's window (X11Fixture::startDragSource) at \a from onto the
 * notch of \a driven at \a to, as a hand makes it with XTest: pressed, moved until the notch
 * widens for the drag and opens its tray (its "Nearby sharing drop area" card shows), then \a over
 * is run and the button let go.
 *
 * Returns that card; an invalid element when the drag stalled, with \a stalled saying where.
 */
inline AtspiDriver::Element dragOntoNotch(DrivenApp &driven, xcb_window_t source, QPoint from, QPoint to, QString &stalled,
                                          const std::function<void()> &over = {})
{
    X11Fixture &x11 = driven.x11;
    const qsizetype printed = x11.printedLines(source).size();
    x11.pressAt(from);
    x11.movePointerTo(from + QPoint(20, -20));
    stalled = QStringLiteral("the drag did not begin");
    if (!X11Fixture::waitFor([&] { return x11.printedLines(source).size() > printed; }))
        return {};
    // The panel takes the drag in where it will open once it has seen the drag begin (a source
    // looks for its target within both shapes, and only as the pointer moves).
    const xcb_window_t panel = x11.findWindowByTitle(QStringLiteral("tavik-notch-shell"));
    // The shapes are the window's own, which covers only what the notch shows: read on screen.
    const auto takesIn = [&](X11Fixture::ShapeKind kind) {
        const QPoint origin = x11.clientGeometry(panel).value_or(QRect()).topLeft();
        const QList<QRect> shape = x11.shape(panel, kind);
        return std::any_of(shape.cbegin(), shape.cend(), [&](const QRect &rect) { return rect.translated(origin).contains(to); });
    };
    stalled = QStringLiteral("the panel did not widen for the drag");
    if (!X11Fixture::waitFor([&] { return takesIn(X11Fixture::ShapeKind::input) && takesIn(X11Fixture::ShapeKind::bounding); }))
        return {};
    stalled = QStringLiteral("the drag opened no tray");
    for (int step = 1; step <= 20; ++step)
        x11.movePointerTo(from + (to - from) * step / 20);
    // A source waiting for an answer skips the moves meanwhile and asks again only on the next
    // one: the hand stays on the move, by a pixel, until the tray shows.
    AtspiDriver::Element card;
    int nudge = 0;
    AtspiDriver::waitUntil([&] {
        x11.movePointerTo(to + QPoint(nudge, nudge));
        nudge = 1 - nudge;
        return (card = driven.atspi.find(driven.notch(), QString(), QStringLiteral("Nearby sharing drop area"))).isValid();
    });
    x11.movePointerTo(to + QPoint(2, 2));
    if (over)
        over();
    x11.releaseButton();
    return card;
}
