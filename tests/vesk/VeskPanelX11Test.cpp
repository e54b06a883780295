// SPDX-License-Identifier: GPL-3.0-or-later
// The surface's panel on the test session's display: a real Vesk over the Qt Quick panel and the
// X11 windowing, read back by another client (X11Fixture) and driven through XTest.
#include "ManualScheduler.h"
#include "QmlHarness.h"
#include "Vesk.h"
#include "VeskHaptics.h"
#include "X11Fixture.h"

#include "panel/VeskQuickPanel.h"
#include "panel/X11PanelWindowing.h"
#include "scheduler/QtScheduler.h"
#include "screens/X11Screens.h"
#include "windowserver/Compositor.h"
#include "xcb/XcbDisplay.h"

#include <QProcess>
#include <QScopeGuard>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace
{
constexpr quint32 allDesktops = 0xFFFFFFFF;

/*!
 * \brief A surface on the session's display: the manual clock runs its transitions (moved on
 * while the test waits), the panel's own drag polling runs on Qt's clock, and the fixture
 * reads what the window manager and the server made of the panel.
 */
struct PanelFixture {
    QmlHarness harness;
    X11Fixture x11;
    ManualScheduler scheduler;
    QtScheduler panelClock;
    XcbDisplay xcb;
    X11Screens screens{xcb};
    X11PanelWindowing windowing{xcb};
    VeskHaptics haptics;
    VeskQuickPanel panel{harness.engine(), screens, windowing, panelClock};
    std::unique_ptr<Vesk> vesk;
    int chromeTaps = 0;
    QList<QList<QUrl>> drops;

    PanelFixture()
    {
        // Away from the chrome, so that no hover opens the surface.
        x11.movePointerTo(QPoint(1500, 1000));
        QQmlComponent expanded(&harness.engine());
        expanded.setData("import QtQuick\nRectangle { implicitWidth: 300; implicitHeight: 120; color: \"#3a7bd5\" }", QUrl());
        QQmlComponent side(&harness.engine());
        side.setData("import QtQuick\nItem {}", QUrl());
        vesk = std::make_unique<Vesk>(VeskPlatform{scheduler, screens, panel, haptics}, VeskHoverBehavior{}, VeskStyle::standard,
                                      &expanded, &side, &side);
        vesk->setOnChromeTap([this] { ++chromeTaps; });
        vesk->setOnFileDrop([this](const QList<QUrl> &urls) {
            drops << urls;
            return true;
        });
    }

    //! The display number of the screen \a width wide.
    [[nodiscard]] std::optional<quint32> display(double width)
    {
        for (const ScreenInfo &screen : screens.screens()) {
            if (screen.frame.width() == width)
                return screen.number;
        }
        return std::nullopt;
    }

    //! Waits for \a condition, moving the surface's clock on meanwhile.
    bool settle(const std::function<bool()> &condition, std::chrono::milliseconds timeout = X11Fixture::defaultTimeout)
    {
        return X11Fixture::waitFor(
            [&] {
                scheduler.advance(20ms);
                return condition();
            },
            timeout);
    }

    //! A test client under the middle of the primary monitor's top half, printing its clicks.
    xcb_window_t startWindowBeneath()
    {
        X11Fixture::TestClientOptions options;
        options.position = QPoint(400, 0);
        options.size = QSize(1100, 400);
        options.printButtons = true;
        return x11.startTestClient(options);
    }

    [[nodiscard]] xcb_window_t panelWindow() const
    {
        return panel.window() ? xcb_window_t(panel.window()->winId()) : xcb_window_t(XCB_WINDOW_NONE);
    }

    //! The panel window's \a kind of shape as the server holds it, in root coordinates.
    [[nodiscard]] QRegion shapeOnScreen(X11Fixture::ShapeKind kind) const
    {
        const QPoint origin = x11.clientGeometry(panelWindow()).value_or(QRect()).topLeft();
        QRegion region;
        for (const QRect &rect : x11.shape(panelWindow(), kind))
            region += rect.translated(origin);
        return region;
    }

    //! Whether \a window stands at the top of \a screen, centred on it.
    [[nodiscard]] bool atTopCentre(xcb_window_t window, const QRect &screen) const
    {
        const std::optional<QRect> frame = x11.clientGeometry(window);
        return frame && frame->top() == screen.top() && qAbs(2 * frame->x() + frame->width() - (2 * screen.x() + screen.width())) <= 1;
    }

    //! Shows the surface compact on the screen \a width wide, faded in, its view settled.
    bool showCompact(double width = 1920)
    {
        vesk->compact(display(width));
        const bool shown = settle([this] {
            return vesk->state() == VeskState::compact && !vesk->hasTransitionTask() && panel.rootItem()
                && panel.rootItem()->opacity() == 1 && x11.isViewable(panelWindow());
        });
        if (!shown)
            qWarning() << "not shown:" << int(vesk->state()) << vesk->hasTransitionTask() << bool(panel.rootItem())
                       << (panel.rootItem() ? panel.rootItem()->opacity() : -1) << x11.isViewable(panelWindow()) << display(width).value_or(0);
        return shown;
    }
};
} // namespace

