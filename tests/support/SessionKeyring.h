// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The session's real keyring (gnome-keyring, started by scripts/test-session) as tests drive it:
// the clipboard key's item, the login keyring's lock, and its prompt on the display.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

#include <signal.h>
#include <unistd.h>

namespace SessionKeyring
{
inline const QString service = QStringLiteral("com.zelmor.Tavik.clipboard");
inline const QString account = QStringLiteral("ozsxuef-jzb-y8");
// The login keyring's password, as scripts/test-session made it.
inline const QByteArray sessionKeyringPassword = QByteArrayLiteral("tavikly-test");

//! A secret as the Secret Service's D-Bus interface carries it: (session, parameters, value, content type).
struct WireSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

} // namespace SessionKeyring

Q_DECLARE_METATYPE(SessionKeyring::WireSecret)

namespace SessionKeyring
{
inline QDBusArgument &operator<<(QDBusArgument &argument, const WireSecret &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument &operator>>(const QDBusArgument &argument, WireSecret &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

/*!
 * Runs secret-tool with \a arguments, \a input on its standard input (what `store` stores), and
 * gives what it printed in \a output. Empty when it succeeded, else what went wrong: `lookup`
 * fails without a word when there is no item.
 */
inline QString secretTool(const QStringList &arguments, QByteArray *output = nullptr, const QByteArray &input = {})
{
    QProcess process;
    process.start(QStringLiteral("secret-tool"), arguments);
    if (!process.waitForStarted(10000))
        return QStringLiteral("secret-tool did not start");
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(10000))
        return QStringLiteral("secret-tool did not finish");
    if (output)
        *output = process.readAllStandardOutput();
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return {};
    const QString error = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return error.isEmpty() ? QStringLiteral("secret-tool failed (exit status %1)").arg(process.exitCode()) : error;
}

//! The stored key as `secret-tool lookup` prints it: the raw bytes; empty when there is none.
inline QByteArray storedKey()
{
    QByteArray key;
    secretTool({QStringLiteral("lookup"), QStringLiteral("service"), service, QStringLiteral("account"), account}, &key);
    return key;
}

inline void deleteKeyItem()
{
    secretTool({QStringLiteral("clear"), QStringLiteral("service"), service, QStringLiteral("account"), account});
}

inline QDBusInterface secretService()
{
    return QDBusInterface(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                          QStringLiteral("org.freedesktop.Secret.Service"), QDBusConnection::sessionBus());
}

inline QDBusObjectPath defaultCollection()
{
    QDBusReply<QDBusObjectPath> reply = secretService().call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
    return reply.value();
}

//! Items with \a itemService and \a itemAccount among their attributes, locked or not; the search unlocks nothing.
inline int itemCount(const QString &itemService, const QString &itemAccount)
{
    const QMap<QString, QString> attributes{{QStringLiteral("service"), itemService}, {QStringLiteral("account"), itemAccount}};
    const QDBusMessage reply = secretService().call(QStringLiteral("SearchItems"), QVariant::fromValue(attributes));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
        qWarning() << "Searching the keyring failed:" << reply.errorName() << reply.errorMessage();
        return -1;
    }
    return int(qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0)).size()
               + qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1)).size());
}

//! Items with the key's attributes.
inline int keyItemCount()
{
    return itemCount(service, account);
}

inline bool promptIsUp()
{
    // xdotool walks the whole window tree and gives up, printing nothing, on the X error it gets
    // when a window goes during the walk; under a busy session that happens often enough to read
    // a prompt that is up as gone. Such a search is run again.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QProcess search;
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"), QStringLiteral("gcr-prompter")});
        search.waitForFinished(10000);
        const QByteArray found = search.readAllStandardOutput().trimmed();
        if (!found.isEmpty())
            return true;
        if (!search.readAllStandardError().contains("X Error"))
            return false;
    }
    qWarning() << "xdotool could not search the window tree 20 times in a row";
    return false;
}

//! What the session holds of the keyring, for a prompt that never came (or never went).
inline QByteArray keyringProcessesAndPrompterWindows()
{
    const QString script = QStringLiteral(
        "ps -eo pid,etimes,stat,args | grep -E '^ *[0-9]+ +[0-9]+ +[A-Za-z]+ +[^ ]*(keyring-daemon|gcr-prompter)'; "
        "for w in $(xdotool search --class gcr-prompter); do xwininfo -id $w | grep -E 'Window id|Map State'; done");
    QProcess state;
    state.start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
    state.waitForFinished(10000);
    return state.readAllStandardOutput();
}

