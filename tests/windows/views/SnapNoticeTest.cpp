// SPDX-License-Identifier: GPL-3.0-or-later
#include "SnapNoticeView.h"
#include "SnapNoticePresenter.h"
#include "WindowSnapResult.h"

#include "FakeScreens.h"
#include "ManualScheduler.h"

#include <QLabel>
#include <QTest>

using namespace std::chrono_literals;

// Checks the wording of a window snap result and the floating panel that displays it. Each panel
// test builds its own rig of two fake screens and a hand-driven clock, shows a message through the
// presenter, then reads back the frame, the widget or the visibility. Frames are in points with y
// growing upward, while the widget's geometry has y growing downward, so placement is checked in
// both. Time moves only when a test advances the scheduler, which makes the hide delay exact.
Q_DECLARE_METATYPE(WindowAction)
Q_DECLARE_METATYPE(WindowSnapResult::Outcome)

namespace
{
// The presenter is constructed from the screens and the scheduler, so it is declared after them
// and destroyed before them.
struct Rig {
    FakeScreens screens;
    ManualScheduler scheduler;
    SnapNoticePresenter presenter{screens, scheduler};

    Rig()
    {
        // The first rectangle is the whole screen, the second its visible part. With y upward the
        // missing 30 points are at the top, so the visible top is 1050.
        screens.addScreen(1, Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1050));
        // To the right, its top 56 points below the primary's.
        screens.addScreen(2, Rect(1920, 0, 1280, 1024), Rect(1920, 0, 1280, 1000));
    }
};
} // namespace

