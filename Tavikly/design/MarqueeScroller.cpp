// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarqueeScroller.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>

#include <cmath>

namespace
{
//! The copies' image, placed where the item says; the item asks for the frames.
class ScrollNode : public QSGNode
{
public:
    explicit ScrollNode(QQuickWindow *window)
        : m_window(window)
        , m_image(window->createImageNode())
    {
        m_image->setFiltering(QSGTexture::Linear);
        m_image->setOwnsTexture(true);
        appendChildNode(m_image);
    }

    //! A new image of the copies, \a size in points; the old one goes.
    void takeImage(const QImage &image, QSizeF size)
    {
        QSGTexture *texture = image.isNull() ? nullptr : m_window->createTextureFromImage(image);
        if (texture) {
            m_image->setTexture(texture);
            m_image->setSourceRect(QRectF(QPointF(), texture->textureSize()));
        }
        m_size = size;
    }

    //! The copies' left edge at \a x, which the main thread hands over while it waits for the sync.
    void place(qreal x)
    {
        if (!m_image->texture())
            return;
        const QRectF rect(x, 0, m_size.width(), m_size.height());
        if (rect != m_image->rect())
            m_image->setRect(rect);
    }

    [[nodiscard]] bool hasImage() const { return m_image->texture() != nullptr; }

private:
    QQuickWindow *m_window;
    QSGImageNode *m_image;
    QSizeF m_size;
};
} // namespace

qreal MarqueeScroller::Pass::offsetAt(Clock::time_point now) const
{
    if (!runs || duration.count() <= 0 || cycle <= 0)
        return 0;
    const double cycles = std::chrono::duration<double>(now - start) / duration;
    return cycle * (cycles - std::floor(std::max(0.0, cycles)));
}

MarqueeScroller::MarqueeScroller(QQuickItem *parent)
    : QQuickItem(parent)
    , m_pacer(*this, [this](Clock::time_point now) { return step(now); })
{
    setFlag(ItemHasContents);
    connect(&m_pacer, &FramePacer::shownChanged, this, [this] {
        if (m_pacer.isShown())
            resume();
    });
}

MarqueeScroller::~MarqueeScroller() = default;

void MarqueeScroller::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    redraw();
    Q_EMIT textChanged();
}

void MarqueeScroller::setFont(const QFont &font)
{
    if (m_font == font)
        return;
    m_font = font;
    redraw();
    Q_EMIT fontChanged();
}

void MarqueeScroller::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    redraw();
    Q_EMIT colorChanged();
}

void MarqueeScroller::setTextWidth(qreal width)
{
    if (m_textWidth == width)
        return;
    m_textWidth = width;
    redraw();
    Q_EMIT textWidthChanged();
}

void MarqueeScroller::setCycle(qreal cycle)
{
    if (m_cycle == cycle)
        return;
    m_cycle = cycle;
    // A running pass keeps the spacing it was drawn with.
    if (!m_pass.runs)
        redraw();
    Q_EMIT cycleChanged();
}

void MarqueeScroller::setDuration(int duration)
{
    if (m_duration == duration)
        return;
    m_duration = duration;
    Q_EMIT durationChanged();
}

void MarqueeScroller::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.height() != oldGeometry.height())
        redraw();
}

void MarqueeScroller::start()
{
    if (m_drawnCycle != m_cycle)
        redraw();
    const auto now = m_pacer.scheduler().now();
    setPass({true, m_cycle, std::chrono::milliseconds(m_duration), now});
    m_frameTime = now;
    if (m_pass.moves())
        m_pacer.wake();
    else
        m_pacer.rest();
}

void MarqueeScroller::stop()
{
    m_pacer.rest();
    setPass({});
}

void MarqueeScroller::resume()
{
    if (!m_pass.runs)
        return;
    // The time it was unseen does not count: the copies go on from where they were last drawn.
    const auto now = m_pacer.scheduler().now();
    m_pass.start += now - m_frameTime;
    m_frameTime = now;
}

FramePacer::Frame MarqueeScroller::step(Clock::time_point now)
{
    if (!m_pass.runs)
        return {};
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1;
    m_offset = m_pass.offsetAt(now);
    m_frameTime = now;
    const qreal pixel = std::round(m_offset * ratio);
    const qreal x = -pixel / ratio;
    const bool changed = x != m_placedX;
    m_placedX = x;
    if (!m_pass.moves())
        return {changed, std::nullopt};
    // The next frame when the copies reach the next whole device pixel, or loop to the start.
    const qreal next = std::min((pixel + 0.5) / ratio, m_pass.cycle);
    const std::chrono::duration<double, std::nano> until = m_pass.duration * ((next - m_offset) / m_pass.cycle);
    return {changed, now + std::chrono::ceil<Clock::duration>(until)};
}

void MarqueeScroller::redraw()
{
    m_imageDirty = true;
    update();
}

void MarqueeScroller::setPass(Pass pass)
{
    const bool wasRunning = m_pass.runs;
    m_pass = pass;
    // Every pass begins at its start.
    m_offset = 0;
    m_placedX = 0;
    update();
    if (wasRunning != m_pass.runs)
        Q_EMIT runningChanged();
}

QImage MarqueeScroller::drawCopies(const QString &text, const QFont &font, const QColor &color, qreal textWidth, qreal cycle,
                                   qreal height, qreal devicePixelRatio)
{
    const QSize pixels(int(std::ceil((textWidth + std::max<qreal>(cycle, 0)) * devicePixelRatio)), int(std::ceil(height * devicePixelRatio)));
    if (pixels.isEmpty() || text.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(color);
    // Centred on the line as a Text centres it: the font's height in the middle.
    const QFontMetricsF metrics(font);
    const qreal baseline = (height - metrics.height()) / 2 + metrics.ascent();
    painter.drawText(QPointF(0, baseline), text);
    if (cycle > 0)
        painter.drawText(QPointF(cycle, baseline), text);
    return image;
}

QSGNode *MarqueeScroller::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<ScrollNode *>(old);
    if (!node) {
        node = new ScrollNode(window());
        m_imageDirty = true;
    }
    const qreal ratio = window()->effectiveDevicePixelRatio();
    // On another screen the copies are drawn again at its resolution.
    if (m_imageDirty || ratio != m_drawnRatio) {
        m_drawnCycle = m_pass.runs ? m_pass.cycle : m_cycle;
        m_drawnRatio = ratio;
        const QImage image = drawCopies(m_text, m_font, m_color, m_textWidth, m_drawnCycle, height(), ratio);
        node->takeImage(image, image.isNull() ? QSizeF() : QSizeF(image.size()) / ratio);
        m_imageDirty = false;
    }
    node->place(m_placedX);
    if (!node->hasImage()) {
        delete node;
        return nullptr;
    }
    return node;
}

#include "moc_MarqueeScroller.cpp"
