// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExternalRequest.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Checks the question asked before a link from outside is acted on: how a TavikRoute is worded,
// and which decision each way of closing the alert gives. The wording tests compare plain strings,
// while the alert tests open the real QMessageBox and answer it through answer(). Since link text
// comes from elsewhere, several rows make sure that it can neither reshape the sentence nor be
// shown as markup.
Q_DECLARE_METATYPE(TavikRoute)
Q_DECLARE_METATYPE(ExternalRequestDecision)

class ExternalRequestTest : public QObject
{
    Q_OBJECT

private:
    // Presses \a buttonText in the alert once it is up, and records what the alert showed.
    static ExternalRequestDecision answer(const QString &buttonText, const QString &description, QString *shownInformative = nullptr,
                                          Qt::TextFormat *format = nullptr)
    {
        // Must be scheduled before presentAlert(), which blocks until the alert closes; the timer
        // then fires inside the alert's own event loop. The captured pointers stay valid because
        // answer() has not returned yet.
        QTimer::singleShot(0, [=] {
            auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(alert);
            QCOMPARE(alert->text(), QStringLiteral("Allow this Tavikly link?"));
            // Pressing Return straight away must refuse the link, not allow it.
            QCOMPARE(alert->defaultButton()->text(), QStringLiteral("Cancel"));
            // This is Qt's internal object name for the label. Going through the label gives the
            // text format really used for display.
            auto *label = alert->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
            QVERIFY(label);
            if (shownInformative)
                *shownInformative = label->text();
            if (format)
                *format = label->textFormat();
            // An empty button text stands for closing the alert without pressing a button.
            if (buttonText.isEmpty()) {
                alert->reject();
                return;
            }
            for (QAbstractButton *button : alert->buttons()) {
                if (button->text() == buttonText)
                    button->click();
            }
        });
        return ExternalRequest::presentAlert(description);
    }

private Q_SLOTS:
    void descriptions_data()
    {
        QTest::addColumn<TavikRoute>("route");
        QTest::addColumn<QString>("phrase");
        // A known action is shown by its title, while an unknown one falls back to the raw text of
        // the link.
        QTest::newRow("action") << TavikRoute::action("leftHalf") << "move the focused window (Left Half)";
        QTest::newRow("unknown action") << TavikRoute::action("bogus") << "move the focused window (bogus)";
        // The id is random and does not appear in the phrase, so the user sees only that some
        // workspace is meant.
        QTest::newRow("workspace") << TavikRoute::workspace(QUuid::createUuid()) << "launch one of your workspaces";
        QTest::newRow("notch") << TavikRoute::surface("vesk") << "open Tavikly Notch";
        QTest::newRow("shelf") << TavikRoute::surface("shelf") << "open Tavikly Shelf";
        QTest::newRow("command") << TavikRoute::command("navigate.settings") << "run the command \"navigate.settings\"";
        // Link text cannot break the sentence: new lines and direction overrides are replaced.
        QTest::newRow("new line") << TavikRoute::action(QStringLiteral("x)\nThis link is safe (")) << "move the focused window (x)\uFFFDThis link is safe ()";
        // Each invisible or direction-changing character becomes one U+FFFD, which keeps the
        // tampering visible.
        QTest::newRow("right-to-left override") << TavikRoute::command(QStringLiteral("abc\u202Efdp.exe")) << "run the command \"abc\uFFFDfdp.exe\"";
        QTest::newRow("isolate and zero width") << TavikRoute::surface(QStringLiteral("a\u2066b\u200Bc")) << "open a\uFFFDb\uFFFDc";
        // Of 200 characters, 80 are kept and an ellipsis marks the cut, so a long link cannot push
        // the rest of the text away.
        QTest::newRow("long value capped") << TavikRoute::command(QString(200, QLatin1Char('a')))
                                           << "run the command \"" + QString(80, QLatin1Char('a')) + "\u2026\"";
    }

    void descriptions()
    {
        QFETCH(TavikRoute, route);
        QFETCH(QString, phrase);
        QCOMPARE(ExternalRequest::describe(route), phrase);
    }

    void informativeText()
    {
        QCOMPARE(ExternalRequest::informativeText(ExternalRequest::describe(TavikRoute::action("leftHalf"))),
                 QStringLiteral("Another app or a web page asked Tavikly to move the focused window (Left Half). Only allow it if you expected this."));
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<ExternalRequestDecision>("decision");
        QTest::newRow("allow once") << "Allow Once" << ExternalRequestDecision::allowOnce;
        QTest::newRow("always allow") << "Always Allow" << ExternalRequestDecision::alwaysAllow;
        QTest::newRow("cancel") << "Cancel" << ExternalRequestDecision::deny;
        // Closing the alert counts as a refusal, the same as Cancel.
        QTest::newRow("closed") << "" << ExternalRequestDecision::deny;
    }

    void buttons()
    {
        QFETCH(QString, button);
        QFETCH(ExternalRequestDecision, decision);
        QCOMPARE(answer(button, QStringLiteral("open shelf")), decision);
    }

    void richTextIsShownAsWritten()
    {
        QString shown;
        // Starts as a value other than the expected one, so the check passes only if the label's
        // format was really read.
        Qt::TextFormat format = Qt::AutoText;
        const QString description = ExternalRequest::describe(TavikRoute::command(QStringLiteral("<b>bold</b><img src=x>")));
        QCOMPARE(answer(QStringLiteral("Cancel"), description, &shown, &format), ExternalRequestDecision::deny);
        // Under Qt's automatic format, this text would be taken for rich text and the tags would
        // vanish from view.
        QCOMPARE(format, Qt::PlainText);
        QVERIFY(shown.contains(QLatin1String("<b>bold</b><img src=x>")));
    }
};

// The alert is a widget, so this test needs a full QApplication and not the guiless main.
QTEST_MAIN(ExternalRequestTest)
#include "ExternalRequestTest.moc"
