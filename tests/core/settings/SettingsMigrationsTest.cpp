// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "RecordingDefaults.h"

#include <QJsonDocument>
#include <QTest>

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(WindowPreviewKind)

namespace
{
constexpr quint64 controlOption = KeyChord::control | KeyChord::option;
constexpr quint64 shiftControlOption = KeyChord::shift | controlOption;

QSet<ModuleID> moduleSet(const QStringList &names)
{
    QSet<ModuleID> set;
    for (const QString &name : names)
        set.insert(ModuleID(name));
    return set;
}

QByteArray encode(const ShortcutTable &table)
{
    return AppSettings::encodeShortcuts(table);
}

ShortcutTable storedTable(const RecordingDefaults &store)
{
    return AppSettings::decodeShortcuts(store.data(SettingsKeys::shortcuts).value_or(QByteArray())).value_or(ShortcutTable());
}

ShortcutTable windowActionDefaults()
{
    ShortcutTable table;
    for (const WindowAction action : allCases<WindowAction>())
        table.insert(rawValue(action), AppSettings::defaultShortcuts().value(rawValue(action)));
    return table;
}
} // namespace

class SettingsMigrationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void legacyModules_data()
    {
        QTest::addColumn<QStringList>("legacy");
        QTest::addColumn<bool>("hasCurrentKey");
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("split media and calendar")
            << QStringList{QStringLiteral("windowManagement"), QStringLiteral("mediaCalendar"), QStringLiteral("vesk")} << false
            << QStringList() << QStringList{QStringLiteral("calendar"), QStringLiteral("media"), QStringLiteral("vesk"),
                                            QStringLiteral("windowManagement")};
        // Migrated to media and calendar, then switched off again: the notch module is not enabled.
        QTest::newRow("media without the notch") << QStringList{QStringLiteral("mediaCalendar")} << false << QStringList()
                                                 << QStringList();
        QTest::newRow("no catalogue id") << QStringList{QStringLiteral("palette"), QStringLiteral("")} << false
                                         << QStringList() << QStringList();
        QTest::newRow("current key wins, even empty") << QStringList{QStringLiteral("vesk")} << true << QStringList()
                                                      << QStringList();
        QTest::newRow("current key wins")
            << QStringList{QStringLiteral("vesk")} << true << QStringList{QStringLiteral("shelf")}
            << QStringList{QStringLiteral("shelf")};
    }

    void legacyModules()
    {
        QFETCH(QStringList, legacy);
        QFETCH(bool, hasCurrentKey);
        QFETCH(QStringList, current);
        QFETCH(QStringList, expected);

        RecordingDefaults store;
        store.seed(SettingsKeys::legacyEnabledFeatures, legacy);
        if (hasCurrentKey)
            store.seed(SettingsKeys::enabledModules, current);
        AppSettings settings(store);

        QVERIFY(settings.hasStoredModuleChoice());
        QCOMPARE(settings.enabledModules(), moduleSet(expected));
        QCOMPARE(store.stringArray(SettingsKeys::enabledModules), expected);
        // The legacy list is never touched.
        QCOMPARE(store.stringArray(SettingsKeys::legacyEnabledFeatures), legacy);
        QVERIFY(!store.writes().contains(SettingsKeys::legacyEnabledFeatures));
        if (!hasCurrentKey)
            QCOMPARE(store.writes().first(), QStringLiteral("enabledModules.v2"));

        // The next start reads the current key; the legacy list no longer matters.
        store.clearWrites();
        QCOMPARE(AppSettings(store).enabledModules(), moduleSet(expected));
    }

    void legacyListOfWrongKindIsNoChoice()
    {
        RecordingDefaults store;
        store.seed(SettingsKeys::legacyEnabledFeatures, QStringLiteral("vesk"));
        AppSettings settings(store);
        QVERIFY(!settings.hasStoredModuleChoice());
        QCOMPARE(settings.enabledModules().size(), 9);
    }

    void previewKind_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<std::optional<bool>>("marker");
        QTest::addColumn<WindowPreviewKind>("expected");
        QTest::addColumn<std::optional<QString>>("storedAfter");

        const std::optional<QString> absent;
        const auto text = [](const char *s) { return std::optional(QString::fromLatin1(s)); };
        QTest::newRow("icon before the marker") << text("icon") << std::optional<bool>() << WindowPreviewKind::stillThumbnail
                                                << text("stillThumbnail");
        QTest::newRow("icon marker false") << text("icon") << std::optional(false) << WindowPreviewKind::stillThumbnail
                                           << text("stillThumbnail");
        QTest::newRow("icon chosen after") << text("icon") << std::optional(true) << WindowPreviewKind::icon << text("icon");
        QTest::newRow("live preview") << text("livePreview") << std::optional<bool>() << WindowPreviewKind::livePreview
                                      << text("livePreview");
        QTest::newRow("absent") << absent << std::optional<bool>() << WindowPreviewKind::stillThumbnail << absent;
        QTest::newRow("unknown stays stored") << text("movie") << std::optional(true) << WindowPreviewKind::stillThumbnail
                                              << text("movie");
    }

    void previewKind()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(std::optional<bool>, marker);
        QFETCH(WindowPreviewKind, expected);
        QFETCH(std::optional<QString>, storedAfter);

        RecordingDefaults store;
        if (stored)
            store.seed(SettingsKeys::windowPreviewKind, *stored);
        if (marker)
            store.seed(SettingsKeys::previewThumbnailMigration, *marker);
        AppSettings settings(store);

        QCOMPARE(settings.windowPreviewKind(), expected);
        QVERIFY(store.string(SettingsKeys::windowPreviewKind) == storedAfter);
        QCOMPARE(store.writes().contains(SettingsKeys::windowPreviewKind), stored != storedAfter);
        QCOMPARE(store.boolean(SettingsKeys::previewThumbnailMigration), std::optional(true));
    }

    void iconChosenAfterTheMigrationStays()
    {
        RecordingDefaults store;
        store.seed(SettingsKeys::windowPreviewKind, QStringLiteral("icon"));
        {
            AppSettings settings(store);
            QCOMPARE(settings.windowPreviewKind(), WindowPreviewKind::stillThumbnail);
            settings.setWindowPreviewKind(WindowPreviewKind::icon);
        }
        QCOMPARE(AppSettings(store).windowPreviewKind(), WindowPreviewKind::icon);
    }

    void shortcuts_data()
    {
        QTest::addColumn<ShortcutTable>("stored");
        QTest::addColumn<bool>("marker");
        QTest::addColumn<ShortcutTable>("expected");

        const ShortcutTable superseded{{QStringLiteral("maximize"), {126, controlOption}},
                                       {QStringLiteral("topLeft"), {123, shiftControlOption}}};
        QTest::newRow("superseded chords replaced")
            << superseded << false
            << ShortcutTable(windowActionDefaults());
        QTest::newRow("marker set: unchanged") << superseded << true << superseded;

        const ShortcutTable everyLegacy = AppSettings::legacyDefaultShortcuts();
        QTest::newRow("every superseded chord") << everyLegacy << false << windowActionDefaults();

        const ShortcutTable userChosen{{QStringLiteral("maximize"), {126, controlOption | KeyChord::command}},
                                       {QStringLiteral("restore"), {125, shiftControlOption}},
                                       {QStringLiteral("topRight"), {124, shiftControlOption}}};
        ShortcutTable userChosenResult = windowActionDefaults();
        userChosenResult.insert(QStringLiteral("maximize"), {126, controlOption | KeyChord::command});
        userChosenResult.insert(QStringLiteral("restore"), {125, shiftControlOption});
        QTest::newRow("user chords kept, superseded one replaced") << userChosen << false << userChosenResult;

        const ShortcutTable oldSwitcher{{QStringLiteral("switcher"), {48, KeyChord::option | KeyChord::command}},
                                        {QStringLiteral("palette"), {35, controlOption}},
                                        {QStringLiteral("leftHalf"), {0, controlOption}}};
        ShortcutTable oldSwitcherResult = windowActionDefaults();
        oldSwitcherResult.insert(QStringLiteral("switcher"), {48, KeyChord::option});
        oldSwitcherResult.insert(QStringLiteral("leftHalf"), {0, controlOption});
        QTest::newRow("switcher and dropped bindings") << oldSwitcher << false << oldSwitcherResult;

        // The clean-up runs at every start, the migration only once.
        const ShortcutTable cleanUpOnly{{QStringLiteral("switcher"), {48, KeyChord::option | KeyChord::command}},
                                        {QStringLiteral("throwMode"), {17, controlOption}},
                                        {QStringLiteral("maximize"), {126, controlOption}}};
        QTest::newRow("clean-up with the marker set")
            << cleanUpOnly << true
            << ShortcutTable{{QStringLiteral("switcher"), {48, KeyChord::option}}, {QStringLiteral("maximize"), {126, controlOption}}};

        // Only the exact superseded switcher chord is replaced.
        const ShortcutTable otherSwitcher{{QStringLiteral("switcher"), {48, KeyChord::option | KeyChord::command | KeyChord::shift}}};
        QTest::newRow("other switcher chord kept") << otherSwitcher << true << otherSwitcher;

        QTest::newRow("current table, nothing to change")
            << ShortcutTable(AppSettings::defaultShortcuts()) << false << ShortcutTable(AppSettings::defaultShortcuts());
        QTest::newRow("empty table gains window actions") << ShortcutTable() << false << windowActionDefaults();
    }

    void shortcuts()
    {
        QFETCH(ShortcutTable, stored);
        QFETCH(bool, marker);
        QFETCH(ShortcutTable, expected);

        RecordingDefaults store;
        const QByteArray storedData = encode(stored);
        store.seed(SettingsKeys::shortcuts, storedData);
        if (marker)
            store.seed(SettingsKeys::shortcutMigration, true);
        AppSettings settings(store);

        QCOMPARE(settings.shortcuts(), expected);
        QCOMPARE(store.boolean(SettingsKeys::shortcutMigration), std::optional(true));
        QCOMPARE(store.writes().contains(SettingsKeys::shortcutMigration), !marker);
        QCOMPARE(store.writes().contains(SettingsKeys::shortcuts), expected != stored);
        if (expected != stored)
            QCOMPARE(storedTable(store), expected);
        else
            QCOMPARE(store.data(SettingsKeys::shortcuts), std::optional(storedData));
        // The migration never adds the module bindings.
        for (const char *module : {"switcher", "vesk", "shelf"})
            QCOMPARE(settings.shortcuts().contains(QLatin1String(module)), stored.contains(QLatin1String(module)));

        // The next start finds the result as it is.
        store.clearWrites();
        QCOMPARE(AppSettings(store).shortcuts(), expected);
        QVERIFY(!store.writes().contains(SettingsKeys::shortcuts));
    }

    void absentTableNeedsNoMigration()
    {
        RecordingDefaults store;
        {
            AppSettings settings(store);
            QVERIFY(!store.contains(SettingsKeys::shortcutMigration));
            // The first change stores the whole table; the next start migrates it.
            ShortcutTable table = settings.shortcuts();
            table.insert(QStringLiteral("maximize"), {126, controlOption});
            settings.setShortcuts(table);
            QVERIFY(!store.contains(SettingsKeys::shortcutMigration));
        }
        AppSettings settings(store);
        QCOMPARE(settings.shortcuts(), AppSettings::defaultShortcuts());
        QCOMPARE(store.boolean(SettingsKeys::shortcutMigration), std::optional(true));
    }
};

QTEST_GUILESS_MAIN(SettingsMigrationsTest)

#include "SettingsMigrationsTest.moc"
