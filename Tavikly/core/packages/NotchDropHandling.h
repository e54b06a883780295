// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

/*!
 * \brief Where files dropped on the notch go: the page that shows them, and the two ways to hand
 * them on (kept, or sent to a nearby device).
 *
 * The feature that takes the files publishes one in `PackageServices`; the notch finds it once,
 * when the packages are in place, and takes drops only while that page may show. The notch hands
 * it local files of this machine only. Main thread only.
 */
class NotchDropHandling : public QObject
{
    Q_OBJECT

public:
    using Completion = std::function<void()>;

    using QObject::QObject;

    //! The notch's page that shows the files taken (NotchPage::id); the notch opens on it during a drag.
    [[nodiscard]] virtual QString pageId() const = 0;
    //! Files can be sent to nearby devices on this desktop.
    [[nodiscard]] virtual bool isNearbySharingAvailable() const = 0;
    //! Keeps \a files, where the page shows them.
    virtual void keep(const QList<QUrl> &files) = 0;
    //! Sends \a files to a nearby device; \a completion runs once when the transfer ends, failed or not.
    virtual void sendNearby(const QList<QUrl> &files, Completion completion) = 0;
};
