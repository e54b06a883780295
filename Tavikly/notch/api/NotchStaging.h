// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

class AppearanceController;
class DesktopAppearance;
class PanelWindowing;
class QQmlEngine;

/*!
 * \brief What the application asks of the notch: to put it on its panel in the application's
 * QML engine once views can be made there, to take it off before that engine goes, and to open
 * or close it as the notch's surface action does.
 *
 * The notch package publishes it. Main thread only.
 */
class NotchStaging
{
public:
    virtual ~NotchStaging() = default;

    /*!
     * Puts the notch on a panel window in \a engine, drawn for \a appearance and the desktop's
     * \a desktop appearance, shaped and placed by \a windowing; \a openMainWindow opens the main
     * window for the notch's dashboard button when there is none. A notch already at rest shows
     * on it at once.
     */
    virtual void stage(QQmlEngine &engine, DesktopAppearance *desktop, AppearanceController *appearance,
                       std::function<void()> openMainWindow, std::unique_ptr<PanelWindowing> windowing) = 0;
    //! Takes the notch off its panel and drops the panel; nothing when it was never staged.
    virtual void unstage() = 0;
    //! Closes an open notch, else opens it on its page.
    virtual void toggle() = 0;
};
