// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sharing/SharingServices.h"

/*!
 * \brief Sharing through the XDG desktop portal and the freedesktop file-manager interface.
 *
 * - Email: org.freedesktop.portal.Email.ComposeEmail with the files attached as descriptors;
 *   without a portal (or when it refuses), xdg-email --attach for each file, run with an
 *   argument list and never a shell, when xdg-email is on the PATH. Offered when every URL
 *   names a regular file.
 * - Open With: org.freedesktop.portal.OpenURI.OpenFile with "ask" set, so the portal lets the
 *   user pick the application. Offered for exactly one regular file while a portal runs.
 * - The file manager: org.freedesktop.FileManager1.ShowItems, given one second to answer.
 * - Nearby devices: none on this desktop, so nothing can be sent.
 *
 * A portal counts as present when its name has an owner on the session bus or the bus can start it.
 * Files are opened by this process (O_PATH, following links as the user's path does) and handed
 * over as descriptors, so the portal reads exactly the file that was checked.
 */
class PortalSharingServices final : public SharingServices
{
    Q_OBJECT

public:
    explicit PortalSharingServices(QObject *parent = nullptr);

    [[nodiscard]] QList<ShareTarget> shareTargets(const QList<QUrl> &urls) const override;
    void share(ShareTarget target, const QList<QUrl> &urls, QWindow *parent) override;
    void showInFileManager(const QList<QUrl> &urls, ShowDone done) override;
    [[nodiscard]] bool isNearbySharingAvailable() const override { return false; }
    void sendNearby(const QList<QUrl> &urls, std::shared_ptr<NearbyTransferDelegate> delegate) override;

    //! How long the file manager has to take a request.
    static constexpr int fileManagerTimeoutMs = 1000;

private:
    void composeEmail(const QList<QUrl> &urls, const QString &parentWindow);
    void openFile(const QUrl &url, const QString &parentWindow);
    //! Runs xdg-email for \a urls; false when it is not installed or could not be started.
    static bool composeEmailWithXdgEmail(const QList<QUrl> &urls);
};
