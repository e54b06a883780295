// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarqueeModel.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The system font of the views (TFont's family).
const QString systemFamily = QStringLiteral("Inter");
} // namespace

qreal marqueeTextWidth(const QString &text, qreal pixelSize, int weight)
{
    if (text.isEmpty() || !(pixelSize > 0))
        return 0;
    QFont font(systemFamily);
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}

bool marqueeScrolls(qreal containerWidth, qreal textWidth)
{
    return containerWidth > 1 && textWidth > containerWidth + 1;
}

MarqueeModel::MarqueeModel(QObject *parent)
    : QObject(parent)
{
}

MarqueePass marqueePass(qreal textWidth, qreal spacing, qreal speed)
{
    const qreal cycle = textWidth + spacing;
    const double milliseconds = cycle / speed * 1000;
    // A pass longer than the longest animation Qt takes stands, as a speed of 0 does.
    if (!(cycle > 0) || !(speed > 0) || !(milliseconds < std::numeric_limits<int>::max()))
        return {cycle, 0};
    return {cycle, std::max(1, int(std::lround(milliseconds)))};
}

int MarqueeModel::holdDuration() const
{
    return m_holdDelay > 0 ? int(std::lround(m_holdDelay * 1000)) : 0;
}

void MarqueeModel::componentComplete()
{
    m_complete = true;
    update();
}

void MarqueeModel::update()
{
    // QML sets the inputs one by one as it makes the view: the first decision waits for all of them.
    if (!m_complete)
        return;
    m_textWidth = marqueeTextWidth(m_text, m_fontSize, m_weight);
    const qreal container = m_containerWidth > 0 ? m_containerWidth : 0;
    if (!marqueeScrolls(container, m_textWidth)) {
        m_key.reset();
        Q_EMIT layoutChanged();
        return;
    }
    MarqueeKey key{m_text, std::round(container), m_textWidth, m_speed, m_holdDelay, m_fontSize};
    const bool restart = key != m_key;
    m_key = std::move(key);
    Q_EMIT layoutChanged();
    if (restart) {
        ++m_generation;
        Q_EMIT generationChanged();
    }
}

#include "moc_MarqueeModel.cpp"