class VeskPanelX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !X11Fixture().isConnected())
            QSKIP("needs the test session's X display");
    }

    void panelPlacedAtTheTopCentre_data()
    {
        QTest::addColumn<double>("screenWidth");
        QTest::addColumn<QRect>("frame");
        QTest::newRow("primary") << 1920.0 << QRect(0, 0, 1920, 540);
        QTest::newRow("secondary") << 1280.0 << QRect(1920, 0, 1280, 512);
    }

    // Within the screen's top half, centred on its top edge, and no larger than the compact
    // chrome with its margins: never the half screen the view is laid out in.
    void panelPlacedAtTheTopCentre()
    {
        QFETCH(double, screenWidth);
        QFETCH(QRect, frame);
        PanelFixture f;
        QVERIFY(f.showCompact(screenWidth));
        const xcb_window_t window = f.panelWindow();
        QCOMPARE(f.x11.title(window), QStringLiteral("openvesk.panel"));
        QVERIFY(X11Fixture::waitFor([&] { return f.atTopCentre(window, frame); }));
        const QRect geometry = *f.x11.clientGeometry(window);
        QVERIFY2(frame.contains(geometry) && geometry.width() < 600 && geometry.height() < 100, qPrintable(QDebug::toString(geometry)));
        QVERIFY(f.x11.windowTypes(window).contains(QStringLiteral("_NET_WM_WINDOW_TYPE_UTILITY")));
        // Sticky is asked for too; openbox has no such state and shows the window on every
        // desktop by its desktop number instead.
        QVERIFY(X11Fixture::waitFor([&] {
            const QStringList states = f.x11.windowStates(window);
            return states.contains(QStringLiteral("_NET_WM_STATE_ABOVE")) && states.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"))
                && states.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER"));
        }));
        QVERIFY(X11Fixture::waitFor([&] { return f.x11.desktop(window) == allDesktops; }));
    }

    void inputShapeIsTheGrownInteractiveRectangle()
    {
        PanelFixture f;
        f.vesk->setPresentation(VeskPresentation::notch);
        QVERIFY(f.showCompact());
        // The chrome the view reports: the stand-in notch block, 28 tall without struts.
        const QRectF chrome = f.vesk->lastReportedChromeBounds();
        QCOMPARE(chrome.height(), 28.0);
        QCOMPARE(chrome.center().x(), 960.0);
        const QRect interactive = chrome.adjusted(-8, -8, 8, 8).toAlignedRect();
        QCOMPARE(f.panel.interactiveBounds().toAlignedRect(), interactive);
        QRegion read;
        QVERIFY2(X11Fixture::waitFor([&] {
                     read = f.shapeOnScreen(X11Fixture::ShapeKind::input);
                     return read == QRegion(interactive);
                 }),
                 qPrintable(QDebug::toString(read)));
    }

    // The window holds what the surface shows and where it is heading, no more: the compact chrome
    // at rest, the expanded one under the pointer and pinned, the compact one again once it has
    // settled back; always centred at the top, over the rectangle that takes the pointer.
    void windowHoldsWhatTheStateShows()
    {
        PanelFixture f;
        f.vesk->setPresentation(VeskPresentation::notch);
        QVERIFY(f.showCompact());
        const QRect half(0, 0, 1920, 540);
        QRect read;
        // Settled: the chrome drawn where it was reported, the window over the rectangle that takes
        // the pointer and within the spring's overshoot margin (8) of it, the server's input shape
        // that rectangle where it stands on screen (set again once the window has moved).
        const auto fitted = [&] {
            read = f.x11.clientGeometry(f.panelWindow()).value_or(QRect());
            const QRect taking = f.panel.interactiveBounds().toAlignedRect();
            const QRect interactive = taking & half;
            return f.atTopCentre(f.panelWindow(), half) && read.contains(interactive) && interactive.adjusted(-8, 0, 8, 8).contains(read)
                && read.contains(f.vesk->lastReportedChromeBounds().toAlignedRect())
                && f.shapeOnScreen(X11Fixture::ShapeKind::input) == QRegion(taking);
        };
        QVERIFY2(f.settle(fitted), qPrintable(QDebug::toString(read)));
        const QRect resting = read;
        QVERIFY2(resting.width() < 600 && resting.height() < 100, qPrintable(QDebug::toString(resting)));

        // The pointer onto the notch: the surface opens under it, and the window grows to the chrome.
        f.x11.movePointerTo(QPoint(960, 6));
        QVERIFY(f.settle([&] { return f.vesk->state() == VeskState::expanded && !f.vesk->hasTransitionTask(); }));
        QVERIFY2(f.settle([&] { return fitted() && read.height() >= 120; }), qPrintable(QDebug::toString(read)));
        const QRect hovered = read;
        QVERIFY(hovered.width() > resting.width());

        // Pinned, with the pointer gone: as large as the pinned chrome.
        f.vesk->setStaysExpandedOnHoverExit(true);
        f.x11.movePointerTo(QPoint(1500, 1000));
        QVERIFY(f.settle([&] { return !f.vesk->isHovering() && f.vesk->state() == VeskState::expanded; }));
        QVERIFY2(f.settle([&] { return fitted() && read.height() >= 120; }), qPrintable(QDebug::toString(read)));

        // Closed to compact: once the chrome has settled, the window is the resting one again.
        f.vesk->setStaysExpandedOnHoverExit(false);
        f.vesk->compact();
        QVERIFY(f.settle([&] { return f.vesk->state() == VeskState::compact && !f.vesk->hasTransitionTask(); }));
        QVERIFY2(f.settle([&] { return fitted() && read == resting; }), qPrintable(QDebug::toString(read) + QDebug::toString(resting)));
    }

    void clicksOutsideTheChromeReachTheWindowBeneath()
    {
        PanelFixture f;
        const xcb_window_t beneath = f.startWindowBeneath();
        QVERIFY(beneath != XCB_WINDOW_NONE);
        QVERIFY(f.x11.turnTo(beneath));
        QVERIFY(f.showCompact());
        QVERIFY(X11Fixture::waitFor([&] { return f.x11.isStackedAbove(f.panelWindow(), beneath); }));
        const QRect client = *f.x11.clientGeometry(beneath);

        // Beside the chrome, inside the panel's frame: the window beneath takes it.
        QVERIFY(f.x11.movePointerOnto(QPoint(600, 200), beneath));
        f.x11.clickAt(QPoint(600, 200));
        QVERIFY(X11Fixture::waitFor([&] { return !f.x11.printedLines(beneath).isEmpty(); }));
        QCOMPARE(f.x11.printedLines(beneath).constFirst(),
                 QStringLiteral("button 1 %1 %2").arg(600 - client.x()).arg(200 - client.y()));

        // On the chrome: the surface's tap, and the focus stays where it was.
        const xcb_window_t active = f.x11.activeWindow();
        f.x11.clickAt(QPoint(960, 12));
        QVERIFY(f.settle([&] { return f.chromeTaps == 1; }));
        f.x11.sync();
        QCOMPARE(f.x11.activeWindow(), active);
        QCOMPARE(f.x11.printedLines(beneath).size(), 1);
    }

    void focusRoundTrip()
    {
        PanelFixture f;
        const xcb_window_t terminal = f.x11.startTestClient({});
        QVERIFY(terminal != XCB_WINDOW_NONE);
        QVERIFY(f.x11.turnTo(terminal));
        QVERIFY(f.showCompact());
        QCOMPARE(f.x11.activeWindow(), terminal);

        f.vesk->setPanelInteractionMode(VeskPanelInteractionMode::interactive);
        QVERIFY(X11Fixture::waitFor([&] { return f.x11.activeWindow() == f.panelWindow(); }));
        QVERIFY(X11Fixture::waitFor([&] { return f.panel.window()->isActive(); }));

        f.vesk->setPanelInteractionMode(VeskPanelInteractionMode::passive);
        QVERIFY(X11Fixture::waitFor([&] { return f.x11.activeWindow() == terminal; }));
    }

    void fileDragExpandsAndDrops()
    {
        PanelFixture f;
        const QList<QUrl> urls{QUrl::fromLocalFile(QStringLiteral("/tmp/tavik-drag-test.txt"))};
        const xcb_window_t source = f.x11.startDragSource(urls, QRect(100, 700, 200, 120));
        QVERIFY(source != XCB_WINDOW_NONE);
        QVERIFY(f.showCompact());
        const QRect sourceFrame = *f.x11.clientGeometry(source);

        // Into the drag-reception area, below the compact chrome: the window beneath would get it
        // unless the drag widened the panel's input shape.
        const QPoint from = sourceFrame.center();
        const QPoint to(960, 120);
        QVERIFY(!f.panel.interactiveBounds().contains(to));
        f.x11.pressAt(from);
        f.x11.movePointerTo(from + QPoint(20, -20));
        QVERIFY(f.settle([&] { return f.x11.printedLines(source).contains(QStringLiteral("dragging")); }));
        QVERIFY(f.settle([&] { return f.panel.isDragWidened(); }));
        for (int step = 1; step <= 20; ++step)
            f.x11.movePointerTo(from + (to - from) * step / 20);
        // A source looks for its target only as the pointer moves, and skips the moves made while it
        // waits for an answer: the hand stays on the move, by a pixel, until the surface opens.
        int nudge = 0;
        QVERIFY(f.settle([&] {
            f.x11.movePointerTo(to + QPoint(nudge, nudge));
            nudge = 1 - nudge;
            return f.vesk->isDragInFlight() && f.vesk->state() == VeskState::expanded;
        }));
        // Without a compositor the bounding shape is what shows: once the drag has opened the
        // surface, it is the chrome's outline, rounded, and no square drawn around it.
        QVERIFY(!f.windowing.isCompositorRunning());
        QRegion drawn;
        QVERIFY2(f.settle([&] {
                     drawn = f.shapeOnScreen(X11Fixture::ShapeKind::bounding);
                     const QRect bounds = drawn.boundingRect();
                     const QRect chrome = f.vesk->lastReportedChromeBounds().toAlignedRect();
                     const QMargins off(bounds.left() - chrome.left(), bounds.top() - chrome.top(), chrome.right() - bounds.right(),
                                        chrome.bottom() - bounds.bottom());
                     return std::max({qAbs(off.left()), qAbs(off.top()), qAbs(off.right()), qAbs(off.bottom())}) <= 1
                         && !drawn.contains(bounds.bottomLeft()) && !drawn.contains(bounds.bottomRight());
                 }),
                 qPrintable(QDebug::toString(drawn.boundingRect()) + QDebug::toString(f.vesk->lastReportedChromeBounds())));
        f.x11.movePointerTo(to + QPoint(4, 4));
        f.x11.releaseButton();
        QVERIFY(f.settle([&] { return !f.drops.isEmpty(); }));
        QCOMPARE(f.drops, QList<QList<QUrl>>{urls});
        QVERIFY(f.settle([&] { return f.x11.printedLines(source).contains(QStringLiteral("dropped copy")); }));
        QVERIFY(f.settle([&] { return !f.panel.isDragWidened(); }));
    }

    void translucentOnlyWithCompositor()
    {
        PanelFixture f;
        QVERIFY(!f.windowing.isCompositorRunning());
        QVERIFY(f.showCompact());
        xcb_window_t window = f.panelWindow();
        QVERIFY(!f.x11.isTranslucent(window));
        // Without one, only the chrome is drawn.
        QRegion drawn;
        QVERIFY2(X11Fixture::waitFor([&] {
                     drawn = f.shapeOnScreen(X11Fixture::ShapeKind::bounding);
                     const QRect bounds = drawn.boundingRect();
                     return !drawn.isEmpty() && bounds.width() < 600 && bounds.height() < 100 && qAbs(bounds.center().x() - 960) <= 1
                         && drawn.contains(bounds.center()) && !drawn.contains(bounds.topLeft());
                 }),
                 qPrintable(QDebug::toString(drawn)));

        QProcess compositor;
        compositor.setProcessChannelMode(QProcess::ForwardedChannels);
        compositor.start(QStringLiteral("xcompmgr"), {});
        QVERIFY(compositor.waitForStarted());
        const auto stop = qScopeGuard([&] {
            compositor.terminate();
            compositor.waitForFinished(5000);
        });
        QVERIFY2(f.settle([&] { return f.windowing.isCompositorRunning() && f.panelWindow() != window && f.panelWindow() != 0; }),
                 qPrintable(QStringLiteral("compositor seen: %1, running: %2 (process state %3), window %4 (was %5)")
                                .arg(f.windowing.isCompositorRunning())
                                .arg(Compositor::isRunning(f.x11.connection(), 0))
                                .arg(compositor.state())
                                .arg(f.panelWindow())
                                .arg(window)));
        QVERIFY(f.settle([&] { return f.x11.isViewable(f.panelWindow()); }));
        window = f.panelWindow();
        QVERIFY(f.x11.isTranslucent(window));
        // All of the window is drawn, clear where nothing shows.
        QVERIFY(X11Fixture::waitFor([&] { return f.x11.clientGeometry(window).has_value(); }));
        QCOMPARE(f.x11.shape(window, X11Fixture::ShapeKind::bounding), QList<QRect>{QRect(QPoint(0, 0), f.x11.clientGeometry(window)->size())});
    }

    void monitorChangeRebuilds()
    {
        PanelFixture f;
        QVERIFY(f.showCompact(1280));
        const xcb_window_t before = f.panelWindow();
        // A monitor is replaced by deleting it and setting it anew.
        const auto setSecondary = [](int height) {
            QProcess::execute(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("secondary")});
            return QProcess::execute(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), QStringLiteral("secondary"),
                                                                QStringLiteral("1280/339x%1/271+1920+0").arg(height), QStringLiteral("none")});
        };
        QCOMPARE(setSecondary(900), 0);
        const auto restore = qScopeGuard([&] { setSecondary(1024); });
        QVERIFY(f.settle([&] { return f.panelWindow() != before && f.panelWindow() != 0; }));
        QVERIFY(X11Fixture::waitFor([&] { return f.atTopCentre(f.panelWindow(), QRect(1920, 0, 1280, 450)); }));
        QVERIFY(QRect(1920, 0, 1280, 450).contains(*f.x11.clientGeometry(f.panelWindow())));
        QCOMPARE(f.vesk->state(), VeskState::compact);
    }

    void hiddenPanelLeftOpenPassesClicks()
    {
        PanelFixture f;
        const xcb_window_t beneath = f.startWindowBeneath();
        QVERIFY(beneath != XCB_WINDOW_NONE);
        // In front and placed before the panel comes, so the point below is over it.
        QVERIFY(f.x11.turnTo(beneath));
        QVERIFY(f.showCompact());
        QVERIFY(X11Fixture::waitFor([&] { return f.x11.isStackedAbove(f.panelWindow(), beneath); }));

        // A hide superseded before it closes the panel leaves it open, hidden.
        f.vesk->hide();
        QVERIFY(f.settle([&] { return f.vesk->state() == VeskState::hidden; }));
        f.vesk->cancelTransition();
        QVERIFY(f.settle([&] { return !f.vesk->hasTransitionTask(); }));
        QVERIFY(f.panel.hasWindow());
        QVERIFY(f.x11.isViewable(f.panelWindow()));
        QVERIFY(X11Fixture::waitFor([&] { return f.x11.shape(f.panelWindow(), X11Fixture::ShapeKind::input).isEmpty(); }));

        // Where the panel took clicks before it hid, over the window beneath.
        const QPoint point(960, f.x11.clientGeometry(beneath)->top() + 4);
        QVERIFY(f.panel.interactiveBounds().contains(point));
        QVERIFY(f.x11.movePointerOnto(point, beneath));
        f.x11.clickAt(point);
        QVERIFY(X11Fixture::waitFor([&] { return !f.x11.printedLines(beneath).isEmpty(); }));
        QCOMPARE(f.chromeTaps, 0);
    }
};

QTEST_MAIN(VeskPanelX11Test)
#include "VeskPanelX11Test.moc"
