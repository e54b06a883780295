// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShortcutConflictReport.h"

#include "AppState.h"
#include "ManualScheduler.h"

#include "defaults/MemoryDefaults.h"

#include <QTest>

namespace
{
const QString generic = QStringLiteral("Some shortcuts could not be registered because another app is using them.");
const QString noSecondChord = QStringLiteral("Couldn't register the display shortcut.");
} // namespace

class ShortcutConflictReportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void message_data()
    {
        QTest::addColumn<QSet<QString>>("conflicts");
        QTest::addColumn<ShortcutTable>("alternates");
        QTest::addColumn<std::optional<QString>>("message");

        const ShortcutTable fixed = AppSettings::alternateShortcuts();
        const ShortcutTable nextOnly{{"nextDisplay", fixed.value("nextDisplay")}};
        QTest::newRow("no conflict") << QSet<QString>{} << fixed << std::optional<QString>();
        QTest::newRow("another action") << QSet<QString>{"leftHalf"} << fixed << std::optional(generic);
        QTest::newRow("several other keys") << QSet<QString>{"leftHalf", "switcher", "shelf"} << fixed << std::optional(generic);
        QTest::newRow("a companion is not a display move") << QSet<QString>{"nextDisplay.alternate"} << fixed << std::optional(generic);
        QTest::newRow("next display, others unnamed")
            << QSet<QString>{"nextDisplay", "leftHalf"} << fixed
            << std::optional<QString>("Couldn't register a display shortcut. Ctrl+Alt+Shift+Right still moves between screens.");
        QTest::newRow("both display moves, previous first")
            << QSet<QString>{"nextDisplay", "previousDisplay"} << fixed
            << std::optional<QString>("Couldn't register a display shortcut. Ctrl+Alt+Shift+Left and Ctrl+Alt+Shift+Right still moves between screens.");
        QTest::newRow("one without a second chord")
            << QSet<QString>{"previousDisplay", "nextDisplay"} << nextOnly
            << std::optional<QString>("Couldn't register a display shortcut. Ctrl+Alt+Shift+Right still moves between screens.");
        QTest::newRow("no second chords at all") << QSet<QString>{"previousDisplay", "rightHalf"} << nextOnly
                                                 << std::optional(noSecondChord);
    }

    void message()
    {
        QFETCH(QSet<QString>, conflicts);
        QFETCH(ShortcutTable, alternates);
        QFETCH(std::optional<QString>, message);
        QCOMPARE(ShortcutConflictReport::message(conflicts, alternates), message);
    }

    void reportShowsBannerThenNotice()
    {
        ManualScheduler scheduler;
        AppState state(scheduler);
        MemoryDefaults defaults;
        AppSettings settings(defaults);
        QStringList notices;
        const auto notice = [&](const QString &text) {
            // The banner is already up when the notice shows.
            QVERIFY(state.banner().has_value());
            notices << text;
        };

        ShortcutConflictReport::report(settings, state, notice);
        QVERIFY(!state.banner());
        QVERIFY(notices.isEmpty());

        settings.setShortcutConflicts({"previousDisplay"});
        ShortcutConflictReport::report(settings, state, notice);
        const QString expected = QStringLiteral("Couldn't register a display shortcut. Ctrl+Alt+Shift+Left still moves between screens.");
        QVERIFY(state.banner());
        QCOMPARE(state.banner()->message, expected);
        QCOMPARE(state.banner()->style, AppBanner::Style::error);
        QCOMPARE(notices, QStringList{expected});

        // A lasting conflict reported again: the second banner replaces the first.
        const QUuid first = state.banner()->id;
        ShortcutConflictReport::report(settings, state, notice);
        QVERIFY(state.banner()->id != first);
        QCOMPARE(notices.size(), 2);
    }
};

QTEST_GUILESS_MAIN(ShortcutConflictReportTest)
#include "ShortcutConflictReportTest.moc"
