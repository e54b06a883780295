// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlaybackBarsBar.h"

#include "PlaybackBarsModel.h"

#include <QEasingCurve>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <cmath>
#include <memory>

namespace
{
const QColor barColor = QColor::fromRgbF(1, 1, 1, 0.66);
constexpr qreal radius = PlaybackBarsBar::barWidth / 2;
//! The shortest capsule drawn: room for either half of any bar up to 18 pt with a point to spare.
constexpr qreal shortestCapsule = 20;

/*
 * The bar drawn from one tall capsule, as two halves meeting on the middle line: the upper
 * half shows the capsule's top end, the lower half its bottom end, each as much as half the
 * height needs. Both are copied texel for texel from an image painted at the screen's
 * resolution, so the bar looks as a rounded rectangle does, in both of Qt Quick's renderers.
 * Every frame the render thread works out the height of the ease and, while it runs, asks
 * for the next frame itself.
 */
class BarNode : public QSGNode
{
public:
    explicit BarNode(QQuickWindow *window)
        : m_window(window)
    {
        setFlag(UsePreprocess);
        for (QSGImageNode *&half : m_halves) {
            half = window->createImageNode();
            half->setFiltering(QSGTexture::Linear);
            half->setOwnsTexture(false);
            appendChildNode(half);
        }
    }

    //! What the main thread hands over while it waits for the sync.
    void take(const PlaybackBarsBar::Ease &ease, qreal middle)
    {
        m_ease = ease;
        m_middle = middle;
        const qreal ratio = m_window->effectiveDevicePixelRatio();
        const qreal needed = std::max({shortestCapsule, std::ceil(ease.from) + 2, std::ceil(ease.to) + 2});
        if (!m_texture || ratio != m_ratio || needed > m_length) {
            m_ratio = ratio;
            m_length = needed;
            m_texture.reset(m_window->createTextureFromImage(capsule()));
            for (QSGImageNode *half : m_halves)
                half->setTexture(m_texture.get());
        }
        place(PlaybackBarsBar::Clock::now());
    }

    void preprocess() override
    {
        const auto now = PlaybackBarsBar::Clock::now();
        place(now);
        if (m_ease.runsAt(now))
            m_window->update(); // from the render thread: one more frame, without the main thread
    }

private:
    [[nodiscard]] QImage capsule() const
    {
        QImage image(int(std::ceil(PlaybackBarsBar::barWidth * m_ratio)), int(std::ceil(m_length * m_ratio)),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(m_ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, PlaybackBarsBar::barWidth, m_length), radius, radius);
        painter.fillPath(path, barColor);
        return image;
    }

    void place(PlaybackBarsBar::Clock::time_point now)
    {
        const qreal half = std::clamp(m_ease.heightAt(now) / 2, 0.0, m_length / 2);
        if (half == m_drawnHalf && m_middle == m_drawnMiddle)
            return;
        m_drawnHalf = half;
        m_drawnMiddle = m_middle;
        const qreal width = PlaybackBarsBar::barWidth;
        m_halves[0]->setRect(0, m_middle - half, width, half);
        m_halves[0]->setSourceRect(0, 0, width * m_ratio, half * m_ratio);
        m_halves[1]->setRect(0, m_middle, width, half);
        m_halves[1]->setSourceRect(0, (m_length - half) * m_ratio, width * m_ratio, half * m_ratio);
    }

    QQuickWindow *m_window;
    QSGImageNode *m_halves[2]{};
    std::unique_ptr<QSGTexture> m_texture;
    qreal m_ratio = 0;
    qreal m_length = 0;
    PlaybackBarsBar::Ease m_ease;
    qreal m_middle = 0;
    qreal m_drawnHalf = -1;
    qreal m_drawnMiddle = 0;
};
} // namespace

qreal PlaybackBarsBar::Ease::heightAt(Clock::time_point now) const
{
    if (!runsAt(now))
        return to;
    static const QEasingCurve curve(QEasingCurve::InOutQuad);
    const double progress = std::chrono::duration<double>(now - start) / easeDuration;
    return from + (to - from) * curve.valueForProgress(std::max(0.0, progress));
}

PlaybackBarsBar::PlaybackBarsBar(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setImplicitWidth(barWidth);
}

PlaybackBarsBar::~PlaybackBarsBar() = default;

void PlaybackBarsBar::setModel(PlaybackBarsModel *model)
{
    if (m_model == model)
        return;
    disconnect(m_heightsConnection);
    m_model = model;
    if (model)
        m_heightsConnection = connect(model, &PlaybackBarsModel::heightsChanged, this, [this] { follow(!m_model->reduceMotion()); });
    follow(false);
    Q_EMIT modelChanged();
}

void PlaybackBarsBar::setBarIndex(int index)
{
    if (m_barIndex == index)
        return;
    m_barIndex = index;
    follow(false);
    Q_EMIT barIndexChanged();
}

qreal PlaybackBarsBar::drawnHeight() const
{
    return m_ease.heightAt(Clock::now());
}

void PlaybackBarsBar::follow(bool eases)
{
    const QList<qreal> heights = m_model ? m_model->heights() : QList<qreal>();
    const qreal target = m_barIndex >= 0 && m_barIndex < heights.size() ? heights.at(m_barIndex) : 0;
    const auto now = Clock::now();
    if (target == m_ease.to && (eases || !m_ease.runsAt(now)))
        return; // there, or on its way
    m_ease = {eases ? m_ease.heightAt(now) : target, target, now, eases};
    setImplicitHeight(target);
    update();
}

void PlaybackBarsBar::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *PlaybackBarsBar::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<BarNode *>(old);
    if (!node)
        node = new BarNode(window());
    node->take(m_ease, height() / 2);
    return node;
}

#include "moc_PlaybackBarsBar.cpp"
