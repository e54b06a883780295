// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QWindow;

//! What the desktop can do with a set of files when the user asks to share them.
enum class ShareTarget {
    //! A new mail with the files attached.
    email,
    //! One file opened with an application the user picks.
    openWith,
};

/*!
 * \brief What a transfer to a nearby device reports when it ends: success or failure, either
 * possibly more than once. Called on the main thread.
 */
class NearbyTransferDelegate
{
public:
    virtual ~NearbyTransferDelegate() = default;
    virtual void didShareItems() = 0;
    virtual void didFailToShareItems(const QString &error) = 0;
};

/*!
 * \brief Handing files to other applications and devices: sharing targets, the file manager,
 * nearby devices.
 *
 * Requests are asked and answered asynchronously; nothing here waits on another process, and
 * nothing throws. Main thread only. Implementations: PortalSharingServices (XDG desktop portal,
 * FileManager1, xdg-email), FakeSharingServices in the tests.
 */
class SharingServices : public QObject
{
    Q_OBJECT

public:
    //! Told whether the file manager took the request.
    using ShowDone = std::function<void(bool shown)>;

    using QObject::QObject;

    /*!
     * \brief The targets that can take \a urls now, in the order a menu offers them; empty when
     * none can (then nothing is to be offered).
     */
    [[nodiscard]] virtual QList<ShareTarget> shareTargets(const QList<QUrl> &urls) const = 0;
    /*!
     * \brief Hands \a urls to \a target, a dialog of which belongs to \a parent (may be null).
     * What the user then does there is not reported; a request nobody took is logged.
     */
    virtual void share(ShareTarget target, const QList<QUrl> &urls, QWindow *parent) = 0;
    /*!
     * \brief Asks the file manager to show \a urls selected in its window; \a done follows on
     * the main thread, false when no file manager took the request (also when it did not
     * answer in time), and never once this object is gone.
     */
    virtual void showInFileManager(const QList<QUrl> &urls, ShowDone done) = 0;
    //! Whether files can be sent to nearby devices here.
    [[nodiscard]] virtual bool isNearbySharingAvailable() const = 0;
    /*!
     * \brief Sends \a urls to a nearby device the user picks; \a delegate hears how it ended.
     *
     * The layer keeps \a delegate alive until it has reported, so the report comes even when
     * everything else let go of it. Where nothing can be sent, the failure is reported at once.
     */
    virtual void sendNearby(const QList<QUrl> &urls, std::shared_ptr<NearbyTransferDelegate> delegate) = 0;
};
