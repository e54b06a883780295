// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSection.h"
#include "CommandDescriptor.h"
#include "PermissionKind.h"
#include "PermissionState.h"
#include "TavikError.h"

#include <QTest>

using Case = TavikError::Case;
// Pins the texts and raw values that the core types expose, so that a renamed case or reworded
// message shows up as a failed comparison. TavikError is declared to the metatype system for use
// as a test-data column, which carries ready-made errors from the data function to the check. The
// enum tests go both ways, from case to string with rawValue() and back with fromRawValue(), and
// confirm that near misses give no value.
Q_DECLARE_METATYPE(TavikError)

class AppTypesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Factories with an argument put it into a fixed sentence, the others take none and return the
    // sentence alone. The expected texts are written out in full, so a change of wording has to be
    // made here as well.
    void errorMessages_data()
    {
        QTest::addColumn<TavikError>("error");
        QTest::addColumn<QString>("message");

        QTest::newRow("accessibilityFailure") << TavikError::accessibilityFailure(QStringLiteral("timed out"))
                                              << QStringLiteral("The window manager could not update the window: timed out");
        QTest::newRow("shortcutConflict") << TavikError::shortcutConflict(QStringLiteral("Ctrl+Alt+Left"))
                                          << QStringLiteral("The shortcut Ctrl+Alt+Left is already used by the desktop or another application.");
        // The text is inserted verbatim: an empty one leaves two spaces.
        QTest::newRow("shortcutConflict empty") << TavikError::shortcutConflict(QString())
                                                << QStringLiteral("The shortcut  is already used by the desktop or another application.");
        QTest::newRow("encryptionUnavailable") << TavikError::encryptionUnavailable(QStringLiteral("keyring locked"))
                                               << QStringLiteral("Encrypted clipboard storage is unavailable: keyring locked");
        // The spaces around the argument are deliberate: nothing is trimmed, so two spaces follow
        // the colon and one ends the message.
        QTest::newRow("workspaceFailure") << TavikError::workspaceFailure(QStringLiteral(" 2 entries failed "))
                                          << QStringLiteral("The workspace completed with an issue:  2 entries failed ");
        QTest::newRow("featureDisabled") << TavikError::featureDisabled(QStringLiteral("Window Management"))
                                         << QStringLiteral("Enable Window Management in Settings to use this action.");
        QTest::newRow("accessibilityPermissionRequired") << TavikError::accessibilityPermissionRequired()
                                                         << QStringLiteral("Accessibility permission is required for this action.");
        QTest::newRow("noFocusedApplication") << TavikError::noFocusedApplication() << QStringLiteral("No controllable application is focused.");
        QTest::newRow("noFocusedWindow") << TavikError::noFocusedWindow() << QStringLiteral("The focused application has no active window.");
        QTest::newRow("unsupportedWindow") << TavikError::unsupportedWindow()
                                           << QStringLiteral("This window does not allow its position or size to be changed.");
        QTest::newRow("fullScreenWindow") << TavikError::fullScreenWindow()
                                          << QStringLiteral("Exit full screen before moving or resizing this window.");
        QTest::newRow("snapDidNotApply") << TavikError::snapDidNotApply()
                                         << QStringLiteral("That window ignored the snap. Click it, then try again.");
        QTest::newRow("invalidShortcut") << TavikError::invalidShortcut() << QStringLiteral("Choose a shortcut with at least one modifier key.");
        QTest::newRow("corruptedClipboardItem") << TavikError::corruptedClipboardItem()
                                                << QStringLiteral("This clipboard item can no longer be decrypted.");
        QTest::newRow("clipboardLimitReached") << TavikError::clipboardLimitReached()
                                               << QStringLiteral("The encrypted clipboard safety limit has been reached.");
        QTest::newRow("invalidURL") << TavikError::invalidURL() << QStringLiteral("The URL is not a supported Tavikly command.");
    }

    // The same text must come out of message() as a QString and out of what() as UTF-8 bytes,
    // which is what a handler knowing just std::exception would read.
    void errorMessages()
    {
        QFETCH(TavikError, error);
        QFETCH(QString, message);
        QCOMPARE(error.message(), message);
        QCOMPARE(QString::fromUtf8(error.what()), message);
        // Thrown and caught as itself, the error keeps its case and message.
        try {
            // Throwing copies the error, so this also checks that a copy compares equal to its
            // source.
            throw error;
        } catch (const TavikError &caught) {
            QCOMPARE(caught, error);
        }
    }

    // Two errors are equal when both case and text agree. The text is compared with regard to
    // letter case, and equal text under different cases is not enough.
    void errorEquality()
    {
        QVERIFY(TavikError::featureDisabled(QStringLiteral("Clipboard")) == TavikError::featureDisabled(QStringLiteral("Clipboard")));
        QVERIFY(TavikError::featureDisabled(QStringLiteral("Clipboard")) != TavikError::featureDisabled(QStringLiteral("clipboard")));
        QVERIFY(TavikError::accessibilityFailure(QStringLiteral("x")) != TavikError::workspaceFailure(QStringLiteral("x")));
        QVERIFY(TavikError::invalidURL() == TavikError(Case::invalidURL));
        // Cases without a text have none, whatever the caller passed.
        QCOMPARE(TavikError(Case::noFocusedWindow, QStringLiteral("ignored")), TavikError::noFocusedWindow());
        // Equal values must hash alike for use as keys in QHash or QSet. Nothing is asked of
        // unequal ones, as collisions are allowed.
        QCOMPARE(qHash(TavikError::shortcutConflict(QStringLiteral("a"))), qHash(TavikError::shortcutConflict(QStringLiteral("a"))));
    }

    // Comparing the whole list fixes the order of the cases as well as their strings, so inserting
    // or moving a section fails here.
    void sections()
    {
        const auto all = allCases<AppSection>();
        QStringList raw;
        for (AppSection section : all)
            raw << rawValue(section);
        QCOMPARE(raw, QStringList({"dashboard", "windows", "clipboard", "workspaces", "shelf", "permissions", "settings"}));
        // The round trip shows that no two sections share a raw value: the second of such a pair
        // could not be found again.
        for (AppSection section : all)
            QCOMPARE(fromRawValue<AppSection>(rawValue(section)), section);
        // Look-up is exact. Neither a capital, a leading space nor an empty string falls back to a
        // default section; the caller gets nullopt and decides.
        QCOMPARE(fromRawValue<AppSection>(u"Dashboard"), std::nullopt);
        QCOMPARE(fromRawValue<AppSection>(u" dashboard"), std::nullopt);
        QCOMPARE(fromRawValue<AppSection>(u""), std::nullopt);
    }

    // Raw values keep their inner capitals: "screenRecording" is found, the all-lower-case
    // spelling is not.
    void permissionKinds()
    {
        QStringList raw;
        for (PermissionKind kind : allCases<PermissionKind>())
            raw << rawValue(kind);
        QCOMPARE(raw, QStringList({"accessibility", "screenRecording", "calendar", "camera", "inputMonitoring"}));
        QCOMPARE(fromRawValue<PermissionKind>(u"screenRecording"), PermissionKind::screenRecording);
        QCOMPARE(fromRawValue<PermissionKind>(u"screenrecording"), std::nullopt);
    }

    // Surfaces and categories share some case names but not their raw values. The surface vesk is
    // "vesk" while the category vesk is "Notch", so a string is meaningful only together with its
    // enum type.
    void commandSurfacesAndCategories()
    {
        QStringList surfaces;
        for (CommandSurface surface : allCases<CommandSurface>())
            surfaces << rawValue(surface);
        QCOMPARE(surfaces, QStringList({"menuBar", "dashboard", "switcher", "shelf", "vesk", "shortcut", "url"}));
        QCOMPARE(fromRawValue<CommandSurface>(u"notch"), std::nullopt);

        // A category's raw value is its title, not its case name.
        QCOMPARE(fromRawValue<CommandCategory>(u"Alt-Tab"), CommandCategory::switcher);
        // The reverse of the row above: the case name finds nothing, although "switcher" is a
        // valid raw value for CommandSurface.
        QCOMPARE(fromRawValue<CommandCategory>(u"switcher"), std::nullopt);
        QCOMPARE(rawValue(CommandCategory::vesk), QStringLiteral("Notch"));
        QCOMPARE(rawValue(CommandCategory::navigation), QStringLiteral("Tavikly"));
    }

    // The valid strings double as row names, so a failure names the state at once. The invalid
    // rows differ from a valid one by a capital, by an underscore, or by holding no text.
    void permissionStates_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("valid");
        for (const char *raw : {"granted", "denied", "notRequested", "restricted", "requiresRelaunch", "unavailable", "needsReview"})
            QTest::newRow(raw) << QString::fromLatin1(raw) << true;
        QTest::newRow("capitalised") << QStringLiteral("Granted") << false;
        QTest::newRow("snake case") << QStringLiteral("not_requested") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void permissionStates()
    {
        QFETCH(QString, raw);
        QFETCH(bool, valid);
        const auto state = fromRawValue<PermissionState>(raw);
        QCOMPARE(state.has_value(), valid);
        // Invalid rows end with an empty optional, which must not be dereferenced. For valid ones
        // the string has to survive the way back unchanged.
        if (state)
            QCOMPARE(rawValue(*state), raw);
    }
};

QTEST_GUILESS_MAIN(AppTypesTest)
#include "AppTypesTest.moc"
