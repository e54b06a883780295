// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QRect>

/*!
 * \brief A strip of the screen, drawn nowhere, that tells when the pointer comes onto it: it
 * stands in for a panel that is hidden until the pointer comes, above every window, while it is
 * up. It takes the pointer wherever it stands, so whoever puts it up takes it down again as soon
 * as the panel it stands for shows.
 *
 * Rectangles are in native pixels of the desktop, origin top left. Main thread only.
 */
class HoverStrip : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    //! Whether there is a display to work with; without one the strip never comes up.
    [[nodiscard]] virtual bool isAvailable() const = 0;
    //! Puts the strip up over \a rect, or moves it there when it is up.
    virtual void show(const QRect &rect) = 0;
    //! Takes the strip down. What the pointer did on it before still comes; nothing after.
    virtual void hide() = 0;
    //! Whether the strip is up.
    [[nodiscard]] virtual bool isShown() const = 0;

Q_SIGNALS:
    //! The pointer came onto the strip (moved onto it, or the strip came up under it).
    void pointerEntered();
    //! The pointer moved off the strip's rectangle; a window coming over the strip is no leaving.
    void pointerLeft();
};
