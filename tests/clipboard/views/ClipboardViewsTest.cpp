// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppSettings.h"
#include "AppState.h"
#include "AppearanceRows.h"
#include "ClipboardCryptoService.h"
#include "ClipboardService.h"
#include "ClipboardViewServices.h"
#include "EnvironmentFixture.h"
#include "MemoryPasteboard.h"
#include "MenuBarContentModel.h"
#include "OpenWindowAction.h"
#include "ModuleIDs.h"
#include "QmlTesting.h"

#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace
{
// One fixed key for every encryptor the factory in Views makes, so what one of them seals another
// could open again.
const QByteArray key(32, '\x21');
// The format in which the copy checks read the memory pasteboard back. itemPanel also offers other
// data under it, so that a later write can be told from an earlier one.
const QString plainText = QStringLiteral("text/plain;charset=utf-8");
} // namespace

// The clipboard's settings section, dashboard line and menu-bar views as drawn, over an
// environment of doubles with a memory clipboard: the recent block in the command centre, the
// list panel, the item panel found and gone, and the settings with its clear confirmation; and
// the scroll frame of its page on the notch.
class ClipboardViewsTest : public QObject
{
    Q_OBJECT

private:
    // One test's whole world: environment, pasteboard and QML harness, built afresh for each data
    // row. The harness is declared last and so destroyed first, which lets what it owns go before
    // the environment and services that QML only holds pointers to.
    struct Views {
        EnvironmentFixture fixture;
        MemoryPasteboard pasteboard;
        QmlHarness harness;

        // The order matters. The pasteboard and the encryptor factory are put on the fixture
        // before make(), the environment can be reached only after make(), and both context
        // properties are set before a view is loaded, so that its bindings find them.
        explicit Views(AppearancePreference preference)
        {
            harness.setPreference(preference);
            fixture.completeOnboardingBeforeStart();
            fixture.pasteboard = &pasteboard;
            fixture.makeClipboardEncryptor = [] { return std::make_shared<ClipboardCryptoService>(key); };
            fixture.make();
            // Only the clipboard module is switched on, which is why recentBlock() can expect
            // exactly one block in the command centre.
            environment().setEnabledModules(moduleIDs({"clipboardHistory"}));
            // A context property takes no ownership of the object: the fixture keeps the
            // environment, and QML sees a bare pointer under this name.
            harness.engine().rootContext()->setContextProperty(QStringLiteral("testEnvironment"), fixture.environment.get());
            // What the environment's clipboard package made for its views.
            harness.engine().rootContext()->setContextProperty(QStringLiteral("testServices"),
                                                               &environment().service<ClipboardViewServices>());
        }

        // Usable only once make() has run, since the pointer is dereferenced directly.
        AppEnvironment &environment() const { return *fixture.environment; }
        ClipboardService &clipboard() const { return environment().packageServices().get<ClipboardService>(); }

        //! Entries "entry 0" … "entry <count - 1>", the last the newest.
        void addEntries(int count)
        {
            // Each insert lands in front of the one before. With a count of 3 the items read
            // "entry 2", "entry 1", "entry 0", so with 25 entries row n shows entry 24 - n.
            for (int i = 0; i < count; ++i)
                clipboard().insert({ClipboardKind::text, QStringLiteral("entry %1").arg(i), std::nullopt, {}}, std::nullopt);
        }

        // Loads the QML type named by the view argument alone on a plain surface, without the
        // command centre around it. The margin is 12 on both sides, so a window 300 wide gives the
        // view 276. The view is the root's first child, which listPanel() relies on to reach it.
        // False means that the load gave no root item.
        bool loadView(const QString &view, QSize size)
        {
            return harness.load(QStringLiteral("Rectangle { color: TToken.surface\n%1 { x: 12; y: 12; width: parent.width - 24; services: testServices } }").arg(view),
                                size)
                != nullptr;
        }

