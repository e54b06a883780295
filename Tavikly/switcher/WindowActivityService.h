// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

/*!
 * \brief Follows window activity for the switcher.
 *
 * Starts with no observers and no pending refresh; nothing is started at creation. Observing
 * is not built yet. Main thread only.
 */
class WindowActivityService : public QObject
{
    Q_OBJECT

public:
    explicit WindowActivityService(QObject *parent = nullptr);

    [[nodiscard]] int observerCount() const { return 0; }
    [[nodiscard]] bool hasPendingRefresh() const { return false; }
};
