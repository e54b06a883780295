// SPDX-License-Identifier: GPL-3.0-or-later
#include "NextFrameValue.h"

NextFrameValue::NextFrameValue(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void NextFrameValue::setSource(const QVariant &source)
{
    m_source = source;
    Q_EMIT sourceChanged();
    // Polishing runs just before the window's next frame; a window that is not shown polishes
    // before it first draws again.
    if (isComponentComplete() && window())
        polish();
    else if (isComponentComplete())
        take();
}

void NextFrameValue::componentComplete()
{
    QQuickItem::componentComplete();
    take();
}

void NextFrameValue::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    // Leaving a window with a change still waiting for its frame.
    if (change == ItemSceneChange && !data.window && isComponentComplete())
        take();
}

void NextFrameValue::updatePolish()
{
    take();
}

void NextFrameValue::take()
{
    // Always told: a banner shown again with the same text is a new banner.
    m_value = m_source;
    Q_EMIT valueChanged();
}

#include "moc_NextFrameValue.cpp"
