// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <functional>

/*!
 * \brief Opens one of the application's window scenes by its id ("main"), as views ask.
 *
 * The application's scenes make the one action; views receive it as their `openWindow`
 * property (the QML type OpenWindowAction, registered by the main window's views) and hand it
 * on to the main-window presentation. Opening a window that is open already only shows it.
 * Main thread only.
 */
class OpenWindowAction : public QObject
{
    Q_OBJECT

public:
    using Opener = std::function<void(const QString &id)>;

    explicit OpenWindowAction(Opener opener, QObject *parent = nullptr);

    //! Opens the scene \a id; an unknown id opens nothing.
    Q_INVOKABLE void open(const QString &id) const;
    //! The action that opens \a id, for the presenters; it does nothing once this object is gone.
    [[nodiscard]] std::function<void()> action(const QString &id) const;

private:
    Opener m_opener;
};
