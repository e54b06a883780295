// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeskFeedbackOverlay.h"

#include "VeskBackdropLayers.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <vector>

using VeskBackdropLayers::outlinePen;
using VeskBackdropLayers::withOpacity;

namespace
{
constexpr double framesPerSecond = 60;
// The glow: the outline stroked 8 wide in the tint at 0.55, blurred with radius 3.
constexpr qreal glowLineWidth = 8;
constexpr double glowTintOpacity = 0.55;
constexpr qreal glowBlurRadius = 3;
constexpr qreal sweepLineWidth = 6;
constexpr qreal pulseLineWidth = 4;

// One horizontal or vertical pass of a box blur over premultiplied ARGB.
void boxBlurPass(QImage &image, int radius, bool horizontal)
{
    const int lines = horizontal ? image.height() : image.width();
    const int length = horizontal ? image.width() : image.height();
    std::vector<QRgb> line(size_t(std::max(length, 0)));
    // Pixels under the window: radius 2 gives 5, the centre and two on each side.
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> QRgb & {
            return horizontal ? reinterpret_cast<QRgb *>(image.scanLine(l))[i] : reinterpret_cast<QRgb *>(image.scanLine(i))[l];
        };
        // The results overwrite the image in place, while the running sums still need the original
        // pixels, hence the copy.
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = at(i);
        int sums[4] = {0, 0, 0, 0};
        // Pixels beyond the ends count as transparent, but the divisor stays the full window, so
        // light fades towards the image's edges.
        auto add = [&](int i, int sign) {
            if (i < 0 || i >= length)
                return;
            const QRgb p = line[size_t(i)];
            sums[0] += sign * qAlpha(p);
            sums[1] += sign * qRed(p);
            sums[2] += sign * qGreen(p);
            sums[3] += sign * qBlue(p);
        };
        // Fills the window around pixel 0; each later step drops one pixel and adds one, so the
        // cost doesn't grow with the radius.
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        for (int i = 0; i < length; ++i) {
            // With radius 1, a line of 0, 9, 0 has the sum 9 at every position and becomes 3, 3,
            // 3. All channels share one divisor, so no colour exceeds its alpha and the result
            // stays premultiplied.
            at(i) = qRgba(sums[1] / window, sums[2] / window, sums[3] / window, sums[0] / window);
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}
} // namespace

VeskFeedbackOverlay::VeskFeedbackOverlay(QQuickItem *parent)
    : VeskOutlineItem(parent)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

QVariant VeskFeedbackOverlay::eventValue() const
{
    return m_event ? QVariant::fromValue(*m_event) : QVariant();
}

void VeskFeedbackOverlay::setEventValue(const QVariant &event)
{
    // A value of any other type, undefined included, clears the event.
    setEvent(event.metaType() == QMetaType::fromType<VeskFeedbackEvent>() ? std::optional(event.value<VeskFeedbackEvent>()) : std::nullopt);
}

void VeskFeedbackOverlay::setEvent(const std::optional<VeskFeedbackEvent> &event)
{
    if (m_event == event)
        return;
    m_event = event;
    Q_EMIT eventChanged();
    evaluate();
    // Another event may draw the same frame in another tint.
    if (m_frame.variant != VeskFeedbackFrame::Variant::none)
        update();
}

void VeskFeedbackOverlay::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    Q_EMIT reduceMotionChanged();
    evaluate();
}

void VeskFeedbackOverlay::setClock(Clock clock)
{
    // An empty function would throw when advance() calls it, so it is replaced by the wall clock.
    m_clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); });
    evaluate();
}

void VeskFeedbackOverlay::evaluate()
{
    // Without this, a new event or setting arriving within the same sixtieth would be skipped by
    // advance(). That method returns early when there is no event, so the empty frame is shown
    // from here.
    m_lastTick.reset();
    advance();
    if (!m_event)
        show({});
}

void VeskFeedbackOverlay::advance()
{
    if (!m_event)
        return;
    const QDateTime now = m_clock();
    // Frames are counted in sixtieths of a second from the start; one evaluation per sixtieth.
    const qint64 tick = qint64(std::floor(double(m_event->startedAt.msecsTo(now)) * framesPerSecond / 1000.0));
    // Tests for a different tick, not a later one, so a clock set back is followed as well.
    if (m_lastTick == tick)
        return;
    m_lastTick = tick;
    show(VeskFeedbackFrame::at(*m_event, now, m_reduceMotion));
}

