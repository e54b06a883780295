// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FramePacer.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <chrono>

/*!
 * \brief The moving part of MarqueeText: two copies of `text`, `cycle` apart, drawn once into
 * an image of its own, which it moves left by up to one cycle, looping every `duration` ms while
 * it runs, at rest at its start otherwise.
 *
 * The pass is timed on a scheduler and drawn through a FramePacer: a frame only when the copies
 * move by a whole device pixel, at most one per refresh of the screen, and none while the
 * scroller cannot be seen. Unseen, the pass stands where it was last drawn and goes on from there
 * when it shows again; the speed in points per second never depends on how many frames are drawn.
 * The image is the item's own, not another item's layer, so it is there in the first frame the
 * item draws, whenever it was made. The cycle and the duration count from start(): changed later,
 * they wait for the next start, so a running pass never loses its seam; a new text, font or
 * colour is drawn at once. The offset is placed on whole device pixels, so the text stays as
 * sharp as it stands.
 */
class MarqueeScroller : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    //! The width of one copy.
    Q_PROPERTY(qreal textWidth READ textWidth WRITE setTextWidth NOTIFY textWidthChanged)
    //! From one copy's start to the next's.
    Q_PROPERTY(qreal cycle READ cycle WRITE setCycle NOTIFY cycleChanged)
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    //! How far left the copies stand in the latest frame. It changes every frame without a signal: read it, do not bind it.
    Q_PROPERTY(qreal offset READ offset)

public:
    using Clock = Scheduler::Clock;

    explicit MarqueeScroller(QQuickItem *parent = nullptr);
    ~MarqueeScroller() override;

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] QFont font() const { return m_font; }
    void setFont(const QFont &font);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);
    [[nodiscard]] qreal textWidth() const { return m_textWidth; }
    void setTextWidth(qreal width);
    [[nodiscard]] qreal cycle() const { return m_cycle; }
    void setCycle(qreal cycle);
    [[nodiscard]] int duration() const { return m_duration; }
    void setDuration(int duration);
    [[nodiscard]] bool isRunning() const { return m_pass.runs; }
    [[nodiscard]] qreal offset() const { return m_offset; }
    //! What paces the pass's frames.
    [[nodiscard]] FramePacer &pacer() { return m_pacer; }

    //! A pass from the start: the copies move one cycle left per duration, looping.
    Q_INVOKABLE void start();
    //! Back to the start, at rest.
    Q_INVOKABLE void stop();

    //! What a running pass was started with.
    struct Pass {
        bool runs = false;
        qreal cycle = 0;
        std::chrono::milliseconds duration{0};
        Clock::time_point start;
        //! How far left the copies stand at \a now, in [0, cycle).
        [[nodiscard]] qreal offsetAt(Clock::time_point now) const;
        [[nodiscard]] bool moves() const { return runs && duration.count() > 0 && cycle > 0; }
    };

    //! The two copies at \a devicePixelRatio: \a cycle apart, each \a textWidth wide, centred in \a height.
    [[nodiscard]] static QImage drawCopies(const QString &text, const QFont &font, const QColor &color, qreal textWidth, qreal cycle,
                                           qreal height, qreal devicePixelRatio);

Q_SIGNALS:
    void textChanged();
    void fontChanged();
    void colorChanged();
    void textWidthChanged();
    void cycleChanged();
    void durationChanged();
    void runningChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void redraw();
    void setPass(Pass pass);
    [[nodiscard]] FramePacer::Frame step(Clock::time_point now);
    //! Shown again: the pass goes on from where it was last drawn.
    void resume();

    QString m_text;
    QFont m_font;
    QColor m_color = Qt::white;
    qreal m_textWidth = 0;
    qreal m_cycle = 0;
    int m_duration = 0;
    Pass m_pass;
    //! The copies are drawn anew in the next sync.
    bool m_imageDirty = true;
    //! The cycle the image was drawn for: the pass's, or the property's while at rest.
    qreal m_drawnCycle = 0;
    qreal m_drawnRatio = 0;
    qreal m_offset = 0;
    //! Where the copies are placed: the offset on whole device pixels, leftwards.
    qreal m_placedX = 0;
    //! When the latest frame's offset was taken.
    Clock::time_point m_frameTime;
    // Last, so that it goes first: its steps reach the members above.
    FramePacer m_pacer;
};
