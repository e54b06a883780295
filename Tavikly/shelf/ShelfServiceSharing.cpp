// SPDX-License-Identifier: GPL-3.0-or-later
// What the shelf hands on: the file manager, the clipboard, other applications, nearby devices.
#include "ShelfLog.h"
#include "ShelfMenuPopup.h"
#include "ShelfService.h"

#include "pasteboard/Pasteboard.h"
#include "sharing/SharingServices.h"
#include "workspace/SystemWorkspace.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

// Carries items out of the shelf: to the file manager, as path text on the clipboard, to other
// applications through a menu, or to a nearby device. Shelf items go through resolvedURL at the
// moment of use, so clipboard entries and files that have gone drop out, while sendViaAirDrop
// takes its URLs as given. The reveal and transfer callbacks hold the service by QPointer, as it
// may be gone when they run. A transfer stays in m_sharingDelegates until its first report, when
// endTransfer takes it out.
void ShelfService::reveal(const ShelfItem &item, std::function<void(bool shown)> done)
{
    const std::optional<QUrl> url = resolvedURL(item);
    if (!url)
        return;
    // The parent folder, also when the item is itself a folder: /home/a/docs gives /home/a.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(url->toLocalFile()).absolutePath());
    m_sharing.showInFileManager({*url}, [self = QPointer<ShelfService>(this), folder, done = std::move(done)](bool shown) {
        // Without a file manager that selects items, the folder opens in whatever opens folders.
        if (!shown && self) {
            shown = self->m_workspace.openURL(folder);
            if (!shown)
                qCWarning(lcShelf) << "Neither the file manager nor a folder handler showed the item.";
        }
        if (done && self)
            done(shown);
    });
}

bool ShelfService::copyPath(const ShelfItem &item)
{
    const std::optional<QUrl> url = resolvedURL(item);
    if (!url)
        return false;
    if (m_pasteboard.write({{QStringLiteral("text/plain;charset=utf-8"), url->toLocalFile().toUtf8()}}))
        return true;
    qCWarning(lcShelf) << "The path was not copied: another application kept the clipboard.";
    return false;
}

void ShelfService::share(const QList<ShelfItem> &items, QQuickItem *anchor)
{
    QList<QUrl> urls;
    for (const ShelfItem &item : items) {
        if (const std::optional<QUrl> url = resolvedURL(item))
            urls.append(*url);
    }
    if (urls.isEmpty())
        return;
    // Without an anchor the focused Quick window's content item stands in, so the menu opens below
    // that window's content; with no such window nothing is shown.
    if (!anchor) {
        if (auto *window = qobject_cast<QQuickWindow *>(QGuiApplication::focusWindow()))
            anchor = window->contentItem();
    }
    if (!anchor || !anchor->window())
        return;
    const QList<ShareTarget> targets = m_sharing.shareTargets(urls);
    if (targets.isEmpty()) {
        qCInfo(lcShelf) << "Nothing on this desktop takes these files; no menu is shown.";
        return;
    }

    auto *menu = new QMenu;
    menu->setObjectName(shareMenuName);
    // The menu has no parent, so closing it is what frees it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<QQuickWindow> window(anchor->window());
    for (const ShareTarget target : targets) {
        QAction *action = menu->addAction(target == ShareTarget::email ? emailTitle : openWithTitle);
        // The URLs are copied into the handler because the menu outlives this call, and the window
        // is a QPointer that reads as null once the window is destroyed.
        connect(action, &QAction::triggered, &m_sharing, [sharing = &m_sharing, target, urls, window] {
            sharing->share(target, urls, window.data());
        });
    }
    // Below the anchor, centred on it.
    const QPointF bottom = anchor->mapToGlobal(QPointF(anchor->width() / 2, anchor->height()));
    // An anchor 40 wide at global x 100 has its centre at 120; a menu 200 wide then starts at 20.
    popUpMenuFor(*menu, anchor->window(), QPoint(qRound(bottom.x()) - menu->sizeHint().width() / 2, qRound(bottom.y())));
}

bool ShelfService::isNearbySharingAvailable() const
{
    return m_sharing.isNearbySharingAvailable();
}

void ShelfService::sendViaAirDrop(const QList<QUrl> &urls, Completion completion)
{
    // The completion runs at once when there is nothing to send or no way to send it, so a caller
    // waiting on it is not left hanging.
    if (urls.isEmpty() || !m_sharing.isNearbySharingAvailable()) {
        if (completion)
            completion();
        return;
    }
    const QUuid id = QUuid::createUuid();
    auto delegate = std::make_shared<ShelfSharingDelegate>([self = QPointer<ShelfService>(this), id, completion = std::move(completion)] {
        // The entry goes before the completion runs, so the completion sees the transfer as ended.
        // It runs even when the service no longer exists.
        if (self)
            self->endTransfer(id);
        if (completion)
            completion();
    });
    // Registered before sending, so a report made during sendNearby already finds its entry to
    // remove.
    m_sharingDelegates.insert(id, delegate);
    Q_EMIT sharingDelegatesChanged();
    m_sharing.sendNearby(urls, std::move(delegate));
}

void ShelfService::endTransfer(const QUuid &id)
{
    // Signals only when an entry was really removed.
    if (m_sharingDelegates.remove(id))
        Q_EMIT sharingDelegatesChanged();
}
