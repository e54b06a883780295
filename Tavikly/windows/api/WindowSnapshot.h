// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/Rect.h"

#include <QString>
#include <QtGlobal>

/*!
 * \brief One window as the window manager sees it when it lists windows for a saved layout.
 *
 * The frame is in global coordinates (origin at the bottom-left corner of the primary display,
 * y upward). Compared field by field; \c id is the record's identity.
 */
struct WindowSnapshot {
    //! The process, the window's position in its application's window list and the title,
    //! joined with "-" (412-0-Report).
    QString id;
    qint32 processIdentifier = 0;
    QString bundleIdentifier;
    //! The application's name, or its bundle identifier when it has none.
    QString applicationName;
    //! The window's title; "Untitled Window" when it has none it can give as text.
    QString title;
    Rect frame;
    //! The display the window belongs to.
    quint32 displayID = 0;

    bool operator==(const WindowSnapshot &) const = default;

    //! The id of the window at \a position in the window list of process \a processIdentifier.
    [[nodiscard]] static QString identifier(qint32 processIdentifier, qsizetype position, const QString &title);
};
