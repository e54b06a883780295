// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QObject>
#include <QWindow>

#include <memory>

class XcbDisplay;

/*!
 * \brief Whether this process's windows are wholly covered by other windows: the nearest X11 has
 * to a window's occlusion state.
 *
 * Qt does not follow it: a covered window stays exposed. The X server tells each client that
 * selects visibility changes on a window when all of it becomes covered and when some of it shows
 * again (VisibilityNotify), counting the window's shape; this watch selects them on a connection
 * of its own. The server says so only on a change, so a window followed anew counts as uncovered
 * until the next one. Where a compositing manager draws the windows the server never reports one
 * covered; without an X display nothing is. Main thread only.
 */
class WindowOcclusion : public QObject
{
    Q_OBJECT

public:
    //! On a connection of its own to \a display.
    explicit WindowOcclusion(const XcbDisplay &display, QObject *parent = nullptr);
    ~WindowOcclusion() override;

    //! Follows \a window (a native id) until release() has been called as often as this.
    void follow(WId window);
    void release(WId window);
    //! Whether all of \a window is covered, as the server said last; false for one not followed.
    [[nodiscard]] bool isCovered(WId window) const;

Q_SIGNALS:
    void coveredChanged(WId window);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
