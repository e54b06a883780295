// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreensGeometryProvider.h"

#include "screens/Screens.h"

#include <QGuiApplication>
#include <QScreen>

QList<VeskDisplayGeometry> ScreensGeometryProvider::displays()
{
    QList<VeskDisplayGeometry> result;
    for (const ScreenInfo &screen : m_screens.screens()) {
        // The dereference below needs a number, and screen() finds a display again by it, so a
        // screen lacking one could not be looked up.
        if (!screen.number)
            continue;
        VeskDisplayGeometry display;
        display.id = *screen.number;
        display.frame = screen.frame;
        display.visibleFrame = screen.visibleFrame;
        display.isBuiltIn = screen.isBuiltIn;
        display.stableID = screen.stableID;
        display.name = screen.name;
        result.append(display);
    }
    return result;
}

QScreen *ScreensGeometryProvider::screen(quint32 id)
{
    if (!qGuiApp)
        return nullptr;
    for (const ScreenInfo &info : m_screens.screens()) {
        if (info.number != id)
            continue;
        const QList<QScreen *> screens = QGuiApplication::screens();
        for (QScreen *screen : screens) {
            // An empty name is not compared, since it would match a QScreen that reports no name
            // either.
            if (!info.name.isEmpty() && screen->name() == info.name)
                return screen;
        }
        // The frame is brought into the coordinates of QScreen::geometry() first, because the
        // comparison below accepts only an identical rectangle.
        const QRect native = Screens::toNative(info.frame, m_screens.primaryScreenMaxY(), m_screens.nativePrimaryOrigin());
        for (QScreen *screen : screens) {
            if (screen->geometry() == native)
                return screen;
        }
        // The id was found but no QScreen fits it, so the search ends here.
        return nullptr;
    }
    return nullptr;
}
