// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "screens/Screens.h"

//! Screens a test lays out, in global coordinates (y up), with a pointer it moves by hand.
class FakeScreens : public Screens
{
public:
    QList<ScreenInfo> screenList;
    quint32 mainDisplay = 0;
    Point mouse;
    QPoint primaryOrigin;

    //! Adds a screen; the first one added is the main display. Its name and stable id are
    //! "Screen <number>" unless given.
    ScreenInfo &addScreen(quint32 number, const Rect &frame, const Rect &visibleFrame, std::optional<QString> name = std::nullopt,
                          std::optional<QString> stableID = std::nullopt, bool isBuiltIn = false)
    {
        const QString fallback = QStringLiteral("Screen %1").arg(number);
        screenList.append(ScreenInfo{number, frame, visibleFrame, 1.0, name.value_or(fallback), stableID ? stableID : fallback, isBuiltIn});
        if (screenList.size() == 1)
            mainDisplay = number;
        return screenList.last();
    }

    QList<ScreenInfo> screens() override { return screenList; }
    quint32 mainDisplayID() override { return mainDisplay; }
    Point mouseLocation() override { return mouse; }
    QPoint nativePrimaryOrigin() override { return primaryOrigin; }
};