// The notice text of a result, and the notice panel: placement, size, lifetime and manners.
class SnapNoticeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noticeMessage_data()
    {
        QTest::addColumn<WindowAction>("action");
        QTest::addColumn<QString>("title");
        QTest::addColumn<WindowSnapResult::Outcome>("outcome");
        QTest::addColumn<QString>("expected");
        const auto moved = WindowSnapResult::Outcome::moved;
        QTest::newRow("moved") << WindowAction::leftHalf << "Report" << moved << "Left Half · Editor · Report";
        QTest::newRow("already there") << WindowAction::leftHalf << "Report" << WindowSnapResult::Outcome::alreadyAtTarget
                                       << "Already Left Half · Editor · Report";
        // A title that is blank or the placeholder "Untitled Window" is dropped together with its
        // separator; other titles are trimmed.
        QTest::newRow("blank title") << WindowAction::maximize << "   " << moved << "Maximize · Editor";
        QTest::newRow("untitled") << WindowAction::maximize << "Untitled Window" << moved << "Maximize · Editor";
        QTest::newRow("title trimmed") << WindowAction::maximize << "  Report \n" << moved << "Maximize · Editor · Report";
        QTest::newRow("undo's long title") << WindowAction::undo << "Report" << moved << "Undo Window Move · Editor · Report";
    }

    void noticeMessage()
    {
        QFETCH(WindowAction, action);
        QFETCH(QString, title);
        QFETCH(WindowSnapResult::Outcome, outcome);
        QFETCH(QString, expected);
        // The extra parentheses are needed because the preprocessor would split the macro's
        // arguments at the commas inside the braces.
        QCOMPARE((WindowSnapResult{QStringLiteral("Editor"), title, outcome}.noticeMessage(action)), expected);
    }

    void showsUnderThePanelOfTheScreenUnderThePointer_data()
    {
        QTest::addColumn<Point>("mouse");
        QTest::addColumn<double>("midX");
        QTest::addColumn<double>("top");
        QTest::newRow("primary") << Point{500, 500} << 960.0 << 1050.0;
        QTest::newRow("second display") << Point{2500, 300} << 2560.0 << 1000.0;
        QTest::newRow("off every screen: the main one") << Point{-50, -50} << 960.0 << 1050.0;
    }

    void showsUnderThePanelOfTheScreenUnderThePointer()
    {
        QFETCH(Point, mouse);
        QFETCH(double, midX);
        QFETCH(double, top);
        Rig rig;
        rig.screens.mouse = mouse;
        rig.presenter.show(QStringLiteral("Left Half · Editor"), AppBanner::Style::success);
        QVERIFY(rig.presenter.isShown());
        // One line of text: at least 36 points high, centred 12 points below the visible top.
        const double height = rig.presenter.lastFrame().height();
        // The exact height depends on the font, so it is only bounded here and then used to work
        // out the expected frame.
        QVERIFY(height >= 36 && height < 60);
        // With a height of 36 on the primary, the frame is x 960 - 230 = 730, y 1050 - 36 - 12 =
        // 1002, so its top edge is 1038. In desktop coordinates that is y 1080 - 1038 = 42.
        const Rect expected(midX - 230, top - height - 12, 460, height);
        QCOMPARE(rig.presenter.lastFrame(), expected);
        // Placed on the desktop with y turned down from the primary's top.
        QCOMPARE(rig.presenter.panel()->geometry(),
                 QRect(int(expected.minX()), int(1080 - expected.maxY()), int(expected.width()), int(expected.height())));
    }

    void withoutScreensUsesAFallbackArea()
    {
        Rig rig;
        rig.screens.screenList.clear();
        rig.presenter.show(QString(), AppBanner::Style::success);
        // Nothing to show is still never lower than 36 points.
        QCOMPARE(rig.presenter.lastFrame(), Rect(400 - 230, 600 - 36 - 12, 460, 36));
    }

    void longMessagesGrowWithinLimits()
    {
        Rig rig;
        // Three unbroken runs of 60 letters leave the two spaces as the only word boundaries to
        // wrap at.
        rig.presenter.show(QString(60, u'x') + QStringLiteral(" ") + QString(60, u'y') + QStringLiteral(" ") + QString(60, u'z'),
                           AppBanner::Style::error);
        const double twoLines = rig.presenter.lastFrame().height();
        QVERIFY2(twoLines > 36, "a wrapped message is taller than one line");
        QStringList words;
        for (int i = 0; i < 400; ++i)
            words << QStringLiteral("word");
        rig.presenter.show(words.join(u' '), AppBanner::Style::error);
        // The height stops at 240. The top edge stays at 1038, so a taller notice grows downward.
        QCOMPARE(rig.presenter.lastFrame().height(), 240.0);
        QCOMPARE(rig.presenter.lastFrame().maxY(), 1050.0 - 12);
    }

    void hidesThreeSecondsAfterTheLastShow()
    {
        Rig rig;
        rig.presenter.show(QStringLiteral("first"), AppBanner::Style::information);
        rig.scheduler.advance(2s);
        rig.presenter.show(QStringLiteral("second"), AppBanner::Style::success);
        QCOMPARE(rig.presenter.view()->message(), QStringLiteral("second"));
        QCOMPARE(rig.presenter.view()->style(), AppBanner::Style::success);
        // Now 4.5 s after the first show but 2.5 s after the second. A hide left over from the
        // first would have fired at 3 s; the next 500 ms complete the second's 3 s.
        rig.scheduler.advance(2500ms);
        QVERIFY2(rig.presenter.isShown(), "the first show's hide was cancelled");
        rig.scheduler.advance(500ms);
        QVERIFY(!rig.presenter.isShown());
        // A hidden notice comes back with the next show, reusing its panel.
        QWidget *panel = rig.presenter.panel();
        rig.presenter.show(QStringLiteral("third"), AppBanner::Style::error);
        QVERIFY(rig.presenter.isShown());
        QCOMPARE(rig.presenter.panel(), panel);
    }

    void neverTakesFocusOrClicksAndShowsPlainText()
    {
        Rig rig;
        rig.presenter.show(QStringLiteral("Maximize · Editor · <b>Report</b>"), AppBanner::Style::success);
        const QWidget *panel = rig.presenter.panel();
        const Qt::WindowFlags flags = panel->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        // Input passes through to whatever window lies beneath the notice.
        QVERIFY(flags.testFlag(Qt::WindowTransparentForInput));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(panel->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(!panel->isActiveWindow());
        const auto *label = panel->findChild<QLabel *>();
        QVERIFY(label);
        // text() returns the raw string in either format, so it is this check that shows the tags
        // appear literally.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), QStringLiteral("Maximize · Editor · <b>Report</b>"));
    }
};

// The panel is a widget, so the test needs the full application object this macro creates.
QTEST_MAIN(SnapNoticeTest)
#include "SnapNoticeTest.moc"
