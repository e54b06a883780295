// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchAccessCard.h"

#include "values/RawEnum.h"

#include <QTest>

// Checks the heading, message, symbol and buttons that NotchAccessCard gives for a permission and
// its state. A slot ending in _data fills a table, and Qt Test runs the slot of the same name once
// per row; the check for unknown raw values needs no table. The metatype declarations let both
// enums travel through the table columns. The main test sends each row through the typed calls and
// the raw-value call, so the two routes cannot drift apart.
Q_DECLARE_METATYPE(PermissionKind)
Q_DECLARE_METATYPE(PermissionState)

// What a notch page's access card says per permission and state, for C++ and by raw values.
class NotchAccessCardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Values are streamed in the order the columns are added, and their types must match. Qt Test
    // turns the plain string literals into QString. The button column is true for the denied and
    // restricted rows only.
    void accessCard_data()
    {
        QTest::addColumn<PermissionKind>("kind");
        QTest::addColumn<PermissionState>("state");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("button");
        QTest::newRow("calendar denied") << PermissionKind::calendar << PermissionState::denied << "calendar" << "Calendar access denied"
                                         << "On this desktop, Calendar is granted by your consent in Tavikly plus the Evolution Data Server's "
                                            "calendar service. Open Permissions to check again."
                                         << true;
        QTest::newRow("camera restricted") << PermissionKind::camera << PermissionState::restricted << "camera.fill"
                                           << "Camera access restricted" << "This computer currently restricts camera access." << true;
        QTest::newRow("camera not requested") << PermissionKind::camera << PermissionState::notRequested << "camera.fill"
                                              << "Camera access not requested"
                                              << "Click the Camera control again to request access." << false;
        QTest::newRow("calendar requires relaunch") << PermissionKind::calendar << PermissionState::requiresRelaunch << "calendar"
                                                    << "Calendar access requires relaunch"
                                                    << "Quit and reopen Tavikly to finish applying access." << false;
        // The permission layer reads a camera that is not there as unavailable.
        QTest::newRow("camera unavailable") << PermissionKind::camera << PermissionState::unavailable << "camera.fill"
                                            << "Camera access unavailable" << "No available camera was found." << false;
        // The expected symbol is the calendar one although the kind is screenRecording: in this
        // table only the camera rows have a different symbol. The wording says Screen Capture, not
        // Screen Recording.
        QTest::newRow("screen recording unavailable") << PermissionKind::screenRecording << PermissionState::unavailable << "calendar"
                                                      << "Screen Capture access unavailable"
                                                      << "Screen Capture access is unavailable on this computer." << false;
        // Tavikly's own consent is never what is missing: the server is.
        QTest::newRow("calendar unavailable") << PermissionKind::calendar << PermissionState::unavailable << "calendar"
                                              << "Calendar access unavailable" << "The calendar service is not running." << false;
        // The message sends the user to Permissions, yet no settings button is offered. The text
        // and offersSettings are therefore checked separately, and one does not follow from the
        // other.
        QTest::newRow("calendar needs review") << PermissionKind::calendar << PermissionState::needsReview << "calendar"
                                               << "Calendar access needs review"
                                               << "This permission could not be confirmed. Open Permissions to check again." << false;
        QTest::newRow("camera granted") << PermissionKind::camera << PermissionState::granted << "camera.fill"
                                        << "Camera access granted" << "Access is ready." << false;
        // Kinds no page shows still read right; the title goes lower case where the message says.
        QTest::newRow("screen recording restricted") << PermissionKind::screenRecording << PermissionState::restricted << "calendar"
                                                     << "Screen Capture access restricted"
                                                     << "This computer currently restricts screen capture access." << true;
    }
    // Each QFETCH must repeat a column's name and type exactly, or the row fails before anything
    // is compared.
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
        // The message can also be had without building the whole card, and it must be the same
        // text.
        QCOMPARE(NotchAccessCard::accessStatusMessage(kind, state), message);
        QCOMPARE(status.offersSettings, button);
        // As QML asks, by raw values.
        QCOMPARE(NotchAccessCard::statusOf(rawValue(kind), rawValue(state)).value<NotchAccessStatus>(), status);
    }

    // A no to Tavikly's own calendar question can be taken back from the card; a camera refusal
    // and a calendar server that is not there cannot.
    void askingAgain_data()
    {
        // An empty title means that the card offers no way to ask again.
        QTest::addColumn<PermissionKind>("kind");
        QTest::addColumn<PermissionState>("state");
        QTest::addColumn<QString>("title");
        QTest::newRow("calendar denied") << PermissionKind::calendar << PermissionState::denied << "Allow Calendar Access";
        QTest::newRow("calendar needs review") << PermissionKind::calendar << PermissionState::needsReview << "Allow Calendar Access";
        QTest::newRow("calendar unavailable") << PermissionKind::calendar << PermissionState::unavailable << "";
        // Not requested gives no title even for the calendar; of the calendar rows here, only
        // denied and needs review do.
        QTest::newRow("calendar not requested") << PermissionKind::calendar << PermissionState::notRequested << "";
        QTest::newRow("camera denied") << PermissionKind::camera << PermissionState::denied << "";
    }
    void askingAgain()
    {
        QFETCH(PermissionKind, kind);
        QFETCH(PermissionState, state);
        QFETCH(QString, title);
        QCOMPARE(NotchAccessCard::status(kind, state).askAgainTitle, title);
    }

    // Each call pairs one unknown value with one that is known, so a single bad half is enough to
    // give an invalid QVariant. Callers can tell this from a real card with isValid().
    void unknownRawValuesGiveNoCard()
    {
        QVERIFY(!NotchAccessCard::statusOf(QStringLiteral("microphone"), QStringLiteral("denied")).isValid());
        QVERIFY(!NotchAccessCard::statusOf(QStringLiteral("camera"), QStringLiteral("maybe")).isValid());
    }
};

// The class with Q_OBJECT lives in this .cpp, so the generated moc file has to be included after
// it.
QTEST_MAIN(NotchAccessCardTest)
#include "NotchAccessCardTest.moc"