        // Loads the whole menu-bar content, with its routes between home and panels. The object
        // name given here is the one centre() looks up, so the two must stay the same.
        bool loadCommandCentre()
        {
            return harness.load(page(QStringLiteral("MenuBarContentView { objectName: \"commandCentre\"; anchors.fill: parent;"
                                                    " environment: testEnvironment; openWindow: null; panelHeight: 600 }")),
                                QSize(300, 600))
                != nullptr;
        }

        // Call it only after loadCommandCentre() has succeeded: the item found is used at once,
        // with no check for null.
        MenuBarContentModel *centre() const
        {
            return findItem(harness.root(), QStringLiteral("commandCentre"))->property("model").value<MenuBarContentModel *>();
        }

        //! The item named \a objectName under \a from (the window's content by default), once laid out.
        [[nodiscard]] QQuickItem *find(const QString &objectName, QQuickItem *from = nullptr)
        {
            (void)harness.grab();
            // The image is dropped; the grab is there to have a frame drawn, so that changes made
            // just before are laid out when the tree is searched. Tests can therefore change data
            // and look without a wait of their own, unless something is animated or replaced
            // later.
            return findItem(from ? from : harness.window()->contentItem(), objectName);
        }

        // A missing item counts as not shown, so a negated check holds both for an item that was
        // never made and for one that is hidden. Position is not looked at: an item scrolled out
        // of sight still counts as shown.
        [[nodiscard]] bool shows(const QString &objectName, QQuickItem *from = nullptr)
        {
            QQuickItem *item = find(objectName, from);
            if (!item)
                return false;
            // Shown when it and every item above it are visible and not faded out.
            for (QQuickItem *up = item; up; up = up->parentItem()) {
                // An item's opacity() is its own value and does not take in that of its parents,
                // so a faded-out ancestor would go unnoticed without the walk up. Partly faded
                // items still pass.
                if (!up->isVisible() || up->opacity() == 0)
                    return false;
            }
            return true;
        }

        //! The labels of the rows named \a prefix and 0, 1, … that are shown.
        QStringList rowLabels(const QString &prefix, QQuickItem *from = nullptr)
        {
            QStringList labels;
            // Has no upper bound: it stops at the first number that is missing or hidden. With
            // three rows it reads 0, 1 and 2 and returns when 3 is not found; rows after a gap
            // would be left out.
            for (int i = 0;; ++i) {
                QQuickItem *row = find(prefix + QString::number(i), from);
                if (!row || !row->isVisible())
                    return labels;
                // The label is searched for within its row, because the rows share the same inner
                // object names and a search from the window would keep finding the first one.
                labels << find(QStringLiteral("clipboardRowLabel"), row)->property("text").toString();
            }
        }

        // Sends a real mouse click to the window at the item's centre, so whatever lies on top
        // there receives it. A failed QVERIFY returns from this helper only: the test is marked as
        // failed, but the caller goes on with its next line.
        void click(QQuickItem *item)
        {
            QVERIFY(item && item->isVisible());
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            QTest::mouseClick(harness.window(), Qt::LeftButton, {}, centre.toPoint());
        }
        void click(const QString &objectName, QQuickItem *from = nullptr) { click(find(objectName, from)); }

        //! The panel the command centre shows, once its route has settled.
        QQuickItem *settledPanel(const QString &view)
        {
            QQuickItem *found = nullptr;
            // Polls until the item is shown and its left edge rests at x 12 in the scene, so a
            // panel still on its way in does not count. The item is looked up again on every
            // round, since a route change may replace it. On a timeout the caller gets null, which
            // its QVERIFY reports.
            const bool settled = QTest::qWaitFor([&] {
                found = find(view);
                return found && shows(view) && found->mapToScene(QPointF(0, 0)).x() == 12;
            });
            return settled ? found : nullptr;
        }
    };

