// SPDX-License-Identifier: GPL-3.0-or-later
// How the services of the later features start, and that what they cannot do yet says so.
#include "CalendarService.h"
#include "CameraMirrorService.h"
#include "ClipboardCryptoService.h"
#include "ClipboardRetentionPolicy.h"
#include "MediaService.h"
#include "ScreensGeometryProvider.h"
#include "ShelfService.h"
#include "TavikNotchController.h"
#include "WindowActivityService.h"
#include "WindowCatalogService.h"
#include "WindowInteractionTracker.h"
#include "WindowPreviewService.h"
#include "FakeWindowCapture.h"
#include "WindowSwitcherController.h"

#include "FakeAccessibility.h"
#include "FakeCameraBackend.h"
#include "FakePermissionChecking.h"
#include "eds/CalendarSource.h"
#include "FakeEventMonitors.h"
#include "FakeKeySymbols.h"
#include "FakeScreens.h"
#include "FakeSharingServices.h"
#include "FakeSystemWorkspace.h"
#include "FakeWindowControlling.h"
#include "ManualScheduler.h"
#include "MemoryPasteboard.h"
#include "MemorySecretStore.h"
#include "TavikErrorTesting.h"

#include "ClipboardService.h"
#include "ClipboardPackage.h"
#include "PackageStore.h"
#include "objectstore/ModelContext.h"

#include "defaults/MemoryDefaults.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Builds services directly over fakes, with no environment, and checks what they hold before
// anything has used them: empty lists, idle texts, default values. Settings reach them as
// functions, so several tests change a captured local after construction and expect the new value
// to be seen. Fakes are declared ahead of the services that refer to them and so outlive them.
// Some tests go one step further, to a first toggle, a refused keyring or a shelf rebuilt from the
// same defaults.
class ServicesAtStartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void switcherServicesStartEmptyAndReadSettingsAtEachUse();
    void notchServicesStartWithTheirTexts();
    void notchControllerStartsHiddenAndOpensOnToggle();
    void retentionPolicyHoldsTheFourLimits();
    void clipboardKeyIsRefusedAsEncryptionUnavailable();
    void shelfStartsWithWhatItKeptBefore();
};

// Builds the chain in the order of its dependencies: the tracker, the catalog over it, the
// previews, and last the controller that takes both the catalog and the previews.
void ServicesAtStartTest::switcherServicesStartEmptyAndReadSettingsAtEachUse()
{
    FakeAccessibility ax;
    FakeScreens screens;
    FakeEventMonitors monitors;
    ManualScheduler scheduler;
    WindowInteractionTracker tracker(ax, screens, monitors, scheduler);
    FakeWindowControlling windowManager;

    QSet<QString> ignored;
    WindowCatalogService catalog(ax, screens, windowManager, tracker, [&] { return ignored; });
    QVERIFY(catalog.items().isEmpty());
    QVERIFY(catalog.recentWindowIDs().isEmpty());
    // Comparing addresses proves that the catalog works with the object it was given. The cast is
    // there because QCOMPARE wants both sides to have the same type.
    QCOMPARE(&catalog.windowManager(), static_cast<WindowControlling *>(&windowManager));
    // A provider, not a copy: a later change of the setting is seen.
    ignored.insert(QStringLiteral("org.example.Mail"));
    QCOMPARE(catalog.ignoredBundleIdentifiersProvider()(), ignored);

    FakeWindowCapture capture;
    WindowPreviewService previews(capture, scheduler, [] { return 1080.0; });
    QCOMPARE(previews.cacheLifetime(), 4.0);
    QCOMPARE(previews.maximumConcurrentCaptures(), 4);
    QCOMPARE(previews.cachedThumbnailCount(), 0);
    // Together with the empty cache above, this shows that building the service has captured
    // nothing.
    QCOMPARE(previews.capturesInFlight(), 0);
    QVERIFY(!previews.screenCaptureDeclined());

    WindowActivityService activity(scheduler, {});
    QCOMPARE(activity.observerCount(), 0);
    QVERIFY(!activity.hasPendingRefresh());

    WindowPreviewKind kind = WindowPreviewKind::icon;
    FakeKeySymbols keys;
    // The preview kind is passed as a function over the local above, which the test changes later.
    // The previews are passed by pointer and compared by address below.
    WindowSwitcherController controller(catalog, &previews, [&] { return kind; }, scheduler, screens, keys, [] { return false; });
    QCOMPARE(controller.sessionState(), SwitcherSessionState::inactive);
    QVERIFY(controller.usesPanelPresentation());
    QVERIFY(!controller.hasPanel());
    QVERIFY(!controller.hasReleaseWatcher());
    QCOMPARE(controller.selectedID(), std::nullopt);
    QCOMPARE(controller.errorMessage(), std::nullopt);
    QCOMPARE(controller.query(), QString());
    // Even before a session there is a usable layout. It is compared with the result of the same
    // function, so the test need not repeat the derived numbers.
    QCOMPARE(controller.gridLayout(), SwitcherGridLayout::make(1, 1440, 900));
    QCOMPARE(controller.previewer(), static_cast<WindowPreviewing *>(&previews));
    // Changed after construction: a controller that had copied the kind would still answer icon on
    // the next line.
    kind = WindowPreviewKind::livePreview;
    QCOMPARE(controller.previewKind()(), WindowPreviewKind::livePreview);
    // No key is held in the offscreen session.
    QVERIFY(!controller.optionIsPressed()());
}

