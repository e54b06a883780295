// SPDX-License-Identifier: GPL-3.0-or-later
#include "PermissionHelp.h"
#include "PermissionService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

// Puts the consent question on screen and answers it as a user would: a test asks for a subject,
// finds the visible box among the top-level widgets, then clicks a button or presses Escape. The
// callback appends to a list instead of setting a flag, so an answer given twice fails just like a
// missing one. The metatype declaration lets the subject be a column of the data table.
Q_DECLARE_METATYPE(ConsentSubject)

namespace
{
// Hidden boxes are passed over, because a closed box can stay among the top-level widgets until it
// is deleted. Null means that no box is showing.
QMessageBox *openMessageBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}
} // namespace

// The consent question the application asks before calendar or camera use.
class ConsentPromptTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersOnceFromTheMessageBox_data()
    {
        QTest::addColumn<ConsentSubject>("subject");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("expected");
        QTest::newRow("calendar, allowed") << ConsentSubject::calendar << QStringLiteral("Allow") << true;
        QTest::newRow("camera, refused") << ConsentSubject::camera << QStringLiteral("Don't Allow") << false;
    }

    void answersOnceFromTheMessageBox()
    {
        QFETCH(ConsentSubject, subject);
        QFETCH(QString, button);
        QFETCH(bool, expected);

        QList<bool> answers;
        PermissionHelp::showConsentMessageBox(subject, [&answers](bool yes) { answers << yes; });
        // Shown without a nested loop: the call returns at once, the answer comes later.
        QVERIFY(answers.isEmpty());
        QMessageBox *box = openMessageBox();
        QVERIFY(box);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        QVERIFY(box->text() == (subject == ConsentSubject::calendar ? QStringLiteral("Allow Tavikly to read your calendars?")
                                                                           : QStringLiteral("Allow Tavikly to use your camera?")));

        QAbstractButton *choice = nullptr;
        for (QAbstractButton *candidate : box->buttons()) {
            // The whole label must match; a mnemonic ampersand in it would leave the choice null
            // and stop the test before the click.
            if (candidate->text() == button)
                choice = candidate;
        }
        QVERIFY(choice);
        choice->click();
        // The answer must be there as soon as the click returns, while the box may need the event
        // loop to go away, hence the retry below.
        QCOMPARE(answers, QList<bool>{expected});
        QTRY_VERIFY(!openMessageBox());
    }

    void closingTheBoxRefuses()
    {
        QList<bool> answers;
        PermissionHelp::showConsentMessageBox(ConsentSubject::camera, [&answers](bool yes) { answers << yes; });
        QMessageBox *box = openMessageBox();
        QVERIFY(box);
        QTest::keyClick(box, Qt::Key_Escape);
        // Escape has to count as one refusal; an empty list would leave the asker waiting.
        QCOMPARE(answers, QList<bool>{false});
    }
};

QTEST_MAIN(ConsentPromptTest)
#include "ConsentPromptTest.moc"
