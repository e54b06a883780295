// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchClipboardModel.h"

#include "AppState.h"
#include "ClipboardActions.h"
#include "ClipboardItemFields.h"
#include "ClipboardService.h"
#include "ClipboardViewServices.h"

#include <QUuid>

#include <algorithm>
#include <cmath>
#include <exception>

NotchClipboardModel::NotchClipboardModel(QObject *parent)
    : QObject(parent)
{
}

int NotchClipboardModel::clipboardRowCount(qreal height)
{
    const qreal rows = std::isfinite(height) ? std::floor(height / rowHeight) : 1;
    return int(std::clamp<qreal>(rows, 1, maximumRows));
}

QString NotchClipboardModel::singleLine(const QString &preview)
{
    return preview.simplified();
}

ClipboardViewServices *NotchClipboardModel::services() const
{
    return m_services;
}

void NotchClipboardModel::setServices(ClipboardViewServices *services)
{
    if (m_services == services)
        return;
    if (m_clipboard)
        disconnect(m_clipboard, nullptr, this, nullptr);
    m_services = services;
    m_clipboard = services ? &services->clipboard() : nullptr;
    if (m_clipboard)
        connect(m_clipboard, &ClipboardService::itemsChanged, this, &NotchClipboardModel::reload);
    Q_EMIT servicesChanged();
    reload();
}

void NotchClipboardModel::reload()
{
    QVariantList items;
    if (m_clipboard) {
        const QList<ClipboardItem> &all = m_clipboard->items();
        items.reserve(all.size());
        for (const ClipboardItem &item : all)
            items.append(QVariant::fromValue(ClipboardItemFields::of(item)));
    }
    m_items = std::move(items);
    Q_EMIT itemsChanged();
}

void NotchClipboardModel::copyFromCard(const QString &id)
{
    if (!m_clipboard)
        return;
    try {
        m_clipboard->copy(QUuid(id), false);
    } catch (const std::exception &) {
        // The card has no place for a message: the item simply stays where it was.
    }
}

void NotchClipboardModel::copyFromPage(const QString &id)
{
    if (!m_clipboard || !m_services)
        return;
    AppState &state = m_services->state();
    if (ClipboardActions::copyBack(*m_clipboard, state, QUuid(id), false))
        state.showBanner(copiedBanner, AppBanner::Style::success);
}

#include "moc_NotchClipboardModel.cpp"
