// SPDX-License-Identifier: GPL-3.0-or-later
#include "PortalSharingServices.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QWindow>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

// Hands files to other programs over the session bus: mail and Open With go to the desktop portal,
// showing items goes to the file manager. shareTargets() decides what to offer, and share() passes
// the request on to composeEmail() or openFile(), which test the files again while opening them.
// Each bus call is asynchronous: a watcher owned by the service object brings the reply to a
// lambda, which disposes of the watcher. Mail alone has a second way, xdg-email, taken when the
// portal is absent or answers with an error.
Q_LOGGING_CATEGORY(lcSharing, "tavikly.platform.sharing", QtInfoMsg)

namespace
{
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString emailInterface = QStringLiteral("org.freedesktop.portal.Email");
const QString openURIInterface = QStringLiteral("org.freedesktop.portal.OpenURI");
const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString fileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");
// The portal answers with a request handle at once; what the user chooses comes later and is
// not followed. A portal the bus has to start first gets this long.
constexpr int portalTimeoutMs = 5000;

//! The absolute path of a local file URL without a host; empty for anything else.
QString localPath(const QUrl &url)
{
    if (!url.isLocalFile() || !url.host().isEmpty())
        return {};
    const QString path = url.toLocalFile();
    // A relative path would depend on the working directory, and a null character would cut the
    // path short in the C calls: "/tmp/a", null, "b" would name /tmp/a.
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar::Null))
        return {};
    return path;
}

bool isRegularFile(const QUrl &url)
{
    const QString path = localPath(url);
    struct stat status {};
    // stat() follows links, so a link to a regular file passes and a dangling one fails. The
    // answer only holds for this moment, which is why openForPortal() tests again.
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

bool allRegularFiles(const QList<QUrl> &urls)
{
    // all_of() is true for an empty list, so without the first test targets would be offered for
    // no files.
    return !urls.isEmpty() && std::all_of(urls.cbegin(), urls.cend(), isRegularFile);
}

//! A descriptor of the regular file at \a url for the portal; none when there is no such file.
std::optional<QDBusUnixFileDescriptor> openForPortal(const QUrl &url)
{
    const QString path = localPath(url);
    if (path.isEmpty())
        return std::nullopt;
    // O_PATH opens nothing for reading, so a FIFO in the file's place cannot hold the call.
    const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    std::optional<QDBusUnixFileDescriptor> descriptor;
    // Asks the open descriptor, not the path, so the file tested is the one handed over even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        descriptor = QDBusUnixFileDescriptor(fd); // which keeps a duplicate
    ::close(fd);
    // Duplicating can fail, for instance when the process has no descriptors left; that counts as
    // no file.
    if (descriptor && !descriptor->isValid())
        return std::nullopt;
    return descriptor;
}

bool portalIsPresent()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(portalService);
    if (owned.isValid() && owned.value())
        return true;
    // A portal that is not running may still be startable, and the first call to it then starts
    // it.
    const QDBusReply<QStringList> startable = bus.interface()->activatableServiceNames();
    return startable.isValid() && startable.value().contains(portalService);
}

QString xdgEmailProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

//! How the portal names the window its dialog belongs to.
QString parentWindowIdentifier(QWindow *window)
{
    // A window without a platform handle is passed over, as winId() would create one. Only on xcb
    // is that number an X11 window id.
    if (!window || !window->handle() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    // Hexadecimal without a prefix: window 41943047 gives "x11:2800007".
    return QStringLiteral("x11:") + QString::number(window->winId(), 16);
}
} // namespace

// Has to run before composeEmail() builds a message, as Qt D-Bus cannot marshal a list type that
// was not registered.
PortalSharingServices::PortalSharingServices(QObject *parent)
    : SharingServices(parent)
{
    // Attachments travel as an array of descriptors inside the options' variants.
    qDBusRegisterMetaType<QList<QDBusUnixFileDescriptor>>();
}

QList<ShareTarget> PortalSharingServices::shareTargets(const QList<QUrl> &urls) const
{
    QList<ShareTarget> targets;
    if (!allRegularFiles(urls))
        return targets;
    const bool portal = portalIsPresent();
    // Mail needs either way, Open With needs the portal: two files with a portal give mail only,
    // and so does one file with just xdg-email.
    if (portal || !xdgEmailProgram().isEmpty())
        targets.append(ShareTarget::email);
    if (portal && urls.size() == 1)
        targets.append(ShareTarget::openWith);
    return targets;
}

