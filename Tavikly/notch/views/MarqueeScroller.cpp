// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarqueeScroller.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTextureProvider>

#include <cmath>

namespace
{
/*
 * The source's texture, placed every frame on the render thread where the pass stands then;
 * while the pass runs it asks for the next frame itself. A texture of another item is drawn
 * only once brought up to date for the frame, as every user of a layer does.
 */
class ScrollNode : public QSGNode
{
public:
    explicit ScrollNode(QQuickWindow *window)
        : m_window(window)
        , m_image(window->createImageNode())
    {
        setFlag(UsePreprocess);
        m_image->setFiltering(QSGTexture::Linear);
        m_image->setOwnsTexture(false);
        appendChildNode(m_image);
    }

    //! What the main thread hands over while it waits for the sync.
    void take(QSGTextureProvider *provider, QSizeF size, const MarqueeScroller::Pass &pass)
    {
        m_provider = provider;
        m_size = size;
        m_pass = pass;
        m_ratio = m_window->effectiveDevicePixelRatio();
        preprocess();
    }

    void preprocess() override
    {
        QSGTexture *texture = m_provider ? m_provider->texture() : nullptr;
        if (auto *dynamic = qobject_cast<QSGDynamicTexture *>(texture))
            dynamic->updateTexture();
        if (texture && texture != m_image->texture())
            m_image->setTexture(texture);
        // The same layer takes a new size with new text.
        if (texture && m_image->sourceRect() != QRectF(QPointF(), texture->textureSize()))
            m_image->setSourceRect(QRectF(QPointF(), texture->textureSize()));
        const auto now = MarqueeScroller::Clock::now();
        const qreal x = -std::round(m_pass.offsetAt(now) * m_ratio) / m_ratio;
        const QRectF rect(x, 0, m_size.width(), m_size.height());
        if (texture && rect != m_image->rect())
            m_image->setRect(rect);
        if (m_pass.runs)
            m_window->update(); // from the render thread: one more frame, without the main thread
    }

private:
    QQuickWindow *m_window;
    QSGImageNode *m_image;
    QPointer<QSGTextureProvider> m_provider;
    QSizeF m_size;
    MarqueeScroller::Pass m_pass;
    qreal m_ratio = 1;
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
{
    setFlag(ItemHasContents);
}

MarqueeScroller::~MarqueeScroller() = default;

void MarqueeScroller::setSource(QQuickItem *source)
{
    if (m_source == source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        // The source's size is the drawn size; its texture follows its content by itself.
        connect(source, &QQuickItem::widthChanged, this, &QQuickItem::update);
        connect(source, &QQuickItem::heightChanged, this, &QQuickItem::update);
    }
    update();
    Q_EMIT sourceChanged();
}

void MarqueeScroller::setCycle(qreal cycle)
{
    if (m_cycle == cycle)
        return;
    m_cycle = cycle;
    Q_EMIT cycleChanged();
}

void MarqueeScroller::setDuration(int duration)
{
    if (m_duration == duration)
        return;
    m_duration = duration;
    Q_EMIT durationChanged();
}

void MarqueeScroller::start()
{
    setPass({true, m_cycle, std::chrono::milliseconds(m_duration), Clock::now()});
}

void MarqueeScroller::stop()
{
    setPass({});
}

void MarqueeScroller::setPass(Pass pass)
{
    const bool wasRunning = m_pass.runs;
    m_pass = pass;
    update();
    if (wasRunning != m_pass.runs)
        Q_EMIT runningChanged();
}

QSGNode *MarqueeScroller::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    QSGTextureProvider *provider = m_source && m_source->isTextureProvider() ? m_source->textureProvider() : nullptr;
    if (!provider) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<ScrollNode *>(old);
    if (!node)
        node = new ScrollNode(window());
    node->take(provider, m_source->size(), m_pass);
    return node;
}

#include "moc_MarqueeScroller.cpp"
