// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>

#include <xcb/randr.h>

#include <optional>

//! The primary monitor's top-left corner in root coordinates, from a RandR monitor list: the first
//! monitor's when none is primary, the root's origin without a list.
inline QPoint randrPrimaryOrigin(const xcb_randr_get_monitors_reply_t *reply)
{
    if (!reply)
        return {};
    std::optional<QPoint> first;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem; xcb_randr_monitor_info_next(&it)) {
        if (it.data->primary)
            return QPoint(it.data->x, it.data->y);
        if (!first)
            first = QPoint(it.data->x, it.data->y);
    }
    return first.value_or(QPoint());
}
