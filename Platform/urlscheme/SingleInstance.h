// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QUrl>

/*!
 * \brief One running application per user session, and links handed to it.
 *
 * The first process owns the session-bus name "com.zelmor.Tavik" and answers `OpenURLs` on
 * the object "/com/zelmor/Tavik"; a later process hands its links to it and exits. Links
 * arrive as `urlsReceived`, in the order given; what they may do is decided by whoever
 * handles them (they come from any program of the user's). Main thread only.
 */
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "com.zelmor.Tavik";
    static constexpr const char *objectPath = "/com/zelmor/Tavik";
    static constexpr const char *interfaceName = "com.zelmor.Tavik";

    enum class Role {
        primary, //!< this process owns the name and receives links
        forwarded, //!< another process owns it and took this process's links
        unavailable, //!< no session bus, or the owner did not answer
    };

    explicit SingleInstance(QDBusConnection bus = QDBusConnection::sessionBus(), const QString &name = QLatin1String(serviceName),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    /*!
     * \brief Becomes the primary instance, or hands \a urls to the one that is.
     *
     * \a error is set to a one-line reason when the result is Role::unavailable.
     */
    Role claim(const QList<QUrl> &urls, QString *error = nullptr);

    //! Called over the bus by later processes; \a urls are the links as text.
    void receive(const QStringList &urls);

Q_SIGNALS:
    void urlsReceived(const QList<QUrl> &urls);

private:
    QDBusConnection m_bus;
    QString m_name;
    bool m_registered = false;
};