void PortalSharingServices::share(ShareTarget target, const QList<QUrl> &urls, QWindow *parent)
{
    const QString parentWindow = parentWindowIdentifier(parent);
    switch (target) {
    case ShareTarget::email:
        // Looked up afresh, since the portal may have come or gone since the targets were offered.
        if (portalIsPresent())
            composeEmail(urls, parentWindow);
        else if (!composeEmailWithXdgEmail(urls))
            qCWarning(lcSharing) << "Cannot compose a mail: no portal and no xdg-email";
        return;
    case ShareTarget::openWith:
        if (urls.size() == 1)
            openFile(urls.constFirst(), parentWindow);
        else
            qCWarning(lcSharing) << "Open With takes one file;" << urls.size() << "given";
        return;
    }
}

void PortalSharingServices::composeEmail(const QList<QUrl> &urls, const QString &parentWindow)
{
    // The elements own their descriptors, so those already gathered are closed when a later file
    // makes the method return early. One unusable file stops the whole mail.
    QList<QDBusUnixFileDescriptor> attachments;
    for (const QUrl &url : urls) {
        const std::optional<QDBusUnixFileDescriptor> descriptor = openForPortal(url);
        if (!descriptor) {
            qCWarning(lcSharing) << "Not a regular file, so no mail was composed:" << url.toDisplayString();
            return;
        }
        attachments.append(*descriptor);
    }
    QDBusMessage message = QDBusMessage::createMethodCall(portalService, portalPath, emailInterface, QStringLiteral("ComposeEmail"));
    message << parentWindow << QVariantMap{{QStringLiteral("attachment_fds"), QVariant::fromValue(attachments)}};
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message, portalTimeoutMs), this);
    // The list is captured by value because the reply arrives after this method has returned. With
    // this object as context, the lambda no longer runs once the object is gone.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [urls](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        if (!call->isError())
            return;
        // A timeout lands here too, not only a refusal.
        qCInfo(lcSharing) << "The portal composes no mail:" << call->error().message();
        if (!composeEmailWithXdgEmail(urls))
            qCWarning(lcSharing) << "Cannot compose a mail: the portal refused and there is no xdg-email";
    });
}

void PortalSharingServices::openFile(const QUrl &url, const QString &parentWindow)
{
    const std::optional<QDBusUnixFileDescriptor> descriptor = openForPortal(url);
    if (!descriptor) {
        qCWarning(lcSharing) << "Not a regular file, so it was not opened:" << url.toDisplayString();
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(portalService, portalPath, openURIInterface, QStringLiteral("OpenFile"));
    // Order and types form the call's signature: a string, a descriptor, then the options map.
    message << parentWindow << QVariant::fromValue(*descriptor) << QVariantMap{{QStringLiteral("ask"), true}};
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message, portalTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        if (call->isError())
            qCWarning(lcSharing) << "The portal opened nothing:" << call->error().message();
    });
}

// Passes paths instead of descriptors, so xdg-email opens the files itself. One URL without a
// local path gives false before anything starts; true means only that the program was started.
bool PortalSharingServices::composeEmailWithXdgEmail(const QList<QUrl> &urls)
{
    const QString program = xdgEmailProgram();
    if (program.isEmpty())
        return false;
    QStringList arguments;
    for (const QUrl &url : urls) {
        // Absolute paths only, so none can be taken for an option.
        const QString path = localPath(url);
        if (path.isEmpty())
            return false;
        // Files /tmp/a and /tmp/b become --attach /tmp/a --attach /tmp/b.
        arguments << QStringLiteral("--attach") << path;
    }
    if (!QProcess::startDetached(program, arguments)) {
        qCWarning(lcSharing) << "Cannot start" << program;
        return false;
    }
    return true;
}

void PortalSharingServices::showInFileManager(const QList<QUrl> &urls, ShowDone done)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QStringList uris;
    // The encoded form keeps each entry a valid URI: a file "a b" is sent as "a%20b". Whether the
    // files exist is not tested here.
    for (const QUrl &url : urls)
        uris.append(QString::fromUtf8(url.toEncoded()));
    if (!bus.isConnected() || uris.isEmpty()) {
        // Here the callback runs before the method returns, so callers must be ready for that.
        if (done)
            done(false);
        return;
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(fileManagerService, fileManagerPath, fileManagerService, QStringLiteral("ShowItems"));
    message << uris << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, fileManagerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [done](QDBusPendingCallWatcher *call) {
        // Deletion waits for the event loop, so the call can still be queried below.
        call->deleteLater();
        if (call->isError())
            qCInfo(lcSharing) << "No file manager showed the items:" << call->error().message();
        if (done)
            done(!call->isError());
    });
}

void PortalSharingServices::sendNearby(const QList<QUrl> &, std::shared_ptr<NearbyTransferDelegate> delegate)
{
    // Reports before returning, so the delegate need not be kept.
    if (delegate)
        delegate->didFailToShareItems(QStringLiteral("Sending to nearby devices is not available on this desktop"));
}

#include "moc_PortalSharingServices.cpp"
