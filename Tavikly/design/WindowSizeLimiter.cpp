// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSizeLimiter.h"

#include "AppearanceController.h"
#include "DesignContext.h"

#include <QQmlEngine>
#include <QQuickWindow>

#include <cmath>

WindowSizeLimiter::WindowSizeLimiter(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void WindowSizeLimiter::classBegin()
{
    QQuickItem::classBegin();
    // A change of appearance can change what the window needs; apply the rule again then.
    if (AppearanceController *appearance = DesignContext::appearance(qmlEngine(this)))
        connect(appearance, &AppearanceController::darkChanged, this, &WindowSizeLimiter::apply);
}

void WindowSizeLimiter::setMinSize(const QSizeF &size)
{
    if (size == m_minSize)
        return;
    m_minSize = size;
    Q_EMIT minSizeChanged();
    apply();
}

void WindowSizeLimiter::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange)
        apply();
}

void WindowSizeLimiter::apply()
{
    if (QQuickWindow *current = window())
        limit(*current, m_minSize);
}

void WindowSizeLimiter::limit(QWindow &window, const QSizeF &minSize)
{
    // Window sizes are whole pixels: round the minimum up, so the window is never below it.
    const QSize minimum(int(std::ceil(std::max(0.0, minSize.width()))), int(std::ceil(std::max(0.0, minSize.height()))));
    window.setMinimumSize(minimum);
    const QSize current = window.size();
    if (current.width() < minimum.width() || current.height() < minimum.height())
        window.resize(current.expandedTo(minimum));
}

#include "moc_WindowSizeLimiter.cpp"
