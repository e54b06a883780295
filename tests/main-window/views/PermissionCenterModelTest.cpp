// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "EnvironmentFixture.h"
#include "FakePermissionAccess.h"
#include "ModuleCatalog.h"
#include "ModuleIDs.h"
#include "PermissionCenterModel.h"
#include "PermissionRowModel.h"

#include <QPointer>
#include <QTest>

// Checks the permission centre at two levels. Most tests are tables over static functions that
// sort permissions into groups and choose a card's buttons and texts from plain values, so they
// need no environment. One test builds the model over a fixture environment, changes settings and
// follows how cards are kept, replaced and dropped. Small helpers turn buttons, requirement lines
// and cards into lists that can be compared in one go.
Q_DECLARE_METATYPE(PermissionKind)
Q_DECLARE_METATYPE(PermissionUsage)
Q_DECLARE_METATYPE(PermissionState)

namespace
{
using Kinds = QList<PermissionKind>;
using Usage = PermissionUsage;
using State = PermissionState;

// Short names for the kinds, so that the tables below stay readable. The expected groups list them
// in this order with camera after calendar and input monitoring last.
constexpr PermissionKind accessibility = PermissionKind::accessibility;
constexpr PermissionKind screenRecording = PermissionKind::screenRecording;
constexpr PermissionKind calendar = PermissionKind::calendar;
constexpr PermissionKind camera = PermissionKind::camera;
constexpr PermissionKind inputMonitoring = PermissionKind::inputMonitoring;

//! The buttons a card shows, by their titles, in their order; "Refresh" always.
QStringList titles(const PermissionRowModel::Buttons &b)
{
    QStringList shown;
    // A disabled button stays in the list with a suffix, so the tables can tell "disabled" from
    // "not shown".
    if (b.primary)
        shown << b.primaryTitle + (b.primaryEnabled ? QString() : QStringLiteral(" (disabled)"));
    // The order of these checks decides the order of the titles. The tables therefore show which
    // buttons appear, but not where the card draws them.
    if (b.openSettings)
        shown << QStringLiteral("Open Permissions");
    if (b.revealApp)
        shown << QStringLiteral("Show App in File Manager");
    if (b.checkAgain)
        shown << QStringLiteral("Check Again");
    if (b.askAgain)
        shown << QStringLiteral("Ask Again");
    // Added without asking the flags, so every expected list in the table has it.
    shown << QStringLiteral("Refresh");
    if (b.testAccess)
        shown << QStringLiteral("Test Access");
    return shown;
}

// Joins the title and the symbol of each requirement, so one comparison covers the text, the
// required or optional mark and the order.
QStringList capabilityLines(const PermissionRowModel *row)
{
    QStringList lines;
    for (const PermissionRequirementItem &item : row->requirementItems())
        lines << item.title + QStringLiteral(" | ") + item.systemImage;
    return lines;
}

// Keeps the order and any repeated kind, so a wrong position or a doubled card shows up in the
// comparison.
Kinds kindsOf(const QList<PermissionRowModel *> &rows)
{
    Kinds kinds;
    for (const PermissionRowModel *row : rows)
        kinds << row->kind();
    return kinds;
}
} // namespace

