// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppearanceRows.h"
#include "ManualScheduler.h"
#include "MarqueeScroller.h"
#include "NotchMotion.h"
#include "PlaybackBarsBar.h"
#include "PlaybackBarsModel.h"
#include "QmlHarness.h"
#include "QmlTesting.h"

#include <QFont>
#include <QFontMetricsF>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace std::chrono_literals;

namespace
{
//! The notch's black surface with \a body on it, on a page of the surface colour.
QString notch(const QString &body)
{
    return page(QStringLiteral("Rectangle { x: 8; y: 8; width: parent.width - 16; height: parent.height - 16; radius: 18; color: \"black\"\n%1\n}").arg(body));
}
} // namespace

// The notch's small widgets as they draw: the mode-tab and utility-tile labels, the playback
// bars and the marquee text, light and dark.
class NotchWidgetsViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void labels_data() { addAppearanceRows(); }
    void labels();
    void utilityCaptionShrinksBeforeItIsCut();
    void bars_data() { addAppearanceRows(); }
    void bars();
    void barsCentredInAnyFrame_data();
    void barsCentredInAnyFrame();
    void barEases_data();
    void barEases();
    void marquee_data() { addAppearanceRows(); }
    void marquee();
    void marqueeKeepsItsScrollForAnEqualKey();
    void marqueeWithoutSpeedStands();
    void marqueeMadeInAShownWindowDrawsItsText();
    void marqueePassLoops_data();
    void marqueePassLoops();
    void motionsReachQmlAnimations();
};