    //! The panel's root made by the command centre's host: its first item of that file's type.
    static QQuickItem *panelNamed(Views &views, const char *type)
    {
        // The name is matched against object names, not QML types. The item tests pass
        // "clipboardItemCopy", so they wait until that item of the panel has come to rest.
        return views.settledPanel(QString::fromLatin1(type));
    }

private Q_SLOTS:
    // The data functions add one row per appearance, so each of these tests runs once for every
    // row and fetches it as "preference".
    void recentBlock_data() { addAppearanceRows(); }
    void recentBlock();
    void listPanel_data() { addAppearanceRows(); }
    void listPanel();
    void listPanelEmpty_data() { addAppearanceRows(); }
    void listPanelEmpty();
    void itemPanel_data() { addAppearanceRows(); }
    void itemPanel();
    void itemPanelMissing_data() { addAppearanceRows(); }
    void itemPanelMissing();
    void settingsSection_data() { addAppearanceRows(); }
    void settingsSection();
    // Has no data function: it checks only text, so it runs once, in the light appearance.
    void dashboardLine();
    void notchPageScrolls_data() { addAppearanceRows(); }
    void notchPageScrolls();
};

void ClipboardViewsTest::recentBlock()
{
    QFETCH(AppearancePreference, preference);
    Views views(preference);
    views.addEntries(25);
    QVERIFY(views.loadCommandCentre());
    // Of the 25 entries the home block shows only the three newest.
    QCOMPARE(views.rowLabels(QStringLiteral("clipboard-recent-")), (QStringList{"entry 24", "entry 23", "entry 22"}));
    // No pinned mark in the block.
    views.clipboard().togglePin(views.clipboard().items().constFirst().id);
    QVERIFY(!views.shows(QStringLiteral("clipboardRowPinned"), views.find(QStringLiteral("clipboard-recent-0"))));
    views.harness.grabAndSave(QStringLiteral("ClipboardMenuRecent"));

    // A row copies without a banner.
    views.click(QStringLiteral("clipboardRowCopy"), views.find(QStringLiteral("clipboard-recent-1")));
    // Row 1 is entry 23. The value read is an optional, so a pasteboard without this format fails
    // here as well.
    QCOMPARE(views.pasteboard.data(plainText), std::optional(QByteArrayLiteral("entry 23")));
    QVERIFY(!views.environment().state().banner());

    // "More" opens the list panel.
    QCOMPARE(views.centre()->blocks().size(), 1);
    // The route is opened through the model, not by a click, so what is checked here is the panel
    // that the key "list" leads to.
    views.centre()->showPanel(QStringLiteral("clipboardHistory"), QStringLiteral("list"));
    QVERIFY(views.settledPanel(QStringLiteral("clipboardPanelScroll")));

    // Without entries the block is gone.
    views.centre()->back();
    views.clipboard().clearHistory();
    views.centre()->refresh();
    // Entry 24 was pinned above, so an empty block list also shows that clearing does not spare
    // pinned entries.
    QVERIFY(views.centre()->blocks().isEmpty());
}

