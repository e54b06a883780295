// SPDX-License-Identifier: GPL-3.0-or-later
#include "../NotchFixture.h"
#include "../../clipboard/views/ClipboardPageFixture.h"

#include "AppearanceRows.h"
#include "AppState.h"
#include "NotchClipboardModel.h"
#include "NotchViewServices.h"
#include "QmlHarness.h"
#include "QmlTesting.h"
#include "TavikError.h"

#include <QAccessible>
#include <QPointer>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QTest>

namespace
{
const QString plainText = QStringLiteral("text/plain;charset=utf-8");

/*!
 * The notch's clipboard views over the real clipboard service on an in-memory store (with its
 * key and an in-memory clipboard) and its view services, published in a whole environment's
 * notch, pinned on home.
 */
struct ClipboardViews {
    QmlHarness harness;
    Notch n;
    ClipboardPageFixture clipboard;
    std::unique_ptr<NotchViewServices> services;

    explicit ClipboardViews(AppearancePreference preference = AppearancePreference::dark)
    {
        n.f.environment->packageServices().publish(clipboard.service);
        n.f.environment->packageServices().publish(clipboard.services);
        services = std::make_unique<NotchViewServices>(*n.notch, *n.f.environment);
        n.notch->showResting(false);
        n.notch->expand(QStringLiteral("home"));
        n.f.scheduler.runPending();
        harness.setPreference(preference);
        harness.engine().rootContext()->setContextProperty(QStringLiteral("testServices"), services.get());
    }

    //! The home card alone, in the clipboard tile's inner size (8 inset in a 150 × 150 tile).
    bool loadCard(int height = 134)
    {
        return harness.load(QStringLiteral(R"(
            Rectangle { color: "black"
                Rectangle { x: 4; y: 4; width: 150; height: %1 + 16; radius: 14; color: Qt.rgba(1, 1, 1, 0.055)
                    NotchClipboardHomeCard { objectName: "card"; x: 8; y: 8; width: 134; height: %1; services: testServices ? testServices.pageServices("clipboard") : null }
                }
            }
        )")
                                .arg(height),
                            QSize(158, height + 24));
    }
    //! The pinned notch's whole column, as the user meets it.
    bool loadColumn()
    {
        return harness.load(QStringLiteral(R"(
            Rectangle { color: "black"
                NotchExpandedColumn { x: 7; y: 6; width: 486; height: 150; services: testServices; active: true
                    viewState: NotchViewState {}
                }
            }
        )"),
                            QSize(500, 160));
    }
    //! The column on the clipboard page, once the home page has faded out.
    bool openPage()
    {
        if (!loadColumn())
            return false;
        services->selectRoute(QStringLiteral("clipboard"));
        n.f.scheduler.runPending();
        return QTest::qWaitFor([this] {
            return find(QStringLiteral("tavik-notch-clipboard-detail"))->isVisible() && !find(QStringLiteral("tavik-notch-home"))->isVisible();
        });
    }
    void addTexts(int count)
    {
        for (int i = 1; i <= count; ++i)
            clipboard.addText(QStringLiteral("entry %1\n\tsecond line").arg(i));
    }
    [[nodiscard]] QQuickItem *find(const QString &name) const { return findItem(harness.root(), name); }
    [[nodiscard]] QString text(const QString &name) const { return find(name)->property("text").toString(); }
    //! The rows named \a prefix plus an index that exist.
    [[nodiscard]] int rows(const QString &prefix) const
    {
        int count = 0;
        while (find(prefix + QString::number(count)))
            ++count;
        return count;
    }
    void press(const QString &name) const { QVERIFY(QMetaObject::invokeMethod(find(name), "clicked")); }
    //! The banners of the clipboard's views, which the page's copies show.
    [[nodiscard]] AppState &state() { return clipboard.state; }
    [[nodiscard]] QString banner() { return state().banner() ? state().banner()->message : QString(); }
};
} // namespace

