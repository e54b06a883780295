// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <chrono>

/*!
 * \brief The moving part of MarqueeText: draws `source` (an item that provides a texture, a
 * ShaderEffectSource of the two copies) moved left by up to one `cycle`, looping every
 * `duration` ms while it runs, at rest at its start otherwise.
 *
 * The pass runs on the scene graph's render thread: start() and stop() each cost the main
 * thread one sync and no frames, where a running animation, an animator too, would wake it
 * every frame. The cycle and the duration count from start(): changed later, they wait for the
 * next start, so a running pass never loses its seam. The offset is placed on whole device
 * pixels, so the text stays as sharp as it stands.
 */
class MarqueeScroller : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal cycle READ cycle WRITE setCycle NOTIFY cycleChanged)
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    //! How far left the source is drawn now. It changes every frame without a signal: read it, do not bind it.
    Q_PROPERTY(qreal offset READ offset)

public:
    using Clock = std::chrono::steady_clock;

    explicit MarqueeScroller(QQuickItem *parent = nullptr);
    ~MarqueeScroller() override;

    [[nodiscard]] QQuickItem *source() const { return m_source; }
    void setSource(QQuickItem *source);
    [[nodiscard]] qreal cycle() const { return m_cycle; }
    void setCycle(qreal cycle);
    [[nodiscard]] int duration() const { return m_duration; }
    void setDuration(int duration);
    [[nodiscard]] bool isRunning() const { return m_pass.runs; }
    [[nodiscard]] qreal offset() const { return m_pass.offsetAt(Clock::now()); }

    //! A pass from the start: the source moves one cycle left per duration, looping.
    Q_INVOKABLE void start();
    //! Back to the start, at rest.
    Q_INVOKABLE void stop();

    //! What a running pass was started with.
    struct Pass {
        bool runs = false;
        qreal cycle = 0;
        std::chrono::milliseconds duration{0};
        Clock::time_point start;
        //! How far left the source stands at \a now, in [0, cycle).
        [[nodiscard]] qreal offsetAt(Clock::time_point now) const;
    };

Q_SIGNALS:
    void sourceChanged();
    void cycleChanged();
    void durationChanged();
    void runningChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    void setPass(Pass pass);

    QPointer<QQuickItem> m_source;
    qreal m_cycle = 0;
    int m_duration = 0;
    Pass m_pass;
};
