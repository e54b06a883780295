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
 * \brief What the shelf's views read and call, handed to them as one object: the shelf, the
 * dialog that asks the user for files, the number of items and the way to the shelf's page.
 *
 * The shelf package makes one; the page and the settings section take it as their `services`
 * property. Main thread only.
 */
class ShelfViewServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the shelf package")
    //! How many items the shelf holds; 0 once it has gone.
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemCountChanged)

public:
    using Action = std::function<void()>;
    using FilesChosen = std::function<void(const QList<QUrl> &)>;
    //! What the user is asked for: existing files, or one folder.
    enum class Choice { files, folder };
    //! Asks the user for \a Choice; calls back with what was chosen, in order, unless cancelled.
    using FileChooser = std::function<void(Choice, FilesChosen)>;

    //! With no \a choose, a file dialog asks.
    explicit ShelfViewServices(ShelfManaging &shelf, FileChooser choose = {}, QObject *parent = nullptr);

    //! The shelf; null once it has gone.
    [[nodiscard]] ShelfManaging *shelf() const { return m_shelf; }
    void choose(Choice choice, FilesChosen chosen) const;

    [[nodiscard]] int itemCount() const;
    //! What "Open Shelf" does: the package installs selecting the shelf's section.
    void setOpenShelf(Action openShelf) { m_openShelf = std::move(openShelf); }
    //! Runs the installed action; nothing without one.
    Q_INVOKABLE void openShelf() const;

Q_SIGNALS:
    void itemCountChanged();

private:
    QPointer<ShelfManaging> m_shelf;
    FileChooser m_choose;
    Action m_openShelf;
};
