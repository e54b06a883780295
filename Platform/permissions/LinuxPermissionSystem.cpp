// SPDX-License-Identifier: GPL-3.0-or-later
#include "permissions/LinuxPermissionSystem.h"

#include "defaults/UserDefaults.h"
#include "permissions/X11PermissionProbe.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <memory>
#include <unistd.h>

namespace
{
// The calendar factory's bus name carries an interface version ("…Calendar8").
constexpr QLatin1String calendarFactoryPrefix{"org.gnome.evolution.dataserver.Calendar"};

// The answer has three states: yes, no, or empty when nothing is stored. Without a defaults store
// it is empty too, so the permission then reads as never asked rather than as refused.
std::optional<bool> storedConsent(UserDefaults *defaults, ConsentSubject subject)
{
    return defaults ? defaults->boolean(PermissionConsentKeys::forSubject(subject)) : std::nullopt;
}

// Brings the permission back to the never-asked state, so the next status is "not determined"
// instead of "denied". Without a defaults store there is nothing to forget.
void forgetConsent(UserDefaults *defaults, ConsentSubject subject)
{
    // Removing what is not there would still rewrite the defaults file.
    if (defaults && defaults->contains(PermissionConsentKeys::forSubject(subject)))
        defaults->remove(PermissionConsentKeys::forSubject(subject));
}

// Builds the requester for one subject. What it needs is copied out of the options here, because
// the returned function may run long after the caller's options are gone; the defaults are held as
// a bare pointer and have to outlive it.
std::function<void(PermissionSystemCalls::BoolCompletion)> consentRequester(const LinuxPermissionSystem::Options &options,
                                                                          ConsentSubject subject)
{
    UserDefaults *defaults = options.defaults;
    ConsentPrompt prompt = options.consentPrompt;
    return [defaults, prompt, subject](PermissionSystemCalls::BoolCompletion done) {
        // With no prompt to show, the completion still gets its one answer, a no. That no is not
        // stored, since the user never gave it, and the status stays as it was.
        if (!prompt) {
            done(false);
            return;
        }
        prompt(subject, [defaults, subject, done](bool consented) {
            // Stored before the completion runs, so a completion that reads the status again
            // already sees the new answer.
            if (defaults)
                defaults->setBoolean(PermissionConsentKeys::forSubject(subject), consented);
            done(consented);
        });
    };
}
} // namespace

QLatin1String PermissionConsentKeys::forSubject(ConsentSubject subject)
{
    // Whatever is not the calendar gets the camera's key, so a further subject needs its own case
    // here or it would share the camera's stored answer.
    return subject == ConsentSubject::calendar ? calendar : camera;
}

// Blocks the caller until the bus has answered, which is why calls() keeps the result for a turn
// of the event loop. A factory that is merely activatable counts as well, because the bus starts
// it on first use.
bool LinuxPermissionSystem::calendarSourceReachable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // Both asked at once: each answer is a round trip through the bus's thread and the daemon.
    QDBusPendingReply<QStringList> running = bus.interface()->asyncCall(QStringLiteral("ListNames"));
    QDBusPendingReply<QStringList> activatable = bus.interface()->asyncCall(QStringLiteral("ListActivatableNames"));
    // Matching the prefix accepts any interface version: a name ending in "Calendar8" passes, and
    // so would one ending in "Calendar9".
    const auto isFactory = [](const QString &name) { return name.startsWith(calendarFactoryPrefix); };
    // The running names are looked at first, and a match there returns without waiting for the
    // second reply. A failed reply counts as an empty list, so one failing call does not hide what
    // the other found.
    for (QDBusPendingReply<QStringList> *reply : {&running, &activatable}) {
        reply->waitForFinished();
        const QStringList names = reply->isValid() ? reply->value() : QStringList();
        if (std::any_of(names.cbegin(), names.cend(), isFactory))
            return true;
    }
    return false;
}

// One device that opens decides the result, whatever the others did. Otherwise a refusal outranks
// other failures: if video0 gives EACCES and video1 gives EBUSY, the result is refused; with EBUSY
// alone it is failed.
CameraDeviceAccess LinuxPermissionSystem::cameraDeviceAccess(bool tryOpen, const QString &deviceFolder)
{
    // Filtered by hand: a name filter makes Qt compile a regular expression at every status read.
    QStringList candidates = QDir(deviceFolder).entryList(QDir::System | QDir::Files);
    candidates.removeIf([](const QString &name) { return !name.startsWith(QLatin1String("video")); });
    candidates.sort();
    bool anyDevice = false;
    bool refused = false;
    for (const QString &candidate : std::as_const(candidates)) {
        const QByteArray path = QFile::encodeName(deviceFolder + QLatin1Char('/') + candidate);
        struct ::stat info;
        // stat follows symbolic links, so a link to a character device counts, while a regular
        // file that happens to be called video0 does not.
        if (::stat(path.constData(), &info) != 0 || !S_ISCHR(info.st_mode))
            continue;
        anyDevice = true;
        // Without trying to open, one existing device settles the answer.
        if (!tryOpen)
            break;
        // Opening without streaming proves access; nothing is read from the device.
        const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return CameraDeviceAccess::accessible;
        }
        // errno has to be read before any other call can change it. The loop goes on after a
        // refusal, because a later device may still open.
        if (errno == EACCES || errno == EPERM)
            refused = true;
    }
    if (!anyDevice)
        return CameraDeviceAccess::noDevice;
    // Here "accessible" means no more than that a device exists; no access was tested.
    if (!tryOpen)
        return CameraDeviceAccess::accessible;
    return refused ? CameraDeviceAccess::refused : CameraDeviceAccess::failed;
}

