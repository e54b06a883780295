// SPDX-License-Identifier: GPL-3.0-or-later
#include "hotkeys/KeyCodeTable.h"

#include "KeyChord.h"

#include <QSet>
#include <QTest>

class KeyCodeTableTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyNamedKeyRoundTrips()
    {
        // The hot-key service must be able to grab, and the recorder to record, every key a
        // chord can show by name; and every key it grabs has a name (Escape and F1 to F12 too).
        int named = 0;
        for (quint32 code = 0; code < 512; ++code) {
            if (KeyChord::keyName(code).startsWith(QLatin1String("Key ")))
                continue;
            ++named;
            const auto keysym = KeyCodeTable::keysym(code);
            QVERIFY2(keysym.has_value(), qPrintable(KeyChord::keyName(code)));
            QCOMPARE(KeyCodeTable::keyCode(*keysym), std::optional<quint32>(code));
        }
        // Letters, digits, punctuation, the named keys, Escape and F1 to F12.
        QCOMPARE(named, 69);
        QCOMPARE(qsizetype(KeyCodeTable::entries().size()), qsizetype(named));
    }

    void tableIsOneToOne()
    {
        QSet<quint32> codes;
        QSet<quint32> keysyms;
        for (const KeyCodeTable::Entry &entry : KeyCodeTable::entries()) {
            QVERIFY2(!codes.contains(entry.keyCode), qPrintable(QString::number(entry.keyCode)));
            QVERIFY2(!keysyms.contains(entry.keysym), qPrintable(QString::number(entry.keysym, 16)));
            codes.insert(entry.keyCode);
            keysyms.insert(entry.keysym);
            QCOMPARE(KeyCodeTable::keysym(entry.keyCode), std::optional<quint32>(entry.keysym));
            QCOMPARE(KeyCodeTable::keyCode(entry.keysym), std::optional<quint32>(entry.keyCode));
        }
    }

    void positions_data()
    {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint32>("keysym");

        // Keysym numbers as the X protocol defines them, written out so a wrong constant shows.
        QTest::newRow("A") << 0u << 0x61u;
        QTest::newRow("Z") << 6u << 0x7au;
        QTest::newRow("6 sits before 5") << 22u << 0x36u;
        QTest::newRow("5") << 23u << 0x35u;
        QTest::newRow("0") << 29u << 0x30u;
        QTest::newRow("minus") << 27u << 0x2du;
        QTest::newRow("backslash") << 42u << 0x5cu;
        QTest::newRow("grave") << 50u << 0x60u;
        QTest::newRow("Return") << 36u << 0xff0du;
        QTest::newRow("Tab") << 48u << 0xff09u;
        QTest::newRow("Space") << 49u << 0x20u;
        QTest::newRow("backspace") << 51u << 0xff08u;
        QTest::newRow("Escape") << 53u << 0xff1bu;
        QTest::newRow("forward delete") << 117u << 0xffffu;
        QTest::newRow("Left") << 123u << 0xff51u;
        QTest::newRow("Right") << 124u << 0xff53u;
        QTest::newRow("Down") << 125u << 0xff54u;
        QTest::newRow("Up") << 126u << 0xff52u;
        QTest::newRow("F1") << 122u << 0xffbeu;
        QTest::newRow("F2") << 120u << 0xffbfu;
        QTest::newRow("F5") << 96u << 0xffc2u;
        QTest::newRow("F12") << 111u << 0xffc9u;
    }

    void positions()
    {
        QFETCH(quint32, keyCode);
        QFETCH(quint32, keysym);
        QCOMPARE(KeyCodeTable::keysym(keyCode), std::optional<quint32>(keysym));
    }

    void recordedKeysyms_data()
    {
        QTest::addColumn<quint32>("keysym");
        QTest::addColumn<std::optional<quint32>>("keyCode");

        QTest::newRow("upper-case letter from Shift") << 0x41u << std::optional<quint32>(0);
        QTest::newRow("upper-case M") << 0x4du << std::optional<quint32>(46);
        QTest::newRow("Shift+Tab") << 0xfe20u << std::optional<quint32>(48);
        QTest::newRow("Shift_L alone") << 0xffe1u << std::optional<quint32>();
        QTest::newRow("keypad Enter") << 0xff8du << std::optional<quint32>();
        QTest::newRow("exclam is not a position") << 0x21u << std::optional<quint32>();
    }

    void recordedKeysyms()
    {
        QFETCH(quint32, keysym);
        QFETCH(std::optional<quint32>, keyCode);
        QCOMPARE(KeyCodeTable::keyCode(keysym), keyCode);
    }

    void codesWithoutKeysym()
    {
        // The ISO section key and the keypad have no entry; a chord on them cannot be grabbed.
        QCOMPARE(KeyCodeTable::keysym(10), std::nullopt);
        QCOMPARE(KeyCodeTable::keysym(76), std::nullopt);
        QCOMPARE(KeyCodeTable::keysym(0xFFFFFFFFu), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(KeyCodeTableTest)
#include "KeyCodeTableTest.moc"
