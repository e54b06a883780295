// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "FakeInstallIdentity.h"
#include "PermissionAccess.h"
#include "PermissionRowModel.h"
#include "PermissionHelp.h"
#include "PermissionService.h"
#include "X11Fixture.h"

#include "defaults/MemoryDefaults.h"
#include "permissions/LinuxPermissionSystem.h"
#include "scheduler/QtScheduler.h"

#include <QApplication>
#include <QDBusConnection>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

Q_DECLARE_METATYPE(PermissionKind)

namespace
{
// The calendar factory of the Evolution Data Server, as its bus name reads when it runs.
const QString calendarFactory = QStringLiteral("org.gnome.evolution.dataserver.Calendar8");

//! The visible message box holding a button titled \a text.
QAbstractButton *visibleButton(const QString &text)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box || !box->isVisible())
            continue;
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == text)
                return button;
        }
    }
    return nullptr;
}
} // namespace

// Permission cards over the real permission service in the test session: Xvfb with openbox,
// the session bus, and the consent question as a real window answered through XTest.
class PermissionCenterSessionTest : public QObject
{
    Q_OBJECT

private:
    MemoryDefaults m_defaults;
    QtScheduler m_scheduler;
    FakeInstallIdentity m_identity;
    std::unique_ptr<PermissionService> m_service;
    std::unique_ptr<PermissionServiceAccess> m_access;
    std::unique_ptr<AppState> m_state;

    [[nodiscard]] std::unique_ptr<PermissionRowModel> card(PermissionKind kind)
    {
        return std::make_unique<PermissionRowModel>(kind, PermissionUsage::required, QList<PermissionRequirement>{}, *m_state, *m_access,
                                                    m_scheduler);
    }

    //! Waits for the consent question (a window titled "Tavikly"), then clicks \a answer in it.
    static bool answerConsent(X11Fixture &x11, const QString &answer)
    {
        QAbstractButton *button = nullptr;
        const bool shown = X11Fixture::waitFor([&] {
            const xcb_window_t box = x11.findWindowByTitle(QStringLiteral("Tavikly"));
            button = visibleButton(answer);
            return box != XCB_WINDOW_NONE && x11.isViewable(box) && button && x11.frameExtents(box).has_value();
        });
        if (!shown)
            return false;
        // Clicked where the window manager put it: once Qt knows the place the server reports.
        const xcb_window_t box = x11.findWindowByTitle(QStringLiteral("Tavikly"));
        QWidget *window = button->window();
        if (!X11Fixture::waitFor([&] {
                const std::optional<QRect> client = x11.clientGeometry(box);
                return client && client->topLeft() == window->mapToGlobal(QPoint(0, 0));
            }))
            return false;
        // A click the box takes closes it. On a loaded machine the first can arrive before the
        // box takes pointer input, and the modal question would then wait for ever: click again.
        const QPointer<QWidget> dialog(window);
        for (int attempt = 0; attempt < 3; ++attempt) {
            x11.clickAt(button->mapToGlobal(button->rect().center()));
            if (X11Fixture::waitFor([&] { return !dialog || !dialog->isVisible(); }, std::chrono::seconds(3)))
                return true;
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("TAVIK_TEST_SESSION"))
            QSKIP("needs the test session's display, window manager and bus");
        // The session has no Evolution Data Server; holding its calendar factory's name makes the
        // calendar source reachable, as it is where the server runs.
        QVERIFY(QDBusConnection::sessionBus().registerService(calendarFactory));
        PermissionSystemCalls calls = PermissionHelp::systemCalls(m_defaults, XcbDisplay());
        m_service = std::make_unique<PermissionService>(m_defaults, m_scheduler, std::move(calls), m_identity);
        m_access = std::make_unique<PermissionServiceAccess>(*m_service, std::function<void()>());
        m_state = std::make_unique<AppState>(m_scheduler);
    }

    void cleanupTestCase() { QDBusConnection::sessionBus().unregisterService(calendarFactory); }

    void windowPermissionsReadGrantedUnderOpenbox_data()
    {
        QTest::addColumn<PermissionKind>("kind");
        QTest::newRow("accessibility") << PermissionKind::accessibility;
        QTest::newRow("screen recording") << PermissionKind::screenRecording;
    }

    void windowPermissionsReadGrantedUnderOpenbox()
    {
        QFETCH(PermissionKind, kind);
        auto row = card(kind);
        row->refresh();
        QCOMPARE(row->snapshot().state, PermissionState::granted);
        QCOMPARE(row->stateLabel(), QStringLiteral("Granted"));
        QVERIFY(row->showsTestAccess());
        row->testAccess();
        QCOMPARE(row->snapshot().state, PermissionState::granted);
        QVERIFY(!row->diagnostic().isEmpty());
    }

    void declinedCalendarIsAskedAgain()
    {
        X11Fixture x11;
        auto row = card(PermissionKind::calendar);
        row->refresh();
        QCOMPARE(row->snapshot().state, PermissionState::notRequested);
        QVERIFY(row->canShowSystemPrompt());
        QVERIFY(!row->showsAskAgain());

        row->performPrimaryAction();
        QVERIFY(answerConsent(x11, QStringLiteral("Don't Allow")));
        QVERIFY(X11Fixture::waitFor([&] { return !row->isRequesting(); }));
        QCOMPARE(row->snapshot().state, PermissionState::denied);
        QCOMPARE(m_defaults.boolean(PermissionConsentKeys::calendar), std::optional<bool>(false));
        QVERIFY(!row->canShowSystemPrompt());
        QVERIFY(row->showsAskAgain());

        // "Ask Again": the stored answer goes and the question shows once more.
        row->askAgain();
        QVERIFY(answerConsent(x11, QStringLiteral("Allow")));
        QVERIFY(X11Fixture::waitFor([&] { return !row->isRequesting(); }));
        QCOMPARE(row->snapshot().state, PermissionState::granted);
        QCOMPARE(row->stateLabel(), QStringLiteral("Granted"));
        QCOMPARE(m_defaults.boolean(PermissionConsentKeys::calendar), std::optional<bool>(true));
        QVERIFY(!row->showsAskAgain());
        QCOMPARE(m_state->banner()->message, QStringLiteral("Calendar granted."));
    }
};

QTEST_MAIN(PermissionCenterSessionTest)
#include "PermissionCenterSessionTest.moc"
