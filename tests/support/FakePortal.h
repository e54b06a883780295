// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusVirtualObject>
#include <QList>
#include <QString>
#include <QStringList>

/*!
 * \brief A desktop portal on the test session's bus, recording what it is asked to mail and to
 * open: the Email and OpenURI interfaces of org.freedesktop.portal.Desktop.
 *
 * It answers on a bus connection of its own, so requests travel over the bus as they do to a
 * real portal, descriptors included; each descriptor is recorded as the path it names.
 */
class FakePortal final : public QDBusVirtualObject
{
    Q_OBJECT

public:
    struct Email {
        QString parentWindow;
        //! The files the attached descriptors name, in order.
        QStringList attachments;
    };
    struct OpenedFile {
        QString parentWindow;
        QString path;
        bool ask = false;
    };

    explicit FakePortal(QObject *parent = nullptr);
    ~FakePortal() override;

    /*!
     * \brief Takes the portal's name; false without a session bus, or when a portal already runs
     * there (a test then skips).
     */
    [[nodiscard]] bool start();
    void stop();

    QList<Email> emails;
    QList<OpenedFile> openedFiles;
    //! Whether ComposeEmail answers with an error, as a portal without a mail backend does.
    bool refusesEmail = false;

    [[nodiscard]] QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    QString m_connectionName;
};
