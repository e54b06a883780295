// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlaybackBarsModel.h"

#include "ItemShownWatch.h"

#include "scheduler/QtScheduler.h"

#include <QEvent>
#include <QRandomGenerator>

PlaybackBarsModel::PlaybackBarsModel(QObject *parent)
    : PlaybackBarsModel(std::make_unique<QtScheduler>(), parent)
{
}

PlaybackBarsModel::PlaybackBarsModel(std::unique_ptr<QtScheduler> scheduler, QObject *parent)
    : QObject(parent)
    , m_ownScheduler(std::move(scheduler))
    , m_scheduler(*m_ownScheduler)
    , m_random([] { return QRandomGenerator::global()->generateDouble(); })
{
}

PlaybackBarsModel::PlaybackBarsModel(Scheduler &scheduler, RandomSource random, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_random(std::move(random))
{
}

PlaybackBarsModel::~PlaybackBarsModel()
{
    m_tick.cancel();
}

void PlaybackBarsModel::setPlaying(bool playing)
{
    if (m_playing == playing)
        return;
    m_playing = playing;
    Q_EMIT playingChanged();
    update();
}

void PlaybackBarsModel::setReduceMotion(bool reduceMotion)
{
    if (m_reduceMotion == reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    Q_EMIT reduceMotionChanged();
    update();
}

void PlaybackBarsModel::setWindow(QWindow *window)
{
    if (m_window == window)
        return;
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_visibilityConnection);
    }
    m_window = window;
    if (window) {
        // Exposure has no signal of its own: its events are watched.
        window->installEventFilter(this);
        m_visibilityConnection = connect(window, &QWindow::visibilityChanged, this, &PlaybackBarsModel::update);
        connect(window, &QObject::destroyed, this, &PlaybackBarsModel::update, Qt::UniqueConnection);
    }
    Q_EMIT windowChanged();
    update();
}

void PlaybackBarsModel::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
    update();
}

bool PlaybackBarsModel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Expose) {
        // The window answers isExposed() for this event only once it has been handled.
        QMetaObject::invokeMethod(this, &PlaybackBarsModel::update, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void PlaybackBarsModel::update()
{
    if (!m_playing) {
        stopTicking();
        setHeights({restingHeight, restingHeight, restingHeight});
        return;
    }
    if (!m_shown || !windowIsSeen(m_window)) {
        stopTicking();
        return;
    }
    if (m_reduceMotion) {
        // A timer left running from before reduced motion was switched on stops too.
        stopTicking();
        setHeights({stillHeight, stillHeight, stillHeight});
        return;
    }
    if (m_tick.isPending())
        return;
    m_nextTick = m_scheduler.now();
    tick();
}

void PlaybackBarsModel::stopTicking()
{
    m_tick.cancel();
    m_tick = {};
}

void PlaybackBarsModel::tick()
{
    QList<qreal> heights = m_heights;
    for (qreal &height : heights) {
        if (m_random() < changeChance)
            height = lowestHeight + m_random() * (highestHeight - lowestHeight);
    }
    setHeights(std::move(heights));
    scheduleTick();
}

void PlaybackBarsModel::scheduleTick()
{
    // Due on a fixed beat from the first tick, so late ticks do not push the next ones back.
    m_nextTick += interval;
    if (m_nextTick <= m_scheduler.now())
        m_nextTick = m_scheduler.now() + interval; // after a stall, one tick, not a burst
    const Scheduler::Duration delay = std::max(Scheduler::Duration::zero(), m_nextTick - m_scheduler.now());
    m_tick = m_scheduler.after(delay, [this] { tick(); });
}

void PlaybackBarsModel::setHeights(QList<qreal> heights)
{
    if (m_heights == heights)
        return;
    m_heights = std::move(heights);
    Q_EMIT heightsChanged();
}

#include "moc_PlaybackBarsModel.cpp"
