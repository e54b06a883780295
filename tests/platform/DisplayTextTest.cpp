// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/DisplayText.h"

#include <QTest>

using DisplayText::Lines;

// Other programs' text as it may be shown: what reorders or has no glyph goes, what scripts and
// emoji need stays, and the cap never splits a character.
class DisplayTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // maxLength counts UTF-16 units, as QString does, not the characters a reader sees.
    void clean_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<QString>("shown");

        QTest::newRow("plain") << QStringLiteral("Song 2") << 100 << Lines::one << QStringLiteral("Song 2");
        // Only the escape character and the bell go. The rest of the colour sequence is ordinary
        // text and stays as "[31m".
        QTest::newRow("escape and bell") << QStringLiteral("\x1b[31mRed\x07") << 100 << Lines::one << QStringLiteral("[31mRed");
        QTest::newRow("an override cannot turn a name round") << QStringLiteral("\u202Egnp.exe") << 100 << Lines::one
                                                              << QStringLiteral("gnp.exe");
        QTest::newRow("embeddings and isolates") << QStringLiteral("a\u202Ab\u202Cc\u2066d\u2069") << 100 << Lines::one
                                                 << QStringLiteral("abcd");
        QTest::newRow("joiners and marks stay") << QStringLiteral("\U0001F468\u200D\U0001F469 \u200Fש") << 100 << Lines::one
                                                << QStringLiteral("\U0001F468\u200D\U0001F469 \u200Fש");
        // Each break becomes a space of its own, so the carriage return and newline after "c"
        // leave two. U+2028 goes without a space, which joins "d" and "e".
        QTest::newRow("one line: breaks become spaces") << QStringLiteral("a\nb\tc\r\nd\u2028e") << 100 << Lines::one
                                                        << QStringLiteral("a b c  de");
        // Newline and tab stay, while the carriage return goes: "\r\n" ends as "\n".
        QTest::newRow("several lines: breaks stay") << QStringLiteral("a\nb\tc\r\nd") << 100 << Lines::several
                                                    << QStringLiteral("a\nb\tc\nd");
        QTest::newRow("C1 control") << QStringLiteral("a\u0085b\u009bc") << 100 << Lines::one << QStringLiteral("abc");
        // Put together from single QChars, since a string literal cannot name half a surrogate
        // pair.
        QTest::newRow("lone surrogates") << QString(QChar(0xD800)) + QStringLiteral("x") + QChar(0xDC00) << 100 << Lines::one
                                         << QStringLiteral("x");
        QTest::newRow("capped") << QString(5000, QLatin1Char('a')) << 300 << Lines::one << QString(300, QLatin1Char('a'));
        // The emoji takes two units, so the text has four. A cap of 3 would fall between its
        // halves; the whole emoji is left out and two units remain.
        QTest::newRow("a pair is never split") << QStringLiteral("ab\U0001F600") << 3 << Lines::one << QStringLiteral("ab");
    }

    void clean()
    {
        QFETCH(QString, text);
        QFETCH(int, maxLength);
        QFETCH(Lines, lines);
        QFETCH(QString, shown);
        QCOMPARE(DisplayText::clean(text, maxLength, lines), shown);
    }
};

// Needs no display: the text is cleaned without drawing it.
QTEST_GUILESS_MAIN(DisplayTextTest)
#include "DisplayTextTest.moc"