void ServicesAtStartTest::notchServicesStartWithTheirTexts()
{
    FakePermissionChecking permissions;
    ManualScheduler scheduler;
    int sourcesMade = 0;
    // The factory counts its calls, so the test can tell a calendar source that was never
    // requested from one that was requested and came back null. The return type is spelled out
    // because a lone nullptr would not give the lambda a unique_ptr result.
    CalendarService calendar(permissions, scheduler, [&]() -> std::unique_ptr<CalendarSource> {
        ++sourcesMade;
        return nullptr;
    });
    QCOMPARE(calendar.status(), QStringLiteral("Calendar widgets are opt-in and require Calendar permission."));
    QCOMPARE(calendar.nextEventTitle(), std::nullopt);
    QVERIFY(calendar.events().isEmpty());
    // This alone would also hold if the factory had run, since it returns null. The counter below
    // settles the matter.
    QCOMPARE(calendar.store(), nullptr);
    // Making the service looks at no calendar.
    QCOMPARE(sourcesMade, 0);

    FakeCameraBackend cameraBackend;
    CameraMirrorService camera(cameraBackend, permissions, scheduler);
    QCOMPARE(camera.status(), QStringLiteral("Camera Mirror is ready when you open it."));
    QVERIFY(!camera.isConfigured());
    QVERIFY(!camera.isRunning());
    // Making the service opens no camera, and a stop with nothing running asks nothing of it.
    camera.stop();
    QVERIFY(!camera.isRunning());
    // The log stays empty even after stop(), so the service itself notices that nothing is running
    // and does not pass the call on.
    QVERIFY(cameraBackend.log.isEmpty());

    bool enhanced = false;
    MediaService media(scheduler, {}, [&] { return enhanced; });
    // Both callbacks start empty and are left for others to assign.
    QVERIFY(!media.onPlayingItemChanged);
    QVERIFY(!media.onSnapshotUpdated);
    QCOMPARE(media.status(), QStringLiteral("Nothing playing"));
    QCOMPARE(media.enhancedDetectionStatus(), QStringLiteral("System now playing has not been checked yet."));
    QCOMPARE(media.snapshot(), std::nullopt);
    QCOMPARE(media.observationMode(), MediaObservationMode::stopped);
    // Making the service starts nothing.
    QCOMPARE(scheduler.pendingCount(), 0);
    // Switched on after construction; the function the service kept has to report the new value.
    enhanced = true;
    QVERIFY(media.enhancedDetectionEnabled()());
}

void ServicesAtStartTest::notchControllerStartsHiddenAndOpensOnToggle()
{
    FakeScreens screens;
    auto geometry = std::make_unique<ScreensGeometryProvider>(screens);
    // Checked before the move further down, after which this pointer is null.
    QCOMPARE(&geometry->screens(), static_cast<Screens *>(&screens));
    VeskPresentationMode mode = VeskPresentationMode::persistent;
    int environmentReads = 0;
    // The controller asks for its environment through a function, which here counts the requests
    // and answers null each time. The geometry provider is handed over for good, while the mode
    // stays a live view of the local.
    TavikNotchController notch(
        [&]() -> AppServices * {
            ++environmentReads;
            return nullptr;
        },
        std::move(geometry), [&] { return mode; });

    QCOMPARE(notch.presentationState(), VeskPresentationState::hidden);
    QCOMPARE(notch.presentationStateRawValue(), QStringLiteral("hidden"));
    QCOMPARE(notch.drops().session(), NotchDragSession::idle());
    QVERIFY(notch.pages().permissionStates().isEmpty());
    QVERIFY(!notch.announcement().hasItem());
    QVERIFY(notch.isHoverChromeSettled());
    QVERIFY(!notch.placement().notchlessRestingStyleOverride().has_value());
    QVERIFY(notch.usesPanelPresentation());
    QCOMPARE(notch.hoverExitDelay(), 0.18);
    mode = VeskPresentationMode::onDemand;
    QCOMPARE(notch.presentationMode()(), VeskPresentationMode::onDemand);

    // Without an environment the handlers read nothing and change nothing.
    QSignalSpy changes(&notch, &TavikNotchController::presentationStateChanged);
    notch.pages().handlePermissionRefresh(PermissionKind::calendar);
    notch.handleScreenParametersChange();
    QCOMPARE(notch.presentationState(), VeskPresentationState::hidden);
    QVERIFY(notch.pages().permissionStates().isEmpty());
    QVERIFY(!notch.placement().current());
    QCOMPARE(changes.count(), 0);
    // Guards against an empty pass: the environment was asked for at least once, so the null
    // answer has really been met.
    QVERIFY(environmentReads > 0);

    // Toggling opens the home page, with no panel to show it on.
    notch.toggle();
    QCOMPARE(notch.presentationState(), VeskPresentationState::pinnedExpanded);
    QCOMPARE(notch.contentRoute(), QStringLiteral("home"));
    QVERIFY(!notch.surfaceHost());
    QCOMPARE(changes.count(), 1);
}

