// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShelfViewServices.h"

#include "ShelfManaging.h"

#include <QFileDialog>

ShelfViewServices::ShelfViewServices(ShelfManaging &shelf, FileChooser choose, QObject *parent)
    : QObject(parent)
    , m_shelf(&shelf)
    , m_choose(std::move(choose))
{
    connect(&shelf, &ShelfManaging::itemsChanged, this, &ShelfViewServices::itemCountChanged);
}

int ShelfViewServices::itemCount() const
{
    return m_shelf ? int(m_shelf->items().size()) : 0;
}

void ShelfViewServices::openShelf() const
{
    if (m_openShelf)
        m_openShelf();
}

void ShelfViewServices::choose(Choice choice, FilesChosen chosen) const
{
    if (m_choose) {
        m_choose(choice, std::move(chosen));
        return;
    }
    // Not modal to the application: the tray and the switcher keep working while it is open.
    const bool folder = choice == Choice::folder;
    auto *dialog = new QFileDialog(nullptr, folder ? QStringLiteral("Add Folder") : QStringLiteral("Add File"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(folder ? QFileDialog::Directory : QFileDialog::ExistingFiles);
    // What was chosen is read on acceptance: Qt's own dialog never sends urlsSelected for a
    // local choice, and the desktop's dialogs send one or the other.
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, chosen = std::move(chosen)] { chosen(dialog->selectedUrls()); });
    dialog->open();
}
