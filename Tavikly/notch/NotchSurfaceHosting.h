// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VeskPresentationState.h"

#include <QSizeF>

/*!
 * \brief What the notch controller asks of the notch panel.
 *
 * Every call is made on the main thread, returns at once and never fails; a transition it starts
 * runs on its own and the controller does not wait for it. "Open" means expanded: the hover
 * preview, the media pop-up or the pinned page.
 */
class NotchSurfaceHosting
{
public:
    virtual ~NotchSurfaceHosting() = default;

    //! Opens to the pinned page; an open surface comes to the front and pins at once, without a transition.
    virtual void expand() = 0;
    //! The open surface pins at once and comes to the front.
    virtual void showPinnedExpanded() = 0;
    //! As showPinnedExpanded, for a preview or pop-up pinned by a click; the clickable area follows.
    virtual void pinFromPreview() = 0;
    //! Shows the media pop-up at \a size, opening first when closed.
    virtual void showMediaTransient(QSizeF size) = 0;
    //! Shows the hover preview, opening first when closed.
    virtual void showHoverPreview() = 0;
    //! Starts shrinking to the resting chrome; no second shrink while one runs or when already compact.
    virtual void compact() = 0;
    //! Ends in the resting chrome; a shrink already running finishes.
    virtual void showResting() = 0;
    //! Runs the hide transition.
    virtual void hide() = 0;
    /*!
     * Follows \a state: stays open when the pointer leaves only in the pop-up and the pinned
     * page, takes keyboard focus only pinned, and recomputes the clickable area.
     */
    virtual void apply(VeskPresentationState state) = 0;
    //! The open sizes from now on; an open surface takes its new size at once.
    virtual void updateSizes(QSizeF hover, QSizeF mediaTransient, QSizeF pinned) = 0;
};
