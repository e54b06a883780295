// SPDX-License-Identifier: GPL-3.0-or-later
// The surface's Qt Quick panel over recording windowing: input routing, shapes, focus, fades and
// rebuilds, on the offscreen platform. The same panel on a real display: VeskPanelX11Test.
#include "FakePanelWindowing.h"
#include "FakeScreens.h"
#include "ManualScheduler.h"
#include "QmlHarness.h"
#include "Vesk.h"
#include "VeskHaptics.h"

#include "panel/VeskQuickPanel.h"

#include <QMimeData>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace
{
/*!
 * \brief A surface over the Qt Quick panel and FakePanelWindowing on the manual clock: screen 1
 * is 1512 × 982 with a 37-point top panel, so the panel is 1512 × 491. The compact leading
 * content counts the presses that reach it.
 */
struct PanelFixture {
    QmlHarness harness;
    ManualScheduler scheduler;
    FakeScreens screens;
    FakePanelWindowing windowing;
    VeskHaptics haptics;
    // The panel and the surface are built in the constructor's body, once the fakes describe a
    // screen and a compositor. Members are destroyed in reverse order, so the surface goes before
    // the panel it refers to, and the panel before the engine, screens, windowing and clock it was
    // given.
    std::unique_ptr<VeskQuickPanel> panel;
    std::unique_ptr<Vesk> vesk;
    int chromeTaps = 0;
    // One entry per drop, so a single drop of two URLs can be told from two drops.
    QList<QList<QUrl>> drops;

    explicit PanelFixture(bool compositor = true)
    {
        // Set on the field before the panel exists, so the panel meets this value when it is built
        // and has no change to react to.
        windowing.compositor = compositor;
        // The second rectangle is 37 shorter than the first (982 - 945), which makes the top
        // panel; half of 982 gives the container's height of 491.
        screens.addScreen(1, Rect(0, 0, 1512, 982), Rect(0, 0, 1512, 945));
        screens.mainDisplay = 1;
        panel = std::make_unique<VeskQuickPanel>(harness.engine(), screens, windowing, scheduler);
        // The three components are locals and die when this constructor returns, so the surface
        // must not use the pointers after its own constructor.
        QQmlComponent expanded(&harness.engine());
        // A MouseArea takes only the left button by default; with all buttons accepted, a press of
        // any button that gets through is counted in presses, which clickRouting() reads back.
        expanded.setData("import QtQuick\nMouseArea { objectName: \"expandedArea\"; implicitWidth: 300; implicitHeight: 120;"
                         " acceptedButtons: Qt.AllButtons; property int presses: 0; onPressed: presses++ }",
                         QUrl());
        QQmlComponent leading(&harness.engine());
        leading.setData("import QtQuick\nMouseArea { objectName: \"leadingArea\"; implicitWidth: 40; implicitHeight: 20;"
                        " acceptedButtons: Qt.AllButtons; property int presses: 0; onPressed: presses++ }",
                        QUrl());
        QQmlComponent trailing(&harness.engine());
        trailing.setData("import QtQuick\nItem { implicitWidth: 40; implicitHeight: 20 }", QUrl());
        vesk = std::make_unique<Vesk>(VeskPlatform{scheduler, screens, *panel, haptics}, VeskHoverBehavior{}, VeskStyle::standard,
                                      &expanded, &leading, &trailing);
        vesk->setOnChromeTap([this] { ++chromeTaps; });
        vesk->setOnFileDrop([this](const QList<QUrl> &urls) {
            drops << urls;
            return true;
        });
    }

    //! Moves the surface's clock past any transition and lets Qt's events run.
    void settle()
    {
        // Twenty steps of 50 ms make one second on the manual clock. Events are processed after
        // each step, so that work queued by one step has run before the clock moves again.
        for (int i = 0; i < 20; ++i) {
            scheduler.advance(50ms);
            QCoreApplication::processEvents();
        }
    }

    bool showCompact()
    {
        vesk->compact(1);
        settle();
        return vesk->state() == VeskState::compact && panel->window() && panel->window()->isVisible();
    }

    // Gives 0 without a window, an id for which the fake's records hold nothing. On a window not
    // yet created natively, winId() creates it.
    [[nodiscard]] WId id() const { return panel->window() ? panel->window()->winId() : 0; }
    //! Where the window stands in the container: the view's coordinates less the window's.
    [[nodiscard]] QPoint windowOrigin() const { return panel->rootItem() ? -panel->rootItem()->position().toPoint() : QPoint(); }
    //! \a point of the container (the view's coordinates) in the window's.
    [[nodiscard]] QPoint inWindow(QPointF point) const { return point.toPoint() - windowOrigin(); }
    //! The input shape, in the container's coordinates.
    [[nodiscard]] QList<QRect> inputShape() const
    {
        // The windowing records rectangles relative to the window, while the panel's bounds are
        // relative to the container. With the root item at (-600, 0) the window stands at (600,
        // 0), so a recorded (8, 0) becomes (608, 0). The list is a copy, so moving it leaves the
        // record as it was.
        QList<QRect> rects = windowing.inputShapes.value(id());
        for (QRect &rect : rects)
            rect.translate(windowOrigin());
        return rects;
    }
};

// The caller owns the result. Drag events keep only a pointer to it, so it must outlive every
// event made from it.
QMimeData *uriList(const QList<QUrl> &urls)
{
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}
} // namespace

