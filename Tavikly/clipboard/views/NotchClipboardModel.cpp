// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchClipboardModel.h"

#include "AppState.h"
#include "ClipboardActions.h"
#include "ClipboardItemFields.h"
#include "ClipboardItemListModel.h"
#include "ClipboardService.h"
#include "ClipboardViewServices.h"

#include <QUuid>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace
{
//! The service's items, one role: the fields a clipboard row reads.
class FieldRows final : public QIdentityProxyModel
{
public:
    // Backs the notch's clipboard card and page. A proxy over the service's item model hands QML
    // each row's fields as one value, while the model itself tracks the item count and the notice
    // of the last page copy. setServices moves all of this to another service. A page copy
    // remembers the id of the banner then showing, and the notice lasts only while that banner is
    // current; a card copy reports nothing.
    static constexpr int fieldsRole = Qt::UserRole + 100;

    [[nodiscard]] QHash<int, QByteArray> roleNames() const override { return {{fieldsRole, "modelData"}}; }
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override
    {
        // The cast relies on setServices giving this proxy no source other than the service's item
        // model.
        const auto *items = static_cast<const ClipboardItemListModel *>(sourceModel());
        if (role != fieldsRole || !items || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        // An identity proxy keeps the source's row numbers, so the row indexes the source's items
        // directly.
        return QVariant::fromValue(ClipboardItemFields::of(items->items().at(index.row())));
    }
};
} // namespace

NotchClipboardModel::NotchClipboardModel(QObject *parent)
    : QObject(parent)
    , m_rows(std::make_unique<FieldRows>())
{
}

QAbstractItemModel *NotchClipboardModel::rows() const
{
    return m_rows.get();
}

// Counts whole rows that fit: room for 2.7 rows gives 2. Zero, negative or non-finite heights give
// 1, and clamping before the conversion keeps a huge height from overflowing int.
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
    // Disconnects everything from the old service to this object, so its item changes no longer
    // trigger a recount.
    if (m_clipboard)
        disconnect(m_clipboard, nullptr, this, nullptr);
    disconnect(m_bannerWatch);
    m_bannerWatch = {};
    // A null id means no notice, so one from the old services does not carry over.
    m_banner = {};
    m_services = services;
    m_clipboard = services ? &services->clipboard() : nullptr;
    m_rows->setSourceModel(m_clipboard ? m_clipboard->itemModel() : nullptr);
    if (m_clipboard)
        connect(m_clipboard, &ClipboardService::itemsChanged, this, &NotchClipboardModel::recount);
    Q_EMIT servicesChanged();
    recount();
}

void NotchClipboardModel::recount()
{
    const int count = m_clipboard ? int(m_clipboard->items().size()) : 0;
    // Stores the new count and compares the old one in one step, so handlers already read the new
    // value.
    if (std::exchange(m_count, count) != count)
        Q_EMIT countChanged();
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
    // Tests whether the optional holds a value, not whether that value is true; a contained false
    // still counts as copied.
    if (ClipboardActions::copyBack(*m_clipboard, state, QUuid(id), false))
        state.showBanner(copiedBanner, AppBanner::Style::success);
    // The banner the copy showed, success or error, is the page's notice for as long as it stays.
    m_banner = state.banner() ? state.banner()->id : QUuid();
    // Connected on the first page copy only, so later copies do not stack up duplicate signals.
    if (!m_bannerWatch)
        m_bannerWatch = connect(&state, &AppState::bannerChanged, this, &NotchClipboardModel::noticeChanged);
    // Sent directly too, as the watch was not yet connected when the first copy showed its banner.
    Q_EMIT noticeChanged();
}

const AppBanner *NotchClipboardModel::pageBanner() const
{
    if (!m_services || m_banner.isNull())
        return nullptr;
    const std::optional<AppBanner> &banner = m_services->state().banner();
    // Another banner replacing ours ends the notice. The pointer leads into the state's own
    // banner, so callers use it at once and do not keep it.
    return banner && banner->id == m_banner ? &*banner : nullptr;
}

QString NotchClipboardModel::notice() const
{
    const AppBanner *banner = pageBanner();
    return banner ? banner->message : QString();
}

bool NotchClipboardModel::noticeIsError() const
{
    const AppBanner *banner = pageBanner();
    return banner && banner->style == AppBanner::Style::error;
}

#include "moc_NotchClipboardModel.cpp"
