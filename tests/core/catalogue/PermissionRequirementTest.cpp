// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleCatalog.h"
#include "PermissionRequirement.h"
#include "PermissionTexts.h"

#include "ModuleIDs.h"

#include <QTest>

// Checks how enabled modules, a window preview kind and a gesture switch turn into permission
// requirements, and how the permission enums turn into text for C++ and QML. Expected values are
// written as raw strings, so lists of kinds pass through kinds() before they are compared. Qt Test
// runs aggregation() once for each row that aggregation_data() adds; the other slots carry their
// inputs inline, and the slots share no state. The set and the preview kind are declared as
// metatypes because they travel through the columns of that table.
Q_DECLARE_METATYPE(QSet<ModuleID>)
Q_DECLARE_METATYPE(WindowPreviewKind)
Q_DECLARE_METATYPE(PermissionKind)

namespace
{
// Keeps the order and any repeats of the list, so comparing the result checks sequence and
// duplicates as well as membership.
QStringList kinds(const QList<PermissionKind> &list)
{
    QStringList raw;
    for (PermissionKind kind : list)
        raw << rawValue(kind);
    return raw;
}
} // namespace

class PermissionRequirementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pins the identity, equality and raw-value rules that the other tests build on.
    void valueTypes()
    {
        const PermissionRequirement required{PermissionKind::accessibility, AppCapability::windowControl, PermissionUsage::required};
        const PermissionRequirement optional{PermissionKind::accessibility, AppCapability::windowControl, PermissionUsage::optional};
        QCOMPARE(required.id(), QStringLiteral("accessibility.windowControl"));
        // The id joins kind and capability and leaves usage out, while equality includes it. A
        // matching id therefore does not mean that two requirements are equal.
        QCOMPARE(required.id(), optional.id());
        QVERIFY(required != optional);

        // Lookup goes by the exact raw name. A display title or a different capital letter gives
        // nullopt instead of a near match.
        QCOMPARE(fromRawValue<AppCapability>(u"trackpadWindowSnap"), AppCapability::trackpadWindowSnap);
        QCOMPARE(fromRawValue<AppCapability>(u"Move and resize other apps' windows"), std::nullopt);
        QCOMPARE(fromRawValue<PermissionUsage>(u"inactive"), PermissionUsage::inactive);
        QCOMPARE(fromRawValue<PermissionUsage>(u"Required"), std::nullopt);

        // This order is the one the aggregation rows expect their results in, whatever modules are
        // enabled.
        QCOMPARE(kinds(permissionSetupOrder()), QStringList({"accessibility", "screenRecording", "inputMonitoring", "calendar", "camera"}));
        QCOMPARE(permissionTitle(PermissionKind::screenRecording), QStringLiteral("Screen Capture"));
        QCOMPARE(permissionTitle(PermissionKind::inputMonitoring), QStringLiteral("Touchpad Gestures"));

        // A fixed instant lets the snapshots below differ in their last field alone, which must be
        // enough to make them unequal.
        const QDateTime at = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        const PermissionSnapshot a{PermissionKind::camera, PermissionState::denied, at, std::nullopt};
        QCOMPARE(a, (PermissionSnapshot{PermissionKind::camera, PermissionState::denied, at, std::nullopt}));
        QVERIFY(a != (PermissionSnapshot{PermissionKind::camera, PermissionState::denied, at, QStringLiteral("No camera.")}));
    }

    // Values in each row must follow the order of the addColumn calls, and the names and types
    // must match the QFETCH lines in aggregation().
    void aggregation_data()
    {
        QTest::addColumn<QSet<ModuleID>>("enabled");
        QTest::addColumn<WindowPreviewKind>("previewKind");
        QTest::addColumn<bool>("gestures");
        QTest::addColumn<QStringList>("requirementIDs");
        QTest::addColumn<QStringList>("required");

        // Gestures are on here, yet nothing is asked for: the switch adds a requirement only
        // together with a module that uses it.
        QTest::newRow("nothing enabled") << QSet<ModuleID>() << WindowPreviewKind::stillThumbnail << true << QStringList() << QStringList();
        // On its own this module asks for nothing, while the setup-order row below, which also
        // enables "vesk", does yield calendar.calendarEvents.
        QTest::newRow("calendar without its root") << moduleIDs({"calendar"}) << WindowPreviewKind::stillThumbnail << false << QStringList()
                                                   << QStringList();
        // The thumbnail requirement is still listed with icons, but its kind stays out of the
        // required column. The two columns can differ, so both are checked.
        QTest::newRow("switcher with icons") << moduleIDs({"windowSwitcher"}) << WindowPreviewKind::icon << false
                                             << QStringList{"accessibility.altTabSwitching", "screenRecording.windowThumbnails"}
                                             << QStringList{"accessibility"};
        // The ids are the same as in the icon row; only the preview kind changed, and that moves
        // screenRecording into the required kinds.
        QTest::newRow("switcher with thumbnails") << moduleIDs({"windowSwitcher"}) << WindowPreviewKind::livePreview << false
                                                  << QStringList{"accessibility.altTabSwitching", "screenRecording.windowThumbnails"}
                                                  << QStringList{"accessibility", "screenRecording"};
        QTest::newRow("window management, gestures off") << moduleIDs({"windowManagement"}) << WindowPreviewKind::stillThumbnail << false
                                                         << QStringList{"accessibility.windowControl"} << QStringList{"accessibility"};
        // Compared with the row above, only the gesture switch differs, and it adds both the
        // inputMonitoring id and its kind.
        QTest::newRow("window management, gestures on")
            << moduleIDs({"windowManagement"}) << WindowPreviewKind::stillThumbnail << true
            << QStringList{"accessibility.windowControl", "inputMonitoring.trackpadWindowSnap"} << QStringList{"accessibility", "inputMonitoring"};
        // A set has no order of its own, so the result must be sorted by permissionSetupOrder():
        // accessibility, then inputMonitoring, calendar and camera, with screenRecording skipped
        // because no module here needs it.
        QTest::newRow("setup order, not declaration order")
            << moduleIDs({"cameraMirror", "calendar", "vesk", "windowManagement"}) << WindowPreviewKind::stillThumbnail << true
            << QStringList{"accessibility.windowControl", "inputMonitoring.trackpadWindowSnap", "calendar.calendarEvents", "camera.cameraMirror"}
            << QStringList{"accessibility", "inputMonitoring", "calendar", "camera"};
        // Live previews and gestures are both on to show that neither asks for anything when the
        // modules that use them are off.
        QTest::newRow("modules without needs") << moduleIDs({"clipboardHistory", "shelf", "vesk", "media"}) << WindowPreviewKind::livePreview << true
                                               << QStringList() << QStringList();
    }

    // Feeds the same inputs to both functions: requirements() gives every listed entry,
    // requiredPermissions() only the kinds that cannot be left out. Both results are compared as
    // lists, so a wrong order fails too.
    void aggregation()
    {
        QFETCH(QSet<ModuleID>, enabled);
        QFETCH(WindowPreviewKind, previewKind);
        QFETCH(bool, gestures);
        QFETCH(QStringList, requirementIDs);
        QFETCH(QStringList, required);

        QStringList ids;
        for (const PermissionRequirement &requirement : PermissionRequirement::requirements(enabled, previewKind, gestures))
            ids << requirement.id();
        QCOMPARE(ids, requirementIDs);
        QCOMPARE(kinds(PermissionRequirement::requiredPermissions(enabled, previewKind, gestures)), required);
    }

    // Every case has its own text, the pill's tone is positive only when granted and neutral
    // only while waiting for a relaunch, and QML reads the same through raw values.
    void displayTexts()
    {
        // Sets drop duplicates. If two cases shared a text, its set would end up smaller than the
        // number of cases, which the size checks after the loops detect.
        QSet<QString> titles, symbols, purposes, labels, capabilityTitles;
        for (PermissionKind kind : allCases<PermissionKind>()) {
            titles << permissionTitle(kind);
            symbols << permissionSymbolName(kind);
            purposes << permissionPurpose(kind);
            QCOMPARE(PermissionTexts::title(rawValue(kind)), permissionTitle(kind));
            QCOMPARE(PermissionTexts::symbolName(rawValue(kind)), permissionSymbolName(kind));
            QCOMPARE(PermissionTexts::purpose(rawValue(kind)), permissionPurpose(kind));
        }
        for (PermissionState state : allCases<PermissionState>()) {
            labels << permissionStateLabel(state);
            const StatusPillTone tone = permissionStateTone(state);
            // Comparing two booleans tests both directions: a granted state must be positive, and
            // no other state may be.
            QCOMPARE(tone == StatusPillTone::positive, state == PermissionState::granted);
            QCOMPARE(tone == StatusPillTone::neutral, state == PermissionState::requiresRelaunch);
            QCOMPARE(PermissionTexts::stateTone(rawValue(state)), rawValue(tone));
            QCOMPARE(PermissionTexts::stateLabel(rawValue(state)), permissionStateLabel(state));
        }
        for (AppCapability capability : allCases<AppCapability>()) {
            capabilityTitles << capabilityTitle(capability);
            QCOMPARE(PermissionTexts::capabilityTitle(rawValue(capability)), capabilityTitle(capability));
        }
        for (const QSet<QString> &texts : {titles, symbols, purposes})
            QCOMPARE(texts.size(), qsizetype(allCases<PermissionKind>().size()));
        QCOMPARE(labels.size(), qsizetype(allCases<PermissionState>().size()));
        QCOMPARE(capabilityTitles.size(), qsizetype(allCases<AppCapability>().size()));
        // Distinct texts could still include one empty entry. QString() compares equal to an empty
        // string, so this rules that out.
        QVERIFY(!titles.contains(QString()) && !purposes.contains(QString()) && !labels.contains(QString()));

        QCOMPARE(permissionSymbolName(PermissionKind::screenRecording), QStringLiteral("record.circle"));
        QCOMPARE(permissionPurpose(PermissionKind::camera), QStringLiteral("Required only when Camera Mirror is enabled."));
        QCOMPARE(permissionStateLabel(PermissionState::requiresRelaunch), QStringLiteral("Enabled — reopen"));
        QCOMPARE(permissionStateLabel(PermissionState::notRequested), QStringLiteral("Not requested"));
        // The raw value begins with a small letter, so this spelling matches no kind and gives an
        // empty string, not a fallback title.
        QCOMPARE(PermissionTexts::title(QStringLiteral("Accessibility")), QString());
        QCOMPARE(PermissionTexts::stateTone(QStringLiteral("")), QString());
    }

    void capabilityTitles()
    {
        // Titles come back in an order that does not depend on the set passed in: window
        // management first, then the switcher, then workspaces.
        QCOMPARE(PermissionRequirement::requiredCapabilityTitles(PermissionKind::accessibility, moduleIDs({"workspaces", "windowSwitcher", "windowManagement"}),
                                                                 WindowPreviewKind::icon, false),
                 QStringList({"Move and resize other apps' windows", "Focus and control specific windows", "Restore workspace window layouts"}));
        // With icons the thumbnail capability is not required, so its title is left out; the next
        // check changes only the preview kind and gets it back.
        QCOMPARE(PermissionRequirement::requiredCapabilityTitles(PermissionKind::screenRecording, moduleIDs({"windowSwitcher"}), WindowPreviewKind::icon, false),
                 QStringList());
        QCOMPARE(PermissionRequirement::requiredCapabilityTitles(PermissionKind::screenRecording, moduleIDs({"windowSwitcher"}),
                                                                 WindowPreviewKind::stillThumbnail, false),
                 QStringList({"Show window thumbnails"}));
        // Window management also needs accessibility, but only titles belonging to the requested
        // kind are returned.
        QCOMPARE(PermissionRequirement::requiredCapabilityTitles(PermissionKind::inputMonitoring, moduleIDs({"windowManagement"}),
                                                                 WindowPreviewKind::icon, true),
                 QStringList({"Snap windows with touchpad swipes while holding a modifier"}));
    }
};

// Runs with a core application only, so no display server is needed.
QTEST_GUILESS_MAIN(PermissionRequirementTest)
#include "PermissionRequirementTest.moc"
