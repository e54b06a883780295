// SPDX-License-Identifier: GPL-3.0-or-later
// The pure retention decision: which unpinned records go, by age, count and size.
#include "ClipboardRetentionPolicy.h"

#include <QTest>

namespace
{
using Candidates = QList<ClipboardRetentionCandidate>;

const QDateTime now = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
constexpr qint64 day = 86'400;

//! A candidate made \a secondsAgo before now; ids count up so a failure names them plainly.
ClipboardRetentionCandidate candidate(int number, double secondsAgo, qint64 bytes = 100, bool pinned = false)
{
    const QUuid id(QStringLiteral("00000000-0000-0000-0000-%1").arg(number, 12, 10, QLatin1Char('0')));
    return {id, now.addMSecs(-qint64(secondsAgo * 1000)), pinned, bytes};
}

//! \a count candidates one second apart, newest first (the store's order).
Candidates newestFirst(int count)
{
    Candidates list;
    for (int i = 0; i < count; ++i)
        list.append(candidate(i, i));
    return list;
}

QSet<QUuid> idsOf(const Candidates &candidates, std::initializer_list<int> indexes)
{
    QSet<QUuid> ids;
    for (int index : indexes)
        ids.insert(candidates.at(index).id);
    return ids;
}
} // namespace

class ClipboardRetentionPolicyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void expiredIdentifiers_data()
    {
        QTest::addColumn<Candidates>("candidates");
        QTest::addColumn<QSet<QUuid>>("expired");

        QTest::newRow("empty") << Candidates() << QSet<QUuid>();

        const Candidates pinnedOnly{candidate(1, 90 * day, 900'000'000, true), candidate(2, 0, 900'000'000, true)};
        QTest::newRow("pinned only, old and large") << pinnedOnly << QSet<QUuid>();

        const Candidates many = newestFirst(501);
        QTest::newRow("501: the oldest goes") << many << idsOf(many, {500});

        Candidates manyWithOneOld = newestFirst(500);
        manyWithOneOld.append(candidate(500, 31 * day));
        QTest::newRow("501, the oldest also past 30 days: only it goes") << manyWithOneOld << idsOf(manyWithOneOld, {500});

        const Candidates edge{candidate(1, 2'592'000), candidate(2, 2'592'000.001)};
        QTest::newRow("exactly 30 days stays, 1 ms more goes") << edge << idsOf(edge, {1});

        // 499 newer ones, then two of equal age competing for place 500: the later one in the input loses.
        Candidates tie = newestFirst(499);
        tie.append(candidate(600, 1000));
        tie.append(candidate(601, 1000));
        QTest::newRow("equal createdAt for place 500") << tie << idsOf(tie, {500});

        const Candidates large{candidate(1, 1, 100'000'000), candidate(2, 2, 100'000'000), candidate(3, 3, 100'000'000)};
        QTest::newRow("3 x 100,000,000 bytes: the oldest goes") << large << idsOf(large, {2});

        QTest::newRow("262,144,000 bytes stays") << Candidates{candidate(1, 0, 262'144'000)} << QSet<QUuid>();
        const Candidates tooLarge{candidate(1, 0, 262'144'001)};
        QTest::newRow("262,144,001 bytes goes though newest") << tooLarge << idsOf(tooLarge, {0});

        const Candidates pinnedGiant{candidate(1, 40 * day, 1'000'000'000, true), candidate(2, 5, 1000), candidate(3, 9, 1000)};
        QTest::newRow("a pinned 1 GB record 40 days old") << pinnedGiant << QSet<QUuid>();

        // Dated an hour ahead (the clock was set back): never too old, and it counts as the newest.
        Candidates future = newestFirst(500);
        future.append(candidate(700, -3600));
        QTest::newRow("a date in the future") << future << idsOf(future, {499});
    }

    void expiredIdentifiers()
    {
        QFETCH(Candidates, candidates);
        QFETCH(QSet<QUuid>, expired);
        QCOMPARE(ClipboardRetentionPolicy::standard().expiredIdentifiers(candidates, now), expired);
    }

    void sizeRuleCountsOnlyWhatAgeAndCountKept()
    {
        // 250 MB of old records and one new small one: age takes the old ones, size then has nothing to do.
        const Candidates candidates{candidate(1, 0, 10), candidate(2, 31 * day, 200'000'000), candidate(3, 32 * day, 200'000'000)};
        QCOMPARE(ClipboardRetentionPolicy::standard().expiredIdentifiers(candidates, now), idsOf(candidates, {1, 2}));
    }
};

QTEST_GUILESS_MAIN(ClipboardRetentionPolicyTest)
#include "ClipboardRetentionPolicyTest.moc"
