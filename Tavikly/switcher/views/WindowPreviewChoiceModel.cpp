// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowPreviewChoiceModel.h"

#include "values/RawEnum.h"

#include <algorithm>

// Serves a fixed list of preview choices as a flat, read-only model. The row count, the data
// lookup and the membership test all read one static list, so they cannot disagree.
WindowPreviewChoiceModel::WindowPreviewChoiceModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

const QList<WindowPreviewChoiceModel::Choice> &WindowPreviewChoiceModel::choices()
{
    // Built on the first call and shared by all instances, so the returned reference stays valid.
    static const QList<Choice> list{{QStringLiteral("App icons"), WindowPreviewKind::icon},
                                    {QStringLiteral("Still thumbnails"), WindowPreviewKind::stillThumbnail}};
    return list;
}

bool WindowPreviewChoiceModel::offers(WindowPreviewKind kind)
{
    return std::any_of(choices().cbegin(), choices().cend(), [kind](const Choice &choice) { return choice.kind == kind; });
}

int WindowPreviewChoiceModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(choices().size());
}

QVariant WindowPreviewChoiceModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid, out-of-range and nested indexes, which keeps the lookup below within
    // bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Choice &choice = choices().at(index.row());
    switch (role) {
    case TitleRole:
        return choice.title;
    case ValueRole:
        return rawValue(choice.kind);
    default:
        return {};
    }
}

QHash<int, QByteArray> WindowPreviewChoiceModel::roleNames() const
{
    return {{TitleRole, "title"}, {ValueRole, "value"}};
}