void ClipboardViewsTest::listPanel()
{
    QFETCH(AppearancePreference, preference);
    Views views(preference);
    views.addEntries(25);
    // Index 1 is entry 23. The rows below must still run from 24 down to 15, so pinning marks an
    // entry without moving it to the top.
    views.clipboard().togglePin(views.clipboard().items().at(1).id);
    QVERIFY(views.loadView(QStringLiteral("ClipboardMenuPanel"), QSize(300, 520)));
    // The spies further down need the panel itself, as the signals are its own; loadView() puts it
    // first under the root.
    QQuickItem *panel = views.harness.root()->childItems().constFirst();
    // The panel stops at ten rows, though 25 entries are stored.
    QCOMPARE(views.rowLabels(QStringLiteral("clipboard-panel-")),
             (QStringList{"entry 24", "entry 23", "entry 22", "entry 21", "entry 20", "entry 19", "entry 18", "entry 17", "entry 16",
                          "entry 15"}));
    QVERIFY(views.shows(QStringLiteral("clipboardRowPinned"), views.find(QStringLiteral("clipboard-panel-1"))));
    QVERIFY(!views.shows(QStringLiteral("clipboardRowPinned"), views.find(QStringLiteral("clipboard-panel-0"))));
    QCOMPARE(views.find(QStringLiteral("clipboardRowPinned"), views.find(QStringLiteral("clipboard-panel-1")))->property("text").toString(),
             QStringLiteral("Pinned"));
    QCOMPARE(views.find(QStringLiteral("clipboardPanelScroll"))->height(), 280.0);
    QCOMPARE(views.find(QStringLiteral("clipboardCapturePill"))->property("title").toString(), QStringLiteral("Clipboard on"));
    QCOMPARE(views.find(QStringLiteral("clipboardCaptureToggle"))->property("text").toString(), QStringLiteral("Pause"));
    QVERIFY(!views.shows(QStringLiteral("clipboardPanelEmpty")));
    views.harness.grabAndSave(QStringLiteral("ClipboardMenuPanel"));

    // The capture row pauses and resumes through the setting.
    views.click(QStringLiteral("clipboardCaptureRow"));
    QVERIFY(!views.environment().settings().clipboardMonitoringEnabled());
    // Checked beside the setting, because a changed setting alone would not prove that the service
    // had stopped watching.
    QVERIFY(!views.clipboard().isMonitoring());
    QCOMPARE(views.find(QStringLiteral("clipboardCapturePill"))->property("title").toString(), QStringLiteral("Paused"));
    QCOMPARE(views.find(QStringLiteral("clipboardCapturePill"))->property("tone").toString(), QStringLiteral("caution"));
    QCOMPARE(views.find(QStringLiteral("clipboardCaptureToggle"))->property("text").toString(), QStringLiteral("Resume"));
    views.harness.grabAndSave(QStringLiteral("ClipboardMenuPanelPaused"));
    views.click(QStringLiteral("clipboardCaptureRow"));
    QVERIFY(views.clipboard().isMonitoring());

    // A row's actions open its panel; "Open Clipboard" and back go out through the signals.
    QSignalSpy show(panel, SIGNAL(showPanel(QString,QString)));
    // The panel is held as a plain QQuickItem, so its signals can only be named as text. The
    // signature has to match exactly, or the spy connects to nothing and its count stays at 0.
    QSignalSpy open(panel, SIGNAL(openSection(QString)));
    QSignalSpy back(panel, SIGNAL(back()));
    views.click(QStringLiteral("clipboardRowActions"), views.find(QStringLiteral("clipboard-panel-2")));
    QCOMPARE(show.size(), 1);
    QCOMPARE(show.constFirst().at(0).toString(), QStringLiteral("clipboardHistory"));
    // Panel keys are "item:" and the entry's id without braces in capitals. QUuid writes lower
    // case, hence toUpper().
    QCOMPARE(show.constFirst().at(1).toString(),
             QStringLiteral("item:") + views.clipboard().items().at(2).id.toString(QUuid::WithoutBraces).toUpper());
    views.click(QStringLiteral("clipboardPanelOpen"));
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.constFirst().constFirst().toString(), QStringLiteral("clipboard"));
    views.click(QStringLiteral("panelBackButton"));
    QCOMPARE(back.size(), 1);
}

// With no entries the text takes the place of the scroll area, while the capture row and the way
// to the full clipboard stay.
void ClipboardViewsTest::listPanelEmpty()
{
    QFETCH(AppearancePreference, preference);
    Views views(preference);
    QVERIFY(views.loadView(QStringLiteral("ClipboardMenuPanel"), QSize(300, 220)));
    QVERIFY(views.shows(QStringLiteral("clipboardPanelEmpty")));
    QCOMPARE(views.find(QStringLiteral("clipboardPanelEmpty"))->property("text").toString(), QStringLiteral("No recent items"));
    QVERIFY(!views.shows(QStringLiteral("clipboardPanelScroll")));
    QVERIFY(views.shows(QStringLiteral("clipboardCaptureRow")));
    QVERIFY(views.shows(QStringLiteral("clipboardPanelOpen")));
    views.harness.grabAndSave(QStringLiteral("ClipboardMenuPanelEmpty"));
}

