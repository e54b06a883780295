// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scheduler/Scheduler.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>

class QtScheduler;

/*!
 * \brief The three heights of the playback bars, the small level meter beside the notch.
 *
 * While playing, every 240 ms (the first tick at once) each bar takes a new random height
 * between 5 and 18 pt with a chance of 0.8 and keeps its height otherwise; the view moves each
 * bar to it over those 240 ms. Paused, every bar goes to 5 pt. The ticks run only while playing
 * in a window that is exposed, shown and not minimised (the nearest X11 has to the window being
 * seen), while the bars are `shown` (their view says whether they can be seen in it) and
 * reduced motion is off; under reduced motion the bars stand at 11.5 pt and the ticks stop.
 * Unseen, the bars keep their heights until they are seen again. There is at most one tick
 * waiting. Main thread only.
 */
class PlaybackBarsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool playing READ isPlaying WRITE setPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    //! The bars can be seen in their window: visible and not faded out (true until told otherwise).
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(QList<qreal> heights READ heights NOTIFY heightsChanged)

public:
    //! A uniform random number in [0, 1].
    using RandomSource = std::function<double()>;

    static constexpr int barCount = 3;
    static constexpr qreal restingHeight = 5;
    static constexpr qreal lowestHeight = 5;
    static constexpr qreal highestHeight = 18;
    static constexpr qreal stillHeight = 11.5;
    static constexpr double changeChance = 0.8;
    static constexpr std::chrono::milliseconds interval{240};

    //! For QML: ticks on Qt's event loop, heights from the system's random generator.
    explicit PlaybackBarsModel(QObject *parent = nullptr);
    //! Ticks on \a scheduler (which must outlive it), heights from \a random.
    PlaybackBarsModel(Scheduler &scheduler, RandomSource random, QObject *parent = nullptr);
    ~PlaybackBarsModel() override;

    [[nodiscard]] bool isPlaying() const { return m_playing; }
    void setPlaying(bool playing);
    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);
    [[nodiscard]] QWindow *window() const { return m_window; }
    //! The window the bars are drawn in; followed as it is shown, hidden and minimised.
    void setWindow(QWindow *window);
    [[nodiscard]] bool isShown() const { return m_shown; }
    void setShown(bool shown);
    //! What times the ticks; the bars time their eases on it too.
    [[nodiscard]] Scheduler &scheduler() const { return m_scheduler; }

    [[nodiscard]] QList<qreal> heights() const { return m_heights; }
    //! Whether a tick is waiting.
    [[nodiscard]] bool isTicking() const { return m_tick.isPending(); }

Q_SIGNALS:
    void playingChanged();
    void reduceMotionChanged();
    void windowChanged();
    void shownChanged();
    void heightsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PlaybackBarsModel(std::unique_ptr<QtScheduler> scheduler, QObject *parent);
    //! Starts, keeps or stops the ticks and sets the heights for the present state.
    void update();
    void stopTicking();
    void tick();
    void scheduleTick();
    void setHeights(QList<qreal> heights);

    std::unique_ptr<QtScheduler> m_ownScheduler;
    Scheduler &m_scheduler;
    RandomSource m_random;
    bool m_playing = false;
    bool m_reduceMotion = false;
    bool m_shown = true;
    QPointer<QWindow> m_window;
    QMetaObject::Connection m_visibilityConnection;
    QList<qreal> m_heights{restingHeight, restingHeight, restingHeight};
    Scheduler::Handle m_tick;
    Scheduler::TimePoint m_nextTick;
};
