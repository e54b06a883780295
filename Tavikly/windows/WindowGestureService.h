// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SwipeDirection.h"
#include "WindowAction.h"

#include <QMap>
#include <QString>

//! Which window action each swipe direction performs.
using SwipeActionTable = QMap<SwipeDirection, WindowAction>;

/*!
 * \brief Trackpad swipes with a held modifier that snap the focused window.
 *
 * For now only the reading of stored swipe tables lives here.
 */
class WindowGestureService
{
public:
    /*!
     * \brief The table \a stored describes, on top of \a defaults.
     *
     * For each direction (left, right, up, down) whose raw value is a member of \a stored and
     * whose member value is a window action's raw value, that direction gets that action; every
     * other direction keeps its entry of \a defaults, and every other member is ignored. Never fails.
     */
    [[nodiscard]] static SwipeActionTable decodeSwipeActions(const QMap<QString, QString> &stored,
                                                             const SwipeActionTable &defaults);
};