void ClipboardViewsTest::itemPanel()
{
    QFETCH(AppearancePreference, preference);
    Views views(preference);
    views.addEntries(3);
    QVERIFY(views.loadCommandCentre());
    // Entry 2, which is row 0 of the home block clicked below.
    const QUuid newest = views.clipboard().items().constFirst().id;

    // From the home block's row into the entry's panel.
    views.click(QStringLiteral("clipboardRowActions"), views.find(QStringLiteral("clipboard-recent-0")));
    QCOMPARE(views.centre()->panelKey(), QStringLiteral("item:") + newest.toString(QUuid::WithoutBraces).toUpper());
    // The key above changes with the click, but the panel needs time to arrive. Clicks are aimed
    // at positions in the scene, so they must wait until it stands still.
    QVERIFY(panelNamed(views, "clipboardItemCopy"));
    QCOMPARE(views.find(QStringLiteral("clipboardItemLabel"))->property("text").toString(), QStringLiteral("entry 2"));
    QCOMPARE(views.find(QStringLiteral("panelTitle"))->property("text").toString(), QStringLiteral("Clipboard Item"));
    QVERIFY(!views.shows(QStringLiteral("clipboardItemMissing")));

    views.click(QStringLiteral("clipboardItemPin"));
    QVERIFY(views.clipboard().items().constFirst().isPinned);
    QCOMPARE(views.find(QStringLiteral("clipboardItemPin"))->property("title").toString(), QStringLiteral("Unpin"));
    QCOMPARE(views.find(QStringLiteral("clipboardItemPin"))->property("systemImage").toString(), QStringLiteral("pin.slash"));
    views.harness.grabAndSave(QStringLiteral("ClipboardMenuItemPanel"));

    // Copy and paste: no banner; without a last application the paste only copies.
    views.click(QStringLiteral("clipboardItemCopy"));
    QCOMPARE(views.pasteboard.data(plainText), std::optional(QByteArrayLiteral("entry 2")));
    // Overwrites the copied entry first. Otherwise the check after the paste would pass on what
    // the copy had left behind.
    views.pasteboard.offer({{plainText, QByteArrayLiteral("elsewhere")}});
    views.click(QStringLiteral("clipboardItemPaste"));
    QCOMPARE(views.pasteboard.data(plainText), std::optional(QByteArrayLiteral("entry 2")));
    QVERIFY(!views.environment().state().banner());

    // Delete returns to the list, which shows what remains.
    views.click(QStringLiteral("clipboardItemDelete"));
    // The panel was opened from the home block, yet deleting leads to the list and not back home.
    QCOMPARE(views.centre()->panelKey(), QStringLiteral("list"));
    QVERIFY(views.settledPanel(QStringLiteral("clipboardPanelScroll")));
    QCOMPARE(views.rowLabels(QStringLiteral("clipboard-panel-")), (QStringList{"entry 1", "entry 0"}));
    QCOMPARE(views.clipboard().items().size(), 2);
}

