// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenGeometryProviding.h"
#include "ScreensGeometryProvider.h"
#include "X11Fixture.h"

#include "screens/X11Screens.h"
#include "xcb/XcbDisplay.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

// The notch's displays on the session's real monitors: the primary and a second one beside it
// without an output of its own.
class ScreensGeometryProviderX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsEveryMonitorAndChoosesOne()
    {
        X11Fixture x11;
        X11Screens screens{XcbDisplay()};
        QVERIFY(screens.isConnected());
        ScreensGeometryProvider provider(screens);
        const QList<X11Fixture::Monitor> monitors = x11.monitors();
        QVERIFY2(monitors.size() >= 2, "the session sets up two monitors");
        const QList<VeskDisplayGeometry> displays = provider.displays();
        QCOMPARE(displays.size(), monitors.size());

        QRect primary;
        for (const X11Fixture::Monitor &monitor : monitors) {
            if (monitor.primary)
                primary = monitor.geometry;
        }
        QVERIFY(!primary.isNull());
        QSet<quint32> numbers;
        for (int i = 0; i < monitors.size(); ++i) {
            const X11Fixture::Monitor &monitor = monitors[i];
            const VeskDisplayGeometry &display = displays[i];
            // No EDID on the session's outputs: the monitor name names and identifies the display.
            QCOMPARE(display.stableID, std::optional(monitor.name));
            QCOMPARE(display.name, monitor.name);
            QVERIFY(!display.isBuiltIn);
            const QRect &g = monitor.geometry;
            QCOMPARE(display.frame, Rect(g.x() - primary.x(), primary.y() + primary.height() - (g.y() + g.height()), g.width(), g.height()));
            QVERIFY(!ScreenGeometryProviding::placement(display, false).isNotched);
            numbers.insert(display.id);
        }
        QCOMPARE(numbers.size(), displays.size());

        // Automatic choice: the primary, at the origin.
        const auto automatic = ScreenGeometryProviding::preferredDisplay(displays, std::nullopt);
        QVERIFY(automatic);
        QCOMPARE(automatic->id, screens.mainDisplayID());
        QCOMPARE(automatic->frame.minX(), 0.0);
        QCOMPARE(automatic->frame.minY(), 0.0);
        // A stored id that is connected wins; one that is not falls back to the primary.
        const VeskDisplayGeometry &other = displays[automatic->id == displays[0].id ? 1 : 0];
        QCOMPARE(ScreenGeometryProviding::preferredDisplay(displays, other.stableID)->id, other.id);
        QCOMPARE(ScreenGeometryProviding::preferredDisplay(displays, QStringLiteral("unplugged"))->id, automatic->id);

        // Each display leads to the desktop's screen showing it.
        QScreen *screen = provider.screen(automatic->id);
        QVERIFY(screen);
        QCOMPARE(screen->geometry(), primary);
        QCOMPARE(provider.screen(0xFFFFFFFF), nullptr);
    }
};

QTEST_MAIN(ScreensGeometryProviderX11Test)
#include "ScreensGeometryProviderX11Test.moc"
