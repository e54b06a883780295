// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowPreviewKind.h"

#include <QAbstractListModel>
#include <QList>

/*!
 * \brief The kinds the switcher's preview picker offers, in order: "App icons" (icon) and
 * "Still thumbnails" (stillThumbnail). Roles: title, value (the kind's raw value). It never changes.
 */
class WindowPreviewChoiceModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        ValueRole,
    };

    struct Choice {
        QString title;
        WindowPreviewKind kind;
    };

    explicit WindowPreviewChoiceModel(QObject *parent = nullptr);

    [[nodiscard]] static const QList<Choice> &choices();
    //! Whether the picker offers \a kind.
    [[nodiscard]] static bool offers(WindowPreviewKind kind);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
};
