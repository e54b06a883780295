// SPDX-License-Identifier: GPL-3.0-or-later
#include "SecretServiceCalls_p.h"

#include "crypto/CryptoError.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QVariantMap>

namespace SecretService
{
namespace
{
//! A secret as it crosses the bus: (session, parameters: the IV, value: the ciphertext, content type).
struct WireSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

QDBusArgument &operator<<(QDBusArgument &argument, const WireSecret &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, WireSecret &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}
} // namespace
} // namespace SecretService

Q_DECLARE_METATYPE(SecretService::WireSecret)

namespace SecretService
{
namespace
{
const QString lockedItemText = QStringLiteral("The keyring that holds the item is locked.");
const QString lockedDefaultText = QStringLiteral("The default keyring is locked.");
const QString noDefaultText = QStringLiteral("There is no default keyring yet.");
const QString defaultCollection = QStringLiteral("/org/freedesktop/secrets/aliases/default");
const QString collectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString noReplyError = QStringLiteral("org.freedesktop.DBus.Error.NoReply");

SecretStore::Lookup lockedLookup(const QString &message)
{
    return {SecretStore::Lookup::Status::locked, {}, message};
}

//! A D-Bus error's own text; its name when it has none.
QString errorText(const QDBusMessage &reply)
{
    if (!reply.errorMessage().isEmpty())
        return reply.errorMessage();
    if (!reply.errorName().isEmpty())
        return reply.errorName();
    return QStringLiteral("The Secret Service could not be reached.");
}

//! GetSecrets' answer, by item: the signature was checked, so reading cannot go astray.
QMap<QString, WireSecret> secretsIn(const QDBusArgument &map)
{
    QMap<QString, WireSecret> secrets;
    map.beginMap();
    while (!map.atEnd()) {
        QDBusObjectPath item;
        WireSecret secret;
        map.beginMapEntry();
        map >> item >> secret;
        map.endMapEntry();
        secrets.insert(item.path(), secret);
    }
    map.endMap();
    return secrets;
}

std::optional<QDBusMessage> started(Conversation &conversation)
{
    try {
        return conversation.start();
    } catch (const CryptoError &error) {
        conversation.fail({}, error.description());
        return std::nullopt;
    }
}

/*!
 * The call after \a reply, which came \a waited ms into a wait of at most \a given ms; nothing
 * once \a conversation has its answer.
 */
std::optional<QDBusMessage> taken(Conversation &conversation, const QDBusMessage &reply, qint64 waited, qint64 given,
                                  std::chrono::milliseconds timeout)
{
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // QtDBus ends a call it gave up waiting for with NoReply, at times a little early: its
        // timers are coarse. The same error comes at once from a service that quits mid-call.
        if (reply.errorName() == noReplyError && waited >= given - given / 10)
            conversation.fail({}, timeoutMessage(timeout));
        else
            conversation.fail(reply.errorName(), errorText(reply));
        return std::nullopt;
    }
    try {
        return conversation.next(reply);
    } catch (const CryptoError &error) {
        conversation.fail({}, error.description());
        return std::nullopt;
    }
}

/*!
 * A lookup under way through the main loop: a child of the caller's context, so that it goes,
 * unanswered, with it. Each call waits at most for what is left of the time-out, so the answer
 * (or the time-out's error) comes in time without a timer of its own.
 */
class PendingLookup final : public QObject
{
public:
    PendingLookup(std::unique_ptr<LookupConversation> conversation, std::chrono::milliseconds timeout, QObject *context,
                  SecretStore::Found answered)
        : QObject(context)
        , m_conversation(std::move(conversation))
        , m_timeout(timeout)
        , m_deadline(timeout, Qt::PreciseTimer)
        , m_answered(std::move(answered))
    {
    }

    void start() { send(started(*m_conversation)); }

private:
    void send(std::optional<QDBusMessage> call)
    {
        const qint64 given = m_deadline.remainingTime();
        if (call && given <= 0) {
            m_conversation->fail({}, timeoutMessage(m_timeout));
            call.reset();
        }
        if (!call) {
            // Through the loop: never from within findLater(), and never while a watcher's signal is under way.
            QMetaObject::invokeMethod(this, [this] { answer(); }, Qt::QueuedConnection);
            return;
        }
        QElapsedTimer waited;
        waited.start();
        const QDBusPendingCall pending = m_conversation->bus().asyncCall(*call, int(given));
        if (pending.isFinished()) {
            // Not sent at all (no bus): the error is there already, and a watcher would never tell.
            QMetaObject::invokeMethod(
                this, [this, pending, waited, given] { send(taken(*m_conversation, pending.reply(), waited.elapsed(), given, m_timeout)); },
                Qt::QueuedConnection);
            return;
        }
        auto *watcher = new QDBusPendingCallWatcher(pending, this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, waited, given] {
            watcher->deleteLater();
            send(taken(*m_conversation, watcher->reply(), waited.elapsed(), given, m_timeout));
        });
    }

