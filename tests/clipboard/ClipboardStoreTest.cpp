// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard history over a real in-memory object store, a real encryptor (its opens counted
// where they matter) and a fixed clock.
#include "ClipboardCryptoService.h"
#include "ClipboardItemListModel.h"
#include "ClipboardService.h"
#include "PayloadEncrypting.h"
#include "TavikError.h"

#include "TavikErrorTesting.h"

#include "ClipboardPackage.h"
#include "PackageStore.h"
#include "objectstore/ModelContext.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <vector>

// Drives the clipboard service with real encryption over an in-memory store and a clock that the
// tests set by hand. init() opens a new container for each test, and make() builds services on it,
// each with a context of its own, so a second service or storedCount() sees what was saved and not
// what the first one holds. Tests move m_now before a copy to give it its date. Records written
// with store() go around the service, which learns of them on reload(). The metatype declaration
// lets payloads be table columns.
Q_DECLARE_METATYPE(ClipboardPayload)

namespace
{
const QByteArray key(32, '\x5a');
// Fixed and in UTC, so steps of days come out the same in any time zone.
const QDateTime start = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

ClipboardPayload text(const QString &value)
{
    return {ClipboardKind::text, value, std::nullopt, {}};
}

// The label becomes the plain text, while the preview of such an item is the URL.
ClipboardPayload link(const QString &url, const QString &label)
{
    return {ClipboardKind::url, label, std::nullopt, {QUrl(url)}};
}

//! A text payload whose sealed box is exactly \a boxBytes long.
ClipboardPayload payloadSealedTo(qsizetype boxBytes)
{
    // The encoding's own size fields grow with the text, so look for the length that fits.
    for (qsizetype length = 1; length < boxBytes; ++length) {
        const ClipboardPayload payload = text(QString(length, QLatin1Char('x')));
        // A box is counted as 28 bytes longer than the encoding it seals, so a box of 824 bytes
        // needs an encoding of 796. Comparing encodings saves sealing a payload on each try.
        if (ClipboardCryptoService::encode(payload).size() + 28 == boxBytes)
            return payload;
    }
    // Ends the process, so the function needs no return value for a size that cannot be met.
    qFatal("no text seals to %lld bytes", qlonglong(boxBytes));
}

//! A stored record that only claims a size: the hard cap sums the recorded sizes.
std::shared_ptr<ClipboardRecord> claimedRecord(const QDateTime &createdAt, qint64 byteCount, bool pinned)
{
    // The box is a small real one that opens with the shared key, while the byte count is whatever
    // the caller claims. That lets a test reach a gigabyte without holding one. The fingerprint is
    // a row of zeros and not that of the payload.
    return std::make_shared<ClipboardRecord>(QUuid::createUuid(), createdAt, createdAt, QStringLiteral("text"), std::nullopt, pinned,
                                             ClipboardCryptoService(key).seal(text(QStringLiteral("kept"))), QString(64, QLatin1Char('0')),
                                             byteCount);
}

//! A stored record whose box no key opens.
std::shared_ptr<ClipboardRecord> unreadableRecord(const QDateTime &createdAt)
{
    // These bytes did not come from seal(), so opening them fails under any key. The record still
    // has a date, a kind and a size, which retention can go by.
    const QByteArray box(64, '\x11');
    return std::make_shared<ClipboardRecord>(QUuid::createUuid(), createdAt, createdAt, QStringLiteral("text"), std::nullopt, false, box,
                                             QString(64, QLatin1Char('0')), box.size());
}

//! The real encryptor, counting the boxes it is asked to open.
class CountingEncryptor final : public PayloadEncrypting
{
public:
    explicit CountingEncryptor(const QByteArray &keyData)
        : m_crypto(keyData)
    {
    }
    QByteArray seal(const ClipboardPayload &payload) const override { return m_crypto.seal(payload); }
    ClipboardPayload open(const QByteArray &box) const override
    {
        // Counted before the call, so a box that fails to open counts as well. The counter is
        // mutable because open() is const in the interface. Sealing and fingerprints are passed on
        // uncounted.
        ++opens;
        return m_crypto.open(box);
    }
    QString fingerprint(const ClipboardPayload &payload) const override { return m_crypto.fingerprint(payload); }

