// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VeskFeedbackEvent.h"
#include "VeskFeedbackTiming.h"
#include "VeskOutlineItem.h"

#include <QDateTime>
#include <QImage>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

/*!
 * \brief Draws a feedback event as light along the chrome's outline, inside it: the shimmer (a
 * blurred glow and a bright band that sweeps from left to right), or a calm pulse of the outline
 * for users who reduce motion.
 *
 * What it draws is VeskFeedbackFrame's, at the time of the latest advance(). The view calls
 * advance() on every display frame while `running` (an event is set and its run has not ended, or
 * it repeats) and redraws at most every 1/60 s; without an event nothing runs and nothing is drawn.
 * The glow's blur is made once per outline, size and tint; each frame only changes its opacity.
 *
 * The layers are added to each other and laid over the chrome with normal blending: on the black
 * chrome that gives the light an additive blend would, elsewhere it is a little dimmer. The item
 * takes no input: clicks and hovering reach what lies beneath it.
 */
class VeskFeedbackOverlay : public VeskOutlineItem
{
    Q_OBJECT
    QML_ELEMENT
    //! The event to draw (a VeskFeedbackEvent), or undefined.
    Q_PROPERTY(QVariant event READ eventValue WRITE setEventValue NOTIFY eventChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    //! Whether frames still change: what drives advance() runs only while this holds.
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)

public:
    using Clock = std::function<QDateTime()>;

    explicit VeskFeedbackOverlay(QQuickItem *parent = nullptr);

    [[nodiscard]] QVariant eventValue() const;
    void setEventValue(const QVariant &event);
    [[nodiscard]] const std::optional<VeskFeedbackEvent> &event() const { return m_event; }
    void setEvent(const std::optional<VeskFeedbackEvent> &event);
    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    [[nodiscard]] bool isRunning() const { return m_frame.running; }

    //! The frame drawn now.
    [[nodiscard]] const VeskFeedbackFrame &frame() const { return m_frame; }
    //! How many times the light was drawn anew.
    [[nodiscard]] int drawCount() const { return m_drawCount; }
    //! Reads the time from \a clock from now on (the wall clock by default).
    void setClock(Clock clock);

    //! Evaluates the current frame, at most once per sixtieth of a second, and redraws when it changed.
    Q_INVOKABLE void advance();

    //! Never: the light takes no hit tests.
    [[nodiscard]] bool contains(const QPointF &point) const override;
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void eventChanged();
    void reduceMotionChanged();
    void runningChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    //! Evaluates the frame at once, whatever the last evaluation's time.
    void evaluate();
    void show(const VeskFeedbackFrame &frame);
    [[nodiscard]] const QImage &glow(const QPainterPath &outline, qreal ratio);

    std::optional<VeskFeedbackEvent> m_event;
    bool m_reduceMotion = false;
    VeskFeedbackFrame m_frame;
    Clock m_clock;
    //! The sixtieth of a second of the latest evaluation, counted from the event's start.
    std::optional<qint64> m_lastTick;
    int m_drawCount = 0;

    struct GlowKey {
        VeskShape shape;
        QSizeF size;
        QColor tint;
        qreal ratio = 1;
        bool operator==(const GlowKey &) const = default;
    };
    std::optional<GlowKey> m_glowKey;
    QImage m_glow;
};