/*!
 * Polls until the prompt is \a up or not, for at most 10 s. The first reading that matches
 * settles it: the prompter maps more than one window as it starts, so two readings in a row can
 * differ, which a retrying check that reads the condition again after its loop would take for
 * a failure.
 */
inline bool waitForPrompt(bool up)
{
    QDeadlineTimer deadline(10000);
    while (promptIsUp() != up) {
        if (deadline.hasExpired()) {
            qWarning().noquote() << "The unlock prompt is" << (up ? "not up" : "still up")
                                 << "after 10 s. Keyring processes and prompter windows:\n" << keyringProcessesAndPrompterWindows();
            return false;
        }
        QTest::qWait(100);
    }
    return true;
}

inline bool isLocked(const QDBusObjectPath &collection)
{
    QDBusInterface properties(QStringLiteral("org.freedesktop.secrets"), collection.path(),
                              QStringLiteral("org.freedesktop.DBus.Properties"), QDBusConnection::sessionBus());
    const QDBusReply<QDBusVariant> reply = properties.call(QStringLiteral("Get"),
                                                           QStringLiteral("org.freedesktop.Secret.Collection"),
                                                           QStringLiteral("Locked"));
    return reply.isValid() && reply.value().variant().toBool();
}

inline bool lock(const QDBusObjectPath &collection)
{
    const QDBusMessage reply =
        secretService().call(QStringLiteral("Lock"), QVariant::fromValue(QList<QDBusObjectPath>{collection}));
    return reply.type() == QDBusMessage::ReplyMessage && isLocked(collection);
}

//! Unlocks with the password, as gnome-keyring's own tools do, so no prompt is involved.
inline bool unlock(const QDBusObjectPath &collection)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusMessage opened = secretService().call(QStringLiteral("OpenSession"), QStringLiteral("plain"),
                                                     QVariant::fromValue(QDBusVariant(QString())));
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() != 2)
        return false;
    const WireSecret password{qdbus_cast<QDBusObjectPath>(opened.arguments().at(1)), {}, sessionKeyringPassword,
                              QStringLiteral("text/plain")};
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
        QStringLiteral("UnlockWithMasterPassword"));
    call << QVariant::fromValue(collection) << QVariant::fromValue(password);
    const QDBusMessage reply = bus.call(call);
    return reply.type() == QDBusMessage::ReplyMessage && !isLocked(collection);
}

/*!
 * Answers the keyring's unlock prompt up on the display as a user would: types the login
 * keyring's password and presses Return. False when no prompt took it.
 */
inline bool answerPromptWithPassword()
{
    QProcess answer;
    answer.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"),
                  // The prompt's window may map a while after the keyring says it asks; the prompter
                  // grabs the keyboard, so the typing reaches it even where activating it fails.
                  QStringLiteral("i=0; while [ $i -lt 75 ]; do "
                                 "w=$(xdotool search --onlyvisible --class gcr-prompter 2>/dev/null | head -n1); "
                                 "[ -n \"$w\" ] && break; i=$((i+1)); sleep 0.2; done; "
                                 "[ -n \"$w\" ] || exit 1; xdotool windowactivate --sync \"$w\" 2>/dev/null; "
                                 "xdotool type --delay 20 '%1' && xdotool key Return")
                      .arg(QString::fromLatin1(sessionKeyringPassword))});
    return answer.waitForFinished(20000) && answer.exitStatus() == QProcess::NormalExit && answer.exitCode() == 0;
}

/*!
 * Dismisses the keyring's unlock prompt as a user would, with Escape, for as long as it runs:
 * the prompt comes up while this process waits inside the keyring call.
 */
class PromptDismisser
{
public:
    PromptDismisser()
    {
        // A group of its own, so that ending it also ends an xdotool it has started.
        m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
        m_process.start(QStringLiteral("sh"),
                        {QStringLiteral("-c"),
                         QStringLiteral("while :; do "
                                        "w=$(xdotool search --onlyvisible --class gcr-prompter 2>/dev/null | head -n1); "
                                        "[ -n \"$w\" ] && xdotool windowactivate --sync \"$w\" key Escape 2>/dev/null; "
                                        "sleep 0.2; done")});
        m_process.waitForStarted();
    }
    ~PromptDismisser()
    {
        // Killing the shell alone would leave an xdotool it started running, which could then
        // press Escape on the next prompt, one a test waits to see.
        if (m_process.processId() > 0)
            ::kill(-pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

//! Registers the D-Bus types these helpers send; once per process, before the first call.
inline void registerTypes()
{
    qDBusRegisterMetaType<WireSecret>();
    qDBusRegisterMetaType<QMap<QString, QString>>();
}
} // namespace SessionKeyring