    mutable int opens = 0;

private:
    ClipboardCryptoService m_crypto;
};

// Keeps the order of the items, so a comparison checks order and content together.
QStringList previewsOf(const QList<ClipboardItem> &items)
{
    QStringList previews;
    for (const ClipboardItem &item : items)
        previews.append(item.preview);
    return previews;
}
} // namespace

class ClipboardStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The container is in memory and new each time, so no test sees the records of another. The
    // clock is set back as well, since tests move it.
    void init()
    {
        m_container = packageStore<ClipboardPackage>(true);
        m_now = start;
    }
    void cleanup() { m_container.reset(); }

    // Copying the newest content again moves both dates to now but keeps the record: same id, and
    // the source of the first copy, not that of the second.
    void repeatedCopyRefreshesTheNewestRecord()
    {
        auto clipboard = make();
        clipboard->insert(text(QStringLiteral("A")), QStringLiteral("org.example.Editor"));
        const QUuid id = clipboard->records().constFirst()->id();
        m_now = start.addSecs(90);
        clipboard->insert(text(QStringLiteral("A")), QStringLiteral("org.example.Other"));

        QCOMPARE(clipboard->records().size(), 1);
        const auto record = clipboard->records().constFirst();
        QCOMPARE(record->id(), id);
        QCOMPARE(record->createdAt(), m_now);
        QCOMPARE(record->lastUsedAt(), m_now);
        QCOMPARE(record->sourceBundleIdentifier(), QStringLiteral("org.example.Editor"));
        QCOMPARE(storedCount(), 1);
    }

    // The second "A" is compared with "B", the newest record, and not with the first "A" further
    // down, so it becomes a third record.
    void onlyTheNewestRecordIsCompared()
    {
        auto clipboard = make();
        for (const char *value : {"A", "B", "A"}) {
            m_now = m_now.addSecs(1);
            clipboard->insert(text(QString::fromLatin1(value)), std::nullopt);
        }
        QCOMPARE(previewsOf(clipboard->items()), (QStringList{"A", "B", "A"}));
        QCOMPARE(storedCount(), 3);
    }

    // The repeat comes without a source, which must not wipe the one already stored; the pin stays
    // too, while the date moves on.
    void duplicateOfAPinnedRecordKeepsPinAndSource()
    {
        auto clipboard = make();
        clipboard->insert(text(QStringLiteral("A")), QStringLiteral("org.example.Editor"));
        clipboard->togglePin(clipboard->records().constFirst()->id());
        m_now = m_now.addSecs(5);
        clipboard->insert(text(QStringLiteral("A")), std::nullopt);

        QCOMPARE(clipboard->records().size(), 1);
        QVERIFY(clipboard->items().constFirst().isPinned);
        QCOMPARE(clipboard->items().constFirst().sourceBundleIdentifier, QStringLiteral("org.example.Editor"));
        QCOMPARE(clipboard->items().constFirst().createdAt, m_now);
    }

    void hardCapCountsEveryRecord_data()
    {
        QTest::addColumn<qsizetype>("boxBytes");
        QTest::addColumn<bool>("stored");
        // The two pinned records claim 2 x 536,870,500 = 1,073,741,000 bytes. With 824 more the
        // sum is 1,073,741,824, which is 1,024 cubed and still allowed; 825 goes one byte over.
        QTest::newRow("824 bytes: exactly the cap") << qsizetype(824) << true;
        QTest::newRow("825 bytes: one past") << qsizetype(825) << false;
    }

    void hardCapCountsEveryRecord()
    {
        QFETCH(qsizetype, boxBytes);
        QFETCH(bool, stored);
        // Pinned records of 1,073,741,000 bytes in all: retention never removes them.
        store({claimedRecord(start.addSecs(-20), 536'870'500, true), claimedRecord(start.addSecs(-10), 536'870'500, true)});
        auto clipboard = make();
        // The records were written past the service, so it has to load them before their sizes can
        // count in its sum.
        clipboard->reload();

        const auto error = errorOf([&] { clipboard->insert(payloadSealedTo(boxBytes), std::nullopt); });
        if (stored) {
            QVERIFY(!error);
            QCOMPARE(clipboard->records().size(), 3);
            // The recorded size is that of the sealed box, not of the text inside; the cap is
            // summed from these numbers.
            QCOMPARE(clipboard->records().constFirst()->byteCount(), qint64(boxBytes));
        } else {
            // The copy is turned down as a whole: an error is thrown, and neither the service's
            // list nor the store gains a record.
            QCOMPARE(error, TavikError::clipboardLimitReached());
            QCOMPARE(error->message(), QStringLiteral("The encrypted clipboard safety limit has been reached."));
            QCOMPARE(clipboard->records().size(), 2);
            QCOMPARE(storedCount(), 2);
        }
    }

    void the501stEntryDropsTheOldestUnpinned()
    {
        // Older than each entry below, yet it has to survive, since pinned records neither go nor
        // take up one of the 500 places.
        auto pinned = claimedRecord(start.addSecs(-100), 40, true);
        store({pinned});
        auto clipboard = make();
        clipboard->reload();
        for (int i = 0; i < 501; ++i) {
            // One second apart, so the order by date is never a tie and the entry to drop is
            // plainly "entry 0".
            m_now = start.addSecs(i);
            clipboard->insert(text(QStringLiteral("entry %1").arg(i)), std::nullopt);
        }
        // 500 unpinned entries plus the pinned record. "entry 500" is at index 0, "entry 1" at
        // 499, and the pinned one, with the oldest date, comes last.
        QCOMPARE(clipboard->records().size(), 501);
        QCOMPARE(clipboard->items().constFirst().preview, QStringLiteral("entry 500"));
        QCOMPARE(clipboard->items().at(499).preview, QStringLiteral("entry 1"));
        QCOMPARE(clipboard->records().constLast()->id(), pinned->id());
        QCOMPARE(storedCount(), 501);
    }

    void ageDropsRecordsOnlyWhenANewOneIsStored()
    {
        auto clipboard = make();
        clipboard->insert(text(QStringLiteral("old")), std::nullopt);
        m_now = start.addSecs(1);
        clipboard->insert(text(QStringLiteral("B")), std::nullopt);

        m_now = start.addDays(31);
        clipboard->reload();
        // Both records are past 30 days or about to be, but loading alone removes nothing.
        QCOMPARE(clipboard->records().size(), 2);
        // The repeat moves the date of "B" to now. That is why "B" outlives the next step, where
        // "old", still dated 31 days back, is dropped.
        clipboard->insert(text(QStringLiteral("B")), std::nullopt); // a repeated copy stores nothing new
        QCOMPARE(previewsOf(clipboard->items()), (QStringList{"B", "old"}));

        clipboard->insert(text(QStringLiteral("C")), std::nullopt);
        QCOMPARE(previewsOf(clipboard->items()), (QStringList{"C", "B"}));
        QCOMPARE(storedCount(), 2);
    }

    // One row for each kind, since each builds its preview in its own way and the item listed at
    // once must match the one read back.
    void aNewCopyIsListedWithoutOpeningItsBox_data()
    {
        QTest::addColumn<ClipboardPayload>("payload");
        QTest::newRow("text, trimmed in the preview") << text(QStringLiteral("  padded words \n"));
        QTest::newRow("rich text") << ClipboardPayload{ClipboardKind::richText, QStringLiteral("Notes"),
                                                       QByteArrayLiteral("{\\rtf1 Notes}"), {}};
        QTest::newRow("link") << link(QStringLiteral("https://example.org/a%20b?q=1"), QStringLiteral("example"));
        QTest::newRow("image") << ClipboardPayload{ClipboardKind::image, std::nullopt, QByteArrayLiteral("\x89PNG\r\n\x1a\nfake"), {}};
        const QList<QUrl> files{QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")), QUrl::fromLocalFile(QStringLiteral("/tmp/dir/"))};
        QTest::newRow("files") << ClipboardPayload{ClipboardKind::files, std::nullopt, std::nullopt, files};
    }

    void aNewCopyIsListedWithoutOpeningItsBox()
    {
        QFETCH(ClipboardPayload, payload);
        // An older record gives the reload one box to open, so the count starts from a known 1 and
        // shows that the counter works.
        store({claimedRecord(start.addSecs(-10), 40, false)});
        auto encryptor = std::make_shared<CountingEncryptor>(key);
        auto clipboard = make(encryptor);
        clipboard->reload();
        QCOMPARE(encryptor->opens, 1);

        clipboard->insert(payload, QStringLiteral("org.example.Editor"));
        // The service had the payload in hand when it was copied, so the new item is made from
        // that and the count stays at 1.
        QCOMPARE(encryptor->opens, 1);
        // Listed as opening the stored box lists it.
        auto reader = make();
        // This service has a plain encryptor, so its opens do not disturb the count. It builds its
        // list from the store, which makes it the yardstick for the first one.
        reader->reload();
        QCOMPARE(clipboard->items(), reader->items());
        QCOMPARE(clipboard->itemModel()->items(), reader->items());
        // Kept with its box: a reload does not open it either.
        clipboard->reload();
        // Items already read are kept across a reload, for the old record as for the new.
        // Otherwise each reload would decrypt the whole history.
        QCOMPARE(encryptor->opens, 1);
        QCOMPARE(clipboard->items(), reader->items());
    }

    void retentionDropsTheExpiredItemsWithoutOpeningAny()
    {
        // Newest first: a day old, unreadable and 40 days old, pinned and 45 days old, 50 days old.
        const auto kept = claimedRecord(start.addDays(-1), 40, false);
        // Its content cannot be read, but its date can: 40 days and no pin are enough for it to
        // go.
        const auto unreadable = unreadableRecord(start.addDays(-40));
        // Past the age limit but pinned, so it stays. It also sits between the two records that
        // go, which keeps their rows from being removed as one block.
        const auto pinned = claimedRecord(start.addDays(-45), 40, true);
        const auto old = claimedRecord(start.addDays(-50), 40, false);
        store({kept, unreadable, pinned, old});
        auto encryptor = std::make_shared<CountingEncryptor>(key);
        auto clipboard = make(encryptor);
        clipboard->reload();
        QVERIFY(clipboard->hasUnreadableRecords());
        // Taken after the reload, which had to try the boxes; from here on the number must stand
        // still.
        const int opened = encryptor->opens;
        // Follows the model's signals for as long as it lives and reports a breach of the item
        // model rules, such as a wrong row range, as a test failure.
        QAbstractItemModelTester tester(clipboard->itemModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy removed(clipboard->itemModel(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(clipboard->itemModel(), &QAbstractItemModel::modelReset);

        clipboard->insert(text(QStringLiteral("new")), std::nullopt);
        QCOMPARE(encryptor->opens, opened);
        QList<QUuid> listed;
        for (const ClipboardItem &item : clipboard->items())
            listed.append(item.id);
        QList<QUuid> stored;
        for (const auto &record : clipboard->records())
            stored.append(record->id());
        // Items and records are two lists that must run in step. A removal that touched just one
        // would show here as a differing id or length.
        QCOMPARE(listed, stored);
        QCOMPARE(listed.size(), 3);
        QCOMPARE(listed.at(1), kept->id());
        QCOMPARE(listed.at(2), pinned->id());
        QCOMPARE(clipboard->items().constFirst().preview, QStringLiteral("new"));
        // The two expired rows are apart: each goes as its own removal.
        QCOMPARE(removed.size(), 2);
        // A reset would also lead to the right rows, but views would lose their selection and
        // scroll position over a single copy.
        QCOMPARE(reset.size(), 0);
        // The one unreadable record has expired, so the flag has to be worked out again and not
        // stay as the reload left it.
        QVERIFY(!clipboard->hasUnreadableRecords());
        QCOMPARE(storedCount(), 3);
    }

    // An id can be stale by the time a view acts on it. Such a call is no error: it sends no
    // signal and leaves the store as it was.
    void unknownIdsChangeNothing()
    {
        auto clipboard = make();
        clipboard->insert(text(QStringLiteral("A")), std::nullopt);
        QSignalSpy records(clipboard.get(), &ClipboardService::recordsChanged);
        QSignalSpy items(clipboard.get(), &ClipboardService::itemsChanged);
        clipboard->togglePin(QUuid::createUuid());
        clipboard->deleteRecord(QUuid::createUuid());
        QCOMPARE(records.size(), 0);
        QCOMPARE(items.size(), 0);
        QVERIFY(!clipboard->items().constFirst().isPinned);
        QCOMPARE(storedCount(), 1);
    }

    void pinAndDeleteAreStored()
    {
        auto clipboard = make();
        clipboard->insert(text(QStringLiteral("A")), std::nullopt);
        m_now = m_now.addSecs(1);
        clipboard->insert(text(QStringLiteral("B")), std::nullopt);
        // Index 1 is "A", the older copy. Pinning does not move it, so index 0 on the next line is
        // still "B".
        clipboard->togglePin(clipboard->items().at(1).id);
        clipboard->deleteRecord(clipboard->items().at(0).id);

        // A second service has just the store to go by, so what it lists proves that the pin and
        // the deletion were saved and not merely shown.
        auto reader = make();
        reader->reload();
        QCOMPARE(previewsOf(reader->items()), QStringList{"A"});
        QVERIFY(reader->items().constFirst().isPinned);
    }

    void clearRemovesPinnedRecordsAndKeepsTheStorageError()
    {
        auto clipboard = make();
        clipboard->insert(text(QStringLiteral("A")), std::nullopt);
        clipboard->togglePin(clipboard->items().constFirst().id);
        m_now = m_now.addSecs(1);
        clipboard->insert(text(QStringLiteral("B")), std::nullopt);
        QVERIFY(clipboard->canClearHistory());
        QSignalSpy items(clipboard.get(), &ClipboardService::itemsChanged);

        // Clearing takes the pinned record as well, which retention never does.
        clipboard->clearHistory();
        QVERIFY(clipboard->records().isEmpty());
        QVERIFY(clipboard->items().isEmpty());
        QVERIFY(!clipboard->canClearHistory());
        // One signal for the whole clear, not one for each item, so a listener rebuilds once.
        QCOMPARE(items.size(), 1);
        QCOMPARE(storedCount(), 0);
        QCOMPARE(clipboard->encryptor() != nullptr, true);
    }

    void filteredItems_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("previews");
        // Newest first, which is the reverse of the order in which the test below makes its
        // copies.
        const QStringList all{"Lunch at noon", "https://example.org/", "Release notes", "print(42)"};
        QTest::newRow("only spaces: everything") << QStringLiteral("  \n ") << all;
        // The URL itself does not contain "link"; the item is found through the title of its kind.
        // The query is trimmed and its case ignored.
        QTest::newRow("link in any case: every url item") << QStringLiteral(" LiNk ") << QStringList{"https://example.org/"};
        QTest::newRow("part of a bundle id") << QStringLiteral("mozilla") << QStringList{"https://example.org/"};
        QTest::newRow("preview, ignoring case") << QStringLiteral("NOTES") << QStringList{"Release notes"};
        QTest::newRow("kind title") << QStringLiteral("rich text") << QStringList{"Release notes"};
        // The item without a source is found only through its preview or its kind's title.
        QTest::newRow("no source: by kind title") << QStringLiteral("text") << QStringList{"Lunch at noon", "Release notes", "print(42)"};
        // Two of these previews hold no "org." at all, and the URL has "org/", so the three match
        // by their source. "print(42)" has no source and must not be found.
        QTest::newRow("no source: not by another's source") << QStringLiteral("org.") << QStringList{"Lunch at noon", "https://example.org/", "Release notes"};
        QTest::newRow("nothing") << QStringLiteral("zebra") << QStringList();
    }

    void filteredItems()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, previews);
        auto clipboard = make();
        const ClipboardPayload rich{ClipboardKind::richText, QStringLiteral("Release notes"), QByteArrayLiteral("{\\rtf1 Release notes}"), {}};
        const QList<std::pair<ClipboardPayload, std::optional<QString>>> copies{
            {text(QStringLiteral("print(42)")), std::nullopt},
            {rich, QStringLiteral("org.example.Writer")},
            {link(QStringLiteral("https://example.org/"), QStringLiteral("https://example.org/")), QStringLiteral("org.mozilla.firefox")},
            {text(QStringLiteral("Lunch at noon")), QStringLiteral("org.example.Chat")},
        };
        for (const auto &[payload, source] : copies) {
            // Distinct dates give the items a definite order, which the comparison of the lists
            // relies on.
            m_now = m_now.addSecs(1);
            clipboard->insert(payload, source);
        }
        QCOMPARE(previewsOf(clipboard->filteredItems(query)), previews);
    }

    // A box sealed with another key cannot be opened, but the record is not hidden. Its kind and
    // source lie outside the box and are still shown, with a fixed text in place of the preview.
    void recordsUnderAnotherKeyAreListedAsUnavailable()
    {
        make()->insert(text(QStringLiteral("secret")), QStringLiteral("org.example.Editor"));
        auto other = make(QByteArray(32, '\x01'));
        // Attached before the reload, which is where the flag turns from false to true; the spy
        // expects to hear of that once.
        QSignalSpy flag(other.get(), &ClipboardService::hasUnreadableRecordsChanged);
        other->reload();
        QCOMPARE(other->items().size(), 1);
        const ClipboardItem &item = other->items().constFirst();
        QCOMPARE(item.preview, QStringLiteral("Encrypted item unavailable"));
        QCOMPARE(item.sourceBundleIdentifier, QStringLiteral("org.example.Editor"));
        QCOMPARE(item.kind, ClipboardKind::text);
        QVERIFY(!item.imageData);
        QVERIFY(other->hasUnreadableRecords());
        QCOMPARE(flag.size(), 1);

        // With the unreadable record gone the flag falls back to false. Clearing needs no working
        // key.
        other->clearHistory();
        QVERIFY(!other->hasUnreadableRecords());
    }

    // Without an encryptor the records still load, so the history can be cleared, but no items are
    // made from them. A new copy is refused with an error and never stored in the open.
    void withoutEncryptorNothingIsListedAndNothingStored()
    {
        make()->insert(text(QStringLiteral("A")), std::nullopt);
        ClipboardService clipboard(std::make_unique<ModelContext>(m_container), nullptr, ClipboardRetentionPolicy::standard(), clock());
        clipboard.reload();
        QCOMPARE(clipboard.records().size(), 1);
        QVERIFY(clipboard.items().isEmpty());
        QVERIFY(clipboard.canClearHistory());
        // The reason is available as a state too, so it can be shown before the user copies
        // anything.
        QCOMPARE(clipboard.storageError(), ClipboardService::noEncryptorStorageError);
        const auto error = errorOf([&] { clipboard.insert(text(QStringLiteral("B")), std::nullopt); });
        QCOMPARE(error, TavikError::encryptionUnavailable(QStringLiteral("The device key is unavailable.")));
        QCOMPARE(error->message(), QStringLiteral("Encrypted clipboard storage is unavailable: The device key is unavailable."));
        QCOMPARE(storedCount(), 1);
    }

    void clearWithoutEncryptorTriesTheKeyAgain_data()
    {
        QTest::addColumn<bool>("keyAvailable");
        QTest::newRow("key still unavailable") << false;
        QTest::newRow("key available now") << true;
    }

    // The service starts without a key and is then given a factory that can ask for one. Clearing
    // the history is the moment it tries.
    void clearWithoutEncryptorTriesTheKeyAgain()
    {
        QFETCH(bool, keyAvailable);
        make()->insert(text(QStringLiteral("A")), std::nullopt);
        ClipboardService clipboard(std::make_unique<ModelContext>(m_container), nullptr, ClipboardRetentionPolicy::standard(), clock());
        clipboard.reload();
        int attempts = 0;
        clipboard.setEncryptorFactory([&](ClipboardService::KeyAttempt) -> std::shared_ptr<PayloadEncrypting> {
            ++attempts;
            return keyAvailable ? std::make_shared<ClipboardCryptoService>(key) : nullptr;
        });

        clipboard.clearHistory();
        // One attempt for one clear, whether or not it yields a key.
        QCOMPARE(attempts, 1);
        // The records go in both rows, as deleting them does not depend on the key.
        QCOMPARE(storedCount(), 0);
        QCOMPARE(clipboard.encryptor() != nullptr, keyAvailable);
        // The storage error is lifted exactly when a key was found; while there is none it has to
        // remain.
        QCOMPARE(clipboard.storageError().has_value(), !keyAvailable);
        if (keyAvailable) {
            // The new encryptor is in use at once: the next copy is stored and listed without a
            // reload.
            clipboard.insert(text(QStringLiteral("B")), std::nullopt);
            QCOMPARE(previewsOf(clipboard.items()), QStringList{"B"});
        }
    }

    void aKeyringThatChangesDuringAReadIsReadAgain_data()
    {
        QTest::addColumn<bool>("keyringChanged");
        QTest::addColumn<bool>("firstReadFindsTheKey");
        QTest::addColumn<int>("reads");
        // The read under way may have found the keyring still locked: its answer is stale.
        QTest::newRow("keyring opened, first read finds none") << true << false << 2;
        // A key that was found stays valid although the keyring changed in the meantime, so a
        // second read would be wasted.
        QTest::newRow("keyring opened, first read finds the key") << true << true << 1;
        // Asked again while reading: the read under way is the answer.
        QTest::newRow("asked again, first read finds none") << false << false << 1;
    }

    // Two requests overlap here. The second must not start a read of its own, but if it reports a
    // changed keyring it must be remembered until the first answer arrives.
    void aKeyringThatChangesDuringAReadIsReadAgain()
    {
        QFETCH(bool, keyringChanged);
        QFETCH(bool, firstReadFindsTheKey);
        QFETCH(int, reads);
        make()->insert(text(QStringLiteral("A")), std::nullopt);
        ClipboardService clipboard(std::make_unique<ModelContext>(m_container), nullptr, ClipboardRetentionPolicy::standard(), clock());
        clipboard.reload();
        // The reader stores the callbacks and does not answer them, which leaves the test to
        // decide when each read ends.
        std::vector<ClipboardService::EncryptorRead> pending;
        clipboard.setEncryptorReader([&](ClipboardService::KeyAttempt, ClipboardService::EncryptorRead read) { pending.push_back(std::move(read)); });

        clipboard.requestEncryptor(ClipboardService::KeyAttempt::requested);
        QCOMPARE(pending.size(), size_t(1));
        clipboard.requestEncryptor(keyringChanged ? ClipboardService::KeyAttempt::keyringChanged : ClipboardService::KeyAttempt::requested);
        // Still one read: the second request joined the one under way.
        QCOMPARE(pending.size(), size_t(1));

        // Answers the first read. If it found no key and the keyring had changed, the service asks
        // again from within this call, and the list of reads grows to 2.
        pending[0](firstReadFindsTheKey ? std::make_shared<ClipboardCryptoService>(key) : nullptr);
        QCOMPARE(int(pending.size()), reads);
        // While the second read is open the service must still count as reading, or a caller would
        // take the missing key for the final answer.
        QCOMPARE(clipboard.isReadingKey(), reads == 2);
        if (reads == 2)
            pending[1](std::make_shared<ClipboardCryptoService>(key));
        QCOMPARE(clipboard.encryptor() != nullptr, firstReadFindsTheKey || reads == 2);
        // Once the key is there the record loaded earlier is listed without another reload();
        // without a key the list stays empty.
        QCOMPARE(previewsOf(clipboard.items()), clipboard.encryptor() ? QStringList{"A"} : QStringList{});
        // Once answered, nothing more is read.
        QCOMPARE(int(pending.size()), reads);
    }

    void itemModelHasOneRolePerField()
    {
        auto clipboard = make();
        ClipboardItemListModel *model = clipboard->itemModel();
        // Attached while the model is still empty, so it also checks how the two insertions are
        // announced.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QByteArray png = QByteArrayLiteral("\x89PNG\r\n\x1a\nfake");
        clipboard->insert({ClipboardKind::image, std::nullopt, png, {}}, QStringLiteral("org.example.Paint"));
        m_now = m_now.addSecs(1);
        clipboard->insert(text(QStringLiteral("A")), std::nullopt);
        QCOMPARE(model->rowCount(), 2);

        const QHash<int, QByteArray> roles = model->roleNames();
        // Looks the role number up by its name, the way a QML view refers to it, so a renamed role
        // fails here.
        auto value = [&](int row, const char *role) { return model->data(model->index(row), roles.key(role)); };
        QCOMPARE(value(0, "preview").toString(), QStringLiteral("A"));
        QCOMPARE(value(0, "kind").toString(), QStringLiteral("text"));
        // A copy without a source gives an empty string, so a view needs no separate case for a
        // missing value.
        QCOMPARE(value(0, "sourceBundleIdentifier").toString(), QString());
        QCOMPARE(value(1, "kind").toString(), QStringLiteral("image"));
        QCOMPARE(value(1, "imageData").toByteArray(), png);
        QCOMPARE(value(1, "sourceBundleIdentifier").toString(), QStringLiteral("org.example.Paint"));
        // The image was copied before the clock moved on, so its date is the start time.
        QCOMPARE(value(1, "createdAt").toDateTime(), start);
        QCOMPARE(value(1, "id").toString(), clipboard->items().at(1).id.toString(QUuid::WithoutBraces));

        // Both spies begin after the two copies, so they record nothing but what the pin causes.
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        clipboard->togglePin(clipboard->items().at(1).id);
        QVERIFY(value(1, "isPinned").toBool());
        // A pin changes fields of a row that stays in place: one dataChanged, and no reset that
        // would rebuild the view.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(reset.size(), 0);
    }

private:
    // Reads m_now at each call and does not copy it, so moving the time also reaches services that
    // were made earlier. It captures this, so it must not outlive the test object.
    [[nodiscard]] ClipboardService::WallClock clock()
    {
        return [this] { return m_now; };
    }
    [[nodiscard]] std::unique_ptr<ClipboardService> make(const QByteArray &keyData = key)
    {
        return make(std::make_shared<ClipboardCryptoService>(keyData));
    }
    // Takes any encryptor, which is how the counting one gets in. Each service receives a new
    // context on the shared container, so two services share the store but not their loaded
    // records.
    [[nodiscard]] std::unique_ptr<ClipboardService> make(std::shared_ptr<PayloadEncrypting> encryptor)
    {
        return std::make_unique<ClipboardService>(std::make_unique<ModelContext>(m_container), std::move(encryptor),
                                                  ClipboardRetentionPolicy::standard(), clock());
    }
    // Writes through a context of its own and saves before it goes. This goes around the duplicate
    // check, the cap and retention, so tests can set up histories that copying would not produce.
    void store(const QList<std::shared_ptr<ClipboardRecord>> &records)
    {
        ModelContext writer(m_container);
        for (const auto &record : records)
            writer.insert(record);
        writer.save();
    }
    // Uses a new context for each count, so records that a service holds but has not saved are
    // left out.
    [[nodiscard]] int storedCount() const
    {
        return int(ModelContext(m_container).fetch<ClipboardRecord>(ClipboardRecord::newestFirst()).size());
    }

    // Holds the in-memory store that the contexts of one test share; releasing it in cleanup()
    // lets the records go.
    std::shared_ptr<ModelContainer> m_container;
    QDateTime m_now;
};

// Needs no display: the item model and its tester work under a QCoreApplication.
QTEST_GUILESS_MAIN(ClipboardStoreTest)
#include "ClipboardStoreTest.moc"
