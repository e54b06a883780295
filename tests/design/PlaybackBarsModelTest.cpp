// SPDX-License-Identifier: GPL-3.0-or-later
#include "ManualScheduler.h"
#include "PlaybackBarsModel.h"

#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace std::chrono_literals;

namespace
{
using Heights = QList<qreal>;

//! Random numbers from a script, round and round: each bar reads a chance, then a height when it changes.
struct ScriptedRandom {
    std::shared_ptr<QList<double>> values = std::make_shared<QList<double>>();
    std::shared_ptr<int> next = std::make_shared<int>(0);
    PlaybackBarsModel::RandomSource source() const
    {
        return [values = values, next = next] { return values->isEmpty() ? 0.5 : values->at((*next)++ % values->size()); };
    }
};

const Heights resting{5, 5, 5};
const Heights still{11.5, 11.5, 11.5};
} // namespace

// The bars' ticks on the manual scheduler, in a real window: when they run, what each tick
// does to the heights, and that there is never more than one.
class PlaybackBarsModelTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ManualScheduler> m_scheduler;
    ScriptedRandom m_random;
    std::unique_ptr<QWindow> m_window;
    std::unique_ptr<PlaybackBarsModel> m_model;

    void showWindow()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        m_scheduler = std::make_unique<ManualScheduler>();
        *m_random.values = {0.1, 0.0, 0.1, 0.5, 0.1, 1.0};
        *m_random.next = 0;
        m_window = std::make_unique<QWindow>();
        m_window->resize(100, 40);
        m_model = std::make_unique<PlaybackBarsModel>(*m_scheduler, m_random.source());
        m_model->setWindow(m_window.get());
        showWindow();
    }

    void cleanup()
    {
        m_model.reset();
        m_window.reset();
        QCOMPARE(m_scheduler->pendingCount(), 0); // a model gone leaves no tick behind
    }

    // Playing: new heights at once, then again every 240 ms, one tick waiting at a time.
    void firstTickAtOnceThenEvery240Milliseconds()
    {
        QCOMPARE(m_model->heights(), resting);
        QVERIFY(!m_model->isTicking());
        QSignalSpy changed(m_model.get(), &PlaybackBarsModel::heightsChanged);
        m_model->setPlaying(true);
        // Chances 0.1 (< 0.8) take the next number as the height: 0 → 5, 0.5 → 11.5, 1 → 18.
        QCOMPARE(m_model->heights(), (Heights{5, 11.5, 18}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_scheduler->pendingCount(), 1);

        *m_random.values = {0.1, 1.0};
        m_scheduler->advance(239ms);
        QCOMPARE(changed.count(), 1);
        m_scheduler->advance(1ms);
        QCOMPARE(m_model->heights(), (Heights{18, 18, 18}));
        QCOMPARE(changed.count(), 2);
        *m_random.values = {0.1, 0.0};
        m_scheduler->advance(240ms);
        QCOMPARE(m_model->heights(), resting);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(m_scheduler->pendingCount(), 1);
    }

    // A chance of 0.8 or more keeps a bar where it is; only the others move.
    void aBarMovesOnlyWithItsChance()
    {
        m_model->setPlaying(true);
        const Heights first = m_model->heights();
        // Bar 0 keeps (0.8), bar 1 moves to 18, bar 2 keeps (0.95).
        *m_random.values = {0.8, 0.1, 1.0, 0.95};
        *m_random.next = 0;
        m_scheduler->advance(240ms);
        QCOMPARE(m_model->heights(), (Heights{first[0], 18, first[2]}));
    }

    // Pause: every bar to 5 and no tick; playing again starts at once.
    void pauseRestsEveryBarAndStopsTheTicks()
    {
        m_model->setPlaying(true);
        m_model->setPlaying(false);
        QCOMPARE(m_model->heights(), resting);
        QVERIFY(!m_model->isTicking());
        m_scheduler->advance(1s);
        QCOMPARE(m_model->heights(), resting);
        m_model->setPlaying(true);
        QVERIFY(m_model->heights() != resting);
        QCOMPARE(m_scheduler->pendingCount(), 1);
    }

    // Reduced motion: 11.5 pt and no tick, also when it comes on while the bars are moving;
    // off again, the ticks come back.
    void reducedMotionStandsStill_data()
    {
        QTest::addColumn<bool>("onBeforePlaying");
        QTest::newRow("on before playing") << true;
        QTest::newRow("switched on while moving") << false;
    }

    void reducedMotionStandsStill()
    {
        QFETCH(bool, onBeforePlaying);
        if (onBeforePlaying)
            m_model->setReduceMotion(true);
        m_model->setPlaying(true);
        m_model->setReduceMotion(true);
        QCOMPARE(m_model->heights(), still);
        QVERIFY(!m_model->isTicking());
        QCOMPARE(m_scheduler->pendingCount(), 0);
        m_scheduler->advance(1s);
        QCOMPARE(m_model->heights(), still);

        m_model->setPlaying(false);
        QCOMPARE(m_model->heights(), resting);
        m_model->setPlaying(true);
        QCOMPARE(m_model->heights(), still);
        m_model->setReduceMotion(false);
        QVERIFY(m_model->isTicking());
        QVERIFY(m_model->heights() != still);
    }

    // A hidden or minimised window, or bars their view cannot show, stop the ticks and keep the
    // heights; seen again, they start.
    void unseenWindowStopsTheTicks_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("hidden") << QStringLiteral("hidden");
        QTest::newRow("minimised") << QStringLiteral("minimised");
        QTest::newRow("bars not shown in a seen window") << QStringLiteral("not shown");
    }

    void unseenWindowStopsTheTicks()
    {
        QFETCH(QString, how);
        m_model->setPlaying(true);
        const Heights shown = m_model->heights();
        if (how == u"minimised")
            m_window->showMinimized();
        else if (how == u"hidden")
            m_window->hide();
        else
            m_model->setShown(false);
        QTRY_VERIFY(!m_model->isTicking());
        QCOMPARE(m_scheduler->pendingCount(), 0);
        m_scheduler->advance(1s);
        QCOMPARE(m_model->heights(), shown);

        *m_random.values = {0.1, 0.0};
        m_window->showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_model->setShown(true);
        QTRY_VERIFY(m_model->isTicking());
        QCOMPARE(m_model->heights(), resting); // the first tick at once, all to 5
        QCOMPARE(m_scheduler->pendingCount(), 1);
    }

    // No window (or one closed for good): nothing ticks.
    void withoutAWindowNothingTicks()
    {
        m_model->setWindow(nullptr);
        m_model->setPlaying(true);
        QVERIFY(!m_model->isTicking());
        QCOMPARE(m_model->heights(), resting);
        m_model->setWindow(m_window.get());
        QVERIFY(m_model->isTicking());
        m_window.reset();
        QVERIFY(!m_model->isTicking());
        QCOMPARE(m_scheduler->pendingCount(), 0);
    }

    // However the state is poked, there is at most one tick waiting and the beat stays 240 ms.
    void oneTickAtMost()
    {
        m_model->setPlaying(true);
        m_model->setReduceMotion(false);
        m_model->setWindow(m_window.get());
        m_window->requestUpdate();
        m_window->show();
        QCoreApplication::processEvents();
        QCOMPARE(m_scheduler->pendingCount(), 1);
        m_model->setPlaying(false);
        m_model->setPlaying(true);
        m_model->setPlaying(false);
        m_model->setPlaying(true);
        QCOMPARE(m_scheduler->pendingCount(), 1);
        QSignalSpy changed(m_model.get(), &PlaybackBarsModel::heightsChanged);
        *m_random.values = {0.1, 0.0, 0.1, 1.0}; // alternates 5 and 18, so every tick changes
        *m_random.next = 0;
        m_scheduler->advance(2400ms);
        QCOMPARE(changed.count(), 10);
        QCOMPARE(m_scheduler->pendingCount(), 1);
    }
};

QTEST_MAIN(PlaybackBarsModelTest)
#include "PlaybackBarsModelTest.moc"