void ClipboardViewsTest::itemPanelMissing()
{
    QFETCH(AppearancePreference, preference);
    Views views(preference);
    views.addEntries(2);
    QVERIFY(views.loadCommandCentre());
    // The last item is the oldest, entry 0.
    views.centre()->showPanel(QStringLiteral("clipboardHistory"),
                              QStringLiteral("item:") + views.clipboard().items().constLast().id.toString(QUuid::WithoutBraces).toUpper());
    QVERIFY(panelNamed(views, "clipboardItemCopy"));
    QCOMPARE(views.find(QStringLiteral("clipboardItemLabel"))->property("text").toString(), QStringLiteral("entry 0"));

    // Another entry's key on the same panel file: the panel is made anew for it.
    views.centre()->showPanel(QStringLiteral("clipboardHistory"),
                              QStringLiteral("item:") + views.clipboard().items().constFirst().id.toString(QUuid::WithoutBraces).toUpper());
    // Retried, because the old panel has items of the same names and may still be the one found
    // until the new one has replaced it.
    QTRY_COMPARE(views.find(QStringLiteral("clipboardItemLabel"))->property("text").toString(), QStringLiteral("entry 1"));

    // Cleared elsewhere while the panel is open: the missing form, no actions.
    views.clipboard().clearHistory();
    QTRY_VERIFY(views.shows(QStringLiteral("clipboardItemMissing")));
    QCOMPARE(views.find(QStringLiteral("clipboardItemMissing"))->property("text").toString(),
             QStringLiteral("This item is no longer available."));
    for (const char *name : {"clipboardItemCopy", "clipboardItemPaste", "clipboardItemPin", "clipboardItemDelete", "clipboardItemOpen",
                             "clipboardItemLabel"})
        QVERIFY2(!views.shows(QString::fromLatin1(name)), name);
    // The way back has to outlive the entry, or the user would be stuck on the missing form.
    QVERIFY(views.shows(QStringLiteral("panelBackButton")));
    views.harness.grabAndSave(QStringLiteral("ClipboardMenuItemPanelMissing"));
    views.click(QStringLiteral("panelBackButton"));
    // Two panels were shown one after the other, yet a single step back leaves the panels
    // altogether: the second took the first one's place.
    QVERIFY(!views.centre()->showsPanel());
}

void ClipboardViewsTest::settingsSection()
{
    QFETCH(AppearancePreference, preference);
    Views views(preference);
    QVERIFY(views.loadView(QStringLiteral("ClipboardSettingsSection"), QSize(560, 400)));
    // This pointer is kept for the whole test, so the same button must follow the history from
    // disabled to enabled and back without the view being loaded again.
    QQuickItem *clear = views.find(QStringLiteral("clipboardClearHistory"));
    QVERIFY(!clear->isEnabled());
    QVERIFY(!views.shows(QStringLiteral("clipboardUnreadableWarning")));
    // The row's last child carries the accessible name, which joins the label and its value into
    // one phrase.
    QCOMPARE(accessibleName(views.find(QStringLiteral("clipboardRetention"))->childItems().constLast()),
             QStringLiteral("Retention 500 items \u00B7 30 days \u00B7 250 MB"));
    QCOMPARE(accessibleName(views.find(QStringLiteral("clipboardEncryption"))->childItems().constLast()),
             QStringLiteral("Encryption AES-GCM \u00B7 keyring device key"));

    views.addEntries(2);
    // Pins the older entry, so that the clearing at the end has a pinned one to remove.
    views.clipboard().togglePin(views.clipboard().items().constLast().id);
    QVERIFY(clear->isEnabled());
    views.harness.grabAndSave(QStringLiteral("ClipboardSettingsSection"));

    // The switch turns capture off and on through the running modules.
    views.click(QStringLiteral("clipboardMonitoringSwitch"));
    QVERIFY(!views.environment().settings().clipboardMonitoringEnabled());
    QVERIFY(!views.clipboard().isMonitoring());
    views.click(QStringLiteral("clipboardMonitoringSwitch"));
    QVERIFY(views.clipboard().isMonitoring());

    // Cancel keeps everything; "Clear History" removes the pinned entry too.
    views.click(clear);
    // The confirmation comes and goes with a delay, so both are waited for. The stored records
    // change within the click itself and are checked at once.
    QTRY_VERIFY(views.shows(QStringLiteral("clipboardClearConfirmation")));
    views.harness.grabAndSave(QStringLiteral("ClipboardSettingsClearConfirmation"));
    views.click(QStringLiteral("clipboardClearCancel"));
    QTRY_VERIFY(!views.shows(QStringLiteral("clipboardClearConfirmation")));
    // Counts the stored records and not the listed items, so that entries which were merely hidden
    // would not pass as deleted.
    QCOMPARE(views.clipboard().records().size(), 2);
    views.click(clear);
    QTRY_VERIFY(views.shows(QStringLiteral("clipboardClearConfirm")));
    views.click(QStringLiteral("clipboardClearConfirm"));
    QVERIFY(views.clipboard().records().isEmpty());
    QTRY_VERIFY(!views.shows(QStringLiteral("clipboardClearConfirmation")));
    QVERIFY(!clear->isEnabled());
}

