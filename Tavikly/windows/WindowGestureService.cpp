// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowGestureService.h"

SwipeActionTable WindowGestureService::decodeSwipeActions(const QMap<QString, QString> &stored,
                                                          const SwipeActionTable &defaults)
{
    SwipeActionTable table = defaults;
    for (const SwipeDirection direction : allCases<SwipeDirection>()) {
        const auto member = stored.constFind(rawValue(direction));
        if (member == stored.cend())
            continue;
        if (const auto action = fromRawValue<WindowAction>(*member))
            table.insert(direction, *action);
    }
    return table;
}
