// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ShelfItem.h"
#include "ShelfViewServices.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <vector>


/*!
 * \brief The shelf page's rows and actions, over the shelf.
 *
 * One row per shelf item, in shelf order: its id, kind, title, value, the picture source for
 * where its file is now (found when the row is made) and whether it is pinned. The rows are made
 * again whenever the shelf changes; the buttons' actions are forwarded by row. Main thread only.
 */
class ShelfPageModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ShelfViewServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY isEmptyChanged)

public:
    //! What a clipboard entry on the shelf is called where a file's kind or path would show.
    static inline const QString clipboardKindLabel = QStringLiteral("Clipboard");

    enum Role {
        IdRole = Qt::UserRole + 1,
        KindRole,
        TitleRole,
        ValueRole,
        ThumbnailSourceRole,
        PinnedRole,
        HasFileRole,
        //! The second line: the path, or the kind of an entry without one.
        SubtitleRole,
    };

    explicit ShelfPageModel(QObject *parent = nullptr);

    [[nodiscard]] ShelfViewServices *services() const { return m_services; }
    void setServices(ShelfViewServices *services);
    [[nodiscard]] bool isEmpty() const { return m_rows.empty(); }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void togglePin(int row);
    Q_INVOKABLE void remove(int row);
    Q_INVOKABLE void reveal(int row);
    Q_INVOKABLE void copyPath(int row);
    //! Asks the user for files and adds each chosen one on its own, in the order chosen.
    Q_INVOKABLE void addFiles();
    //! Asks the user for a folder and adds it, so a folder reaches the shelf without a drag.
    Q_INVOKABLE void addFolder();
    /*!
     * \brief Adds the dropped \a urls' files and folders one by one, in order; answers how many
     * were added. Only local files (no host) count, as the shelf takes no others.
     */
    Q_INVOKABLE int addDropped(const QList<QUrl> &urls);

Q_SIGNALS:
    void servicesChanged();
    void isEmptyChanged();

private:
    struct Row {
        ShelfItem item;
        QString thumbnailSource;
    };

    void rebuild();
    [[nodiscard]] const ShelfItem *itemAt(int row) const;
    void choose(ShelfViewServices::Choice choice);
    int addEach(const QList<QUrl> &urls);

    QPointer<ShelfViewServices> m_services;
    std::vector<Row> m_rows;
};
