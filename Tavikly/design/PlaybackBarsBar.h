// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FramePacer.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class PlaybackBarsModel;

/*!
 * \brief One bar of the playback bars: 3 pt wide, 66 % white, rounded at both ends, centred on
 * its item's middle line.
 *
 * The item takes its model height as its implicit height (for layout and reading); what is
 * drawn eases there over one tick (240 ms, in-out quadratic), or jumps under reduced motion and
 * on the first height. The ease is timed on the model's scheduler and drawn through a
 * FramePacer: on the way the drawn height stays on whole device pixels and a frame comes only
 * when it reaches the next one, at most one per refresh of the screen; the end shows the height
 * itself; none once it is there, none while the bar cannot be seen. A height that eases is taken on the ease's first frame, so the tick
 * shares that frame; one that jumps, or comes while the bar is unseen, is taken at once. An
 * ease that ends unseen shows at its end when the bar is seen again.
 */
class PlaybackBarsBar : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlaybackBarsModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int barIndex READ barIndex WRITE setBarIndex NOTIFY barIndexChanged)
    //! The height of the latest frame. It changes every frame of an ease without a signal: read it, do not bind it.
    Q_PROPERTY(qreal drawnHeight READ drawnHeight)

public:
    using Clock = Scheduler::Clock;

    static constexpr qreal barWidth = 3;
    static constexpr std::chrono::milliseconds easeDuration{240};

    explicit PlaybackBarsBar(QQuickItem *parent = nullptr);
    ~PlaybackBarsBar() override;

    [[nodiscard]] PlaybackBarsModel *model() const { return m_model; }
    void setModel(PlaybackBarsModel *model);
    [[nodiscard]] int barIndex() const { return m_barIndex; }
    void setBarIndex(int index);
    [[nodiscard]] qreal drawnHeight() const { return m_drawnHeight; }
    //! What paces the ease's frames.
    [[nodiscard]] const FramePacer &pacer() const { return m_pacer; }

    //! An ease from one height to another that began at \a start (or none: it stands at \c to).
    struct Ease {
        qreal from = 0;
        qreal to = 0;
        Clock::time_point start;
        bool eases = false;
        //! The height at \a now.
        [[nodiscard]] qreal heightAt(Clock::time_point now) const;
        //! When the ease reaches \a height, or its end for a height beyond it.
        [[nodiscard]] Clock::time_point reaching(qreal height) const;
        //! Whether the ease is still under way at \a now.
        [[nodiscard]] bool runsAt(Clock::time_point now) const { return eases && now - start < easeDuration; }
    };

Q_SIGNALS:
    void modelChanged();
    void barIndexChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    //! Takes the model's height for this bar; \a eases says whether the drawing eases there.
    void follow(bool eases);
    [[nodiscard]] FramePacer::Frame step(Clock::time_point now);

    QPointer<PlaybackBarsModel> m_model;
    QMetaObject::Connection m_heightsConnection;
    QMetaObject::Connection m_modelGoneConnection;
    int m_barIndex = 0;
    Ease m_ease;
    qreal m_drawnHeight = 0;
    // Last, so that it goes first: its steps reach the members above.
    FramePacer m_pacer;
};
