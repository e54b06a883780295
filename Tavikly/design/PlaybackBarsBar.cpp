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

#include <algorithm>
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
 * It draws the height the item hands over; the item asks for the frames.
 */
class BarNode : public QSGNode
{
public:
    explicit BarNode(QQuickWindow *window)
        : m_window(window)
    {
        for (QSGImageNode *&half : m_halves) {
            half = window->createImageNode();
            half->setFiltering(QSGTexture::Linear);
            half->setOwnsTexture(false);
            appendChildNode(half);
        }
    }

    //! What the main thread hands over while it waits for the sync: \a height now, up to \a tallest during the ease.
    void take(qreal height, qreal tallest, qreal middle)
    {
        const qreal ratio = m_window->effectiveDevicePixelRatio();
        const qreal needed = std::max({shortestCapsule, std::ceil(tallest) + 2});
        if (!m_texture || ratio != m_ratio || needed > m_length) {
            m_ratio = ratio;
            m_length = needed;
            m_texture.reset(m_window->createTextureFromImage(capsule()));
            for (QSGImageNode *half : m_halves)
                half->setTexture(m_texture.get());
            m_drawnHalf = -1;
        }
        place(height, middle);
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

    void place(qreal height, qreal middle)
    {
        const qreal half = std::clamp(height / 2, 0.0, m_length / 2);
        if (half == m_drawnHalf && middle == m_drawnMiddle)
            return;
        m_drawnHalf = half;
        m_drawnMiddle = middle;
        const qreal width = PlaybackBarsBar::barWidth;
        m_halves[0]->setRect(0, middle - half, width, half);
        m_halves[0]->setSourceRect(0, 0, width * m_ratio, half * m_ratio);
        m_halves[1]->setRect(0, middle, width, half);
        m_halves[1]->setSourceRect(0, (m_length - half) * m_ratio, width * m_ratio, half * m_ratio);
    }

    QQuickWindow *m_window;
    QSGImageNode *m_halves[2]{};
    std::unique_ptr<QSGTexture> m_texture;
    qreal m_ratio = 0;
    qreal m_length = 0;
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

PlaybackBarsBar::Clock::time_point PlaybackBarsBar::Ease::reaching(qreal height) const
{
    const qreal span = to - from;
    const double progress = span == 0 ? 1 : std::clamp((height - from) / span, 0.0, 1.0);
    // The in-out quadratic ease turned round: 2t² up to half way, 1 - 2(1 - t)² after.
    const double time = progress < 0.5 ? std::sqrt(progress / 2) : 1 - std::sqrt((1 - progress) / 2);
    return start + std::chrono::ceil<Clock::duration>(easeDuration * time);
}

PlaybackBarsBar::PlaybackBarsBar(QQuickItem *parent)
    : QQuickItem(parent)
    , m_pacer(*this, [this](Clock::time_point now) { return step(now); })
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
    disconnect(m_modelGoneConnection);
    m_model = model;
    // The ease runs on the ticks' clock; a model gone takes its clock with it.
    m_pacer.setScheduler(model ? &model->scheduler() : nullptr);
    if (model) {
        m_heightsConnection = connect(model, &PlaybackBarsModel::heightsChanged, this, [this] { follow(!m_model->reduceMotion()); });
        m_modelGoneConnection = connect(model, &QObject::destroyed, this, [this] { m_pacer.setScheduler(nullptr); });
    }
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

void PlaybackBarsBar::follow(bool eases)
{
    const QList<qreal> heights = m_model ? m_model->heights() : QList<qreal>();
    const qreal target = m_barIndex >= 0 && m_barIndex < heights.size() ? heights.at(m_barIndex) : 0;
    const auto now = m_pacer.scheduler().now();
    if (target == m_ease.to && (eases || !m_ease.runsAt(now)))
        return; // there, or on its way
    if (!eases) {
        m_ease = {target, target, now, false};
        m_drawnHeight = target;
        setImplicitHeight(target);
        update();
        m_pacer.rest();
        return;
    }
    // From what shows, which lags the ease by under a frame, or stood still while the bar was unseen.
    m_ease = {m_drawnHeight, target, now, true};
    // Seen, the new height is taken on the ease's first frame, so a tick costs no frame of its own.
    if (!m_pacer.isShown())
        setImplicitHeight(target);
    m_pacer.wake();
}

FramePacer::Frame PlaybackBarsBar::step(Clock::time_point now)
{
    bool changed = false;
    if (implicitHeight() != m_ease.to) {
        setImplicitHeight(m_ease.to);
        changed = true;
    }
    if (!m_ease.runsAt(now)) {
        // There: the height itself, and nothing until the next one.
        changed = changed || m_drawnHeight != m_ease.to;
        m_drawnHeight = m_ease.to;
        return {changed, std::nullopt};
    }
    // On the way the bar moves by whole device pixels, so a frame comes only when it reaches the
    // next one, at most one a refresh.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1;
    const qreal pixels = std::round(m_ease.heightAt(now) * ratio);
    const qreal height = pixels / ratio;
    changed = changed || height != m_drawnHeight;
    m_drawnHeight = height;
    const qreal onward = m_ease.to > m_ease.from ? 0.5 : -0.5;
    return {changed, m_ease.reaching((pixels + onward) / ratio)};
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
    node->take(m_drawnHeight, std::max(m_ease.from, m_ease.to), height() / 2);
    return node;
}

#include "moc_PlaybackBarsBar.cpp"
