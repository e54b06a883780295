// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QStringList>

/*!
 * \brief A file manager on the test session's bus (org.freedesktop.FileManager1), recording the
 * items it is asked to show; it answers on a bus connection of its own.
 */
class FakeFileManager1 final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    using QObject::QObject;
    ~FakeFileManager1() override;

    //! Takes the file manager's name; false without a session bus or when another holds it.
    [[nodiscard]] bool start();
    void stop();

    //! The URIs of every ShowItems request, in order.
    QList<QStringList> shownItems;
    //! While false, requests are taken and never answered, as by a file manager that hangs.
    bool answers = true;

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId);
};
