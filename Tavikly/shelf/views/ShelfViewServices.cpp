// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShelfViewServices.h"

#include "ShelfManaging.h"

#include <QFileDialog>

ShelfViewServices::ShelfViewServices(ShelfManaging &shelf, FileChooser chooseFiles, QObject *parent)
    : QObject(parent)
    , m_shelf(&shelf)
    , m_chooseFiles(std::move(chooseFiles))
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

void ShelfViewServices::chooseFiles(FilesChosen chosen) const
{
    if (m_chooseFiles) {
        m_chooseFiles(std::move(chosen));
        return;
    }
    // Not modal to the application: the tray and the switcher keep working while it is open.
    auto *dialog = new QFileDialog(nullptr, QStringLiteral("Add File"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    QObject::connect(dialog, &QFileDialog::urlsSelected, dialog, [chosen = std::move(chosen)](const QList<QUrl> &urls) { chosen(urls); });
    dialog->open();
}
