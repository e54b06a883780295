// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QUrl>

/*!
 * \brief An HTTPS server on 127.0.0.1 that answers every request with one set body.
 *
 * Its certificate is made for the test (self-signed, for 127.0.0.1 and localhost), so only a
 * client that trusts certificate() can talk to it. It records each request's path.
 */
class LoopbackFeedServer : public QObject
{
    Q_OBJECT
public:
    explicit LoopbackFeedServer(QObject *parent = nullptr);

    [[nodiscard]] bool isListening() const { return m_server.isListening(); }
    //! The address of \a path on this server.
    [[nodiscard]] QUrl url(const QString &path = QStringLiteral("/feed.json")) const;
    [[nodiscard]] const QSslCertificate &certificate() const { return m_certificate; }

    QByteArray body;
    int status = 200;
    //! The paths asked for, in order.
    QList<QByteArray> requestedPaths;

private:
    void serve(QSslSocket *socket);

    QSslServer m_server;
    QSslCertificate m_certificate;
    QSslKey m_key;
};
