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
 * arrive as `urlsReceived`, in the order given (an empty list: the application was started
 * again without links); what they may do is decided by whoever handles them (they come from
 * any program of the user's).
 *
 * The primary instance also holds a lock on its running mark, a file in the user's runtime
 * folder (runningMarkPath()), for as long as it lives. The "tavikly" launcher starts the
 * application straight away when nobody holds it, without the bus. Main thread only.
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

    /*!
     * \brief Called over the bus by later processes; \a urls are the links as text.
     *
     * The links are delivered on a later turn of the event loop, so the caller gets its answer
     * at once even when handling them waits for the user.
     */
    void receive(const QStringList &urls);

    //! The running mark of the instance named \a name; empty without a runtime folder.
    [[nodiscard]] static QString runningMarkPath(const QString &name = QLatin1String(serviceName));

    //! A link as this application reads it from text, from the bus or from its own arguments.
    [[nodiscard]] static QUrl linkFromText(const QString &text);

Q_SIGNALS:
    void urlsReceived(const QList<QUrl> &urls);

private:
    QDBusConnection m_bus;
    QString m_name;
    bool m_registered = false;
    //! The running mark's descriptor while this instance is primary and holds it.
    int m_mark = -1;
};
