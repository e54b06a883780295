// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipboardShelving.h"

#include <QList>
#include <QObject>
#include <QUrl>

class ClipboardService;
struct ClipboardItem;
class UserDefaults;

/*!
 * \brief The file shelf: files and folders put aside for a while, kept in the user defaults.
 *
 * Made over the user defaults and the clipboard service. Reading and writing the stored shelf
 * is not built yet: it reads nothing at creation (the stored shelf, if any, is left untouched)
 * and add() puts nothing on the shelf. Main thread only.
 */
class ShelfService : public QObject, public ClipboardShelving
{
    Q_OBJECT

public:
    ShelfService(UserDefaults &defaults, ClipboardService &clipboard, QObject *parent = nullptr);

    [[nodiscard]] UserDefaults &defaults() const { return m_defaults; }
    [[nodiscard]] ClipboardService &clipboard() const { return m_clipboard; }
    [[nodiscard]] int itemCount() const { return 0; }

    /*!
     * \brief Puts \a urls on the shelf and answers the URLs of the items added or refreshed.
     *
     * A shelf that takes them answers one entry per distinct URL, so an empty answer to a
     * non-empty list always means nothing was added. That is what it answers for now, with a
     * warning in the log; it never throws, as its callers rely on.
     */
    QList<QUrl> add(const QList<QUrl> &urls);
    /*!
     * \brief Puts the clipboard entry \a item on the shelf; answers whether it was added.
     *
     * A shelf that keeps entries always adds one. This one cannot yet: it answers false, with a
     * warning in the log, so no caller reports an addition that did not happen.
     */
    bool add(const ClipboardItem &item) override;

private:
    UserDefaults &m_defaults;
    ClipboardService &m_clipboard;
};
