// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShortcutConflictReport.h"

#include "AppState.h"
#include "ManualScheduler.h"

#include "defaults/MemoryDefaults.h"

#include <QTest>

namespace
{
// The wording expected when no chord can be named for the conflicts.
const QString generic = QStringLiteral("Some shortcuts could not be registered because another app is using them.");
} // namespace

// Checks how shortcut conflicts become text, a banner and a notice. The table test calls message()
// directly with chosen chords; the others store conflicts in AppSettings, call report() and read
// the banner from AppState. The id that report() returns ties a banner to its conflict, and
// clearWhenResolved() needs it to take that banner down. The settings sit on MemoryDefaults and
// time moves only through the ManualScheduler.
class ShortcutConflictReportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void message_data()
    {
        QTest::addColumn<QSet<QString>>("conflicts");
        QTest::addColumn<ShortcutTable>("shortcuts");
        QTest::addColumn<ShortcutTable>("alternates");
        // Optional, so that having nothing to report stays distinct from an empty message.
        QTest::addColumn<std::optional<QString>>("message");

        const ShortcutTable chords = AppSettings::defaultShortcuts();
        const ShortcutTable fixed = AppSettings::alternateShortcuts();
        // Has no entry for previousDisplay, for the row where only one move has a second chord.
        const ShortcutTable nextOnly{{"nextDisplay", fixed.value("nextDisplay")}};
        QTest::newRow("no conflict") << QSet<QString>{} << chords << fixed << std::optional<QString>();
        QTest::newRow("one chord") << QSet<QString>{"leftHalf"} << chords << fixed
                                   << std::optional<QString>("Ctrl+Alt+Left is used by another app.");
        // The set is given right before left, yet left is expected first. A QSet has no order, so
        // the report has to bring its own.
        QTest::newRow("two chords") << QSet<QString>{"rightHalf", "leftHalf"} << chords << fixed
                                    << std::optional<QString>("Ctrl+Alt+Left and Ctrl+Alt+Right are used by another app.");
        QTest::newRow("three chords, the window actions first")
            << QSet<QString>{"switcher", "rightHalf", "leftHalf"} << chords << fixed
            << std::optional<QString>("Ctrl+Alt+Left, Ctrl+Alt+Right and Alt+Tab are used by another app.");
        // Three chords are all named, but with four only the first two are, and the rest become a
        // number: 4 - 2 = 2 more.
        QTest::newRow("four chords, two named")
            << QSet<QString>{"leftHalf", "rightHalf", "topHalf", "bottomHalf"} << chords << fixed
            << std::optional<QString>("Ctrl+Alt+Left, Ctrl+Alt+Right and 2 more are used by another app.");
        // With an empty shortcut table there is no chord to print, so the generic sentence stands
        // in.
        QTest::newRow("a conflict without a stored chord") << QSet<QString>{"leftHalf"} << ShortcutTable{} << fixed
                                                           << std::optional(generic);
        // The note on the second chord comes after the whole list. The next display chord is taken
        // from the defaults, so changing that default does not break this row.
        QTest::newRow("next display, its second chord still works")
            << QSet<QString>{"nextDisplay", "leftHalf"} << chords << fixed
            << std::optional<QString>("Ctrl+Alt+Left and " + chords.value("nextDisplay").displayText()
                                      + " are used by another app. Ctrl+Alt+Shift+Right still moves between screens.");
        QTest::newRow("both display moves, previous first")
            << QSet<QString>{"nextDisplay", "previousDisplay"} << ShortcutTable{} << fixed
            << std::optional<QString>(generic + " Ctrl+Alt+Shift+Left and Ctrl+Alt+Shift+Right still moves between screens.");
        // previousDisplay conflicts too, but without a second chord it is left out of the note.
        QTest::newRow("one without a second chord")
            << QSet<QString>{"previousDisplay", "nextDisplay"} << ShortcutTable{} << nextOnly
            << std::optional<QString>(generic + " Ctrl+Alt+Shift+Right still moves between screens.");
    }

    void message()
    {
        QFETCH(QSet<QString>, conflicts);
        QFETCH(ShortcutTable, shortcuts);
        QFETCH(ShortcutTable, alternates);
        QFETCH(std::optional<QString>, message);
        QCOMPARE(ShortcutConflictReport::message(conflicts, shortcuts, alternates), message);
    }

    // The second chords named are those in effect: a chosen one replaces the fixed one, a cleared
    // one is not named.
    void theSecondChordsInEffectAreNamed()
    {
        ManualScheduler scheduler;
        AppState state(scheduler);
        MemoryDefaults defaults;
        AppSettings settings(defaults);
        ShortcutTable shortcuts = settings.shortcuts();
        // Key code 124 is the right arrow, so this chord prints as Shift+Super+Right.
        shortcuts.insert(QStringLiteral("nextDisplay.alternate"), KeyChord{124, KeyChord::shift | KeyChord::command});
        // An empty chord is how a cleared shortcut is stored, unlike a missing entry.
        shortcuts.insert(QStringLiteral("previousDisplay.alternate"), KeyChord{});
        settings.setShortcuts(shortcuts);
        // Both moves conflict, so the previous one can be absent from the note only because its
        // second chord was cleared.
        settings.setShortcutConflicts({"previousDisplay", "nextDisplay"});
        // The notice callback may be empty; the banner appears all the same.
        ShortcutConflictReport::report(settings, state, {});
        QVERIFY(state.banner());
        QVERIFY2(state.banner()->message.endsWith(QStringLiteral(" Shift+Super+Right still moves between screens.")),
                 qPrintable(state.banner()->message));
        // The ending checked above would also match if another chord stood before it, so this
        // rules out the fixed second chords by their common prefix.
        QVERIFY2(!state.banner()->message.contains(QStringLiteral("Ctrl+Alt+Shift+")), qPrintable(state.banner()->message));
    }

    void theActionOpensThePageOfTheFirstChord_data()
    {
        QTest::addColumn<QSet<QString>>("conflicts");
        QTest::addColumn<QString>("section");
        // The window action decides the page although shelf conflicts as well.
        QTest::newRow("a window action") << QSet<QString>{"shelf", "leftHalf"} << "windows";
        // With no window action in the set, the switcher comes before the shelf and leads to the
        // settings page.
        QTest::newRow("the switcher") << QSet<QString>{"switcher", "shelf"} << "settings";
    }

    void theActionOpensThePageOfTheFirstChord()
    {
        QFETCH(QSet<QString>, conflicts);
        QFETCH(QString, section);
        ManualScheduler scheduler;
        AppState state(scheduler);
        MemoryDefaults defaults;
        AppSettings settings(defaults);
        settings.setShortcutConflicts(conflicts);
        ShortcutConflictReport::report(settings, state, {});
        QVERIFY(state.banner());
        QCOMPARE(state.banner()->actionTitle, QStringLiteral("Change Shortcuts…"));
        QCOMPARE(state.banner()->actionSection, section);
    }

    // Follows one conflict through its life: nothing to report, first report, repeated report,
    // partly settled, fully settled. The steps build on each other, so their order matters.
    void reportShowsBannerThenNotice()
    {
        ManualScheduler scheduler;
        AppState state(scheduler);
        MemoryDefaults defaults;
        AppSettings settings(defaults);
        QStringList notices;
        // Called from within report(), which lets it check the order of the two: the banner must
        // be set before the notice is sent.
        const auto notice = [&](const QString &text) {
            // The banner is already up when the notice shows.
            QVERIFY(state.banner().has_value());
            notices << text;
        };

        // Without conflicts the id is null, and neither a banner nor a notice appears.
        QVERIFY(ShortcutConflictReport::report(settings, state, notice).isNull());
        QVERIFY(!state.banner());
        QVERIFY(notices.isEmpty());

        // The settings keep these two conflicts until the set is replaced below, so the second
        // report finds them again.
        settings.setShortcutConflicts({"leftHalf", "rightHalf"});
        const QUuid first = ShortcutConflictReport::report(settings, state, notice);
        const QString expected = QStringLiteral("Ctrl+Alt+Left and Ctrl+Alt+Right are used by another app.");
        QVERIFY(state.banner());
        QCOMPARE(state.banner()->id, first);
        QCOMPARE(state.banner()->message, expected);
        QCOMPARE(state.banner()->style, AppBanner::Style::error);
        QVERIFY(state.banner()->lasting);
        QCOMPARE(notices, QStringList{expected});

        // The banner stays until dismissed: no lifetime runs out.
        scheduler.advance(std::chrono::minutes(10));
        QVERIFY(state.banner());

        // A lasting conflict reported again: the second banner replaces the first.
        const QUuid second = ShortcutConflictReport::report(settings, state, notice);
        QVERIFY(second != first);
        QCOMPARE(state.banner()->id, second);
        // The repeated report also sends its notice again, although the text is the same.
        QCOMPARE(notices.size(), 2);

        // One conflict settled leaves the banner; the last one clears it, but never another banner.
        settings.setShortcutConflicts({"leftHalf"});
        // The id matches the banner shown, but leftHalf still conflicts, so the banner stays.
        ShortcutConflictReport::clearWhenResolved(settings, state, second);
        QVERIFY(state.banner());
        settings.setShortcutConflicts({});
        // No conflicts remain, but this id belongs to the replaced banner, so the current one must
        // survive. Both conditions have to hold before anything is cleared.
        ShortcutConflictReport::clearWhenResolved(settings, state, first);
        QVERIFY(state.banner());
        ShortcutConflictReport::clearWhenResolved(settings, state, second);
        QVERIFY(!state.banner());
    }
};

QTEST_GUILESS_MAIN(ShortcutConflictReportTest)
#include "ShortcutConflictReportTest.moc"
