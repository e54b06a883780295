// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "events/GestureEventSource.h"

#include <QString>

#include <memory>

class XcbDisplay;

/*!
 * \brief Trackpad gestures on an X11 desktop, from XInput 2.4 swipe gestures.
 *
 * Touchpads under the libinput driver report multi-finger swipes as XI_GestureSwipeBegin,
 * XI_GestureSwipeUpdate and XI_GestureSwipeEnd. Each swipe reaches the monitors as one
 * scroll-like gesture: Begin as a `scrollWheel` event with phase `began`, every Update as phase
 * `changed` carrying its movement, End as `ended` (or `cancelled` when the server cancelled the
 * swipe). Movements are the server's accelerated deltas in pixels, taken as points; x keeps
 * its sign (right positive) and y is negated, so upward finger movement is positive. The
 * modifier flags are the event's effective modifiers: Shift, Lock, Control, Mod1 (Alt) and
 * Mod4 (Super) become Shift, Caps Lock, Control, Option and Command.
 *
 * - Global monitors select the swipe events on the root window, on an xcb connection of this
 *   source's own, while at least one is installed; the last one removed clears the selection.
 *   The server delivers a gesture to the root only when no window under the pointer selected
 *   it, and the selection never consumes a gesture.
 * - Local monitors read the gestures Qt delivers to this application's own windows (its
 *   native gesture events: begin, pan with a delta, end) through an application event filter,
 *   which lets every event through.
 * - modifierFlags() asks the server for the core modifier state (QueryPointer).
 *
 * A server without XInput 2.4 (Xvfb among them until it reports gestures) installs no global
 * monitor; unavailableReason() says why.
 */
class X11GestureEventSource final : public GestureEventSource
{
public:
    //! On a connection of its own to \a display.
    explicit X11GestureEventSource(const XcbDisplay &display);
    ~X11GestureEventSource() override;
    X11GestureEventSource(const X11GestureEventSource &) = delete;
    X11GestureEventSource &operator=(const X11GestureEventSource &) = delete;

    MonitorToken addGlobalMonitor(Handler handler) override;
    MonitorToken addLocalMonitor(Handler handler) override;
    void removeMonitor(MonitorToken token) override;
    [[nodiscard]] quint64 modifierFlags() const override;

    //! Empty when global monitors can be installed; otherwise why they cannot.
    [[nodiscard]] QString unavailableReason() const;
    //! Whether this source's connection holds a swipe-gesture selection on the root, as the server reports it.
    [[nodiscard]] bool holdsRootSelection() const;

    //! The other desktop's modifier bits for an X11 modifier mask.
    [[nodiscard]] static quint64 modifierFlagsFromX11(quint32 mask);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