    void answer()
    {
        // The answer may take the context, and this with it.
        deleteLater();
        const SecretStore::Lookup lookup = m_conversation->answer();
        if (m_answered)
            std::exchange(m_answered, {})(lookup);
    }

    std::unique_ptr<LookupConversation> m_conversation;
    std::chrono::milliseconds m_timeout;
    QDeadlineTimer m_deadline;
    SecretStore::Found m_answered;
};
} // namespace

void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<QMap<QString, QString>>();
        qDBusRegisterMetaType<WireSecret>();
        return true;
    }();
    Q_UNUSED(registered);
}

QMap<QString, QString> attributes(const QString &service, const QString &account)
{
    return {{QStringLiteral("service"), service}, {QStringLiteral("account"), account}};
}

QDBusMessage serviceCall(const QString &method, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(name, path, serviceInterface, method);
    call.setArguments(arguments);
    return call;
}

QString timeoutMessage(std::chrono::milliseconds timeout)
{
    return QStringLiteral("The Secret Service did not answer within %1 s.").arg(QString::number(double(timeout.count()) / 1000.0));
}

Conversation::Conversation(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

Conversation::~Conversation()
{
    closeSession();
}

QDBusMessage Conversation::openSession()
{
    m_cipher = std::make_unique<SessionCipher>();
    return serviceCall(QStringLiteral("OpenSession"), {SessionCipher::algorithm, QVariant::fromValue(QDBusVariant(m_cipher->publicKey()))});
}

bool Conversation::takeSession(const QDBusMessage &reply)
{
    if (reply.signature() != QLatin1String("vo")) {
        failUnreadable();
        return false;
    }
    m_session = reply.arguments().at(1).value<QDBusObjectPath>();
    const QVariant servicePublicKey = reply.arguments().at(0).value<QDBusVariant>().variant();
    if (servicePublicKey.metaType() != QMetaType::fromType<QByteArray>() || !m_cipher->agree(servicePublicKey.toByteArray())) {
        fail({}, QStringLiteral("The Secret Service offered a key that cannot be used."));
        return false;
    }
    return true;
}

void Conversation::closeSession()
{
    if (m_session.path().isEmpty() || m_session.path() == noObject)
        return;
    // No answer to wait for: the service closes a caller's sessions when it leaves the bus anyway.
    m_bus.send(QDBusMessage::createMethodCall(name, m_session.path(), QStringLiteral("org.freedesktop.Secret.Session"),
                                              QStringLiteral("Close")));
    m_session = QDBusObjectPath();
}

void Conversation::failUnreadable()
{
    fail({}, QStringLiteral("The Secret Service gave an answer that cannot be read."));
}

LookupConversation::LookupConversation(QDBusConnection bus, const QString &service, const QString &account)
    : Conversation(std::move(bus))
    , m_attributes(attributes(service, account))
{
}

QDBusMessage LookupConversation::start()
{
    // Every matching item, locked ones too, and nothing unlocked; matched by service and account
    // alone, whichever program stored the item.
    m_step = Step::search;
    return serviceCall(QStringLiteral("SearchItems"), {QVariant::fromValue(m_attributes)});
}

std::optional<QDBusMessage> LookupConversation::next(const QDBusMessage &reply)
{
    switch (m_step) {
    case Step::search:
        return searched(reply);
    case Step::alias:
        return aliasRead(reply);
    case Step::locked:
        return lockRead(reply);
    case Step::session:
        if (!takeSession(reply))
            return std::nullopt;
        m_step = Step::secrets;
        return serviceCall(QStringLiteral("GetSecrets"), {QVariant::fromValue(m_unlocked), QVariant::fromValue(session())});
    case Step::secrets:
        secretsRead(reply);
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QDBusMessage> LookupConversation::searched(const QDBusMessage &reply)
{
    if (reply.signature() != QLatin1String("aoao")) {
        failUnreadable();
        return std::nullopt;
    }
    m_unlocked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0));
    const auto locked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1));
    if (!m_unlocked.isEmpty()) {
        m_step = Step::session;
        return openSession();
    }
    if (!locked.isEmpty()) {
        m_answer = lockedLookup(lockedItemText);
        return std::nullopt;
    }
    // No item: a new one goes to the default keyring, and adding to one that is missing or
    // locked would prompt, which only requestAccess() may. So that is "locked" too.
    m_step = Step::alias;
    return serviceCall(QStringLiteral("ReadAlias"), {QStringLiteral("default")});
}

