// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class PlaybackBarsModel;

/*!
 * \brief One bar of the playback bars: 3 pt wide, 66 % white, rounded at both ends, centred on
 * its item's middle line.
 *
 * The item takes its model height at once (as its implicit height, for layout and reading);
 * what is drawn eases there over one tick (240 ms, in-out quadratic), or jumps under reduced
 * motion and on the first height. The ease runs on the scene graph's render thread: after a
 * new height the main thread syncs once and is not woken again for that ease, where a running
 * animation would tick it every frame.
 */
class PlaybackBarsBar : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlaybackBarsModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int barIndex READ barIndex WRITE setBarIndex NOTIFY barIndexChanged)
    //! The height drawn now. It changes every frame of an ease without a signal: read it, do not bind it.
    Q_PROPERTY(qreal drawnHeight READ drawnHeight)

public:
    using Clock = std::chrono::steady_clock;

    static constexpr qreal barWidth = 3;
    static constexpr std::chrono::milliseconds easeDuration{240};

    explicit PlaybackBarsBar(QQuickItem *parent = nullptr);
    ~PlaybackBarsBar() override;

    [[nodiscard]] PlaybackBarsModel *model() const { return m_model; }
    void setModel(PlaybackBarsModel *model);
    [[nodiscard]] int barIndex() const { return m_barIndex; }
    void setBarIndex(int index);
    [[nodiscard]] qreal drawnHeight() const;

    //! An ease from one height to another that began at \a start (or none: it stands at \c to).
    struct Ease {
        qreal from = 0;
        qreal to = 0;
        Clock::time_point start;
        bool eases = false;
        //! The height at \a now.
        [[nodiscard]] qreal heightAt(Clock::time_point now) const;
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

    QPointer<PlaybackBarsModel> m_model;
    QMetaObject::Connection m_heightsConnection;
    int m_barIndex = 0;
    Ease m_ease;
};
