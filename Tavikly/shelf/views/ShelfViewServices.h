// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ShelfManaging.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>


/*!
 * \brief What the shelf page reads and calls, handed to it as one object: the shelf, and the
 * dialog that asks the user for files.
 *
 * The shelf package makes one; the page takes it as its `services` property. Main thread only.
 */
class ShelfViewServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the shelf package")

public:
    using FilesChosen = std::function<void(const QList<QUrl> &)>;
    //! Asks the user for existing files; calls back with those chosen, in order, unless cancelled.
    using FileChooser = std::function<void(FilesChosen)>;

    //! With no \a chooseFiles, a file dialog asks.
    explicit ShelfViewServices(ShelfManaging &shelf, FileChooser chooseFiles = {}, QObject *parent = nullptr);

    //! The shelf; null once it has gone.
    [[nodiscard]] ShelfManaging *shelf() const { return m_shelf; }
    void chooseFiles(FilesChosen chosen) const;

private:
    QPointer<ShelfManaging> m_shelf;
    FileChooser m_chooseFiles;
};