// Reachability comes before consent: with a stored yes but no source the code is 99 (unavailable),
// not 3 (full access). The stored answer is left alone and counts again once a source is back.
int LinuxPermissionSystem::calendarStatus(std::optional<bool> consent, bool sourceReachable)
{
    using namespace PermissionStatusCode;
    if (!sourceReachable)
        return unavailable;
    if (!consent)
        return calendarNotDetermined;
    return *consent ? calendarFullAccess : calendarDenied;
}

// A missing or failing device outranks consent. A refused device reads as denied only once the
// user has answered: with a stored yes it gives 2, with no answer yet it gives 0, so the user can
// still be asked.
int LinuxPermissionSystem::cameraStatus(std::optional<bool> consent, CameraDeviceAccess access)
{
    using namespace PermissionStatusCode;
    if (access == CameraDeviceAccess::noDevice || access == CameraDeviceAccess::failed)
        return unavailable;
    if (!consent)
        return cameraNotDetermined;
    if (!*consent || access == CameraDeviceAccess::refused)
        return cameraDenied;
    return cameraAuthorized;
}

void LinuxPermissionSystem::revealInFileManager(const QString &path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    QDBusConnection::sessionBus().send(call);
}

PermissionSystemCalls LinuxPermissionSystem::calls(const Options &options)
{
    using namespace PermissionStatusCode;
    // The calls below share this one probe and keep it alive, so they also share its connection
    // and the XInput version it remembers.
    auto probe = std::make_shared<X11PermissionProbe>(options.display);
    UserDefaults *defaults = options.defaults;

    PermissionSystemCalls calls;
    calls.displayAvailable = [probe] { return probe->displayAvailable(); };

    // Views read the status several times as they are made: the bus is asked once per turn of
    // the event loop.
    auto reachable = std::make_shared<std::optional<bool>>();
    std::function<bool()> lookForSource = options.calendarSourceReachable ? options.calendarSourceReachable : &calendarSourceReachable;
    // Only the reachability is remembered between reads. The consent is read afresh each time, so
    // an answer given in the same turn shows at once.
    calls.calendarAuthorizationStatus = [defaults, reachable, lookForSource] {
        if (!*reachable) {
            *reachable = lookForSource();
            // The timer fires when control returns to the event loop, and the next read after that
            // asks again. It holds its own reference to the shared value, so it may fire after the
            // calls are gone.
            QTimer::singleShot(0, [reachable] { reachable->reset(); });
        }
        return calendarStatus(storedConsent(defaults, ConsentSubject::calendar), **reachable);
    };
    calls.calendarAccessRequester = consentRequester(options, ConsentSubject::calendar);
    calls.cameraAuthorizationStatus = [defaults] {
        const auto consent = storedConsent(defaults, ConsentSubject::camera);
        // A device is opened only after a stored yes. Before that, or after a no, its presence is
        // all that is looked at.
        return cameraStatus(consent, cameraDeviceAccess(consent.value_or(false)));
    };
    calls.cameraAccessRequester = consentRequester(options, ConsentSubject::camera);
    // Comparing the optional with false is true for a stored no alone; an empty optional is not
    // equal to false, so "never asked" does not count as declined.
    calls.calendarConsentDeclined = [defaults] { return storedConsent(defaults, ConsentSubject::calendar) == false; };
    calls.forgetCalendarConsent = [defaults] { forgetConsent(defaults, ConsentSubject::calendar); };
    calls.cameraConsentDeclined = [defaults] { return storedConsent(defaults, ConsentSubject::camera) == false; };
    calls.forgetCameraConsent = [defaults] { forgetConsent(defaults, ConsentSubject::camera); };

    // Gesture events are open to every client once the server speaks XInput 2.4.
    calls.inputMonitoringAccessChecker = [probe] { return probe->gesturesAvailable() ? inputAccessGranted : unavailable; };
    calls.listenEventPreflightChecker = [probe] { return probe->gesturesAvailable(); };
    calls.listenEventAccessRequester = [probe] { return probe->gesturesAvailable(); };
    calls.inputMonitoringAccessRequester = [probe] { return probe->gesturesAvailable(); };
    // Stricter than the checks above: it really selects the swipe events, so it can be false while
    // the access code says granted, for instance when another program holds them.
    calls.inputMonitoringFunctionalChecker = [probe] { return probe->canSelectSwipeGestures(); };

    calls.screenCaptureAccessPreflight = [probe] { return probe->compositeAvailable(); };
    calls.screenCaptureAccessRequester = [probe] { return probe->compositeAvailable(); };
    calls.accessibilityTrusted = [probe] { return probe->ewmhActiveWindowSupported(); };
    calls.accessibilityPrompt = [probe] { return probe->ewmhActiveWindowSupported(); };
    // Nothing here prompts: asking is the probe again, and what it lacks is what the user can fix.
    calls.accessibilityShortfall = [probe] { return probe->windowManagerShortfall(); };
    calls.screenCaptureShortfall = [probe] { return probe->compositeShortfall(); };
    calls.touchpadGesturesShortfall = [probe] { return probe->gesturesShortfall(); };

    calls.focusedApplicationProbe = [probe] { return probe->activeWindowReadable(); };
    calls.capturableWindowCount = [probe] { return probe->clientWindowCount(); };

    // A do-nothing function stands in for a missing option, because calling an empty std::function
    // throws.
    calls.openURL = options.openURL ? options.openURL : [](const QUrl &) {};
    calls.revealRunningAppInFinderHandler = [] { revealInFileManager(QCoreApplication::applicationFilePath()); };
    calls.activateApplication = options.activateApplication ? options.activateApplication : [] {};
    return calls;
}
