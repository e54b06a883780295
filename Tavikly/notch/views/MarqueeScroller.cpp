// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarqueeScroller.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>

#include <cmath>

namespace
{
/*
 * The copies' image, placed every frame on the render thread where the pass stands then; while
 * the pass runs it asks for the next frame itself.
 */
class ScrollNode : public QSGNode
{
public:
    explicit ScrollNode(QQuickWindow *window)
        : m_window(window)
        , m_image(window->createImageNode())
    {
        // Without this flag the renderer would not call preprocess() before each frame, and the
        // text would move only at a sync.
        setFlag(UsePreprocess);
        m_image->setFiltering(QSGTexture::Linear);
        // The node deletes its texture when another replaces it or when the node itself goes, so
        // takeImage() need not free anything.
        m_image->setOwnsTexture(true);
        appendChildNode(m_image);
    }

    //! A new image of the copies, \a size in points; the old one goes.
    void takeImage(const QImage &image, QSizeF size)
    {
        // A null image leaves the former texture in place, but comes with an empty size, so the
        // next placement shrinks the rectangle to nothing.
        QSGTexture *texture = image.isNull() ? nullptr : m_window->createTextureFromImage(image);
        if (texture) {
            m_image->setTexture(texture);
            m_image->setSourceRect(QRectF(QPointF(), texture->textureSize()));
        }
        m_size = size;
    }

    //! What the main thread hands over while it waits for the sync.
    void take(const MarqueeScroller::Pass &pass)
    {
        m_pass = pass;
        m_ratio = m_window->effectiveDevicePixelRatio();
        // Placed at once, so that a stop or a new start shows in the frame of this very sync.
        preprocess();
    }

    [[nodiscard]] bool hasImage() const { return m_image->texture() != nullptr; }

    void preprocess() override
    {
        if (!m_image->texture())
            return;
        // Rounded in device pixels and then turned back into points: at ratio 1.5 an offset of
        // 50.3 is 75.45 pixels, becomes 75 and gives x = -50. A fraction of a pixel would blur the
        // text through linear filtering.
        const qreal x = -std::round(m_pass.offsetAt(MarqueeScroller::Clock::now()) * m_ratio) / m_ratio;
        const QRectF rect(x, 0, m_size.width(), m_size.height());
        if (rect != m_image->rect())
            m_image->setRect(rect);
        if (m_pass.runs)
            m_window->update(); // from the render thread: one more frame, without the main thread
    }

private:
    QQuickWindow *m_window;
    QSGImageNode *m_image;
    QSizeF m_size;
    MarqueeScroller::Pass m_pass;
    qreal m_ratio = 1;
};
} // namespace

// The whole loops are taken off and the rest is scaled by the cycle. With a cycle of 200 and a
// duration of 8000 ms, 10 s after the start is 1.25 loops, so the offset is 50. A zero duration or
// cycle stands still, which also avoids dividing by zero.
qreal MarqueeScroller::Pass::offsetAt(Clock::time_point now) const
{
    if (!runs || duration.count() <= 0 || cycle <= 0)
        return 0;
    const double cycles = std::chrono::duration<double>(now - start) / duration;
    return cycle * (cycles - std::floor(std::max(0.0, cycles)));
}

MarqueeScroller::MarqueeScroller(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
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

// The image does not depend on the duration, so nothing is redrawn; start() copies the new value
// into the next pass.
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
    // The width plays no part in the image, while the height sets both its size and the baseline.
    if (newGeometry.height() != oldGeometry.height())
        redraw();
}

void MarqueeScroller::start()
{
    // A cycle changed during a pass skipped its redraw, so the spacing catches up here. The image
    // is drawn at the next sync, after setPass() has stored the new cycle.
    if (m_drawnCycle != m_cycle)
        redraw();
    setPass({true, m_cycle, std::chrono::milliseconds(m_duration), Clock::now()});
}

void MarqueeScroller::stop()
{
    setPass({});
}

// Only marks the image; several setters called before the next sync cost one drawing.
void MarqueeScroller::redraw()
{
    m_imageDirty = true;
    update();
}

void MarqueeScroller::setPass(Pass pass)
{
    const bool wasRunning = m_pass.runs;
    m_pass = pass;
    update();
    // Restarting a running pass replaces its start time without a signal, since `running` stays
    // true.
    if (wasRunning != m_pass.runs)
        Q_EMIT runningChanged();
}

QImage MarqueeScroller::drawCopies(const QString &text, const QFont &font, const QColor &color, qreal textWidth, qreal cycle,
                                   qreal height, qreal devicePixelRatio)
{
    // Room for the text and one cycle: a width of 300 and a cycle of 340 at ratio 2 make 1280
    // pixels, with copies at 0 and 340. After a shift of 340 the second copy stands where the
    // first began, so the jump back is not seen.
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
    // For a height of 20 and a font 16 high with an ascent of 12, the baseline is at 2 + 12 = 14.
    const qreal baseline = (height - metrics.height()) / 2 + metrics.ascent();
    painter.drawText(QPointF(0, baseline), text);
    if (cycle > 0)
        painter.drawText(QPointF(cycle, baseline), text);
    return image;
}

// Runs on the render thread under the threaded render loop while the main thread waits, so the
// item's members can be read without a lock.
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
        // Text or colour changed during a pass is drawn with that pass's cycle, because offsetAt()
        // loops by it; the newer m_cycle would break the seam.
        m_drawnCycle = m_pass.runs ? m_pass.cycle : m_cycle;
        m_drawnRatio = ratio;
        const QImage image = drawCopies(m_text, m_font, m_color, m_textWidth, m_drawnCycle, height(), ratio);
        // The size comes from the rounded-up pixels, so one image pixel covers one device pixel:
        // 201 pixels at ratio 2 are 100.5 points.
        node->takeImage(image, image.isNull() ? QSizeF() : QSizeF(image.size()) / ratio);
        m_imageDirty = false;
    }
    node->take(m_pass);
    if (!node->hasImage()) {
        // A node without a texture is not kept; the next call gets no old node and draws afresh.
        delete node;
        return nullptr;
    }
    return node;
}

#include "moc_MarqueeScroller.cpp"