// Two kinds of time run in these tests. Transitions and drag polling move when a test advances the
// manual clock; fades and window events need the real event loop, hence QTRY and qWait. Each test
// builds its own fixture, so no state passes from one to the next.
class VeskPanelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inputShapeFollowsTheSurface()
    {
        PanelFixture f;
        QVERIFY(f.showCompact());
        // toAlignedRect() rounds outwards to whole pixels, the form in which the input shape is
        // recorded.
        const QRect interactive = f.panel->interactiveBounds().toAlignedRect();
        QVERIFY(!interactive.isEmpty());
        QCOMPARE(f.inputShape(), QList<QRect>{interactive});
        QCOMPARE(f.panel->containerSize(), QSizeF(1512, 491));

        // A file drag somewhere widens it to the drag-reception rectangle until no button is held.
        f.windowing.startDrag();
        // Lists compare in order: the interactive rectangle comes first. No events are processed
        // in between, so the shape has to widen within startDrag() itself.
        QCOMPARE(f.inputShape(), (QList<QRect>{interactive, f.panel->dragReceptionBounds().toAlignedRect()}));
        f.scheduler.advance(VeskQuickPanel::dragPoll * 3);
        QVERIFY(f.panel->isDragWidened());
        f.windowing.buttonHeld = false;
        // One poll is enough here because the drag never came over the panel;
        // releasedDragOverThePanelWaitsForItsDrop() has the other case.
        f.scheduler.advance(VeskQuickPanel::dragPoll);
        QCOMPARE(f.inputShape(), QList<QRect>{interactive});

        // A hide superseded in its fade-out leaves the panel open: it takes no clicks.
        f.vesk->hide();
        // The comma expression advances the manual clock at each retry before reading the state.
        // The retry alone would only pass real time, and the transition would stand still.
        QTRY_VERIFY_WITH_TIMEOUT((f.scheduler.advance(20ms), f.vesk->state() == VeskState::hidden), 5000);
        f.vesk->cancelTransition();
        f.settle();
        // Needed before the next check: without a window the fixture's inputShape() would be empty
        // too, and prove nothing.
        QVERIFY(f.panel->hasWindow());
        QCOMPARE(f.inputShape(), QList<QRect>{});
        f.windowing.startDrag();
        QCOMPARE(f.inputShape(), QList<QRect>{});
    }

    void boundingShapeIsTheChromeWithoutCompositor()
    {
        PanelFixture f(false);
        QVERIFY(f.showCompact());
        QVERIFY(!f.panel->isTranslucent());
        // The record is an optional region, where no value means the window is not shaped at all.
        QTRY_VERIFY(f.windowing.boundingShapes.value(f.id()).has_value());
        const QRegion compact = f.windowing.boundingShapes.value(f.id())->translated(f.windowOrigin());
        const QRect outline = compact.boundingRect();
        QVERIFY2(f.panel->interactiveBounds().toAlignedRect().contains(outline), qPrintable(QDebug::toString(outline)));
        // The chrome is centred at 1512 / 2 = 756, give or take the pixel that rounding may cost.
        QVERIFY(qAbs(outline.center().x() - 1512 / 2) <= 1);
        QVERIFY(!compact.contains(QPoint(2, 2)));
        QVERIFY(compact.contains(outline.center()));

        // A file drag takes in the reception area, in the outline's form rather than as the
        // square the drawn panel would show: rounded below, within what it was grown from.
        f.windowing.startDrag();
        const QRegion dragging = f.windowing.boundingShapes.value(f.id())->translated(f.windowOrigin());
        const QRect reception = f.panel->dragReceptionBounds().toAlignedRect();
        // The drawn outline stays 8 inside the reception rectangle on each side, so a reception
        // 200 wide leaves an area 184 wide.
        const QRect area = reception.marginsRemoved(QMargins(8, 8, 8, 8));
        QVERIFY(dragging.contains(outline.center()));
        QVERIFY2(area.contains(dragging.boundingRect()), qPrintable(QDebug::toString(dragging.boundingRect())));
        // Together with the containment above, this allows the outline to fall at most one pixel
        // short of the area in each direction.
        QVERIFY(dragging.boundingRect().width() > area.width() - 2 && dragging.boundingRect().height() > area.height() - 2);
        QVERIFY(dragging.contains(area.center()));
        // A QRect's bottom corners are pixels inside it, so a plain rectangle would contain both;
        // their absence shows the rounding.
        QVERIFY(!dragging.contains(area.bottomLeft()) && !dragging.contains(area.bottomRight()));
        // The drag over, the chrome alone again.
        f.windowing.buttonHeld = false;
        f.scheduler.advance(VeskQuickPanel::dragPoll);
        QVERIFY(f.panel->interactiveBounds().toAlignedRect().contains(
            f.windowing.boundingShapes.value(f.id())->translated(f.windowOrigin()).boundingRect()));

        // It follows the chrome as it grows.
        f.vesk->expand(1);
        f.settle();
        // The compact content is 20 tall and the expanded content 120, so only the expanded chrome
        // can pass 100.
        QTRY_VERIFY(f.windowing.boundingShapes.value(f.id())->boundingRect().height() > 100);
    }

    void translucentWithCompositor()
    {
        PanelFixture f(true);
        QVERIFY(f.showCompact());
        QVERIFY(f.panel->isTranslucent());
        // The requested format is what the panel asked for, whatever the platform granted.
        QCOMPARE(f.panel->window()->requestedFormat().alphaBufferSize(), 8);
        // value() gives an empty optional for an unknown id as well, so this first makes sure that
        // the panel did set "no shape" for its window.
        QVERIFY(f.windowing.boundingShapes.contains(f.id()));
        QCOMPARE(f.windowing.boundingShapes.value(f.id()), std::optional<QRegion>());
        QVERIFY(f.windowing.calls.contains(QStringLiteral("states %1").arg(f.id())));
    }

    void changesRebuildOncePerTurn()
    {
        PanelFixture f(true);
        QVERIFY(f.showCompact());
        const WId before = f.id();
        // Three changes within one turn of the event loop, with no events processed between them.
        f.windowing.setCompositor(false);
        Q_EMIT f.windowing.screensChanged();
        f.windowing.setCompositor(false);
        QTRY_VERIFY(f.id() != before);
        // One more turn, in which a second queued rebuild would show itself.
        QCoreApplication::processEvents();
        QSet<QString> ids;
        for (const QString &call : std::as_const(f.windowing.calls)) {
            if (call.startsWith(QLatin1String("states ")))
                ids << call;
        }
        // One id for the first window and one for its replacement; a third would mean a second
        // rebuild. A set is used because the states of one window may be set more than once.
        QCOMPARE(ids.size(), 2);
        QVERIFY(!f.panel->isTranslucent());
        QCOMPARE(f.vesk->state(), VeskState::compact);

        // Hidden, a change drops the panel a superseded hide left open.
        f.vesk->hide();
        QTRY_VERIFY_WITH_TIMEOUT((f.scheduler.advance(20ms), f.vesk->state() == VeskState::hidden), 5000);
        f.vesk->cancelTransition();
        QVERIFY(f.panel->hasWindow());
        Q_EMIT f.windowing.screensChanged();
        QTRY_VERIFY(!f.panel->hasWindow());
    }

    void clickRouting_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        // The columns after this one are the expected counts: taps reported by the surface, and
        // presses seen by the expanded content.
        QTest::addColumn<bool>("onChrome");
        QTest::addColumn<int>("taps");
        QTest::addColumn<int>("contentPresses");
        QTest::newRow("left on the chrome: captured") << Qt::LeftButton << true << 1 << 0;
        QTest::newRow("right on the chrome: the content's") << Qt::RightButton << true << 0 << 1;
        QTest::newRow("left outside the interactive rectangle: nobody's") << Qt::LeftButton << false << 0 << 0;
    }

    void clickRouting()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, onChrome);
        QFETCH(int, taps);
        QFETCH(int, contentPresses);
        PanelFixture f;
        f.vesk->expand(1);
        f.settle();
        QCOMPARE(f.vesk->state(), VeskState::expanded);
        auto *content = qobject_cast<QQuickItem *>(f.vesk->expandedContent());
        QVERIFY(content);
        // Before the layout has given the content a size, its computed centre would be its corner.
        QTRY_VERIFY(content->width() > 0 && content->isVisible() && content->opacity() == 1);
        const QPointF centre = content->mapToItem(f.panel->view(), QPointF(content->width() / 2, content->height() / 2));
        QVERIFY(f.panel->interactiveBounds().contains(centre));
        const QPoint at = f.inWindow(onChrome ? centre : QPointF(20, 300));
        // The click is delivered to this window whatever its input shape, which the fake only
        // records. What is tested is the panel's own routing. The point (20, 300) lies in the
        // container but far from the centred chrome.
        QTest::mouseClick(f.panel->window(), button, {}, at);
        QCOMPARE(f.chromeTaps, taps);
        QCOMPARE(content->property("presses").toInt(), contentPresses);
    }

    void focusHandOver()
    {
        PanelFixture f;
        // Stands for another client's window that had the focus before the panel came.
        f.windowing.active = 77;
        QVERIFY(f.showCompact());
        QVERIFY(f.panel->window()->flags() & Qt::WindowDoesNotAcceptFocus);
        QCOMPARE(f.windowing.active, WId(77));

        f.vesk->setPanelInteractionMode(VeskPanelInteractionMode::interactive);
        QVERIFY(!(f.panel->window()->flags() & Qt::WindowDoesNotAcceptFocus));
        QCOMPARE(f.windowing.active, f.id());
        // Asked again while the window manager, moving the focus, names no active window.
        f.windowing.active = 0;
        // The second request must activate the panel again without replacing the remembered 77 by
        // 0; the return to 77 below depends on it.
        f.vesk->setPanelInteractionMode(VeskPanelInteractionMode::interactive);
        QCOMPARE(f.windowing.active, f.id());

        f.vesk->setPanelInteractionMode(VeskPanelInteractionMode::passive);
        QVERIFY(f.panel->window()->flags() & Qt::WindowDoesNotAcceptFocus);
        QCOMPARE(f.windowing.active, WId(77));
        // The whole sequence counts: the panel once for each interactive request, then the earlier
        // window once.
        QCOMPARE(f.windowing.calls.filter(QStringLiteral("activate")),
                 (QStringList{QStringLiteral("activate %1").arg(f.id()), QStringLiteral("activate %1").arg(f.id()), QStringLiteral("activate 77")}));
    }

    void fadeOutCompletesOnce_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("closedMidway");
        QTest::newRow("faded") << true << false;
        QTest::newRow("closed during the fade") << true << true;
        QTest::newRow("no panel") << false << false;
    }

    void fadeOutCompletesOnce()
    {
        QFETCH(bool, shown);
        QFETCH(bool, closedMidway);
        PanelFixture f;
        if (shown) {
            QVERIFY(f.showCompact());
            QTRY_COMPARE(f.panel->rootItem()->opacity(), 1.0);
        }
        int completions = 0;
        f.panel->fadeOut([&completions] { ++completions; });
        // Holds in all three rows: even with no panel to fade, the completion does not run inside
        // the call.
        QCOMPARE(completions, 0);
        if (closedMidway)
            f.panel->close();
        QTRY_COMPARE(completions, 1);
        if (shown && !closedMidway)
            QCOMPARE(f.panel->rootItem()->opacity(), 0.0);
        // Real time, twice the length of a fade, so that a second completion from the fade's own
        // end would be caught.
        QTest::qWait(VeskQuickPanel::fadeMs * 2);
        QCOMPARE(completions, 1);
    }

    void releasedDragOverThePanelWaitsForItsDrop()
    {
        PanelFixture f;
        QVERIFY(f.showCompact());
        f.windowing.startDrag();
        const QRectF reception = f.panel->dragReceptionBounds();
        // The reception rectangle may reach past the container, so only the part within it is
        // expected. Until the window has grown that far, the drop point could lie outside it.
        QTRY_VERIFY(f.panel->windowBounds().contains(reception & QRectF(QPointF(0, 0), f.panel->containerSize())));
        const QPoint at = f.inWindow(reception.center());
        std::unique_ptr<QMimeData> data(uriList({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))}));
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(f.panel->window(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(f.panel->window(), &move);
        QVERIFY(move.isAccepted());

        // The button is up but the drop has not come yet (a busy source): the shape stays wide,
        // or the drop would find the window beneath.
        f.windowing.buttonHeld = false;
        // The last drag event was over the panel, so five polls with the button up do not narrow
        // the shape, where one did in inputShapeFollowsTheSurface().
        f.scheduler.advance(VeskQuickPanel::dragPoll * 5);
        QVERIFY(f.panel->isDragWidened());
        QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::NoButton, {});
        QCoreApplication::sendEvent(f.panel->window(), &drop);
        QVERIFY(!f.panel->isDragWidened());
        QCOMPARE(f.drops.size(), 1);

        // A drop that never comes (the source quit) does not keep it wide for good.
        f.windowing.startDrag();
        QDragMoveEvent again(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(f.panel->window(), &again);
        f.windowing.buttonHeld = false;
        // One poll beyond the number the panel waits for a drop.
        f.scheduler.advance(VeskQuickPanel::dragPoll * (VeskQuickPanel::dropWaitPolls + 1));
        QVERIFY(!f.panel->isDragWidened());
    }

    void dragOverRule_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<bool>("receptionEmpty");
        QTest::addColumn<bool>("accepted");
        // The second URL is no local file, so an accepted row also shows that such URLs are not
        // filtered out.
        const QList<QUrl> files{QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")), QUrl(QStringLiteral("https://example.org/b"))};
        // The rectangles set below: interactive (600, 0, 300, 40), reception (500, 0, 500, 190).
        QTest::newRow("inside the reception rectangle") << QPoint(700, 150) << files << false << true;
        QTest::newRow("outside it") << QPoint(700, 250) << files << false << false;
        QTest::newRow("no URLs") << QPoint(700, 150) << QList<QUrl>{} << false << false;
        QTest::newRow("empty reception: the interactive rectangle, inside") << QPoint(700, 20) << files << true << true;
        // The same point as in the first row: 150 is within the reception's 190 but below the
        // interactive rectangle's 40, so only the fallback to the latter refuses it.
        QTest::newRow("empty reception: the interactive rectangle, outside") << QPoint(700, 150) << files << true << false;
    }

    void dragOverRule()
    {
        QFETCH(QPoint, at);
        QFETCH(QList<QUrl>, urls);
        QFETCH(bool, receptionEmpty);
        QFETCH(bool, accepted);
        PanelFixture f;
        // The panel is driven directly instead of through compact(), so that the rectangles it
        // judges by are the ones set here.
        f.panel->setUp(*f.vesk, f.screens.screenList.first());
        f.panel->fadeIn();
        f.panel->setInteractiveBounds(QRectF(600, 0, 300, 40));
        f.panel->setDragReceptionBounds(receptionEmpty ? QRectF() : QRectF(500, 0, 500, 190));
        QQuickWindow *window = f.panel->window();
        QTRY_VERIFY(window->isExposed());
        // The window follows the rectangles with a delay. The point may be converted only once it
        // has settled, as inWindow() depends on where the window stands.
        QTRY_COMPARE(QRectF(f.windowOrigin(), window->size()), f.panel->windowBounds());
        at = f.inWindow(at);

        std::unique_ptr<QMimeData> data(uriList(urls));
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(window, &move);
        QCOMPARE(move.isAccepted(), accepted);
        QCOMPARE(f.vesk->isDragInFlight(), accepted);
        // A refused drag has no drop to follow.
        if (!accepted)
            return;
        QCOMPARE(move.dropAction(), Qt::CopyAction);

        // Every URL reaches the drop handler, file or not, and the drag ends with the drop.
        QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(window, &drop);
        // One drop carrying the whole list, in its order.
        QCOMPARE(f.drops, QList<QList<QUrl>>{urls});
        QVERIFY(!f.vesk->isDragInFlight());
        QVERIFY(!f.panel->isDragWidened());
    }
};

// The test class is declared in a source file, so the moc output must be included here for its
// meta-object to be compiled.
QTEST_MAIN(VeskPanelTest)
#include "VeskPanelTest.moc"
