// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sharing/SharingServices.h"

#include <QPointer>
#include <QWindow>

/*!
 * \brief A desktop whose sharing targets, file manager and nearby devices a test sets, recording
 * every request instead of carrying it out.
 *
 * The file manager answers at once. Transfers to nearby devices stay open until the test makes
 * their delegate report; the fake holds each delegate, as the layer does, until then and after.
 */
class FakeSharingServices final : public SharingServices
{
public:
    struct Share {
        ShareTarget target = ShareTarget::email;
        QList<QUrl> urls;
        QPointer<QWindow> parent;
    };
    struct Transfer {
        QList<QUrl> urls;
        std::shared_ptr<NearbyTransferDelegate> delegate;
    };

    [[nodiscard]] QList<ShareTarget> shareTargets(const QList<QUrl> &urls) const override
    {
        targetRequests.append(urls);
        return targets;
    }
    void share(ShareTarget target, const QList<QUrl> &urls, QWindow *parent) override { shares.append({target, urls, parent}); }
    void showInFileManager(const QList<QUrl> &urls, ShowDone done) override
    {
        shownInFileManager.append(urls);
        if (done)
            done(fileManagerShows);
    }
    [[nodiscard]] bool isNearbySharingAvailable() const override { return offersNearbySharing; }
    void sendNearby(const QList<QUrl> &urls, std::shared_ptr<NearbyTransferDelegate> delegate) override
    {
        transfers.append({urls, std::move(delegate)});
    }

    //! What shareTargets() answers, whatever it is asked about.
    QList<ShareTarget> targets{ShareTarget::email, ShareTarget::openWith};
    //! Every list shareTargets() was asked about, in order.
    mutable QList<QList<QUrl>> targetRequests;
    QList<Share> shares;
    //! Whether the file manager takes what it is asked to show.
    bool fileManagerShows = true;
    QList<QList<QUrl>> shownInFileManager;
    bool offersNearbySharing = false;
    QList<Transfer> transfers;
};
