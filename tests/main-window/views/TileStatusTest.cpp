// SPDX-License-Identifier: GPL-3.0-or-later
#include "TileStatus.h"

#include <QTest>

using States = QHash<PermissionKind, PermissionState>;
using Requirements = QList<PermissionRequirement>;

// Checks tileStatus() against a table: a row holds a requirement list, the permission states read
// so far, whether the module has a primary action, and the complete TileStatus expected. The data
// slot fills the columns and the test slot fetches them by the same names and types, calls
// tileStatus() once per row and compares the result field by field. The module's own status passed
// in is the same in every row, Ready in a positive tone, so a different text or tone in a result
// comes from the permissions. The metatype declarations let these types be used as test columns.
Q_DECLARE_METATYPE(States)
Q_DECLARE_METATYPE(Requirements)
Q_DECLARE_METATYPE(TileStatus)

namespace
{
// The capability stays the same whatever the kind, so rows built with this helper differ in kind
// and order alone. The optional and inactive rows write their requirement out in full.
PermissionRequirement required(PermissionKind kind)
{
    return {kind, AppCapability::windowControl, PermissionUsage::required};
}

// An empty action means no button and an empty title. The help text stays empty in both cases,
// since it is used for the permissions button.
TileStatus own(const QString &text, StatusPillTone tone, const QString &action = {})
{
    TileStatus status{text, tone, TileStatus::Button::none, {}, {}};
    if (!action.isEmpty()) {
        status.button = TileStatus::Button::primaryAction;
        status.buttonTitle = action;
    }
    return status;
}

// The title goes into the help text alone; the pill and the button read the same for every
// permission.
TileStatus needsPermission(const QString &title)
{
    return {QStringLiteral("Needs permission"), StatusPillTone::caution, TileStatus::Button::openPermissions,
            QStringLiteral("Open Permissions"), QStringLiteral("Open permissions for ") + title};
}
} // namespace

// The pill and the one button of a running module's tile, from its requirements and the
// permission states read so far.
class TileStatusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tileStatusFollowsTheRequiredPermissions_data()
    {
        QTest::addColumn<Requirements>("requirements");
        QTest::addColumn<States>("states");
        QTest::addColumn<bool>("hasPrimaryAction");
        QTest::addColumn<TileStatus>("expected");

        const Requirements accessibility{required(PermissionKind::accessibility)};
        // Must match the literal the test slot passes, because a row carries just a flag for the
        // primary action and not its title.
        const QString open = QStringLiteral("Open Window Manager");
        const TileStatus ready = own(QStringLiteral("Ready"), StatusPillTone::positive, open);

        QTest::newRow("nothing read yet: the module's own status and button") << accessibility << States() << true << ready;
        QTest::newRow("nothing read yet, no primary action")
            << accessibility << States() << false << own(QStringLiteral("Ready"), StatusPillTone::positive);
        // The denied camera is not among the requirements, and accessibility has no entry, which
        // does not count as missing.
        QTest::newRow("another kind read only") << accessibility << States{{PermissionKind::camera, PermissionState::denied}} << true << ready;
        QTest::newRow("granted") << accessibility << States{{PermissionKind::accessibility, PermissionState::granted}} << true << ready;
        // The primary action is available here, yet the permissions button takes its place: a tile
        // has one button.
        QTest::newRow("the one required permission denied")
            << accessibility << States{{PermissionKind::accessibility, PermissionState::denied}} << true << needsPermission("Accessibility");
        // These rows have no primary action, so they also show that the permissions button does
        // not depend on one.
        for (PermissionState missing : {PermissionState::notRequested, PermissionState::restricted, PermissionState::unavailable,
                                        PermissionState::needsReview}) {
            QTest::addRow("%s counts as missing", qPrintable(rawValue(missing)))
                << accessibility << States{{PermissionKind::accessibility, missing}} << false << needsPermission("Accessibility");
        }
        // Screen recording comes first in the list but waits for a relaunch, so the help names the
        // second requirement, the one that is really missing.
        QTest::newRow("relaunch and not requested: missing wins, named in the help")
            << Requirements{required(PermissionKind::screenRecording), required(PermissionKind::inputMonitoring)}
            << States{{PermissionKind::screenRecording, PermissionState::requiresRelaunch},
                      {PermissionKind::inputMonitoring, PermissionState::notRequested}}
            << true << needsPermission("Touchpad Gestures");
        QTest::newRow("relaunch alone: neutral, primary action still offered")
            << accessibility << States{{PermissionKind::accessibility, PermissionState::requiresRelaunch}} << true
            << own(QStringLiteral("Enabled — reopen"), StatusPillTone::neutral, open);
        // A QHash keeps no order, so with both denied the name has to come from the requirement
        // list, where screen recording is first.
        QTest::newRow("the first missing in requirement order is named")
            << Requirements{required(PermissionKind::screenRecording), required(PermissionKind::accessibility)}
            << States{{PermissionKind::accessibility, PermissionState::denied}, {PermissionKind::screenRecording, PermissionState::denied}}
            << true << needsPermission("Screen Capture");
        // Usage decides before state does: a denied permission the module can do without leaves
        // the tile as if it were granted.
        QTest::newRow("denied but optional")
            << Requirements{{PermissionKind::screenRecording, AppCapability::windowThumbnails, PermissionUsage::optional}}
            << States{{PermissionKind::screenRecording, PermissionState::denied}} << true << ready;
        QTest::newRow("denied but inactive")
            << Requirements{{PermissionKind::inputMonitoring, AppCapability::trackpadWindowSnap, PermissionUsage::inactive}}
            << States{{PermissionKind::inputMonitoring, PermissionState::denied}} << true << ready;
        QTest::newRow("waiting for a relaunch but only optionally")
            << Requirements{{PermissionKind::screenRecording, AppCapability::windowThumbnails, PermissionUsage::optional}}
            << States{{PermissionKind::screenRecording, PermissionState::requiresRelaunch}} << true << ready;
    }

    void tileStatusFollowsTheRequiredPermissions()
    {
        QFETCH(Requirements, requirements);
        QFETCH(States, states);
        QFETCH(bool, hasPrimaryAction);
        QFETCH(TileStatus, expected);

        // nullopt stands for a module without a primary action.
        const TileStatus status = tileStatus(requirements, states, {QStringLiteral("Ready"), StatusPillTone::positive},
                                             hasPrimaryAction ? std::optional<QString>(QStringLiteral("Open Window Manager")) : std::nullopt);
        // Comparing the fields one by one makes a failure name the field that differs.
        QCOMPARE(status.text, expected.text);
        QCOMPARE(status.tone, expected.tone);
        QCOMPARE(status.button, expected.button);
        QCOMPARE(status.buttonTitle, expected.buttonTitle);
        QCOMPARE(status.help, expected.help);
    }
};

QTEST_GUILESS_MAIN(TileStatusTest)
#include "TileStatusTest.moc"