// The notch's clipboard card and page over the real clipboard service: their empty texts and
// counts, how many rows each shows, the one-line previews, copy-back from each and what each
// says about it, the card's header as one button, and the way from the home page to the page.
class NotchClipboardViewsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingCopied()
    {
        ClipboardViews v;
        QVERIFY(v.loadCard());
        QVERIFY(v.find(QStringLiteral("clipboardCardEmpty"))->isVisible());
        QCOMPARE(v.text(QStringLiteral("clipboardCardEmpty")), QStringLiteral("Copied items appear here"));
        QCOMPARE(v.text(QStringLiteral("clipboardCount")), QStringLiteral("0"));
        QCOMPARE(v.rows(QStringLiteral("clipboardCardRow")), 0);

        QVERIFY(v.loadColumn());
        v.services->selectRoute(QStringLiteral("clipboard"));
        v.n.f.scheduler.runPending();
        QTRY_VERIFY(v.find(QStringLiteral("tavik-notch-clipboard-detail"))->isVisible());
        QCOMPARE(v.text(QStringLiteral("clipboardPageTitle")), QStringLiteral("Clipboard"));
        QCOMPARE(v.text(QStringLiteral("clipboardPageCount")), QStringLiteral("0"));
        QVERIFY(v.find(QStringLiteral("clipboardPageEmpty"))->isVisible());
        QCOMPARE(v.text(QStringLiteral("clipboardPageEmpty")), QStringLiteral("Nothing copied yet"));
    }

    void tenItems_data() { addAppearanceRows(); }
    void tenItems()
    {
        QFETCH(AppearancePreference, preference);
        ClipboardViews v(preference);
        v.addTexts(10);
        QVERIFY(v.loadCard());
        QCOMPARE(v.text(QStringLiteral("clipboardCount")), QStringLiteral("10"));
        QVERIFY(!v.find(QStringLiteral("clipboardCardEmpty"))->isVisible());
        QCOMPARE(v.rows(QStringLiteral("clipboardCardRow")), 5);
        // The newest first, each on one line.
        const QList<ClipboardItem> &items = v.clipboard.service.items();
        QCOMPARE(accessibleName(v.find(QStringLiteral("clipboardCardRow0"))), NotchClipboardModel::singleLine(items.at(0).preview));
        QCOMPARE(accessibleName(v.find(QStringLiteral("clipboardCardRow4"))), NotchClipboardModel::singleLine(items.at(4).preview));
        QVERIFY(accessibleName(v.find(QStringLiteral("clipboardCardRow0"))).startsWith(QStringLiteral("entry 10")));
        QVERIFY(!accessibleName(v.find(QStringLiteral("clipboardCardRow0"))).contains(QLatin1Char('\n')));
        v.harness.grabAndSave(QStringLiteral("NotchClipboardCard"));

        QVERIFY(v.loadColumn());
        v.services->selectRoute(QStringLiteral("clipboard"));
        v.n.f.scheduler.runPending();
        QTRY_VERIFY(v.find(QStringLiteral("tavik-notch-clipboard-detail"))->isVisible());
        // The home page fades out as the clipboard page comes.
        QTRY_VERIFY(!v.find(QStringLiteral("tavik-notch-home"))->isVisible());
        QCOMPARE(v.text(QStringLiteral("clipboardPageCount")), QStringLiteral("10"));
        QVERIFY(!v.find(QStringLiteral("clipboardPageEmpty"))->isVisible());
        QVERIFY(v.find(QStringLiteral("clipboardPageRow0")));
        v.harness.grabAndSave(QStringLiteral("NotchClipboardPage"));
        // The oldest is the last row, reached by scrolling.
        QVERIFY(QMetaObject::invokeMethod(v.find(QStringLiteral("clipboardPageList")), "positionViewAtEnd"));
        QTRY_VERIFY(v.find(QStringLiteral("clipboardPageRow9")));
        QCOMPARE(accessibleName(v.find(QStringLiteral("clipboardPageRow9"))), v.clipboard.service.items().constLast().preview);
        QVERIFY(accessibleName(v.find(QStringLiteral("clipboardPageRow9"))).startsWith(QStringLiteral("entry 1")));
    }

    // The page's rows keep the notch's black look in the light appearance too: a faint light
    // fill under light text, never the main window's light rows.
    void pageRowsKeepTheNotchLook_data() { addAppearanceRows(); }
    void pageRowsKeepTheNotchLook()
    {
        QFETCH(AppearancePreference, preference);
        ClipboardViews v(preference);
        v.addTexts(3);
        QVERIFY(v.openPage());
        QQuickItem *row = v.find(QStringLiteral("clipboardPageRow0"));
        const QImage shot = v.harness.grabAndSave(QStringLiteral("NotchClipboardPageRows"));
        const QColor fill = QmlHarness::pixel(shot, findItem(row, QStringLiteral("rowBackground")), {row->width() - 8, row->height() / 2});
        QVERIFY2(fill.lightness() < 40, qPrintable(fill.name()));
        const QColor title = findItem(row, QStringLiteral("rowTitle"))->property("color").value<QColor>();
        QVERIFY2(title.lightness() > 200, qPrintable(title.name()));
        const QColor symbol = findItem(row, QStringLiteral("thumbnailSymbol"))->property("color").value<QColor>();
        QVERIFY2(symbol.lightness() > 180, qPrintable(symbol.name()));
    }

    // The card holds one row per 20 points of its body, at least one, five at most.
    void cardRowsFollowItsHeight_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("rows");
        // The header takes some 11 to 16 points and 4 of spacing; the body has the rest.
        QTest::newRow("body under 40: one") << 45 << 1;
        QTest::newRow("body 60 to 80: three") << 88 << 3;
        QTest::newRow("tall: still five") << 200 << 5;
        QTest::newRow("no room: still one") << 20 << 1;
    }
    void cardRowsFollowItsHeight()
    {
        QFETCH(int, height);
        QFETCH(int, rows);
        ClipboardViews v;
        v.addTexts(8);
        QVERIFY(v.loadCard(height));
        QCOMPARE(v.rows(QStringLiteral("clipboardCardRow")), rows);
    }

    // A copy adds one row to the card and to the page; the rows already made stay, one further
    // down. A long history makes only the page's rows in sight.
    void aCopyMakesOneRow()
    {
        ClipboardViews v;
        // The fixture's entries are a second apart up to now: a hundred of them.
        v.addTexts(100);
        QVERIFY(v.loadCard());
        QPointer<QQuickItem> cardRow = v.find(QStringLiteral("clipboardCardRow0"));
        QVERIFY(cardRow);
        v.addTexts(1);
        // The list lays its rows out on the window's next polish.
        QTRY_COMPARE(cardRow ? cardRow->objectName() : QString(), QStringLiteral("clipboardCardRow1"));
        QTRY_COMPARE(v.rows(QStringLiteral("clipboardCardRow")), 5);

        QVERIFY(v.openPage());
        QCOMPARE(v.text(QStringLiteral("clipboardPageCount")), QStringLiteral("101"));
        const int made = v.rows(QStringLiteral("clipboardPageRow"));
        QVERIFY2(made > 0 && made < 20, qPrintable(QString::number(made)));
        QPointer<QQuickItem> pageRow = v.find(QStringLiteral("clipboardPageRow0"));
        v.clipboard.addText(QStringLiteral("another copy"));
        QTRY_COMPARE(pageRow ? pageRow->objectName() : QString(), QStringLiteral("clipboardPageRow1"));
        QCOMPARE(v.text(QStringLiteral("clipboardPageCount")), QStringLiteral("102"));
    }

    void thePageCopiesAndSaysSo()
    {
        ClipboardViews v;
        v.addTexts(2);
        v.clipboard.addUnreadable();
        QVERIFY(v.openPage());
        QCOMPARE(v.rows(QStringLiteral("clipboardPageRow")), 3);

        // The page says it too, as long as the banner stays: the main window may be closed.
        QQuickItem *notice = v.find(QStringLiteral("clipboardPageNotice"));
        QVERIFY(notice && !notice->isVisible());
        // Row 1 is "entry 2", under the unreadable newest one.
        v.press(QStringLiteral("clipboardPageRow1"));
        QCOMPARE(v.clipboard.pasteboard.data(plainText), std::optional(QByteArrayLiteral("entry 2\n\tsecond line")));
        QCOMPARE(v.banner(), QStringLiteral("Copied"));
        QCOMPARE(v.state().banner()->style, AppBanner::Style::success);
        QVERIFY(notice->isVisible());
        QCOMPARE(accessibleName(notice), QStringLiteral("Copied"));
        v.harness.grabAndSave(QStringLiteral("NotchClipboardPageCopied"));

        v.press(QStringLiteral("clipboardPageRow0"));
        QCOMPARE(v.banner(), TavikError::corruptedClipboardItem().message());
        QCOMPARE(v.state().banner()->style, AppBanner::Style::error);
        QCOMPARE(accessibleName(notice), TavikError::corruptedClipboardItem().message());
        QCOMPARE(v.clipboard.pasteboard.data(plainText), std::optional(QByteArrayLiteral("entry 2\n\tsecond line")));
        QCOMPARE(v.rows(QStringLiteral("clipboardPageRow")), 3);

        // Gone with the banner; another banner is not the page's to say.
        v.clipboard.scheduler.advance(AppState::defaultBannerLifetime);
        QVERIFY(!notice->isVisible());
        v.state().showBanner(QStringLiteral("Something else"), AppBanner::Style::information);
        QVERIFY(!notice->isVisible());
    }

    void theCardCopiesQuietly()
    {
        ClipboardViews v;
        v.addTexts(2);
        v.clipboard.addUnreadable();
        QVERIFY(v.loadCard());
        v.press(QStringLiteral("clipboardCardRow2"));
        QCOMPARE(v.clipboard.pasteboard.data(plainText), std::optional(QByteArrayLiteral("entry 1\n\tsecond line")));
        QVERIFY(!v.state().banner());
        // A failing copy changes nothing and says nothing.
        v.press(QStringLiteral("clipboardCardRow0"));
        QVERIFY(!v.state().banner());
        QCOMPARE(v.clipboard.pasteboard.data(plainText), std::optional(QByteArrayLiteral("entry 1\n\tsecond line")));
        QCOMPARE(v.text(QStringLiteral("clipboardCount")), QStringLiteral("3"));
    }

    // The user's way: the home page's card header, one button to assistive technology, opens the page.
    void theHeaderOpensThePage()
    {
        ClipboardViews v;
        v.addTexts(3);
        QVERIFY(v.loadColumn());
        QQuickItem *header = v.find(QStringLiteral("tavik-notch-clipboard-open"));
        QVERIFY(header && header->isVisible());
        QCOMPARE(accessibleName(header), QStringLiteral("Recent"));
        QCOMPARE(QQmlProperty(header, QStringLiteral("Accessible.description"), qmlContext(header)).read().toString(),
                 QStringLiteral("Shows full clipboard history"));
        QCOMPARE(QQmlProperty(header, QStringLiteral("Accessible.role"), qmlContext(header)).read().toInt(), int(QAccessible::Button));
        QVERIFY(QMetaObject::invokeMethod(header, "clicked"));
        v.n.f.scheduler.runPending();
        QCOMPARE(v.services->contentRoute(), QStringLiteral("clipboard"));
        QTRY_VERIFY(v.find(QStringLiteral("tavik-notch-clipboard-detail"))->isVisible());
        QCOMPARE(v.rows(QStringLiteral("clipboardPageRow")), 3);
    }
};

QTEST_MAIN(NotchClipboardViewsTest)
#include "NotchClipboardViewsTest.moc"
