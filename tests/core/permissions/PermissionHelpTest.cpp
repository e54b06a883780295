// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSection.h"
#include "AppSettings.h"
#include "AppState.h"
#include "PermissionFixture.h"
#include "PermissionHelp.h"

#include "permissions/LinuxPermissionSystem.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;
namespace Code = PermissionStatusCode;

// Checks the sentences and the help callback that tell a user how a permission is granted, and the
// way back from a declined consent. The service cases run PermissionService on a fake system and a
// manual clock: a request waits for the clock, the fake gives the answer, and forgetting the
// consent makes the question possible again. The callback cases share one set of defaults between
// service and settings, because finished onboarding decides whether the help selects a page or
// opens a message box. One case checks the Linux system calls on their own, against stored consent
// values.
Q_DECLARE_METATYPE(PermissionKind)

namespace
{
QMessageBox *openMessageBox()
{
    // Top-level widgets include closed boxes that are not deleted yet, so only a visible one
    // counts.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Desktop styles may add mnemonic ampersands and order the buttons differently, so the ampersands
// are removed and the texts sorted before comparing.
QStringList buttonTexts(QMessageBox *box)
{
    QStringList texts;
    for (QAbstractButton *button : box->buttons())
        texts << button->text().remove(QLatin1Char('&'));
    texts.sort();
    return texts;
}

// Finds a button by its visible text, ignoring the mnemonic, and returns null when there is none.
QAbstractButton *button(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *candidate : box->buttons()) {
        if (candidate->text().remove(QLatin1Char('&')) == text)
            return candidate;
    }
    return nullptr;
}
} // namespace

