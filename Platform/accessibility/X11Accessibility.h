// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "accessibility/Accessibility.h"

#include <memory>

class XcbDisplay;

/*!
 * \brief Accessibility on X11: EWMH and ICCCM over xcb, on a connection of its own.
 *
 * - An application is the set of managed windows whose owner process (X-Resource client pid,
 *   else _NET_WM_PID) is its process; "AXWindows" lists them front-most first.
 * - "AXPosition" and "AXSize" are the outer frame (decorations included, client-side shadows of
 *   _GTK_FRAME_EXTENTS left out), relative to the primary monitor's top-left corner.
 * - Writes go to the window manager as _NET_MOVERESIZE_WINDOW with north-west gravity, so the
 *   outer frame's top-left corner lands where asked; a maximised window first loses its
 *   maximised states. The window manager applies them later: the next frame read of that window
 *   waits (within the messaging time-out) until the frame is the one the size hints allow, or
 *   the window manager has configured the window and the frame stays put.
 * - Every reply wait is bounded by the element's messaging time-out (1 s until one is set); a
 *   missed one reads as AXError::cannotComplete, a window that is gone as invalidUIElement.
 * - Values that change only with an event this connection receives (a window's type, state,
 *   class, title, owner, size hints and frame extents; the client list and active window; the
 *   primary monitor) are kept from their read until such an event comes, across turns of the
 *   event loop, so what a snap reads of other windows costs nothing while they stay as they
 *   are. The window manager check is kept until control returns to the loop: the trust check
 *   reads it afresh once per turn, and that round trip brings in every pending event. An event
 *   sent at or after the request that read a value drops it (the sequence numbers tell), a
 *   write to a window drops its kept size (what else the window manager changes with the write
 *   arrives as events), a failed read of a window drops what is kept of it and its selection
 *   (a later window may take its id), a window read on its own whose owner process has quit is read again (reads of the whole
 *   window list learn of quits from the windows' destruction instead), and
 *   events are handled before anything kept is given out.
 *   A window's first read asks for all of these at once. A frame's place is always read (but
 *   see the window list below), a frame read after a write reads all of the frame afresh, and a
 *   frame's size is kept from the last read until the window is configured.
 * - The frames the window list read are kept until control returns to the loop, unless the
 *   window is configured (the window manager tells a client of every move), unmapped, destroyed,
 *   written to, its frame extents change or the monitors do: listing the windows and then
 *   reading each one's frame, as the switcher's catalogue does at every chord, asks once.
 * - Window actions: "AXMain"/"AXFocused" set to true ask for _NET_ACTIVE_WINDOW, "AXRaise" for
 *   _NET_RESTACK_WINDOW; both succeed only once the active window or the stacking shows the
 *   window in front within the time-out, since a client message alone proves nothing. Focusing
 *   writes both attributes: once one has shown the window active, the other in the same turn of
 *   the loop sends nothing and succeeds while the window is still active. A window
 *   on another desktop is activated after switching to its desktop (window managers do not
 *   activate it there on request); "AXRaise" never counts a window that is not shown.
 *   "AXCloseButton" is a button (there unless _NET_WM_ALLOWED_ACTIONS leaves closing out) whose
 *   "AXPress" sends _NET_CLOSE_WINDOW, as terminateApplication does for every window of a
 *   process; nothing is ever killed.
 * - Window-list entries are on screen when WM_STATE is normal, the window is not hidden and it
 *   is on the current desktop (or on all). Icons: the desktop entry's, else _NET_WM_ICON, kept
 *   per process while its class stays.
 * - The process is trusted when an EWMH window manager runs (_NET_SUPPORTING_WM_CHECK, with
 *   _NET_ACTIVE_WINDOW among _NET_SUPPORTED).
 */
class X11Accessibility final : public Accessibility
{
    Q_OBJECT

public:
    //! On a connection of its own to \a display.
    explicit X11Accessibility(const XcbDisplay &display, QObject *parent = nullptr);
    ~X11Accessibility() override;

    [[nodiscard]] bool isConnected() const;

    bool isProcessTrusted() override;
    AXElement createApplication(qint32 processIdentifier) override;
    int setMessagingTimeout(const AXElement &element, double seconds) override;
    int copyAttributeValue(const AXElement &element, const QString &attribute, AXValue &value) override;
    int setAttributeValue(const AXElement &element, const QString &attribute, const AXValue &value) override;
    Size sizeIncrement(const AXElement &window) override;
    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<RunningApplication> runningApplication(qint32 processIdentifier) override;
    std::optional<QList<WindowListEntry>> windowList() override;
    QList<RunningApplication> runningApplications() override;
    int performAction(const AXElement &element, const QString &action) override;
    std::optional<QImage> applicationIcon(qint32 processIdentifier) override;
    bool terminateApplication(qint32 processIdentifier) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
