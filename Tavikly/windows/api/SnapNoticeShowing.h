// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppBanner.h"

#include <QString>

class AppearanceController;

/*!
 * \brief The floating notice near the top of the screen under the pointer, for short messages
 * such as snap results and shortcut conflicts. Window management makes it; the application shows
 * what its window-action queue and conflict report have to say through it, and hands it the
 * appearance. Main thread only.
 */
class SnapNoticeShowing
{
public:
    virtual ~SnapNoticeShowing() = default;

    //! Shows \a message in \a style at once, in place of what the notice showed.
    virtual void show(const QString &message, AppBanner::Style style) = 0;
    //! The appearance the notice made from now on follows; without one it draws light.
    virtual void setAppearance(AppearanceController *appearance) = 0;
};
