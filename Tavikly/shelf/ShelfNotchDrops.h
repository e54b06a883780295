// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NotchDropHandling.h"

class ShelfManaging;

/*!
 * \brief Files dropped on the notch go on the shelf, or to a nearby device through it; the
 * notch's files page ("tray") shows them. Main thread only.
 */
class ShelfNotchDrops final : public NotchDropHandling
{
    Q_OBJECT

public:
    //! The files page's name among the notch's pages.
    static QString trayPageId() { return QStringLiteral("tray"); }

    explicit ShelfNotchDrops(ShelfManaging &shelf, QObject *parent = nullptr);

    [[nodiscard]] QString pageId() const override { return trayPageId(); }
    [[nodiscard]] bool isNearbySharingAvailable() const override;
    void keep(const QList<QUrl> &files) override;
    void sendNearby(const QList<QUrl> &files, Completion completion) override;

private:
    ShelfManaging &m_shelf;
};