void ClipboardViewsTest::dashboardLine()
{
    Views views(AppearancePreference::light);
    QVERIFY(views.loadView(QStringLiteral("ClipboardDashboardView"), QSize(300, 60)));
    // Looked up once and read twice: the text must follow the service by itself, in the plural for
    // 0 and the singular for 1.
    QQuickItem *line = views.find(QStringLiteral("clipboardDashboardSummary"));
    QCOMPARE(line->property("text").toString(), QStringLiteral("0 saved items"));
    views.addEntries(1);
    QCOMPARE(line->property("text").toString(), QStringLiteral("1 saved item"));
}

// The notch's clipboard page (486 × 120, as the notch's route stack holds it) over 25 items,
// some 1500 tall: its bar always shows and the wheel scrolls it.
void ClipboardViewsTest::notchPageScrolls()
{
    QFETCH(AppearancePreference, preference);
    Views views(preference);
    views.addEntries(25);
    // The window is the page and an even margin: 7 + 486 + 7 = 500 wide and 6 + 120 + 6 = 132
    // high.
    QVERIFY(views.harness.load(QStringLiteral(R"(
        import QtQuick.Controls
        Rectangle { color: "black"
            NotchClipboardPage { x: 7; y: 6; width: 486; height: 120; services: testServices }
        }
    )"),
                               QSize(500, 132)));
    QQuickItem *scroll = views.find(QStringLiteral("tavik-notch-clipboard-detail"));
    QVERIFY(scroll);
    QTRY_COMPARE(scroll->opacity(), 1.0);
    // A ScrollView's content item is the flickable that really moves, so the scroll position is
    // read from it and not from the outer item.
    auto *flickable = scroll->property("contentItem").value<QQuickItem *>();
    QVERIFY(flickable);
    QCOMPARE(flickable->objectName(), QStringLiteral("clipboardPageList"));
    // The page is 120 high, so content above 1000 leaves plenty of room for the wheel step below.
    QVERIFY(flickable->property("contentHeight").toDouble() > 1000);
    // ScrollBar.vertical is an attached property, which QObject::property() cannot reach.
    // QQmlProperty resolves the name ScrollBar through the imports of the item's context, so that
    // context has to be passed along.
    QObject *bar = qvariant_cast<QObject *>(QQmlProperty::read(scroll, QStringLiteral("ScrollBar.vertical"), qmlContext(scroll)));
    QVERIFY(bar);
    QVERIFY(bar->property("visible").toBool());
    QCOMPARE(bar->property("policy").toInt(), 2); // ScrollBar.AlwaysOn

    // The middle of the 500 by 132 window, which is also the middle of the page.
    const QPoint middle(250, 66);
    // An angle delta of 120 is one notch of a common wheel, so -240 turns it two notches down. The
    // pixel delta is left empty, as with a plain mouse.
    QWheelEvent wheel(middle, views.harness.window()->mapToGlobal(middle), {}, QPoint(0, -240), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(views.harness.window(), &wheel);
    // Compared with originY and not with 0, because the top of a list view's content need not lie
    // at 0. The move may be animated, so it is waited for.
    QTRY_VERIFY(flickable->property("contentY").toDouble() > flickable->property("originY").toDouble());
    views.harness.grabAndSave(QStringLiteral("NotchClipboardPageScrolled"));
}

// The test class is declared in this source file, so the moc file has to be included after it for
// Q_OBJECT to link.
QTEST_MAIN(ClipboardViewsTest)
#include "ClipboardViewsTest.moc"