std::optional<QDBusMessage> LookupConversation::aliasRead(const QDBusMessage &reply)
{
    if (reply.signature() != QLatin1String("o")) {
        failUnreadable();
        return std::nullopt;
    }
    const QString collection = reply.arguments().at(0).value<QDBusObjectPath>().path();
    if (collection == noObject) {
        m_answer = lockedLookup(noDefaultText);
        return std::nullopt;
    }
    m_step = Step::locked;
    QDBusMessage get = QDBusMessage::createMethodCall(name, collection, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << collectionInterface << QStringLiteral("Locked");
    return get;
}

std::optional<QDBusMessage> LookupConversation::lockRead(const QDBusMessage &reply)
{
    const QVariant locked = reply.signature() == QLatin1String("v") ? reply.arguments().at(0).value<QDBusVariant>().variant() : QVariant();
    if (locked.metaType() != QMetaType::fromType<bool>()) {
        failUnreadable();
        return std::nullopt;
    }
    m_answer = locked.toBool() ? lockedLookup(lockedDefaultText) : SecretStore::Lookup{SecretStore::Lookup::Status::notFound, {}, {}};
    return std::nullopt;
}

void LookupConversation::secretsRead(const QDBusMessage &reply)
{
    if (reply.signature() != QLatin1String("a{o(oayays)}")) {
        failUnreadable();
        return;
    }
    const QMap<QString, WireSecret> secrets = secretsIn(reply.arguments().at(0).value<QDBusArgument>());
    closeSession();
    for (const QDBusObjectPath &item : std::as_const(m_unlocked)) {
        const auto secret = secrets.constFind(item.path());
        if (secret == secrets.constEnd())
            continue;
        std::optional<QByteArray> plaintext = cipher().open(secret->parameters, secret->value);
        if (!plaintext) {
            fail({}, QStringLiteral("The Secret Service sent a secret that cannot be decrypted."));
            return;
        }
        m_answer = {SecretStore::Lookup::Status::found, std::move(*plaintext), {}};
        return;
    }
    // Locked between the search and the reading.
    m_answer = lockedLookup(lockedItemText);
}

void LookupConversation::fail(const QString &, const QString &message)
{
    m_answer = {SecretStore::Lookup::Status::error, {}, message};
}

AddConversation::AddConversation(QDBusConnection bus, const QString &service, const QString &account, const QString &label,
                                 const QByteArray &secret)
    : Conversation(std::move(bus))
    , m_attributes(attributes(service, account))
    , m_label(label)
    , m_secret(secret)
{
    // The schema's name goes with the item, for other programs; finding it never needs it.
    m_attributes.insert(QStringLiteral("xdg:schema"), QStringLiteral("com.zelmor.Tavik.Secret"));
}

QDBusMessage AddConversation::start()
{
    m_step = Step::session;
    return openSession();
}

std::optional<QDBusMessage> AddConversation::next(const QDBusMessage &reply)
{
    if (m_step == Step::session) {
        if (!takeSession(reply))
            return std::nullopt;
        m_step = Step::create;
        const SessionCipher::Sealed sealed = cipher().seal(m_secret);
        const QVariantMap properties{{QStringLiteral("org.freedesktop.Secret.Item.Label"), m_label},
                                     {QStringLiteral("org.freedesktop.Secret.Item.Attributes"), QVariant::fromValue(m_attributes)}};
        QDBusMessage create = QDBusMessage::createMethodCall(name, defaultCollection, collectionInterface, QStringLiteral("CreateItem"));
        create << properties << QVariant::fromValue(WireSecret{session(), sealed.iv, sealed.value, QStringLiteral("application/octet-stream")})
               << true;
        return create;
    }
    closeSession();
    if (reply.signature() != QLatin1String("oo")) {
        failUnreadable();
        return std::nullopt;
    }
    // A prompt means the keyring must be unlocked first. It is not shown (add() never prompts)
    // and not dismissed either: the service drops it when this process leaves the bus.
    if (reply.arguments().at(1).value<QDBusObjectPath>().path() != noObject)
        m_answer = lockedDefaultText;
    return std::nullopt;
}

void AddConversation::fail(const QString &errorName, const QString &message)
{
    m_answer = message;
    if (m_step != Step::create)
        return;
    // The default keyring locked or missing, as gnome-keyring says it.
    if (errorName == QLatin1String("org.freedesktop.Secret.Error.IsLocked"))
        m_answer = lockedDefaultText;
    else if (errorName == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")
             || errorName == QLatin1String("org.freedesktop.DBus.Error.UnknownObject")
             || errorName == QLatin1String("org.freedesktop.Secret.Error.NoSuchObject"))
        m_answer = noDefaultText;
}

void converse(Conversation &conversation, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout, Qt::PreciseTimer);
    for (std::optional<QDBusMessage> call = started(conversation); call;) {
        const qint64 given = deadline.remainingTime();
        if (given <= 0) {
            conversation.fail({}, timeoutMessage(timeout));
            return;
        }
        QElapsedTimer waited;
        waited.start();
        const QDBusMessage reply = conversation.bus().call(*call, QDBus::Block, int(given));
        call = taken(conversation, reply, waited.elapsed(), given, timeout);
    }
}

void converseLater(std::unique_ptr<LookupConversation> conversation, std::chrono::milliseconds timeout, QObject *context,
                   SecretStore::Found answered)
{
    if (!context)
        return;
    (new PendingLookup(std::move(conversation), timeout, context, std::move(answered)))->start();
}
} // namespace SecretService
