// SPDX-License-Identifier: GPL-3.0-or-later
// The playback bars and a scrolling line in a real window on the display, counted in the frames
// the window draws over a span of the test's clock: seen (partly covered too), at most one frame
// per refresh for both together; unseen in any way (wholly covered by another window among them),
// or standing, none; seen again, the line goes on from where it stood.
#include "ManualScheduler.h"
#include "MarqueeScroller.h"
#include "PlaybackBarsBar.h"
#include "PlaybackBarsModel.h"
#include "QmlHarness.h"
#include "QmlTesting.h"
#include "X11Fixture.h"

#include "appwindows/WindowOcclusion.h"
#include "xcb/XcbDisplay.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <xcb/xcb.h>

#include <memory>

using namespace std::chrono_literals;

namespace
{
// Update requests reach the window at the next turn of its loop, so each frame asked for is drawn
// before the test's clock moves on.
const bool updatesAtOnce = qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");

enum class Unseen { no, partlyCovered, itemHidden, fadedOut, minimised, unmapped, covered, standing };

// A line 300 wide in a 100-wide scroller, its 332-pt cycle in 9222 ms: 36 points a second.
constexpr qreal speed = 332 / 9.222;
} // namespace
Q_DECLARE_METATYPE(Unseen)

class FramePacingX11Test : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ManualScheduler> m_scheduler;
    //! What the bars' random source gives, in turn; a test may replace it between ticks (and the turn with it).
    std::vector<double> m_script{0.1, 0.0, 0.1, 1.0};
    size_t m_turn = 0;
    std::unique_ptr<PlaybackBarsModel> m_model;
    std::unique_ptr<QmlHarness> m_harness;
    std::unique_ptr<X11Fixture> m_x11;
    //! The one occlusion watch the application would hand the views.
    std::unique_ptr<WindowOcclusion> m_occlusion;
    QQuickItem *m_holder = nullptr;
    MarqueeScroller *m_scroller = nullptr;

    [[nodiscard]] Scheduler::Duration interval() { return m_scroller->pacer().interval(); }

    //! The frames the bars' and the line's pacers have asked for so far.
    [[nodiscard]] int requestedFrames() const
    {
        int requested = m_scroller->pacer().requestedFrames();
        for (int i = 0; i < 3; ++i) {
            const auto *bar = qobject_cast<PlaybackBarsBar *>(findItem(m_holder, QStringLiteral("playbackBar%1").arg(i)));
            requested += bar ? bar->pacer().requestedFrames() : 0;
        }
        return requested;
    }

    //! Frames the window draws while the test's clock runs through \a span, a quarter beat at a time.
    int framesOver(Scheduler::Duration span)
    {
        QSignalSpy frames(m_harness->window(), &QQuickWindow::frameSwapped);
        const Scheduler::Duration step = interval() / 4;
        for (Scheduler::Duration run{0}; run < span; run += step) {
            m_scheduler->advance(step);
            for (int turn = 0; turn < 4; ++turn)
                QCoreApplication::processEvents();
        }
        return int(frames.count());
    }

    //! The window's own X11 window mapped or unmapped behind Qt's back, as a window manager does.
    void setMapped(bool mapped)
    {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        const auto window = xcb_window_t(m_harness->window()->winId());
        if (mapped)
            xcb_map_window(x11->connection(), window);
        else
            xcb_unmap_window(x11->connection(), window);
        xcb_flush(x11->connection());
    }

    //! Another application's window over all of the window's frame, or over its left half only.
    void cover(bool wholly)
    {
        const QRect frame = m_harness->window()->frameGeometry();
        const QPoint from(std::max(0, frame.left() - 60), std::max(0, frame.top() - 60));
        const QPoint to = (wholly ? frame.bottomRight() : QPoint(frame.center().x(), frame.bottom())) + QPoint(60, 60);
        X11Fixture::TestClientOptions options;
        options.title = QStringLiteral("Over the bars");
        options.position = from;
        options.size = QSize(to.x() - from.x(), to.y() - from.y());
        QVERIFY(m_x11->startTestClient(options) != XCB_WINDOW_NONE);
    }

    void setUnseen(Unseen unseen, bool on)
    {
        QQuickWindow *window = m_harness->window();
        switch (unseen) {
        case Unseen::no:
        case Unseen::standing:
            break;
        case Unseen::partlyCovered:
        case Unseen::covered:
            if (on)
                cover(unseen == Unseen::covered);
            else
                m_x11->stopClients();
            break;
        case Unseen::itemHidden:
            m_holder->setVisible(!on);
            break;
        case Unseen::fadedOut:
            m_holder->setOpacity(on ? 0 : 1);
            break;
        case Unseen::minimised:
            on ? window->showMinimized() : window->showNormal();
            // Each once the window manager has done it, so that the two never cross.
            QTRY_COMPARE(window->isExposed(), !on);
            break;
        case Unseen::unmapped:
            setMapped(!on);
            break;
        }
    }

