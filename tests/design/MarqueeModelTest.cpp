// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarqueeModel.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

// When a line scrolls, how one pass is timed, and that only a changed key restarts a scroll.
class MarqueeModelTest : public QObject
{
    Q_OBJECT

private:
    static const inline QString longText = QStringLiteral("A rather long track title - and its artist, both in one line");

    //! A model of the notch's now-playing line in \a width.
    static std::unique_ptr<MarqueeModel> lineIn(qreal width, const QString &text = longText)
    {
        auto model = std::make_unique<MarqueeModel>();
        model->classBegin();
        model->setText(text);
        model->setFontSize(11);
        model->setWeight(QFont::DemiBold);
        model->setSpacing(32);
        model->setSpeed(36);
        model->setHoldDelay(0.8);
        model->setContainerWidth(width);
        model->componentComplete();
        return model;
    }

private Q_SLOTS:
    void scrollsOnlyPastTheMargin_data()
    {
        QTest::addColumn<qreal>("container");
        QTest::addColumn<qreal>("text");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("100 in 100.5") << 100.5 << 100.0 << false;
        QTest::newRow("101 in 100: the margin") << 100.0 << 101.0 << false;
        QTest::newRow("102 in 100") << 100.0 << 102.0 << true;
        QTest::newRow("container 0") << 0.0 << 500.0 << false;
        QTest::newRow("container 1") << 1.0 << 500.0 << false;
        QTest::newRow("container just over 1") << 1.5 << 500.0 << true;
        QTest::newRow("negative container") << -20.0 << 500.0 << false;
        QTest::newRow("no text") << 100.0 << 0.0 << false;
    }

    void scrollsOnlyPastTheMargin()
    {
        QFETCH(qreal, container);
        QFETCH(qreal, text);
        QTEST(marqueeScrolls(container, text), "scrolls");
    }

    void onePass_data()
    {
        QTest::addColumn<qreal>("text");
        QTest::addColumn<qreal>("spacing");
        QTest::addColumn<qreal>("speed");
        QTest::addColumn<qreal>("cycle");
        QTest::addColumn<int>("duration");
        // 232 points at 36 a second: 6.44 s.
        QTest::newRow("200, spacing 32, speed 36") << 200.0 << 32.0 << 36.0 << 232.0 << 6444;
        QTest::newRow("speed 0 stands") << 200.0 << 32.0 << 0.0 << 232.0 << 0;
        QTest::newRow("negative speed stands") << 200.0 << 32.0 << -36.0 << 232.0 << 0;
        QTest::newRow("spacing eating the cycle stands") << 200.0 << -200.0 << 36.0 << 0.0 << 0;
        QTest::newRow("a tiny speed is not a number of ms") << 200.0 << 32.0 << 1e-300 << 232.0 << 0;
    }

    void onePass()
    {
        QFETCH(qreal, text);
        QFETCH(qreal, spacing);
        QFETCH(qreal, speed);
        const MarqueePass pass = marqueePass(text, spacing, speed);
        QTEST(pass.cycle, "cycle");
        QTEST(pass.duration, "duration");
    }

    // Measured in the system font at the size and weight given, rounded up.
    void measuresInTheSystemFont()
    {
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(11);
        font.setWeight(QFont::DemiBold);
        const qreal width = marqueeTextWidth(longText, 11, QFont::DemiBold);
        QCOMPARE(width, std::ceil(QFontMetricsF(font).horizontalAdvance(longText)));
        QCOMPARE(width, std::floor(width));
        QVERIFY(marqueeTextWidth(longText, 11, QFont::Bold) > marqueeTextWidth(longText, 11, QFont::Light));
        QCOMPARE(marqueeTextWidth(QString(), 11, QFont::DemiBold), 0.0);
        QCOMPARE(marqueeTextWidth(longText, 0, QFont::DemiBold), 0.0);
    }

    // The model: the notch's now-playing line scrolls in 120, and one pass is its width and the
    // spacing at 36 points a second, after 0.8 s; in a wide container it stands.
    void decidesFromTheMeasuredWidth()
    {
        const auto scrolling = lineIn(120);
        QVERIFY(scrolling->textWidth() > 121);
        QVERIFY(scrolling->scrolls());
        QVERIFY(scrolling->moves());
        QCOMPARE(scrolling->cycle(), scrolling->textWidth() + 32);
        QCOMPARE(scrolling->cycleDuration(), marqueePass(scrolling->textWidth(), 32, 36).duration);
        QCOMPARE(scrolling->holdDuration(), 800);
        QCOMPARE(scrolling->generation(), 1);

        const auto standing = lineIn(2000);
        QVERIFY(!standing->scrolls());
        QCOMPARE(standing->generation(), 0);

        const auto still = lineIn(120);
        still->setSpeed(0);
        QVERIFY(still->scrolls());
        QVERIFY(!still->moves());
    }

    // Only a change of the key (text, width to a whole point, text width, speed, hold delay,
    // font size) restarts the scroll; spacing and weight alone do not (a weight that changes
    // the width does, through the width).
    void restartsOnlyWhenTheKeyChanges_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("restarts");
        QTest::newRow("width within the same point") << "containerWidth" << QVariant(120.4) << false;
        QTest::newRow("width to the next point") << "containerWidth" << QVariant(120.5) << true;
        QTest::newRow("spacing") << "spacing" << QVariant(40.0) << false;
        QTest::newRow("text") << "text" << QVariant(longText + QStringLiteral("!")) << true;
        QTest::newRow("speed") << "speed" << QVariant(50.0) << true;
        QTest::newRow("hold delay") << "holdDelay" << QVariant(1.2) << true;
        QTest::newRow("font size") << "fontSize" << QVariant(12.0) << true;
        QTest::newRow("weight") << "weight" << QVariant(int(QFont::Bold)) << true;
    }

    void restartsOnlyWhenTheKeyChanges()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(bool, restarts);
        const auto model = lineIn(120);
        QSignalSpy restarted(model.get(), &MarqueeModel::generationChanged);
        QVERIFY(model->setProperty(qPrintable(property), value));
        QCOMPARE(restarted.count(), restarts ? 1 : 0);
        QVERIFY(model->scrolls());
        // The same again changes nothing.
        QVERIFY(model->setProperty(qPrintable(property), value));
        QCOMPARE(restarted.count(), restarts ? 1 : 0);
    }

    // Leaving the scroll and coming back starts afresh, even with the same key.
    void scrollingAgainStartsAfresh()
    {
        const auto model = lineIn(120);
        QSignalSpy restarted(model.get(), &MarqueeModel::generationChanged);
        model->setContainerWidth(2000);
        QVERIFY(!model->scrolls());
        QCOMPARE(restarted.count(), 0);
        model->setContainerWidth(120);
        QVERIFY(model->scrolls());
        QCOMPARE(restarted.count(), 1);
    }
};

QTEST_MAIN(MarqueeModelTest)
#include "MarqueeModelTest.moc"
