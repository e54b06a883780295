// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/Rect.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

//! The window of another application the user last worked with. The frame is global (y up).
struct WindowInteractionRecord {
    qint32 processIdentifier = 0;
    //! The window-list number; 0 when the writer had none.
    qint64 windowNumber = 0;
    Rect frame;
    QString title;
    QDateTime recordedAt;

    bool operator==(const WindowInteractionRecord &) const = default;
};

/*!
 * \brief What another feature tells window management of the user's work: a window it brought
 * forward becomes the one the next window action is aimed at. The interaction tracker
 * implements it. Main thread only.
 */
class WindowInteractionTracking
{
public:
    virtual ~WindowInteractionTracking() = default;

    //! Takes \a record as the window the user last worked with, in place of the one before.
    virtual void noteInteraction(const WindowInteractionRecord &record) = 0;
};
