// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopbackFeedServer.h"

#include <QSslConfiguration>
#include <QSslSocket>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace
{
// Answers HTTPS requests on the loopback address with a preset status and body. The constructor
// makes a key and certificate with OpenSSL, passes them to Qt as PEM text and starts listening;
// each connection then goes to serve(), which waits for the full request header, records the path,
// replies and closes. The status and body are read when the reply is written, so they can change
// between requests. The smart pointers built on this deleter free the OpenSSL objects on every
// return path.
template<typename T, void (*Free)(T *)>
struct Deleter {
    void operator()(T *p) const { Free(p); }
};
using PKeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// The pointer refers to memory inside the BIO, so the bytes are copied out before the BIO is
// freed.
QByteArray drain(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(size));
}

// The certificate is passed as both issuer and subject because it signs itself. The "hash" value
// is computed from its public key, so the key must be set first. X509_add_ext stores a copy, which
// is why the extension is freed here.
bool addExtension(X509 *certificate, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// A self-signed certificate for the loopback host, made afresh for each server.
std::pair<QByteArray, QByteArray> makeCertificateAndKey()
{
    PKeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    X509Ptr certificate(X509_new());
    if (!key || !certificate)
        return {};
    X509 *x = certificate.get();
    // Versions count from zero, so 2 means version 3, the one that allows extensions.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    // Starting an hour in the past tolerates small clock differences.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
    X509_set_pubkey(x, key.get());
    X509_NAME *name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(x, name);
    if (!addExtension(x, NID_basic_constraints, "critical,CA:TRUE") || !addExtension(x, NID_subject_key_identifier, "hash")
        || !addExtension(x, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"))
        return {};
    // Signing comes last because the signature covers all the fields set above.
    if (X509_sign(x, key.get(), EVP_sha256()) == 0)
        return {};

    BioPtr certificatePem(BIO_new(BIO_s_mem()));
    BioPtr keyPem(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(certificatePem.get(), x);
    // Without a cipher the key is written unencrypted, so QSslKey needs no passphrase.
    PEM_write_bio_PrivateKey(keyPem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    return {drain(certificatePem.get()), drain(keyPem.get())};
}
} // namespace

LoopbackFeedServer::LoopbackFeedServer(QObject *parent)
    : QObject(parent)
{
    const auto [certificatePem, keyPem] = makeCertificateAndKey();
    m_certificate = QSslCertificate(certificatePem, QSsl::Pem);
    m_key = QSslKey(keyPem, QSsl::Ec, QSsl::Pem);

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(m_certificate);
    tls.setPrivateKey(m_key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(tls);
    // One signal may stand for several waiting connections, so the loop empties the queue.
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            serve(static_cast<QSslSocket *>(socket));
    });
    // With no port given the system picks a free one, which url() then reports.
    m_server.listen(QHostAddress::LocalHost);
}

QUrl LoopbackFeedServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void LoopbackFeedServer::serve(QSslSocket *socket)
{
    // Each connection has its own buffer, shared by both handlers and deleted on disconnect.
    auto *request = new QByteArray;
    connect(socket, &QTcpSocket::disconnected, socket, [socket, request] {
        delete request;
        socket->deleteLater();
    });
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
        request->append(socket->readAll());
        // A header can arrive in pieces; nothing is answered before its closing blank line.
        if (!request->contains("\r\n\r\n"))
            return;
        // "GET /feed HTTP/1.1" splits into three parts and part 1 is "/feed"; value() gives an
        // empty path if the part is absent.
        const QList<QByteArray> requestLine = request->left(request->indexOf("\r\n")).split(' ');
        requestedPaths.append(requestLine.value(1));
        request->clear();
        const QByteArray reason = status == 200 ? "OK" : "Error";
        socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n"
                      "Content-Type: application/json\r\n"
                      "Content-Length: " + QByteArray::number(body.size()) + "\r\n"
                      "Connection: close\r\n\r\n" + body);
        // Closes only after the pending reply has been written.
        socket->disconnectFromHost();
    });
}

#include "moc_LoopbackFeedServer.cpp"
