// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyChord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

namespace
{
QJsonValue parse(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    if (document.isArray())
        return document.array();
    if (document.isObject())
        return document.object();
    return QJsonValue(QJsonValue::Undefined);
}
} // namespace

class KeyChordTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void displayText_data()
    {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint64>("modifiers");
        QTest::addColumn<QString>("text");

        QTest::newRow("control option left") << 123u << quint64(0xC0000) << QStringLiteral("Ctrl+Alt+Left");
        QTest::newRow("control command Z") << 6u << quint64(0x140000) << QStringLiteral("Ctrl+Super+Z");
        QTest::newRow("command Z") << 6u << quint64(0x100000) << QStringLiteral("Super+Z");
        QTest::newRow("option Tab") << 48u << quint64(0x80000) << QStringLiteral("Alt+Tab");
        QTest::newRow("shift option Tab") << 48u << quint64(0xA0000) << QStringLiteral("Alt+Shift+Tab");
        QTest::newRow("all four in fixed order") << 0u << quint64(0x1E0000) << QStringLiteral("Ctrl+Alt+Shift+Super+A");
        QTest::newRow("shift command Return") << 36u << quint64(0x120000) << QStringLiteral("Shift+Super+Return");
        QTest::newRow("alternate next display") << 124u << quint64(0xE0000) << QStringLiteral("Ctrl+Alt+Shift+Right");
        QTest::newRow("restore") << 51u << quint64(0xC0000) << QStringLiteral("Ctrl+Alt+Backspace");
        QTest::newRow("forward delete") << 117u << quint64(0xC0000) << QStringLiteral("Ctrl+Alt+Delete");
        QTest::newRow("up and down") << 126u << quint64(0x40000) << QStringLiteral("Ctrl+Up");
        QTest::newRow("space") << 49u << quint64(0x80000) << QStringLiteral("Alt+Space");
        QTest::newRow("function bit not shown") << 123u << quint64(0x8C0000) << QStringLiteral("Ctrl+Alt+Left");
        QTest::newRow("numeric pad bit not shown") << 123u << quint64(0x2C0000) << QStringLiteral("Ctrl+Alt+Left");
        QTest::newRow("caps lock bit not shown") << 1u << quint64(0x110000) << QStringLiteral("Super+S");
        QTest::newRow("Escape alone") << 53u << quint64(0) << QStringLiteral("Escape");
        QTest::newRow("keypad 1 has no name") << 83u << quint64(0x40000) << QStringLiteral("Ctrl+Key 83");
        QTest::newRow("code 10 has no name") << 10u << quint64(0) << QStringLiteral("Key 10");
        QTest::newRow("function key") << 122u << quint64(0x100000) << QStringLiteral("Super+F1");
        QTest::newRow("F12") << 111u << quint64(0x80000) << QStringLiteral("Alt+F12");
        QTest::newRow("no modifiers") << 0u << quint64(0) << QStringLiteral("A");
        QTest::newRow("only bits that are not shown") << 0u << quint64(0x800000) << QStringLiteral("A");
        QTest::newRow("largest code") << 4294967295u << quint64(0x40000) << QStringLiteral("Ctrl+Key 4294967295");
    }

    void displayText()
    {
        QFETCH(quint32, keyCode);
        QFETCH(quint64, modifiers);
        QFETCH(QString, text);
        QCOMPARE((KeyChord{keyCode, modifiers}.displayText()), text);
    }

    void keyNames_data()
    {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<QString>("name");

        // The ANSI positions that are easy to get wrong: digits out of order, punctuation, named keys.
        QTest::newRow("6 before 5") << 22u << QStringLiteral("6");
        QTest::newRow("5") << 23u << QStringLiteral("5");
        QTest::newRow("equals") << 24u << QStringLiteral("=");
        QTest::newRow("9") << 25u << QStringLiteral("9");
        QTest::newRow("minus") << 27u << QStringLiteral("-");
        QTest::newRow("right bracket") << 30u << QStringLiteral("]");
        QTest::newRow("left bracket") << 33u << QStringLiteral("[");
        QTest::newRow("apostrophe") << 39u << QStringLiteral("'");
        QTest::newRow("semicolon") << 41u << QStringLiteral(";");
        QTest::newRow("backslash") << 42u << QStringLiteral("\\");
        QTest::newRow("grave") << 50u << QStringLiteral("`");
        QTest::newRow("Return") << 36u << QStringLiteral("Return");
        QTest::newRow("Space") << 49u << QStringLiteral("Space");
        QTest::newRow("Backspace") << 51u << QStringLiteral("Backspace");
        QTest::newRow("Forward Delete") << 117u << QStringLiteral("Delete");
        QTest::newRow("Escape") << 53u << QStringLiteral("Escape");
        QTest::newRow("down") << 125u << QStringLiteral("Down");
        QTest::newRow("up") << 126u << QStringLiteral("Up");
        QTest::newRow("F3 out of order") << 99u << QStringLiteral("F3");
        QTest::newRow("F10") << 109u << QStringLiteral("F10");
        QTest::newRow("M") << 46u << QStringLiteral("M");
        QTest::newRow("keypad 1") << 83u << QStringLiteral("Key 83");
        QTest::newRow("between arrows and letters") << 127u << QStringLiteral("Key 127");
    }

    void keyNames()
    {
        QFETCH(quint32, keyCode);
        QFETCH(QString, name);
        QCOMPARE(KeyChord::keyName(keyCode), name);
    }

    void namedKeysAreDistinct()
    {
        QSet<QString> names;
        int named = 0;
        for (quint32 code = 0; code < 1024; ++code) {
            const QString name = KeyChord::keyName(code);
            if (name == QStringLiteral("Key ") + QString::number(code))
                continue;
            ++named;
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.insert(name);
        }
        QCOMPARE(named, 69);
    }

    void equalityKeepsEveryBit()
    {
        const KeyChord plain{123, 0xC0000};
        const KeyChord withFunction{123, 0x8C0000};
        QCOMPARE(plain.displayText(), withFunction.displayText());
        QVERIFY(plain != withFunction);
        QVERIFY((KeyChord{124, 0xC0000}) != plain);
        QCOMPARE((KeyChord{123, 0xC0000}), plain);
        QCOMPARE(qHash(KeyChord{123, 0xC0000}), qHash(plain));
        const QSet<KeyChord> set{plain, withFunction, KeyChord{123, 0xC0000}};
        QCOMPARE(set.size(), 2);
    }

    void jsonRoundTrip_data()
    {
        QTest::addColumn<KeyChord>("chord");

        QTest::newRow("left arrow") << KeyChord{123, 0xC0000};
        QTest::newRow("switcher") << KeyChord{48, 0x80000};
        QTest::newRow("extra bits") << KeyChord{0, 0x9E0000};
        QTest::newRow("zero") << KeyChord{0, 0};
        QTest::newRow("largest key code") << KeyChord{4294967295u, 0x100000};
        QTest::newRow("flags past 32 bits") << KeyChord{5, (quint64(1) << 40) | 0x20000};
        QTest::newRow("flags past double precision") << KeyChord{5, (quint64(1) << 60) | 1};
    }

    void jsonRoundTrip()
    {
        QFETCH(KeyChord, chord);
        const QJsonObject json = chord.toJson();
        QCOMPARE(json.keys(), QStringList({"keyCode", "modifiersRawValue"}));
        // Through text, as the settings store it.
        const QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Compact);
        QString error;
        const auto decoded = KeyChord::fromJson(parse(text), &error);
        QVERIFY2(decoded.has_value(), qPrintable(error));
        QCOMPARE(*decoded, chord);
    }

    void storedText()
    {
        QCOMPARE(QJsonDocument(KeyChord{123, 0xC0000}.toJson()).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"keyCode":123,"modifiersRawValue":786432})"));
        // Exactly the stored numbers, extra bits included; other keys are ignored.
        QCOMPARE(KeyChord::fromJson(parse(R"({"modifiersRawValue": 9437184, "keyCode": 48, "label": "⌥Tab"})")),
                 (KeyChord{48, 0x900000}));
        QCOMPARE(KeyChord::fromJson(parse(R"({"keyCode": 4294967295, "modifiersRawValue": 18446744073709549568})")),
                 (KeyChord{4294967295u, 18446744073709549568u}));
        // A whole number written with a fraction or an exponent is still that number.
        QCOMPARE(KeyChord::fromJson(parse(R"({"keyCode": 6.0, "modifiersRawValue": 2.62144e5})")), (KeyChord{6, 0x40000}));
    }

    void malformedJson_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reasonMentions");

        QTest::newRow("no modifiersRawValue") << QByteArray(R"({"keyCode": 0})") << QStringLiteral("modifiersRawValue");
        QTest::newRow("no keyCode") << QByteArray(R"({"modifiersRawValue": 786432})") << QStringLiteral("keyCode");
        QTest::newRow("empty object") << QByteArray("{}") << QStringLiteral("keyCode");
        QTest::newRow("negative key code") << QByteArray(R"({"keyCode": -1, "modifiersRawValue": 0})") << QStringLiteral("keyCode");
        QTest::newRow("key code past 32 bits") << QByteArray(R"({"keyCode": 4294967296, "modifiersRawValue": 0})")
                                               << QStringLiteral("keyCode");
        QTest::newRow("fractional key code") << QByteArray(R"({"keyCode": 1.5, "modifiersRawValue": 0})") << QStringLiteral("keyCode");
        QTest::newRow("key code as text") << QByteArray(R"({"keyCode": "123", "modifiersRawValue": 0})") << QStringLiteral("keyCode");
        QTest::newRow("key code null") << QByteArray(R"({"keyCode": null, "modifiersRawValue": 0})") << QStringLiteral("keyCode");
        QTest::newRow("negative flags") << QByteArray(R"({"keyCode": 0, "modifiersRawValue": -262144})")
                                        << QStringLiteral("modifiersRawValue");
        QTest::newRow("flags past 64 bits") << QByteArray(R"({"keyCode": 0, "modifiersRawValue": 18446744073709551616})")
                                            << QStringLiteral("modifiersRawValue");
        QTest::newRow("flags as Boolean") << QByteArray(R"({"keyCode": 0, "modifiersRawValue": true})")
                                          << QStringLiteral("modifiersRawValue");
        QTest::newRow("array") << QByteArray("[123, 786432]") << QStringLiteral("object");
        QTest::newRow("not JSON at all") << QByteArray(R"({"keyCode": 123, "modifiersRawValue": )") << QStringLiteral("object");
    }

    void malformedJson()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reasonMentions);
        QString reason;
        QCOMPARE(KeyChord::fromJson(parse(text), &reason), std::nullopt);
        QVERIFY2(reason.contains(reasonMentions), qPrintable(reason));
        // Without a place for the reason it fails the same way.
        QCOMPARE(KeyChord::fromJson(parse(text)), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(KeyChordTest)
#include "KeyChordTest.moc"