// The permission centre's grouping and its cards' rules: which permissions each group lists,
// which buttons and lines a card shows in which situation, and how cards follow the settings.
class PermissionCenterModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // In these rows each of the five kinds lands in exactly one group, and `inactive` takes those
    // that no running module asks for. A new kind has to be added to every row.
    void grouping_data()
    {
        QTest::addColumn<QSet<ModuleID>>("modules");
        QTest::addColumn<WindowPreviewKind>("preview");
        QTest::addColumn<bool>("gestures");
        QTest::addColumn<Kinds>("required");
        QTest::addColumn<Kinds>("optional");
        QTest::addColumn<Kinds>("inactive");

        // With icon previews the switcher can do without screen recording, which therefore moves
        // from required to optional.
        QTest::newRow("switcher alone, icon previews")
            << moduleIDs({"windowSwitcher"}) << WindowPreviewKind::icon << false << Kinds{accessibility} << Kinds{screenRecording}
            << Kinds{calendar, camera, inputMonitoring};
        const QSet<ModuleID> everything(ModuleCatalog::ids().cbegin(), ModuleCatalog::ids().cend());
        QTest::newRow("everything, gestures, still thumbnails")
            << everything << WindowPreviewKind::stillThumbnail << true << Kinds{accessibility, screenRecording, calendar, camera, inputMonitoring}
            << Kinds{} << Kinds{};
        // The gesture switch is on, but with no module running it does not ask for input
        // monitoring.
        QTest::newRow("nothing") << QSet<ModuleID>() << WindowPreviewKind::stillThumbnail << true << Kinds{} << Kinds{}
                                 << Kinds{accessibility, screenRecording, calendar, camera, inputMonitoring};
        // The camera mirror needs the notch: without it, it does not run, and asks for nothing.
        QTest::newRow("camera without the notch")
            << moduleIDs({"cameraMirror", "windowManagement"}) << WindowPreviewKind::icon << false << Kinds{accessibility} << Kinds{}
            << Kinds{screenRecording, calendar, camera, inputMonitoring};
    }

    void grouping()
    {
        QFETCH(QSet<ModuleID>, modules);
        QFETCH(WindowPreviewKind, preview);
        QFETCH(bool, gestures);
        QFETCH(Kinds, required);
        QFETCH(Kinds, optional);
        QFETCH(Kinds, inactive);

        // Works in two stages: the settings first become a list of requirements, then each group
        // is picked out of that same list.
        const QList<PermissionRequirement> requirements = PermissionRequirement::requirements(modules, preview, gestures);
        QCOMPARE(PermissionCenterModel::permissions(Usage::required, requirements), required);
        QCOMPARE(PermissionCenterModel::permissions(Usage::optional, requirements), optional);
        QCOMPARE(PermissionCenterModel::permissions(Usage::inactive, requirements), inactive);
    }

    // Hands the grouping a list made by hand, with one kind under both usages. The optional entry
    // must not be swallowed by the required one, and a kind is inactive when it is in neither
    // group.
    void aKindBothRequiredAndOptionalIsListedInBoth()
    {
        const QList<PermissionRequirement> requirements{
            {screenRecording, AppCapability::windowThumbnails, Usage::optional},
            {accessibility, AppCapability::windowControl, Usage::required},
            {screenRecording, AppCapability::windowThumbnails, Usage::required},
        };
        // Screen recording comes first in the input but second in the result, so the order follows
        // the kinds and not the requirements. The outer brackets keep the comma inside the braces
        // from splitting the macro's arguments.
        QCOMPARE(PermissionCenterModel::permissions(Usage::required, requirements), (Kinds{accessibility, screenRecording}));
        QCOMPARE(PermissionCenterModel::permissions(Usage::optional, requirements), Kinds{screenRecording});
        QCOMPARE(PermissionCenterModel::permissions(Usage::inactive, requirements), (Kinds{calendar, camera, inputMonitoring}));
    }

    // Follows one live model through two changes of settings. The steps build on each other: cards
    // taken at the start are compared with those shown later.
    void cardsOfTheGroups()
    {
        // Declared before the fixture that points to it, so it is destroyed after the fixture. The
        // model further down comes last and goes first, while its environment still exists.
        FakePermissionAccess access;
        EnvironmentFixture fixture;
        fixture.permissionAccess = &access;
        AppEnvironment &environment = fixture.make();
        // All modules, still thumbnails and gestures together make every kind required, so the
        // model starts with one full group.
        environment.settings().setEnabledModules(QSet<ModuleID>(ModuleCatalog::ids().cbegin(), ModuleCatalog::ids().cend()));
        environment.settings().setWindowPreviewKind(WindowPreviewKind::stillThumbnail);
        environment.settings().setGestureEnabled(true);

        PermissionCenterModel centre;
        centre.setEnvironment(&environment);
        QCOMPARE(kindsOf(centre.rows(Usage::required)), (Kinds{accessibility, screenRecording, calendar, camera, inputMonitoring}));
        // A group without cards is left out, so one is listed here. By the end of the test each of
        // the three has a card.
        QCOMPARE(centre.groups().size(), 1);
        QCOMPARE(centre.groups().first().title, QStringLiteral("Required now"));
        // A copy of the list, taken so that the same cards can be compared after the settings
        // change.
        const QList<PermissionRowModel *> rows = centre.rows(Usage::required);
        // Module catalogue order, each with its required mark.
        QCOMPARE(capabilityLines(rows.at(0)), (QStringList{QStringLiteral("Move and resize other apps' windows | checkmark.circle.fill"),
                                                           QStringLiteral("Focus and control specific windows | checkmark.circle.fill"),
                                                           QStringLiteral("Restore workspace window layouts | checkmark.circle.fill")}));
        // Index 4 is input monitoring, the last kind in the list checked above.
        QCOMPARE(capabilityLines(rows.at(4)),
                 QStringList{QStringLiteral("Snap windows with touchpad swipes while holding a modifier | checkmark.circle.fill")});

        // Icon previews move screen recording to the optional group: a new card there, with the
        // dashed mark; the cards that stay keep their state.
        access.states.insert(accessibility, State::granted);
        // Makes the card read the changed state of the fake. The granted state then serves as a
        // mark: a card built anew in its place would not be the same object with this state.
        rows.at(0)->refresh();
        QCOMPARE(rows.at(0)->snapshot().state, State::granted);
        // The card is about to be dropped, and a plain pointer would be left dangling. QPointer
        // turns null once the object is destroyed.
        QPointer<PermissionRowModel> oldScreen = rows.at(1);
        environment.settings().setWindowPreviewKind(WindowPreviewKind::icon);
        QCOMPARE(kindsOf(centre.rows(Usage::required)), (Kinds{accessibility, calendar, camera, inputMonitoring}));
        QCOMPARE(kindsOf(centre.rows(Usage::optional)), Kinds{screenRecording});
        QVERIFY(centre.rows(Usage::optional).first() != oldScreen);
        QCOMPARE(capabilityLines(centre.rows(Usage::optional).first()), QStringList{QStringLiteral("Show window thumbnails | circle.dashed")});
        // The same object and not just an equal one: accessibility stayed in its group, so its
        // card is reused with its state.
        QCOMPARE(centre.rows(Usage::required).first(), rows.at(0));
        QCOMPARE(centre.rows(Usage::required).first()->snapshot().state, State::granted);
        // Keeps processing events until the pointer is null, so the old card may be destroyed a
        // little after it has left the list.
        QTRY_VERIFY(oldScreen.isNull());

        // Gestures off: input monitoring is no longer used, and its card there says so.
        environment.settings().setGestureEnabled(false);
        QCOMPARE(kindsOf(centre.rows(Usage::inactive)), Kinds{inputMonitoring});
        QVERIFY(centre.rows(Usage::inactive).first()->requirements().isEmpty());
        // Required, optional and inactive each have at least one card now.
        QCOMPARE(centre.groups().size(), 3);
    }

    // The table is built around pairs that differ in little, so that a change in the rules points
    // to the condition behind it. Prompt, attempt and consent each decide about a button of their
    // own.
    void buttons_data()
    {
        QTest::addColumn<PermissionKind>("kind");
        QTest::addColumn<PermissionUsage>("usage");
        QTest::addColumn<PermissionState>("state");
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<bool>("attempted");
        QTest::addColumn<bool>("requesting");
        QTest::addColumn<bool>("translocated");
        QTest::addColumn<bool>("askAgain");
        QTest::addColumn<QStringList>("expected");

        // The four trailing flags default to false and are given by position: attempted,
        // requesting, translocated, askAgain. A lone `true` after the list thus means attempted,
        // and `false, false, false, true` sets askAgain alone.
        const auto row = [](const char *name, PermissionKind kind, Usage usage, State state, bool prompt, QStringList expected,
                            bool attempted = false, bool requesting = false, bool translocated = false, bool askAgain = false) {
            QTest::newRow(name) << kind << usage << state << prompt << attempted << requesting << translocated << askAgain << expected;
        };
        const QString refresh = QStringLiteral("Refresh");
        const QString request = QStringLiteral("Request Access");
        const QString settings = QStringLiteral("Open Permissions");
        // Being able to prompt adds "Request Access" in front of "Open Permissions". The next row
        // has no prompt and keeps just the second.
        row("not requested, prompt", accessibility, Usage::required, State::notRequested, true, {request, settings, refresh});
        row("not requested, no prompt", screenRecording, Usage::optional, State::notRequested, false, {settings, refresh});
        // A granted permission has nothing left to request or open, but it can be tested. The
        // camera row below shows that a possible prompt changes nothing about that.
        row("granted", accessibility, Usage::required, State::granted, false, {refresh, QStringLiteral("Test Access")});
        row("granted with a prompt", camera, Usage::required, State::granted, true, {refresh, QStringLiteral("Test Access")});
        row("restricted", camera, Usage::required, State::restricted, false, {refresh});
        // Input monitoring offers the app in the file manager here, but not the settings. Calendar
        // in the same state offers the settings, and no request even though a prompt is possible.
        row("unavailable", inputMonitoring, Usage::required, State::unavailable, false,
            {QStringLiteral("Show App in File Manager"), refresh});
        row("unavailable, prompt", calendar, Usage::required, State::unavailable, true, {settings, refresh});
        row("relaunch", screenRecording, Usage::required, State::requiresRelaunch, false, {settings, refresh});
        // "Check Again" is missing here although setup's page offers it for the same kind and
        // state. On a card it comes with needsReview, as in the row after this one.
        row("input monitoring denied, no prompt", inputMonitoring, Usage::required, State::denied, false,
            {settings, QStringLiteral("Show App in File Manager"), refresh});
        row("input monitoring review, no prompt", inputMonitoring, Usage::required, State::needsReview, false,
            {settings, QStringLiteral("Show App in File Manager"), QStringLiteral("Check Again"), refresh});
        // With a prompt the request takes over, and both the file manager and "Check Again" go
        // away.
        row("input monitoring review, prompt", inputMonitoring, Usage::required, State::needsReview, true, {request, settings, refresh});
        row("camera denied", camera, Usage::required, State::denied, false, {settings, QStringLiteral("Check Again"), refresh});
        // Differs from the row above in askAgain alone, which adds "Ask Again" without removing
        // anything.
        row("camera denied, declined consent", camera, Usage::required, State::denied, false,
            {settings, QStringLiteral("Check Again"), QStringLiteral("Ask Again"), refresh}, false, false, false, true);
        // The attempt brings "Check Again" next to the request. The calendar row with a prompt and
        // needsReview but no attempt does not have it.
        row("calendar after a request", calendar, Usage::required, State::notRequested, true,
            {request, settings, QStringLiteral("Check Again"), refresh}, true);
        row("calendar review, no prompt", calendar, Usage::required, State::needsReview, false,
            {settings, QStringLiteral("Check Again"), refresh});
        row("calendar review, prompt", calendar, Usage::required, State::needsReview, true, {request, settings, refresh});
        row("accessibility denied never checks again", accessibility, Usage::required, State::denied, false, {settings, refresh}, true);
        // While a request is running the button is disabled and not hidden, and the others stay as
        // they were.
        row("requesting", calendar, Usage::required, State::notRequested, true,
            {request + QStringLiteral(" (disabled)"), settings, QStringLiteral("Check Again"), refresh}, true, true);
        // Translocation blocks the request in the same way. Without a prompt there is no request
        // button to block, so the next row looks like an ordinary one.
        row("translocated with a prompt", camera, Usage::required, State::notRequested, true,
            {request + QStringLiteral(" (disabled)"), settings, refresh}, false, false, true);
        row("translocated, no prompt", camera, Usage::required, State::notRequested, false, {settings, refresh}, false, false, true);
        // An unused permission does not ask the user to do anything, even with prompt, attempt and
        // askAgain all set in the row below. Testing a granted one remains possible.
        row("inactive denied", inputMonitoring, Usage::inactive, State::denied, false, {refresh});
        row("inactive declined consent", calendar, Usage::inactive, State::denied, true, {refresh}, true, false, false, true);
        row("inactive granted", camera, Usage::inactive, State::granted, false, {refresh, QStringLiteral("Test Access")});
    }

    void buttons()
    {
        QFETCH(PermissionKind, kind);
        QFETCH(PermissionUsage, usage);
        QFETCH(PermissionState, state);
        QFETCH(bool, prompt);
        QFETCH(bool, attempted);
        QFETCH(bool, requesting);
        QFETCH(bool, translocated);
        QFETCH(bool, askAgain);
        QFETCH(QStringList, expected);

        // Filled by position, and the last five members are all bools, so a changed order in
        // Situation would compile and mix them up. Keep this line in step with the struct.
        const PermissionRowModel::Situation situation{kind, usage, state, prompt, attempted, requesting, translocated, askAgain};
        QCOMPARE(titles(PermissionRowModel::buttons(situation)), expected);
    }

    // An empty `message` goes with an empty `symbol` and means that the card shows no state
    // message. `summary` is judged apart from both.
    void buildSummaryAndMessages_data()
    {
        QTest::addColumn<PermissionKind>("kind");
        QTest::addColumn<PermissionState>("state");
        QTest::addColumn<bool>("attempted");
        QTest::addColumn<bool>("summary");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("symbol");

        QTest::newRow("accessibility denied")
            << accessibility << State::denied << false << true
            << QStringLiteral("On this desktop, Accessibility is granted when an EWMH window manager runs and publishes the active "
                              "window. It is not offered yet; tap Check Again once it is.")
            << QStringLiteral("exclamationmark.triangle");
        QTest::newRow("accessibility granted") << accessibility << State::granted << false << false << QString() << QString();
        // Shows the build summary but no state message, as the wording for a relaunch comes from
        // `relaunchMessage()`.
        QTest::newRow("camera relaunch") << camera << State::requiresRelaunch << false << true << QString() << QString();
        QTest::newRow("camera review") << camera << State::needsReview << false << true
                                       << QStringLiteral("Camera could not be confirmed for this build. On this desktop, Camera is "
                                                         "granted by your consent in Tavikly plus a camera device that opens.")
                                       << QStringLiteral("questionmark.circle");
        // For input monitoring the summary is hidden while it is not requested or unavailable, and
        // appears once it is denied. Calendar, further down, shows it already when not requested.
        QTest::newRow("input monitoring not requested") << inputMonitoring << State::notRequested << false << false << QString() << QString();
        QTest::newRow("input monitoring unavailable") << inputMonitoring << State::unavailable << false << false << QString() << QString();
        QTest::newRow("input monitoring denied")
            << inputMonitoring << State::denied << false << true
            << QStringLiteral("Another program already receives touchpad swipes (the X server gives them to one program at a time). "
                              "Quit it, or turn gestures off.")
            << QStringLiteral("exclamationmark.triangle");
        // The hint depends on the attempt: the last row has the same kind and state without one
        // and gets no message. After an attempt, relaunch and granted silence it as well.
        QTest::newRow("calendar attempted") << calendar << State::notRequested << true << true
                                            << QStringLiteral("If you already allowed access, tap Check Again. Calendars are read "
                                                              "from the Evolution Data Server, which must be installed.")
                                            << QStringLiteral("questionmark.circle");
        QTest::newRow("calendar attempted, relaunch") << calendar << State::requiresRelaunch << true << true << QString() << QString();
        QTest::newRow("calendar attempted, granted") << calendar << State::granted << true << false << QString() << QString();
        QTest::newRow("calendar not attempted") << calendar << State::notRequested << false << true << QString() << QString();
    }

    void buildSummaryAndMessages()
    {
        QFETCH(PermissionKind, kind);
        QFETCH(PermissionState, state);
        QFETCH(bool, attempted);
        QFETCH(bool, summary);
        QFETCH(QString, message);
        QFETCH(QString, symbol);

        // Takes no `attempted` argument, so an attempt cannot change whether the summary shows.
        QCOMPARE(PermissionRowModel::showsBuildSummary(kind, state), summary);
        const auto [text, image] = PermissionRowModel::stateMessage(kind, state, attempted);
        QCOMPARE(text, message);
        QCOMPARE(image, symbol);
    }

    void relaunchMessageNamesThePermission()
    {
        // Uses the permission's own wording, "screen capture", in lower case inside the sentence.
        // Setup's version adds "after setup", so the two texts have to be kept apart.
        QCOMPARE(PermissionRowModel::relaunchMessage(screenRecording),
                 QStringLiteral("Access is now available. Quit and reopen Tavikly to finish applying screen capture."));
    }

    // The same moment in three locales: 14:05:09 becomes 2:05:09 PM in en_US and stays in 24-hour
    // form in the others. The seconds must show, and no time zone may follow.
    void checkedTimeHasSecondsAndNoZone_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en_US") << QStringLiteral("en_US") << QStringLiteral("Checked 2:05:09 PM");
        QTest::newRow("de_DE") << QStringLiteral("de_DE") << QStringLiteral("Checked 14:05:09");
        QTest::newRow("C") << QStringLiteral("C") << QStringLiteral("Checked 14:05:09");
    }

    void checkedTimeHasSecondsAndNoZone()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        // Given without a zone, this is local time, so the expected hour does not depend on where
        // the test runs. The single-digit minute and second check that both are padded to two
        // digits.
        const QDateTime at(QDate(2026, 3, 4), QTime(14, 5, 9));
        // Locale data may put a narrow no-break space, U+202F, before "PM". It is turned into a
        // plain space so that the row passes with either form.
        QCOMPARE(PermissionRowModel::checkedText(at, QLocale(locale)).replace(QChar(0x202F), QLatin1Char(' ')), expected);
    }
};

// The application object this creates is also what lets QTRY_VERIFY process events while it waits
// for the old card to go.
QTEST_MAIN(PermissionCenterModelTest)
#include "PermissionCenterModelTest.moc"