void ServicesAtStartTest::retentionPolicyHoldsTheFourLimits()
{
    // The larger figures are products: 2,592,000 is 30 × 24 × 60 × 60, 262,144,000 is 250 × 1024 ×
    // 1024, and 1,073,741,824 is 1024 × 1024 × 1024. The limit on unpinned bytes thus lies well
    // below the hard maximum.
    const ClipboardRetentionPolicy policy = ClipboardRetentionPolicy::standard();
    QCOMPARE(policy.maximumItemCount, qint64(500));
    QCOMPARE(policy.maximumAge, 2'592'000.0);
    QCOMPARE(policy.maximumUnpinnedBytes, qint64(262'144'000));
    QCOMPARE(policy.hardMaximumBytes, qint64(1'073'741'824));
}

void ServicesAtStartTest::clipboardKeyIsRefusedAsEncryptionUnavailable()
{
    // A keyring that cannot answer: the encryptor is refused with the keyring's own text.
    MemorySecretStore keyring;
    // Makes the lookup itself fail, which is different from a keyring that answers and holds no
    // key.
    keyring.findError = QStringLiteral("Cannot autolaunch D-Bus without X11 $DISPLAY");
    // The key is needed during construction, so the refusal comes from the constructor and no
    // half-usable encryptor is left behind.
    const auto error = errorOf([&] { ClipboardCryptoService crypto(keyring); });
    QVERIFY(error.has_value());
    QCOMPARE(error->errorCase(), TavikError::Case::encryptionUnavailable);
    QCOMPARE(error->message(), QStringLiteral("Encrypted clipboard storage is unavailable: "
                                              "Cannot autolaunch D-Bus without X11 $DISPLAY"));
    // A failed lookup must not be taken for a missing key. Adding a new one at that point could
    // leave data encrypted under an existing key unreadable.
    QCOMPARE(keyring.addCalls, 0);
}

void ServicesAtStartTest::shelfStartsWithWhatItKeptBefore()
{
    MemoryDefaults defaults;
    ClipboardService clipboard(std::make_unique<ModelContext>(packageStore<ClipboardPackage>(true)), nullptr,
                               ClipboardRetentionPolicy::standard());
    FakeSystemWorkspace workspace;
    MemoryPasteboard pasteboard;
    FakeSharingServices sharing;
    // The folder and the file in it last until the test ends, so the file is still there when the
    // second shelf reads its items.
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("Roadmap.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // Declared outside the block so that it survives the first shelf and can be compared with the
    // second.
    QList<ShelfItem> kept;
    {
        // The block ends this shelf before the next is built, as a restart would. Only the
        // defaults and the other collaborators carry over.
        ShelfService shelf(defaults, clipboard, workspace, pasteboard, sharing);
        QVERIFY(shelf.items().isEmpty());
        kept = shelf.add({QUrl::fromLocalFile(file.fileName())});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(shelf.items(), kept);
    }
    ShelfService restarted(defaults, clipboard, workspace, pasteboard, sharing);
    // The second shelf was given no files, so its items can come only from what the first one left
    // behind in the shared objects. Full equality is required, not just the same count.
    QCOMPARE(restarted.items(), kept);
    QCOMPARE(&restarted.clipboard(), &clipboard);
}

// Runs with a plain core application, since these tests create no window.
QTEST_GUILESS_MAIN(ServicesAtStartTest)
#include "ServicesAtStartTest.moc"
