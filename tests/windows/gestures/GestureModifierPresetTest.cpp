// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowGestureService.h"

#include <QTest>

#include <vector>

// Checks the functions that turn a modifier preset into its raw name, title, flag bits, glyphs and
// symbol, the lookup from stored flags back to a preset, and the caption of a swipe. The slots
// ending in _data fill a table, and Qt Test runs the slot of the same base name once per row.
// Columns travel through QVariant, so both enums are declared as metatypes before a table uses
// them. No state passes between slots.
Q_DECLARE_METATYPE(GestureModifierPreset)
Q_DECLARE_METATYPE(SwipeDirection)

// The modifier choices the trackpad card offers and the captions it shows.
class GestureModifierPresetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void presetTable_data()
    {
        QTest::addColumn<GestureModifierPreset>("preset");
        QTest::addColumn<QString>("title");
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<QString>("glyphs");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("control") << GestureModifierPreset::control << "Ctrl" << quint64(0x40000) << "Ctrl" << "keyboard";
        QTest::newRow("option") << GestureModifierPreset::option << "Alt" << quint64(0x80000) << "Alt" << "keyboard";
        QTest::newRow("command") << GestureModifierPreset::command << "Super" << quint64(0x100000) << "Super" << "command";
        // A combined preset carries the union of its single bits: 0x40000 | 0x80000 is 0xC0000.
        // The title has spaces around the plus, the glyphs have none.
        QTest::newRow("controlOption") << GestureModifierPreset::controlOption << "Ctrl + Alt" << quint64(0xC0000)
                                       << "Ctrl+Alt" << "keyboard";
        QTest::newRow("controlCommand") << GestureModifierPreset::controlCommand << "Ctrl + Super"
                                        << quint64(0x140000) << "Ctrl+Super" << "keyboard";
    }

    void presetTable()
    {
        QFETCH(GestureModifierPreset, preset);
        QFETCH(QString, title);
        QFETCH(quint64, flags);
        QFETCH(QString, glyphs);
        QFETCH(QString, symbol);
        // The row's tag doubles as the expected raw value, so renaming a row makes this comparison
        // fail.
        QCOMPARE(rawValue(preset), QString::fromLatin1(QTest::currentDataTag()));
        // The leading :: reaches the free functions, which the fetched locals of the same names
        // would otherwise hide.
        QCOMPARE(::title(preset), title);
        QCOMPARE(::flags(preset), flags);
        QCOMPARE(::glyphs(preset), glyphs);
        QCOMPARE(::systemImage(preset), symbol);
    }

    void declarationOrder()
    {
        const auto cases = allCases<GestureModifierPreset>();
        // The whole sequence is compared, so adding, dropping or reordering a preset fails here
        // until the list is updated.
        QCOMPARE(std::vector(cases.begin(), cases.end()),
                 (std::vector{GestureModifierPreset::control, GestureModifierPreset::option,
                              GestureModifierPreset::command, GestureModifierPreset::controlOption,
                              GestureModifierPreset::controlCommand}));
    }

    void matching_data()
    {
        QTest::addColumn<quint64>("stored");
        QTest::addColumn<GestureModifierPreset>("expected");
        QTest::newRow("option") << quint64(0x80000) << GestureModifierPreset::option;
        QTest::newRow("command") << quint64(0x100000) << GestureModifierPreset::command;
        QTest::newRow("control") << quint64(0x40000) << GestureModifierPreset::control;
        // 0x8FFFF is 0x80000 with the sixteen low bits set as well; those are masked off before
        // the comparison.
        QTest::newRow("low bits ignored") << quint64(0x8FFFF) << GestureModifierPreset::option;
        // 0x180000 holds 0x80000 and 0x100000 together. It equals neither single preset, so the
        // lookup falls back to control instead of picking one of the two.
        QTest::newRow("option and command") << quint64(0x180000) << GestureModifierPreset::control;
        // The combined presets are never matched, so they show as Ctrl.
        QTest::newRow("control and option") << quint64(0xC0000) << GestureModifierPreset::control;
        QTest::newRow("control and command") << quint64(0x140000) << GestureModifierPreset::control;
        QTest::newRow("nothing") << quint64(0) << GestureModifierPreset::control;
        // 0x100080000 is bit 32 plus 0x80000; only the 0x80000 part may decide the match.
        QTest::newRow("bits above 31 ignored") << quint64(0x100080000) << GestureModifierPreset::option;
    }

    void matching()
    {
        QFETCH(quint64, stored);
        QFETCH(GestureModifierPreset, expected);
        QCOMPARE(matchingGestureModifierPreset(stored), expected);
    }

    void swipeLabels_data()
    {
        QTest::addColumn<SwipeDirection>("direction");
        QTest::addColumn<bool>("shifted");
        QTest::addColumn<GestureModifierPreset>("preset");
        QTest::addColumn<QString>("expected");
        QTest::newRow("control left") << SwipeDirection::left << false << GestureModifierPreset::control << "Ctrl ← swipe";
        // Shift takes its place in chord order, before Super.
        QTest::newRow("controlCommand shifted down")
            << SwipeDirection::down << true << GestureModifierPreset::controlCommand << "Ctrl+Shift+Super ↓ swipe";
        QTest::newRow("controlOption shifted up")
            << SwipeDirection::up << true << GestureModifierPreset::controlOption << "Ctrl+Alt+Shift ↑ swipe";
        QTest::newRow("command right") << SwipeDirection::right << false << GestureModifierPreset::command << "Super → swipe";
        QTest::newRow("option shifted left")
            << SwipeDirection::left << true << GestureModifierPreset::option << "Alt+Shift ← swipe";
    }

    void swipeLabels()
    {
        QFETCH(SwipeDirection, direction);
        QFETCH(bool, shifted);
        QFETCH(GestureModifierPreset, preset);
        QFETCH(QString, expected);
        QCOMPARE(swipeLabel(direction, shifted, preset), expected);
    }
};

// The guiless main creates a QCoreApplication, so these checks run without a display.
QTEST_GUILESS_MAIN(GestureModifierPresetTest)
#include "GestureModifierPresetTest.moc"