// A mode tab's title is never shortened, however long: the label is as wide as its content.
void NotchWidgetsViewTest::labels()
{
    QFETCH(AppearancePreference, preference);
    QmlHarness harness;
    harness.setPreference(preference);
    QVERIFY(harness.load(notch(QStringLiteral(R"(
        Column { x: 16; y: 16; spacing: 12
            Row { spacing: 6; height: 28
                ModeTabLabel { objectName: "tab"; height: 28; systemImage: "tray.full"; title: "Files" }
                ModeTabLabel { objectName: "longTab"; height: 28; width: 60; systemImage: "music.note"
                    title: "Now Playing From Every Player" }
            }
            Row { spacing: 7
                UtilityTileLabel { objectName: "tile"; width: 42; height: 62; systemImage: "calendar"; caption: "Media" }
                UtilityTileLabel { width: 42; height: 62; systemImage: "camera.fill"; caption: "Camera" }
            }
        }
    )")), QSize(340, 150)));
    harness.grabAndSave(QStringLiteral("NotchLabels"));

    QQuickItem *tab = harness.find(QStringLiteral("tab"));
    QQuickItem *title = tab->findChild<QQuickItem *>(QStringLiteral("modeTabTitle"));
    QCOMPARE(tab->implicitWidth(), 8 + 15 + 4 + title->implicitWidth() + 8);
    QCOMPARE(title->mapToItem(tab, {0, 0}).x(), 8.0 + 15 + 4);
    QCOMPARE(title->property("font").value<QFont>().pixelSize(), 12);
    // Vertically centred in the height it is given.
    QVERIFY(std::abs(title->mapToItem(tab, {0, title->height() / 2}).y() - 14) <= 0.5);

    QQuickItem *longTab = harness.find(QStringLiteral("longTab"));
    QQuickItem *longTitle = longTab->findChild<QQuickItem *>(QStringLiteral("modeTabTitle"));
    QVERIFY(!longTitle->property("truncated").toBool());
    QCOMPARE(longTitle->width(), longTitle->implicitWidth());
    QVERIFY(longTab->implicitWidth() > 150);

    QQuickItem *tile = harness.find(QStringLiteral("tile"));
    QCOMPARE(tile->property("radius").toReal(), 14.0);
    const QColor fill = tile->property("color").value<QColor>();
    QVERIFY(std::abs(fill.alphaF() - 0.065) < 0.001);
    QQuickItem *caption = tile->findChild<QQuickItem *>(QStringLiteral("utilityTileCaption"));
    QCOMPARE(caption->property("text").toString(), QStringLiteral("Media"));
    QVERIFY(!caption->property("truncated").toBool());
}

// A caption too wide at its size is drawn smaller, down to 80 % (8 of 10 px); only wider still
// is it cut.
void NotchWidgetsViewTest::utilityCaptionShrinksBeforeItIsCut()
{
    QFont font(QStringLiteral("Inter"));
    font.setWeight(QFont::Medium);
    const auto widthAt = [&font](const QString &text, int pixels) {
        font.setPixelSize(pixels);
        return QFontMetricsF(font).horizontalAdvance(text);
    };
    QString shrinking;
    for (const char *candidate : {"Events", "Calendar", "Reminders", "Schedule", "Agenda"}) {
        const QString text = QString::fromLatin1(candidate);
        if (widthAt(text, 10) > 42 && widthAt(text, 8) < 41) {
            shrinking = text;
            break;
        }
    }
    QVERIFY2(!shrinking.isEmpty(), "no caption between the two widths");

    QmlHarness harness;
    QVERIFY(harness.load(notch(QStringLiteral(R"(
        Row { x: 16; y: 16; spacing: 7
            UtilityTileLabel { objectName: "shrinks"; width: 42; height: 62; systemImage: "calendar"; caption: "%1" }
            UtilityTileLabel { objectName: "cut"; width: 42; height: 62; systemImage: "camera.fill"
                caption: "Upcoming events of every calendar" }
        }
    )").arg(shrinking)), QSize(140, 110)));
    QQuickItem *shrinks = harness.find(QStringLiteral("shrinks"))->findChild<QQuickItem *>(QStringLiteral("utilityTileCaption"));
    QQuickItem *cut = harness.find(QStringLiteral("cut"))->findChild<QQuickItem *>(QStringLiteral("utilityTileCaption"));
    QVERIFY(!shrinks->property("truncated").toBool());
    QVERIFY(shrinks->property("contentWidth").toReal() <= 42);
    QVERIFY(cut->property("truncated").toBool());
}

// Playing bars in the notch: three white bars at 66 %, 3 wide and 6 apart, at the heights the
// model set, eased there; the accessible name follows the play state.
void NotchWidgetsViewTest::bars()
{
    QFETCH(AppearancePreference, preference);
    ManualScheduler scheduler;
    QList<double> script{0.1, 0.0, 0.1, 0.5, 0.1, 1.0};
    int next = 0;
    PlaybackBarsModel model(scheduler, [&] { return script.at(next++ % script.size()); });
    QmlHarness harness;
    harness.setPreference(preference);
    harness.engine().rootContext()->setContextProperty(QStringLiteral("barsModel"), &model);
    QQuickItem *root = harness.load(notch(QStringLiteral(R"(
        PlaybackBars { objectName: "bars"; x: 20; y: 12; width: 15; height: 20; model: barsModel; isPlaying: true }
    )")), QSize(80, 60));
    QVERIFY(root);
    QQuickItem *bars = harness.find(QStringLiteral("bars"));
    QCOMPARE(accessibleName(bars), QStringLiteral("Playing"));
    QTRY_VERIFY(model.isTicking()); // once the window's exposure has been handled
    QCOMPARE(model.heights(), (QList<qreal>{5, 11.5, 18}));
    QQuickItem *third = findItem(bars, QStringLiteral("playbackBar2"));
    // The ease runs on the model's clock, one frame per refresh: its end shows on the beat after it.
    const auto easeAndAFrame = PlaybackBarsBar::easeDuration + qobject_cast<PlaybackBarsBar *>(third)->pacer().interval();
    scheduler.advance(easeAndAFrame);
    QCOMPARE(third->height(), 18.0);
    QCOMPARE(third->property("drawnHeight").toReal(), 18.0);
    const QImage image = harness.grabAndSave(QStringLiteral("PlaybackBars"));
    QCOMPARE(third->width(), 3.0);
    QCOMPARE(third->mapToItem(bars, {0, 0}), QPointF(12, 1));
    VERIFY_COLOR(QmlHarness::pixel(image, third, {1.5, 9}), QColor::fromRgbF(0.66, 0.66, 0.66), 3);

    bars->setProperty("isPlaying", false);
    QCOMPARE(accessibleName(bars), QStringLiteral("Paused"));
    QVERIFY(!model.isTicking());
    scheduler.advance(easeAndAFrame);
    QCOMPARE(third->height(), 5.0);
    QCOMPARE(third->property("drawnHeight").toReal(), 5.0);
}

void NotchWidgetsViewTest::barsCentredInAnyFrame_data()
{
    QTest::addColumn<QSizeF>("frame");
    QTest::newRow("15 by 18") << QSizeF(15, 18);
    QTest::newRow("wide and tall") << QSizeF(41, 30);
    QTest::newRow("narrower than the group") << QSizeF(9, 10);
    QTest::newRow("centre on a half point") << QSizeF(15, 19);
}

// The 15-pt group stays centred in any frame, overflowing both sides equally when narrower;
// under reduced motion every bar stands at 11.5 pt, centred too.
void NotchWidgetsViewTest::barsCentredInAnyFrame()
{
    QFETCH(QSizeF, frame);
    QmlHarness harness;
    harness.desktop().setAnimationsEnabled(false);
    QVERIFY(harness.load(notch(QStringLiteral(R"(
        PlaybackBars { objectName: "bars"; x: 20; y: 10; width: %1; height: %2; isPlaying: true }
    )").arg(frame.width()).arg(frame.height())), QSize(90, 60)));
    QQuickItem *bars = harness.find(QStringLiteral("bars"));
    const auto *model = bars->property("model").value<PlaybackBarsModel *>();
    QVERIFY(model);
    QVERIFY(model->reduceMotion());
    QTRY_COMPARE(model->heights(), (QList<qreal>{11.5, 11.5, 11.5}));
    QVERIFY(!model->isTicking());
    for (int i = 0; i < 3; ++i) {
        QQuickItem *bar = findItem(bars, QStringLiteral("playbackBar%1").arg(i));
        QCOMPARE(bar->height(), 11.5);
        QCOMPARE(bar->property("drawnHeight").toReal(), 11.5);
        QCOMPARE(bar->mapToItem(bars, {0, 0}), QPointF((frame.width() - 15) / 2 + 6 * i, (frame.height() - 11.5) / 2));
    }
    // Drawn in one even tone down the bar: its two halves meet at the centre without a seam.
    const QImage image = harness.grab();
    QQuickItem *middle = findItem(bars, QStringLiteral("playbackBar1"));
    for (qreal y = 2; y <= 9.5; y += 0.5)
        VERIFY_COLOR(QmlHarness::pixel(image, middle, {1.5, y}), QColor::fromRgbF(0.66, 0.66, 0.66), 3);
    // Resized, the group follows at once.
    bars->setWidth(frame.width() + 10);
    QCOMPARE(findItem(bars, QStringLiteral("playbackBar0"))->x(), (frame.width() + 10 - 15) / 2);
}

void NotchWidgetsViewTest::barEases_data()
{
    QTest::addColumn<bool>("eases");
    QTest::addColumn<int>("after"); // milliseconds
    QTest::addColumn<qreal>("height");
    QTest::newRow("at the change") << true << 0 << 5.0;
    QTest::newRow("a quarter: slow to start") << true << 60 << 5.0 + 13 * 0.125;
    QTest::newRow("halfway") << true << 120 << 11.5;
    QTest::newRow("three quarters: slowing") << true << 180 << 5.0 + 13 * 0.875;
    QTest::newRow("a tick later") << true << 240 << 18.0;
    QTest::newRow("long after") << true << 5000 << 18.0;
    QTest::newRow("reduced motion: at once") << false << 0 << 18.0;
}

// What a bar draws while it eases from 5 to 18 pt: in-out quadratic over one 240 ms tick, or
// the new height at once.
void NotchWidgetsViewTest::barEases()
{
    QFETCH(bool, eases);
    QFETCH(int, after);
    QFETCH(qreal, height);
    const auto start = PlaybackBarsBar::Clock::now();
    const PlaybackBarsBar::Ease ease{5, 18, start, eases};
    const auto now = start + std::chrono::milliseconds(after);
    QVERIFY(std::abs(ease.heightAt(now) - height) < 1e-9);
    QCOMPARE(ease.runsAt(now), eases && after < 240);
}

// A line too long for its width scrolls: the two copies a cycle apart, moving one cycle left per
// pass at the speed given, after the hold delay; a short one stands in its own font.
void NotchWidgetsViewTest::marquee()
{
    QFETCH(AppearancePreference, preference);
    QmlHarness harness;
    harness.setPreference(preference);
    QVERIFY(harness.load(notch(QStringLiteral(R"(
        Column { x: 12; y: 12; spacing: 6
            MarqueeText { objectName: "long"; width: 140
                text: "A rather long track title - and its artist, both in one line"
                font: SystemTextStyle.caption; foregroundStyle: Qt.rgba(1, 1, 1, 0.92); spacing: 32; speed: 36
                lineHeight: 16; measurementFontSize: 11; measurementWeight: Font.DemiBold; holdDelay: 0 }
            MarqueeText { objectName: "short"; width: 140; text: "Short title"
                font: SystemTextStyle.caption; foregroundStyle: Qt.rgba(1, 1, 1, 0.92); spacing: 32; speed: 36
                lineHeight: 16; measurementFontSize: 11; measurementWeight: Font.DemiBold; holdDelay: 0.8 }
        }
    )")), QSize(180, 76)));
    QQuickItem *scrolling = harness.find(QStringLiteral("long"));
    QQuickItem *standing = harness.find(QStringLiteral("short"));
    QCOMPARE(accessibleName(scrolling), QStringLiteral("A rather long track title - and its artist, both in one line"));
    QCOMPARE(scrolling->height(), 16.0);

    QObject *layout = scrolling->findChild<QObject *>(QStringLiteral("marqueeModel"));
    const qreal textWidth = layout->property("textWidth").toReal();
    QVERIFY(textWidth > 141);
    QVERIFY(findItem(scrolling, QStringLiteral("marqueeScroller"))->isVisible());
    QVERIFY(!findItem(scrolling, QStringLiteral("marqueeStatic"))->isVisible());
    QVERIFY(findItem(scrolling, QStringLiteral("marqueeScroller"))->clip());
    QObject *scroll = scrolling->findChild<QObject *>(QStringLiteral("marqueeScroll"));
    QQuickItem *scroller = findItem(scrolling, QStringLiteral("marqueeScroller"));
    QVERIFY(scroll->property("running").toBool());
    QCOMPARE(scroller->property("cycle").toReal(), textWidth + 32);
    QCOMPARE(scroller->property("duration").toInt(), int(std::lround((textWidth + 32) / 36 * 1000)));
    QCOMPARE(scroller->property("textWidth").toReal(), textWidth);
    QCOMPARE(scroller->property("font").value<QFont>().pixelSize(), 11);

    QVERIFY(!findItem(standing, QStringLiteral("marqueeScroller"))->isVisible());
    QQuickItem *shortText = findItem(standing, QStringLiteral("marqueeStatic"));
    QVERIFY(shortText->isVisible());
    QCOMPARE(shortText->property("font").value<QFont>().pixelSize(), 10);
    QVERIFY(!standing->findChild<QObject *>(QStringLiteral("marqueeScroll"))->property("running").toBool());

    // Mid-scroll: the first copy has moved left of where it started.
    const QImage start = harness.grab();
    QTRY_VERIFY(harness.grab() != start);
    harness.grabAndSave(QStringLiteral("MarqueeText"));
}

// Re-rendered with an equal key (the width within the same point, a new colour, a new spacing)
// the running scroll goes on untouched, and the new colour shows at once; a new text restarts it
// from the start, after the hold delay.
void NotchWidgetsViewTest::marqueeKeepsItsScrollForAnEqualKey()
{
    QmlHarness harness;
    QVERIFY(harness.load(notch(QStringLiteral(R"(
        MarqueeText { objectName: "line"; x: 12; y: 12; width: 140.2
            text: "A rather long track title - and its artist, both in one line"
            font: SystemTextStyle.caption; foregroundStyle: "white"; spacing: 32; speed: 36
            lineHeight: 16; measurementFontSize: 11; measurementWeight: Font.DemiBold; holdDelay: 0.8 }
    )")), QSize(180, 50)));
    QQuickItem *line = harness.find(QStringLiteral("line"));
    QObject *scroll = line->findChild<QObject *>(QStringLiteral("marqueeScroll"));
    QVERIFY(scroll->property("running").toBool());
    QSignalSpy started(scroll, SIGNAL(started()));
    QSignalSpy stopped(scroll, SIGNAL(stopped()));

    line->setWidth(140.4);
    line->setProperty("foregroundStyle", QColor(Qt::red));
    line->setProperty("spacing", 40);
    QVERIFY(scroll->property("running").toBool());
    QCOMPARE(started.count(), 0);
    QCOMPARE(stopped.count(), 0);
    QQuickItem *scroller = findItem(line, QStringLiteral("marqueeScroller"));
    QCOMPARE(scroller->property("color").value<QColor>(), QColor(Qt::red));
    // Drawn so too, not only set: the scrolled copies are redrawn with their new colour.
    const auto drawsRed = [&harness] {
        const QImage image = harness.grab();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.red() > 180 && pixel.green() < 90 && pixel.blue() < 90)
                    return true;
            }
        }
        return false;
    };
    QTRY_VERIFY(drawsRed());

    line->setProperty("text", QStringLiteral("Another rather long track title, by another artist"));
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(started.count(), 1);
    QVERIFY(scroll->property("running").toBool());
    // Back at the start, at rest through the hold.
    QVERIFY(!scroller->property("running").toBool());
    QCOMPARE(scroller->property("offset").toReal(), 0.0);
    QCOMPARE(line->findChild<QObject *>(QStringLiteral("marqueeHold"))->property("interval").toInt(), 800);
    // The restarted pass takes the spacing given meanwhile.
    const qreal textWidth = line->findChild<QObject *>(QStringLiteral("marqueeModel"))->property("textWidth").toReal();
    QCOMPARE(scroller->property("cycle").toReal(), textWidth + 40);
}

// With speed 0 a long line shows its first copy, clipped, and never moves.
void NotchWidgetsViewTest::marqueeWithoutSpeedStands()
{
    QmlHarness harness;
    QVERIFY(harness.load(notch(QStringLiteral(R"(
        MarqueeText { objectName: "line"; x: 12; y: 12; width: 100
            text: "A rather long track title - and its artist, both in one line"
            font: SystemTextStyle.caption; foregroundStyle: "white"; spacing: 32; speed: 0
            lineHeight: 16; measurementFontSize: 11; measurementWeight: Font.DemiBold; holdDelay: 0 }
    )")), QSize(140, 50)));
    QQuickItem *line = harness.find(QStringLiteral("line"));
    QVERIFY(findItem(line, QStringLiteral("marqueeScroller"))->isVisible());
    QVERIFY(!line->findChild<QObject *>(QStringLiteral("marqueeScroll"))->property("running").toBool());
    QCOMPARE(findItem(line, QStringLiteral("marqueeScroller"))->property("offset").toReal(), 0.0);
}

// A marquee made while its window shows draws its text from its first frame: lit pixels where
// the text stands, neither none nor a lit box.
void NotchWidgetsViewTest::marqueeMadeInAShownWindowDrawsItsText()
{
    QmlHarness harness;
    QVERIFY(harness.load(notch(QStringLiteral(R"(
        Loader { objectName: "later"; x: 12; y: 12; width: 140; height: 16; active: false
            sourceComponent: MarqueeText { width: 140
                text: "A rather long track title - and its artist, both in one line"
                font: SystemTextStyle.caption; foregroundStyle: "white"; spacing: 32; speed: 36
                lineHeight: 16; measurementFontSize: 11; measurementWeight: Font.DemiBold; holdDelay: 0 }
        }
    )")), QSize(180, 50)));
    QQuickItem *loader = harness.find(QStringLiteral("later"));
    (void)harness.grab();
    loader->setProperty("active", true);
    const auto litShare = [&] {
        const QImage image = harness.grab();
        const QRectF area = loader->mapRectToScene(QRectF(0, 0, loader->width(), loader->height()));
        const qreal ratio = image.devicePixelRatio();
        int lit = 0;
        int all = 0;
        for (int y = int(area.top() * ratio); y < int(area.bottom() * ratio); ++y) {
            for (int x = int(area.left() * ratio); x < int(area.right() * ratio); ++x) {
                ++all;
                lit += qGray(image.pixel(x, y)) > 160 ? 1 : 0;
            }
        }
        return all > 0 ? qreal(lit) / all : 0.0;
    };
    QTRY_VERIFY(litShare() > 0.02);
    QVERIFY2(litShare() < 0.5, qPrintable(QString::number(litShare())));
}

void NotchWidgetsViewTest::marqueePassLoops_data()
{
    QTest::addColumn<bool>("runs");
    QTest::addColumn<int>("after"); // milliseconds
    QTest::addColumn<qreal>("offset");
    QTest::newRow("at the start") << true << 0 << 0.0;
    QTest::newRow("a quarter") << true << 1000 << 50.0;
    QTest::newRow("all but done") << true << 3990 << 199.5;
    QTest::newRow("one pass: back at the start, without a seam") << true << 4000 << 0.0;
    QTest::newRow("the third pass") << true << 9000 << 50.0;
    QTest::newRow("stopped") << false << 1000 << 0.0;
}

// A pass of a 200-pt cycle in 4 s moves the copies steadily left and starts over each cycle.
void NotchWidgetsViewTest::marqueePassLoops()
{
    QFETCH(bool, runs);
    QFETCH(int, after);
    QFETCH(qreal, offset);
    const auto start = MarqueeScroller::Clock::now();
    const MarqueeScroller::Pass pass{runs, 200, 4000ms, start};
    QVERIFY(std::abs(pass.offsetAt(start + std::chrono::milliseconds(after)) - offset) < 1e-9);
}

// A view's animation takes a motion's duration and easing as they are, and none under reduced
// motion, changed while the view is up.
void NotchWidgetsViewTest::motionsReachQmlAnimations()
{
    QmlHarness harness;
    QVERIFY(harness.load(QStringLiteral(R"(
        Item {
            NumberAnimation { objectName: "route"; duration: NotchMotion.route.duration; easing: NotchMotion.route.easing }
            NumberAnimation { objectName: "hover"; duration: NotchMotion.hover.duration; easing: NotchMotion.hover.easing }
        }
    )"), QSize(40, 40)));
    QObject *route = harness.root()->findChild<QObject *>(QStringLiteral("route"));
    QObject *hover = harness.root()->findChild<QObject *>(QStringLiteral("hover"));
    QCOMPARE(route->property("duration").toInt(), NotchMotion::curve(NotchMotion::Motion::route).duration);
    QCOMPARE(route->property("easing").value<QEasingCurve>(), NotchMotion::curve(NotchMotion::Motion::route).easing);
    QCOMPARE(hover->property("duration").toInt(), 150);
    QCOMPARE(hover->property("easing").value<QEasingCurve>().type(), QEasingCurve::BezierSpline);

    harness.desktop().setAnimationsEnabled(false);
    QCOMPARE(route->property("duration").toInt(), 0);
    QCOMPARE(hover->property("duration").toInt(), 0);
    harness.desktop().setAnimationsEnabled(true);
    QCOMPARE(hover->property("duration").toInt(), 150);
}

QTEST_MAIN(NotchWidgetsViewTest)
#include "NotchWidgetsViewTest.moc"