// The application's permission help on this desktop: what grants each permission here, the way
// back from a declined consent ("Ask Again"), and where the help shows while setup is incomplete.
class PermissionHelpTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyKindSaysWhatGrantsItHere()
    {
        QSet<QString> lines;
        for (PermissionKind kind : allCases<PermissionKind>()) {
            const QString line = PermissionHelp::whatGrantsItHere(kind);
            QVERIFY(line.startsWith(QStringLiteral("On this desktop, ") + permissionTitle(kind) + QStringLiteral(" is granted ")));
            lines.insert(line);
        }
        // Five distinct lines: two kinds sharing a sentence would make the set smaller.
        QCOMPARE(lines.size(), 5);
    }

    void aDeclinedCalendarCanBeAskedAgain()
    {
        PermissionFixture f;
        QVERIFY(!f.service->canAskAgain(PermissionKind::calendar));
        // Asked once this session and declined.
        QList<PermissionRequestResult> results;
        f.service->request(PermissionKind::calendar, [&](const PermissionRequestResult &r) { results << r; });
        f.scheduler.advance(250ms);
        QVERIFY(f.system.log.contains(QStringLiteral("calendarRequest")));
        // The status changes before the answer arrives, as it would on a real system, so that a
        // read made while handling the answer already sees the refusal.
        f.system.calendarStatus = Code::calendarDenied;
        f.system.answerCalendar(false);
        f.scheduler.advance(2s);
        QCOMPARE(results.size(), 1);
        QCOMPARE(f.service->state(PermissionKind::calendar), PermissionState::denied);
        QVERIFY(!f.service->canPrompt(PermissionKind::calendar));
        QVERIFY(f.service->canAskAgain(PermissionKind::calendar));
        // Only a refused consent can be asked again. The camera has not been refused here, and
        // accessibility has no stored consent to forget.
        QVERIFY(!f.service->canAskAgain(PermissionKind::camera));
        QVERIFY(!f.service->canAskAgain(PermissionKind::accessibility));

        f.service->forgetConsent(PermissionKind::calendar);
        QVERIFY(f.system.log.contains(QStringLiteral("forgetCalendarConsent")));
        // Not "needs review" though requested this session: the question is unasked again.
        QCOMPARE(f.service->state(PermissionKind::calendar), PermissionState::notRequested);
        QVERIFY(!f.hasMark(PermissionKind::calendar));
        QVERIFY(f.service->canPrompt(PermissionKind::calendar));
        QVERIFY(!f.service->isCalendarWatcherRunning());

        // Cleared so that the count below covers the second request alone.
        f.system.log.clear();
        f.service->request(PermissionKind::calendar, [&](const PermissionRequestResult &r) { results << r; });
        f.scheduler.advance(250ms);
        QCOMPARE(f.system.log.count(QStringLiteral("calendarRequest")), 1);
        f.system.calendarStatus = Code::calendarFullAccess;
        f.system.answerCalendar(true);
        // A granted answer is reported without moving the clock further, whereas the refusal above
        // was given two more seconds.
        QCOMPARE(results.size(), 2);
        QCOMPARE(results.last().state, PermissionState::granted);
    }

    // Accessibility is not a yes-or-no answer kept by the application, so forgetting it must
    // neither remove its mark nor reach the system.
    void forgettingOnlyTouchesConsentKinds()
    {
        PermissionFixture f;
        f.markCurrent(PermissionKind::accessibility);
        f.service->forgetConsent(PermissionKind::accessibility);
        QVERIFY(f.hasMark(PermissionKind::accessibility));
        QVERIFY(f.system.log.isEmpty());
    }

    void linuxConsentIsForgottenFromTheDefaults()
    {
        MemoryDefaults defaults;
        LinuxPermissionSystem::Options options;
        options.defaults = &defaults;
        const PermissionSystemCalls calls = LinuxPermissionSystem::calls(options);
        // A stored consent has three readings: no key means never asked, false means declined,
        // true means agreed. Only false counts as declined, and forgetting removes the key instead
        // of changing its value.
        QVERIFY(!calls.calendarConsentDeclined());
        // Written after the calls were made, so the calls have to look into the defaults each time
        // they are used. The defaults must therefore outlive them.
        defaults.setBoolean(PermissionConsentKeys::calendar, false);
        defaults.setBoolean(PermissionConsentKeys::camera, true);
        QVERIFY(calls.calendarConsentDeclined());
        QVERIFY(!calls.cameraConsentDeclined());
        calls.forgetCalendarConsent();
        QVERIFY(!defaults.contains(PermissionConsentKeys::calendar));
        QVERIFY(defaults.contains(PermissionConsentKeys::camera));
        calls.forgetCameraConsent();
        QVERIFY(!defaults.contains(PermissionConsentKeys::camera));
    }

    void helpOpensThePermissionsPageOnceSetupIsComplete()
    {
        PermissionFixture f;
        AppState state(f.scheduler);
        AppSettings settings(f.defaults);
        settings.setDidCompleteOnboarding(true);
        int raised = 0;
        // The service is handed over as a function, so the help looks it up when needed and does
        // not keep a pointer that remake() could leave dangling.
        const auto help = PermissionHelp::permissionHelp(state, settings, [&raised] { ++raised; }, [&f] { return f.service.get(); });
        help(PermissionKind::camera);
        QCOMPARE(raised, 1);
        QCOMPARE(state.selectedSection(), AppSection::permissions);
        QVERIFY(!openMessageBox());
    }

    void helpIsAMessageBoxWhileSetupShows_data()
    {
        QTest::addColumn<PermissionKind>("kind");
        QTest::addColumn<bool>("declined");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("calendar declined") << PermissionKind::calendar << true << QStringList{QStringLiteral("Ask Again"), QStringLiteral("OK")};
        QTest::newRow("calendar never asked") << PermissionKind::calendar << false << QStringList{QStringLiteral("OK")};
        QTest::newRow("accessibility") << PermissionKind::accessibility << false << QStringList{QStringLiteral("OK")};
    }

    void helpIsAMessageBoxWhileSetupShows()
    {
        QFETCH(PermissionKind, kind);
        QFETCH(bool, declined);
        QFETCH(QStringList, buttons);

        PermissionFixture f;
        // Only the calendar row is declined; the others keep the fake's initial status and so get
        // no "Ask Again" button.
        if (declined)
            f.system.calendarStatus = Code::calendarDenied;
        AppState state(f.scheduler);
        AppSettings settings(f.defaults);
        int raised = 0;
        const auto help = PermissionHelp::permissionHelp(state, settings, [&raised] { ++raised; }, [&f] { return f.service.get(); });
        // Returns while the box is still open, which is what lets the test inspect it and click
        // its buttons.
        help(kind);
        QCOMPARE(raised, 0);
        QVERIFY(state.selectedSection() != AppSection::permissions);
        QMessageBox *box = openMessageBox();
        QVERIFY(box);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        QCOMPARE(box->text(), PermissionHelp::whatGrantsItHere(kind));
        QCOMPARE(buttonTexts(box), buttons);
        button(box, QStringLiteral("OK"))->click();
        // Retried through the event loop, since the box need not be gone as soon as the click
        // returns.
        QTRY_VERIFY(!openMessageBox());
        QVERIFY(!f.system.log.contains(QStringLiteral("forgetCalendarConsent")));
    }

    void askAgainFromTheMessageBoxAsksAndReports()
    {
        PermissionFixture f;
        f.system.calendarStatus = Code::calendarDenied;
        AppState state(f.scheduler);
        AppSettings settings(f.defaults);
        // Taken before the help opens; a changed token at the end shows that the views were told
        // to read the states again.
        const QUuid token = state.permissionRefreshToken();
        const auto help = PermissionHelp::permissionHelp(state, settings, {}, [&f] { return f.service.get(); });
        help(PermissionKind::calendar);
        QMessageBox *box = openMessageBox();
        QVERIFY(box);
        // The click forgets the old answer at once, while the new question follows only after 250
        // ms on the manual clock.
        button(box, QStringLiteral("Ask Again"))->click();
        QVERIFY(f.system.log.contains(QStringLiteral("forgetCalendarConsent")));
        f.scheduler.advance(250ms);
        QVERIFY(f.system.log.contains(QStringLiteral("calendarRequest")));
        f.system.calendarStatus = Code::calendarFullAccess;
        f.system.answerCalendar(true);
        QVERIFY(state.banner());
        QCOMPARE(state.banner()->message, QStringLiteral("Calendar granted."));
        QVERIFY(state.permissionRefreshToken() != token);
    }
};

// The message boxes are widgets, so a full QApplication is needed here.
QTEST_MAIN(PermissionHelpTest)
#include "PermissionHelpTest.moc"
