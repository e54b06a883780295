// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarPageModel.h"
#include "CameraMirrorPreview.h"
#include "CameraPageModel.h"
#include "NotchAccessCard.h"
#include "NotchViewServices.h"

#include "CalendarEventSummary.h"
#include "FakeCameraBackend.h"

#include <QTest>

// Checks the texts and choices behind two notch pages with no window or QML scene. The
// table-driven tests run once per row of their data slot and compare plain results: an access
// status for a permission and its state, a page's content for a few flags, or a date written in a
// given locale. The last two tests instead bind preview objects to fake cameras and look at which
// output each camera holds afterwards. These declarations let the enums and the optional state
// travel through test tables, which store their values as Qt meta types.
Q_DECLARE_METATYPE(PermissionKind)
Q_DECLARE_METATYPE(PermissionState)
Q_DECLARE_METATYPE(std::optional<PermissionState>)
Q_DECLARE_METATYPE(CalendarPageModel::Content)
Q_DECLARE_METATYPE(CameraPageModel::Content)

// What the calendar and camera pages show and say: the access card per permission and state,
// which content a page chooses, the calendar's dates and times in two locales, and the camera
// picture handed to its output once per capture.
class NotchPageContentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot before the one of the same name without the suffix, then runs that
    // one once per row. A column's name and type must match its QFETCH there, and a row must
    // stream its values in column order.
    void accessCard_data()
    {
        QTest::addColumn<PermissionKind>("kind");
        QTest::addColumn<PermissionState>("state");
        // Camera rows expect "camera.fill"; the other rows, screen recording included, expect
        // "calendar".
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("message");
        // True just for denied and restricted; the remaining states expect a card without the
        // settings button.
        QTest::addColumn<bool>("button");
        QTest::newRow("calendar denied") << PermissionKind::calendar << PermissionState::denied << "calendar" << "Calendar access denied"
                                         << "The desktop will not show the permission prompt again. Allow Tavikly in Desktop Settings."
                                         << true;
        QTest::newRow("camera restricted") << PermissionKind::camera << PermissionState::restricted << "camera.fill"
                                           << "Camera access restricted" << "This computer currently restricts camera access." << true;
        QTest::newRow("camera not requested") << PermissionKind::camera << PermissionState::notRequested << "camera.fill"
                                              << "Camera access not requested"
                                              << "Click the Camera control again to request access." << false;
        QTest::newRow("calendar requires relaunch") << PermissionKind::calendar << PermissionState::requiresRelaunch << "calendar"
                                                    << "Calendar access requires relaunch"
                                                    << "Quit and reopen Tavikly to finish applying access." << false;
        QTest::newRow("camera unavailable") << PermissionKind::camera << PermissionState::unavailable << "camera.fill"
                                            << "Camera access unavailable" << "Camera access is unavailable on this computer." << false;
        QTest::newRow("calendar needs review") << PermissionKind::calendar << PermissionState::needsReview << "calendar"
                                               << "Calendar access needs review"
                                               << "Review this permission in Desktop Settings and try again." << false;
        // The card has a text for granted too, though the choice tables further down never expect
        // accessStatus for it.
        QTest::newRow("camera granted") << PermissionKind::camera << PermissionState::granted << "camera.fill"
                                        << "Camera access granted" << "Access is ready." << false;
        // Kinds no page shows still read right; the title goes lower case where the message says.
        QTest::newRow("screen recording restricted") << PermissionKind::screenRecording << PermissionState::restricted << "calendar"
                                                     << "Screen Recording access restricted"
                                                     << "This computer currently restricts screen recording access." << true;
    }
    void accessCard()
    {
        QFETCH(PermissionKind, kind);
        QFETCH(PermissionState, state);
        QFETCH(QString, symbol);
        QFETCH(QString, heading);
        QFETCH(QString, message);
        QFETCH(bool, button);
        const NotchAccessStatus status = NotchAccessCard::status(kind, state);
        QCOMPARE(status.symbolName, symbol);
        QCOMPARE(status.heading, heading);
        QCOMPARE(status.message, message);
        // The message can also be asked for alone, and must be the same text the full status
        // carries.
        QCOMPARE(NotchAccessCard::accessStatusMessage(kind, state), message);
        QCOMPARE(status.offersSettings, button);
        // As QML asks, by raw values.
        QCOMPARE(NotchAccessCard::statusOf(rawValue(kind), rawValue(state)).value<NotchAccessStatus>(), status);
    }

    // A bad kind and a bad state are tried separately, so both arguments have to be checked. The
    // answer is an invalid variant, not a status with empty texts.
    void unknownRawValuesGiveNoCard()
    {
        QVERIFY(!NotchAccessCard::statusOf(QStringLiteral("microphone"), QStringLiteral("denied")).isValid());
        QVERIFY(!NotchAccessCard::statusOf(QStringLiteral("camera"), QStringLiteral("maybe")).isValid());
    }

    // The rows fix an order of precedence: a pending request, then a recorded state other than
    // granted, then whether a refresh has finished, and last whether there are events. With
    // nothing recorded, refreshed false and events true, the result is loading, because the
    // refresh is looked at before the events.
    void calendarPageChoice_data()
    {
        QTest::addColumn<bool>("beingRequested");
        QTest::addColumn<std::optional<PermissionState>>("recorded");
        QTest::addColumn<bool>("refreshed");
        QTest::addColumn<bool>("hasEvents");
        QTest::addColumn<CalendarPageModel::Content>("content");
        using C = CalendarPageModel::Content;
        // An empty optional is not the same as notRequested: the first lets the page go on to its
        // events, the second gives the access card.
        const std::optional<PermissionState> none;
        const std::optional<PermissionState> granted = PermissionState::granted;
        const std::optional<PermissionState> denied = PermissionState::denied;
        // The waiting card wins over a recorded state and over a finished refresh.
        QTest::newRow("asking, denied, refreshed") << true << denied << true << true << C::waiting;
        QTest::newRow("asking, nothing recorded") << true << none << false << false << C::waiting;
        // Events already read stay hidden once the permission is denied.
        QTest::newRow("denied, refreshed with events") << false << denied << true << true << C::accessStatus;
        // The explicit std::optional matters: a streamed value must have exactly the column's
        // type, and a bare PermissionState does not.
        QTest::newRow("not requested") << false << std::optional(PermissionState::notRequested) << false << false << C::accessStatus;
        // No recorded state counts as granted.
        QTest::newRow("nothing recorded, not refreshed") << false << none << false << true << C::loading;
        QTest::newRow("nothing recorded, events") << false << none << true << true << C::events;
        QTest::newRow("granted, events") << false << granted << true << true << C::events;
        QTest::newRow("granted, no events") << false << granted << true << false << C::empty;
        QTest::newRow("granted, not refreshed") << false << granted << false << false << C::loading;
    }
    void calendarPageChoice()
    {
        QFETCH(bool, beingRequested);
        QFETCH(std::optional<PermissionState>, recorded);
        QFETCH(bool, refreshed);
        QFETCH(bool, hasEvents);
        QFETCH(CalendarPageModel::Content, content);
        QCOMPARE(CalendarPageModel::choose(beingRequested, recorded, refreshed, hasEvents), content);
    }

    void cameraPageChoice_data()
    {
        QTest::addColumn<bool>("beingRequested");
        QTest::addColumn<std::optional<PermissionState>>("recorded");
        QTest::addColumn<bool>("running");
        QTest::addColumn<CameraPageModel::Content>("content");
        using C = CameraPageModel::Content;
        const std::optional<PermissionState> none;
        QTest::newRow("asking while running") << true << std::optional(PermissionState::granted) << true << C::waiting;
        // Consent taken back hides the picture even before the camera has stopped.
        QTest::newRow("denied while running") << false << std::optional(PermissionState::denied) << true << C::accessStatus;
        QTest::newRow("nothing recorded, running") << false << none << true << C::live;
        QTest::newRow("granted, running") << false << std::optional(PermissionState::granted) << true << C::live;
        // Without a refusal, running alone decides between live and unavailable.
        QTest::newRow("nothing recorded, stopped") << false << none << false << C::unavailable;
    }
    void cameraPageChoice()
    {
        QFETCH(bool, beingRequested);
        QFETCH(std::optional<PermissionState>, recorded);
        QFETCH(bool, running);
        QFETCH(CameraPageModel::Content, content);
        QCOMPARE(CameraPageModel::choose(beingRequested, recorded, running), content);
    }

    void calendarTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("weekday");
        QTest::addColumn<QString>("morning");
        QTest::addColumn<QString>("evening");
        // The expected title leaves out the year, and the weekday is the locale's short name in
        // capitals.
        QTest::newRow("en_US") << "en_US" << "Monday, December 14" << "MON" << "9:05 AM" << "9:30 PM";
        // The German short name keeps its full stop, so "MO." is expected and not "MO".
        QTest::newRow("de_DE") << "de_DE" << "Montag, 14. Dezember" << "MO." << "09:05" << "21:30";
        // Its short form has seconds; the page leaves them out.
        QTest::newRow("C") << "C" << "Monday, 14 December" << "MON" << "09:05" << "21:30";
    }
    void calendarTexts()
    {
        QFETCH(QString, locale);
        QFETCH(QString, title);
        QFETCH(QString, weekday);
        QFETCH(QString, morning);
        QFETCH(QString, evening);
        // The locale is passed to each call, so the results do not hang on the locale of the
        // machine running the test.
        const QLocale in(locale);
        const QDate day(2026, 12, 14);
        QCOMPARE(CalendarPageModel::dateTitle(day, in), title);
        QCOMPARE(NotchViewServices::weekdayShortText(day, in), weekday);
        // Events come in UTC; the page writes the local time.
        CalendarEventSummary event{QStringLiteral("e"), QStringLiteral("Stand-up"),
                                   QDateTime(day, QTime(9, 5)).toUTC(), QDateTime(day, QTime(9, 30)).toUTC(), false};
        // Start and end were built as local times and then turned to UTC, so 9:05 comes back in
        // whatever zone the test runs. Writing the UTC value directly would fail wherever the
        // offset on that day is not zero.
        QCOMPARE(CalendarPageModel::timeText(event, in), morning);
        // Just the start moves; the end stays at 9:30, now before it, and the expected text is
        // still the start alone.
        event.startDate = QDateTime(day, QTime(21, 30)).toUTC();
        QCOMPARE(CalendarPageModel::timeText(event, in), evening);
        // The start is still 21:30, so this shows that the all-day flag wins over a time.
        event.isAllDay = true;
        QCOMPARE(CalendarPageModel::timeText(event, in), QStringLiteral("All day"));
    }

    // The output is handed to a capture once: an update with the same capture leaves it alone;
    // another capture takes the output at once and the first gives it back.
    void thePictureIsBoundOncePerCapture()
    {
        // The cameras and the output are declared before the preview and so outlive it, which
        // matters because a preview gives its output back when it is destroyed.
        FakeCameraBackend first;
        FakeCameraBackend second;
        QObject output;
        CameraMirrorPreview preview;
        preview.setOutput(&output);
        preview.setSession(&first);
        QCOMPARE(first.preview.data(), &output);

        // Clearing the camera's side by hand makes a second binding visible: if the same session
        // were bound again, this would be set once more.
        first.preview = nullptr;
        preview.setSession(&first);
        QVERIFY(!first.preview);

        // Puts back what was cleared above. Without it the last check would pass even if the
        // preview never took its output from the first camera.
        first.preview = &output;
        preview.setSession(&second);
        QCOMPARE(second.preview.data(), &output);
        QVERIFY(!first.preview);
    }

    // A preview going away gives its output back, unless a newer one shows the capture.
    void aLeavingPreviewLeavesANewerOneAlone()
    {
        // The camera and both outputs live outside the inner block, so the camera can still be
        // read after both previews are gone, and the null found then does not come from an
        // output's own end.
        FakeCameraBackend camera;
        QObject firstOutput;
        QObject secondOutput;
        {
            // Held by pointer so that it can go first; two locals would be destroyed in reverse
            // order, the newer before the older.
            auto older = std::make_unique<CameraMirrorPreview>();
            older->setOutput(&firstOutput);
            older->setSession(&camera);
            CameraMirrorPreview newer;
            newer.setOutput(&secondOutput);
            newer.setSession(&camera);
            // By now the camera holds the second output, so the older preview must notice that its
            // own is no longer shown and clear nothing.
            older.reset();
            QCOMPARE(camera.preview.data(), &secondOutput);
        }
        // The newer preview ended with the block while its output was still the one shown, so this
        // time it is given back.
        QVERIFY(!camera.preview);
    }
};

// The test class is declared in a source file, so the moc output with its meta-object has to be
// included here, after the class.
QTEST_MAIN(NotchPageContentTest)
#include "NotchPageContentTest.moc"