private Q_SLOTS:
    void init()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("needs the test session's display (scripts/test-session)");
        Q_UNUSED(updatesAtOnce);
        m_scheduler = std::make_unique<ManualScheduler>();
        // Every tick moves every bar, between 5 and 18 pt.
        m_script = {0.1, 0.0, 0.1, 1.0};
        m_turn = 0;
        m_model = std::make_unique<PlaybackBarsModel>(*m_scheduler, [this] { return m_script[m_turn++ % m_script.size()]; });
        m_x11 = std::make_unique<X11Fixture>();
        QVERIFY(m_x11->isConnected());
        m_occlusion = std::make_unique<WindowOcclusion>(XcbDisplay());
        ItemShownWatch::useOcclusion(m_occlusion.get());
        m_harness = std::make_unique<QmlHarness>();
        m_harness->engine().rootContext()->setContextProperty(QStringLiteral("barsModel"), m_model.get());
        QVERIFY(m_harness->load(QStringLiteral(R"(
            Rectangle { color: "black"
                Item { objectName: "holder"; anchors.fill: parent
                    PlaybackBars { x: 10; y: 10; width: 15; height: 20; model: barsModel; isPlaying: true }
                    MarqueeScroller { objectName: "scroller"; x: 40; y: 12; width: 100; height: 16; clip: true
                        text: "A rather long track title - and its artist, both in one line"
                        font.family: "Inter"; font.pixelSize: 11; textWidth: 300; cycle: 332; duration: 9222 }
                    MarqueeText { x: 40; y: 34; width: 140; text: "Short title"
                        font: Qt.font({ family: "Inter", pixelSize: 11 }); foregroundStyle: "white"; spacing: 32; speed: 36
                        lineHeight: 16; measurementFontSize: 11; measurementWeight: Font.DemiBold; holdDelay: 0 }
                }
            }
        )"), QSize(200, 60)));
        m_holder = m_harness->find(QStringLiteral("holder"));
        m_scroller = qobject_cast<MarqueeScroller *>(m_harness->find(QStringLiteral("scroller")));
        QVERIFY(m_scroller);
        m_scroller->pacer().setScheduler(m_scheduler.get());
        m_scroller->start();
        QTRY_VERIFY(m_model->isTicking()); // once the window's exposure has been handled
        QTRY_VERIFY(m_scroller->pacer().isShown());
    }

    void cleanup()
    {
        m_x11.reset();
        m_harness.reset();
        ItemShownWatch::useOcclusion(nullptr);
        m_occlusion.reset();
        m_model.reset();
        m_scheduler.reset();
    }

    void framesOnlyWhileSeen_data()
    {
        QTest::addColumn<Unseen>("unseen");
        QTest::newRow("seen") << Unseen::no;
        QTest::newRow("window partly covered: seen") << Unseen::partlyCovered;
        QTest::newRow("an ancestor hidden") << Unseen::itemHidden;
        QTest::newRow("an ancestor faded out") << Unseen::fadedOut;
        QTest::newRow("window minimised") << Unseen::minimised;
        QTest::newRow("window unmapped: not exposed") << Unseen::unmapped;
        QTest::newRow("window wholly covered by another") << Unseen::covered;
        QTest::newRow("bars paused, line stopped") << Unseen::standing;
    }

    void framesOnlyWhileSeen()
    {
        QFETCH(Unseen, unseen);
        (void)framesOver(100ms);
        const qreal offsetBefore = m_scroller->offset();
        QVERIFY(offsetBefore > 0);

        setUnseen(unseen, true);
        if (unseen == Unseen::standing) {
            m_model->setPlaying(false);
            m_scroller->stop();
        } else if (unseen != Unseen::no && unseen != Unseen::partlyCovered) {
            QTRY_VERIFY(!m_scroller->pacer().isShown());
            QVERIFY(!m_model->isTicking());
        }
        // What the change itself draws (the item going, the bars' last ease) first.
        (void)framesOver(300ms);

        const Scheduler::Duration span = 1s;
        const qreal offsetFrom = m_scroller->offset();
        const int requestedBefore = requestedFrames();
        const int frames = framesOver(span);
        const int beats = int(span / interval()) + 1;
        if (unseen == Unseen::no || unseen == Unseen::partlyCovered) {
            // The bars ease on nearly every beat, and the line moves on the same frames.
            QVERIFY2(frames <= beats && frames >= beats / 2, qPrintable(QStringLiteral("%1 frames in %2 beats").arg(frames).arg(beats)));
            QVERIFY(std::abs(m_scroller->offset() - offsetFrom - speed) <= 1.5);
            return;
        }
        // Nothing drawn, nothing asked for, and nothing waiting to wake the main thread.
        QCOMPARE(frames, 0);
        QCOMPARE(requestedFrames(), requestedBefore);
        QCOMPARE(m_scheduler->pendingCount(), 0);
        if (unseen == Unseen::standing)
            return;

        // Seen again: the bars tick again, and the line goes on from where it stood, at its speed.
        QCOMPARE(m_scroller->offset(), offsetBefore);
        setUnseen(unseen, false);
        const auto resumedAt = m_scheduler->now();
        QTRY_VERIFY(m_scroller->pacer().isShown());
        QTRY_VERIFY(m_model->isTicking());
        // Asked for again (whether the window draws them at once is the window manager's and Qt's).
        const int requestedSeen = requestedFrames();
        (void)framesOver(span);
        QVERIFY(requestedFrames() - requestedSeen >= beats / 2);
        const double seen = std::chrono::duration<double>(m_scheduler->now() - resumedAt).count();
        const qreal moved = m_scroller->offset() - offsetBefore;
        QVERIFY2(std::abs(moved - speed * seen) <= 1.5, qPrintable(QStringLiteral("%1 pt in %2 s").arg(moved).arg(seen)));
    }

    void barStepsByWholePixels_data()
    {
        QTest::addColumn<qreal>("from");
        QTest::addColumn<qreal>("to");
        QTest::newRow("up 2.6 pt") << 5.0 << 7.6;
        QTest::newRow("down 1.8 pt") << 18.0 << 16.2;
        QTest::newRow("up a third of a point") << 5.0 << 5.33;
    }

    // On its way a bar moves by whole pixels, a frame for each and one for the height itself at
    // the end, however many refreshes the ease spans (a 1× screen here).
    void barStepsByWholePixels()
    {
        QFETCH(qreal, from);
        QFETCH(qreal, to);
        auto *bar = qobject_cast<PlaybackBarsBar *>(findItem(m_holder, QStringLiteral("playbackBar0")));
        QVERIFY(bar);
        // Each tick gives the first bar the height and leaves the others where they are.
        const auto tickTo = [this](qreal height) {
            m_script = {0.1, (height - PlaybackBarsModel::lowestHeight) / (PlaybackBarsModel::highestHeight - PlaybackBarsModel::lowestHeight), 0.9, 0.9};
            m_turn = 0;
        };
        // The next tick, within one interval, then its ease over another, then its last beat.
        const Scheduler::Duration tickAndEase = PlaybackBarsModel::interval * 2 + interval();
        tickTo(from);
        (void)framesOver(tickAndEase);
        QCOMPARE(bar->drawnHeight(), from);

        tickTo(to);
        const int before = bar->pacer().requestedFrames();
        const Scheduler::Duration step = interval() / 4;
        for (Scheduler::Duration run{0}; run < tickAndEase; run += step) {
            m_scheduler->advance(step);
            const qreal drawn = bar->drawnHeight();
            QVERIFY2(drawn == to || drawn == from || drawn == std::round(drawn), qPrintable(QString::number(drawn)));
        }
        QCOMPARE(bar->drawnHeight(), to);
        const int frames = bar->pacer().requestedFrames() - before;
        QVERIFY2(frames >= 1 && frames <= int(std::ceil(std::abs(to - from))) + 2, qPrintable(QString::number(frames)));
    }
};

QTEST_MAIN(FramePacingX11Test)
#include "FramePacingX11Test.moc"