void VeskFeedbackOverlay::show(const VeskFeedbackFrame &frame)
{
    if (frame == m_frame)
        return;
    const bool wasRunning = m_frame.running;
    // The old frame counts too: going from shimmer to none needs one more repaint to remove the
    // light.
    const bool drawn = frame.variant != VeskFeedbackFrame::Variant::none || m_frame.variant != VeskFeedbackFrame::Variant::none;
    m_frame = frame;
    if (drawn) {
        ++m_drawCount;
        update();
    }
    // Sent after m_frame is stored, so that handlers reading isRunning() get the new value.
    if (wasRunning != m_frame.running)
        Q_EMIT runningChanged();
}

bool VeskFeedbackOverlay::contains(const QPointF &) const
{
    return false;
}

void VeskFeedbackOverlay::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    VeskOutlineItem::geometryChange(newGeometry, oldGeometry);
    // A resize moves the outline but leaves the frame equal, so show() would not ask for this
    // repaint.
    if (newGeometry.size() != oldGeometry.size() && m_frame.variant != VeskFeedbackFrame::Variant::none)
        update();
}

// Needs m_event to be set, which paint() checks first. The image is rebuilt only when the key
// differs; the returned reference shows whatever the latest call made.
const QImage &VeskFeedbackOverlay::glow(const QPainterPath &outline, qreal ratio)
{
    const GlowKey key{shape(), size(), m_event->tint, ratio};
    if (m_glowKey == key)
        return m_glow;
    m_glowKey = key;
    // The size is in device pixels; setting the ratio lets the outline be stroked in item
    // coordinates.
    m_glow = QImage((size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    m_glow.setDevicePixelRatio(ratio);
    m_glow.fill(Qt::transparent);
    if (m_glow.isNull())
        return m_glow;
    {
        // The painter lives in its own block so that it has finished with the image before the
        // blur writes to the pixels directly.
        QPainter painter(&m_glow);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.strokePath(outline, outlinePen(withOpacity(m_event->tint, glowTintOpacity), glowLineWidth));
    }
    // Three box passes approximate a Gaussian whose spread is half the radius.
    const int boxRadius = std::max(1, int(std::lround(glowBlurRadius * ratio / 2)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurPass(m_glow, boxRadius, true);
        boxBlurPass(m_glow, boxRadius, false);
    }
    return m_glow;
}

void VeskFeedbackOverlay::paint(QPainter *painter)
{
    if (!m_event || m_frame.variant == VeskFeedbackFrame::Variant::none || width() <= 0 || height() <= 0)
        return;
    const QRectF bounds = boundingRect();
    const QPainterPath outline = this->outline();
    painter->setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on its path, so the clip leaves the inner half: 3 of the sweep's 6.
    painter->setClipPath(outline);
    // The layers add up, as light does; the sum is laid over the chrome.
    painter->setCompositionMode(QPainter::CompositionMode_Plus);
    const QColor &tint = m_event->tint;
    if (m_frame.variant == VeskFeedbackFrame::Variant::reduced) {
        painter->setOpacity(m_frame.pulseOpacity());
        painter->strokePath(outline, outlinePen(tint, pulseLineWidth));
        return;
    }
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    painter->setOpacity(m_frame.glowOpacity());
    // The cached glow is at full strength; the envelope is applied through the painter's opacity,
    // so fading needs no new blur.
    painter->drawImage(QPointF(0, 0), glow(outline, ratio));

    const double p = m_frame.progress;
    // The band is half the bounds wide: it spans -0.5 to 0 at p = 0, 0.25 to 0.75 at p = 0.5, and
    // 1 to 1.5 at p = 1. It thus enters and leaves out of sight, and the transparent end stops
    // keep the rest of the outline dark.
    QLinearGradient sweep(VeskBackdropLayers::pointIn(bounds, VeskFeedbackFrame::sweepStart(p)),
                          VeskBackdropLayers::pointIn(bounds, VeskFeedbackFrame::sweepEnd(p)));
    sweep.setStops({{0, QColor(Qt::transparent)},
                    {0.42, withOpacity(tint, 0.95)},
                    {0.5, withOpacity(QColor(Qt::white), 0.75)},
                    {0.58, withOpacity(tint, 0.95)},
                    {1, QColor(Qt::transparent)}});
    painter->setOpacity(m_frame.sweepOpacity());
    painter->strokePath(outline, outlinePen(QBrush(sweep), sweepLineWidth));
}

#include "moc_VeskFeedbackOverlay.cpp"
