// SPDX-License-Identifier: GPL-3.0-or-later
// Clipboard records through the object store against plain SQLite (its C interface) doing the
// same work on the same rows with the same file settings (WAL, full sync), in one run:
//  - insert + save: N records, each inserted and saved on its own as the clipboard history does,
//    against one prepared INSERT per record, each its own transaction;
//  - fetch sorted: every record newest first into a fresh context, against one prepared SELECT
//    with the same order reading each row into the same typed values;
//  - reopen: opening (and checking) the store file, against opening the same file and running
//    its integrity check.
// Each figure gets a warm-up round, then several samples with the order of the two sides
// alternating; it prints median and 95th percentile of both and their ratio beside the target.
// Files go to a RAM-backed folder when there is one, so the figures show each side's own work
// rather than the disk's flush time (which both would pay alike); --dir runs them elsewhere.
// Usage: tavik-objectstore-bench [RECORDS…] [--samples N] [--payload BYTES] [--dir FOLDER]
//        (default: 500 and 5000 records, 9 samples, 1024-byte payloads)
#include "../BenchGoals.h"
#include "../BenchStatistics.h"
#include "../PlainSqlite.h"
#include "ClipboardRecord.h"

#include "objectstore/ModelContainer.h"
#include "objectstore/ModelContext.h"
#include "ModelContainerFactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace
{
// One set of inputs serves both sides and each round, so the store and plain SQLite write
// identical ids, dates and bytes and neither pays for making them while its clock runs.
struct Values {
    QUuid id;
    QDateTime createdAt;
    QByteArray payload;
    QString fingerprint;
};

//! What the peer reads a row into: the values a ClipboardRecord holds, with the same types.
struct PeerRow {
    QUuid id;
    QDateTime createdAt;
    QDateTime lastUsedAt;
    QString kindRawValue;
    std::optional<QString> sourceBundleIdentifier;
    bool isPinned = false;
    QByteArray encryptedPayload;
    QString fingerprint;
    qint64 byteCount = 0;
};

std::vector<Values> makeValues(int count, int payloadSize)
{
    std::vector<Values> values;
    values.reserve(count);
    // A fixed start with one more millisecond per record makes each creation time distinct and
    // rising with i. Newest first is therefore the exact reverse of this vector, and run() relies
    // on that when it expects values.back() at the front of a fetch.
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1765500000000, Qt::UTC);
    for (int i = 0; i < count; ++i) {
        QByteArray payload(payloadSize, '\0');
        // The bytes vary within a payload and from record to record, yet repeat from run to run.
        // Record 1, byte 2 gives 2 * 131 + 1 * 7 = 269, which the mask cuts to 13.
        for (int j = 0; j < payloadSize; ++j)
            payload[j] = char((j * 131 + i * 7) & 0xff);
        // The fingerprint is the same 64 characters in each record, so it must stay a column
        // without a uniqueness constraint; only the id tells records apart.
        values.push_back({QUuid::createUuid(), start.addMSecs(i), payload, QString(64, QLatin1Char('e'))});
    }
    return values;
}

const QString kind = QStringLiteral("text");
const QString source = QStringLiteral("org.example.Editor");

// Times only the inserts and saves: the store is opened, with whatever setup that takes, before
// the timer starts. The file stays behind on return, and run() uses the one from the last round
// for the fetch and reopen figures.
double storeInsert(const QString &path, const std::vector<Values> &values)
{
    // Each round writes the same ids to the same path, so the rows of the round before have to go
    // first.
    removeStore(path);
    ModelContext context(openStore(path));
    QElapsedTimer timer;
    timer.start();
    for (const Values &v : values) {
        context.insert(std::make_shared<ClipboardRecord>(v.id, v.createdAt, v.createdAt, kind, source, false, v.payload, v.fingerprint,
                                                         v.payload.size()));
        // Saving inside the loop is what gives each record its own commit; moved below the loop,
        // it would measure one batch against the peer's one transaction per row.
        context.save();
    }
    return elapsedMs(timer);
}

// The store's own table and indexes, so both sides maintain the same b-trees.
constexpr const char *peerSchema =
    "CREATE TABLE clipboard_record (id TEXT PRIMARY KEY NOT NULL, created_at REAL NOT NULL, last_used_at REAL NOT NULL, "
    "kind_raw_value TEXT NOT NULL, source_bundle_identifier TEXT, is_pinned INTEGER NOT NULL, encrypted_payload BLOB NOT NULL, "
    "fingerprint TEXT NOT NULL, byte_count INTEGER NOT NULL);"
    "CREATE INDEX clipboard_record_created_at ON clipboard_record (created_at);"
    "CREATE INDEX clipboard_record_last_used_at ON clipboard_record (last_used_at);";

// Parameters count from 1. SQLITE_TRANSIENT makes SQLite take its own copy, which is needed
// because utf8 is gone when this function returns, before the caller steps the statement.
void bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

double peerInsert(const QString &path, const std::vector<Values> &values)
{
    // Without a fresh file the second round would fail at CREATE TABLE, as the schema has no IF
    // NOT EXISTS.
    removeStore(path);
    Db db = openPeer(path);
    exec(db.get(), "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
    exec(db.get(), peerSchema);
    Statement insert = prepare(db.get(), "INSERT INTO clipboard_record (id, created_at, last_used_at, kind_raw_value, "
                                         "source_bundle_identifier, is_pinned, encrypted_payload, fingerprint, byte_count) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt *s = insert.get();
    QElapsedTimer timer;
    timer.start();
    // No BEGIN is issued, so SQLite commits each step as a transaction of its own, to match the
    // store's save per record.
    for (const Values &v : values) {
        // The same conversions the store makes: canonical upper-case id, seconds since 1970.
        bindText(s, 1, v.id.toString(QUuid::WithoutBraces).toUpper());
        // Milliseconds become fractional seconds: 1765500000001 is stored as 1765500000.001.
        // dateColumn() does the reverse.
        const double seconds = double(v.createdAt.toMSecsSinceEpoch()) / 1000.0;
        sqlite3_bind_double(s, 2, seconds);
        sqlite3_bind_double(s, 3, seconds);
        bindText(s, 4, kind);
        bindText(s, 5, source);
        sqlite3_bind_int64(s, 6, 0);
        sqlite3_bind_blob(s, 7, v.payload.constData(), int(v.payload.size()), SQLITE_TRANSIENT);
        bindText(s, 8, v.fingerprint);
        sqlite3_bind_int64(s, 9, v.payload.size());
        // An INSERT returns no rows, so SQLITE_DONE is the one good result; a constraint or disk
        // error ends up in the failure branch.
        if (sqlite3_step(s) != SQLITE_DONE)
            fail("plain SQLite insert", db.get());
        // A stepped statement has to be reset before it takes new bindings. The old bindings
        // survive the reset, which does no harm as the loop binds all nine again.
        sqlite3_reset(s);
    }
    return elapsedMs(timer);
}

// The length comes from SQLite rather than from a terminating zero, so text with a zero inside is
// read whole. The column's memory belongs to the statement and lasts only until the next step,
// hence the copy into a QString.
QString textColumn(sqlite3_stmt *s, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, column)), sqlite3_column_bytes(s, column));
}

// Rounds instead of truncating, because a value such as 1765500000.001 has no exact double and its
// product with 1000 may fall just under the whole millisecond; cutting it off would then give a
// time 1 ms early.
QDateTime dateColumn(sqlite3_stmt *s, int column)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(sqlite3_column_double(s, column) * 1000.0)), Qt::UTC);
}

// Expects the SELECT prepared in run(), whose column 0 is the rowid; that is why the fields are
// read from column 1 on. Each value is converted to its final type here, so the peer pays for
// building typed rows as the store does for its records.
std::vector<PeerRow> peerFetch(sqlite3_stmt *s)
{
    std::vector<PeerRow> rows;
    int status;
    while ((status = sqlite3_step(s)) == SQLITE_ROW) {
        PeerRow row;
        const auto id = reinterpret_cast<const char *>(sqlite3_column_text(s, 1));
        row.id = QUuid::fromString(QLatin1StringView(id, sqlite3_column_bytes(s, 1)));
        row.createdAt = dateColumn(s, 2);
        row.lastUsedAt = dateColumn(s, 3);
        row.kindRawValue = textColumn(s, 4);
        // NULL leaves the optional empty, which keeps a missing source distinct from an empty
        // string.
        if (sqlite3_column_type(s, 5) != SQLITE_NULL)
            row.sourceBundleIdentifier = textColumn(s, 5);
        row.isPinned = sqlite3_column_int64(s, 6) != 0;
        row.encryptedPayload = QByteArray(static_cast<const char *>(sqlite3_column_blob(s, 7)), sqlite3_column_bytes(s, 7));
        row.fingerprint = textColumn(s, 8);
        row.byteCount = sqlite3_column_int64(s, 9);
        rows.push_back(std::move(row));
    }
    // The loop ends on anything but a row, so an error halfway through would otherwise pass for a
    // short but complete result.
    if (status != SQLITE_DONE)
        fail("plain SQLite fetch");
    // Ends the read and makes the same prepared statement ready for the next sample; preparing it
    // again would add to the peer's time.
    sqlite3_reset(s);
    return rows;
}

// The inner block closes the file before the clock is read, so closing counts here as it does in
// storeReopen(). The statement is declared after the connection and is thus destroyed first, as
// SQLite wants statements finalized before their connection closes.
double peerReopen(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    {
        Db db = openPeer(path);
        Statement check = prepare(db.get(), "PRAGMA quick_check");
        // On a sound file quick_check gives a single row reading "ok"; on a damaged one the first
        // row describes a problem instead.
        if (sqlite3_step(check.get()) != SQLITE_ROW || qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(check.get(), 0)), "ok") != 0)
            fail("plain SQLite found the file damaged", db.get());
    }
    return elapsedMs(timer);
}

double storeReopen(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    // The handle is dropped at once, inside the timed stretch, to match the peer's closing of its
    // connection.
    openStore(path).reset();
    return elapsedMs(timer);
}

// A target of 0 or less means the figure is printed for information only and not recorded as a
// goal.
void report(const char *what, int count, const PairedSamples &figure, double target)
{
    const double storeMedian = median(figure.ours);
    const double peerMedian = median(figure.peer);
    const double storeP95 = percentile(figure.ours, 0.95);
    const double peerP95 = percentile(figure.peer, 0.95);
    std::printf("  %s\n", what);
    std::printf("    store         median %9.3f ms   p95 %9.3f ms\n", storeMedian, storeP95);
    std::printf("    plain SQLite  median %9.3f ms   p95 %9.3f ms\n", peerMedian, peerP95);
    std::printf("    ratio store / plain SQLite: median %.2f   p95 %.2f", storeMedian / peerMedian, storeP95 / peerP95);
    if (target > 0) {
        // Only the medians decide; the 95th percentiles are just printed. With a target of 1.3 and
        // a peer median of 10 ms, a store median of 12 ms is met and one of 14 ms is missed.
        const bool met = storeMedian <= target * peerMedian;
        std::printf("   (target: median at most %.1f) %s\n", target, met ? "met" : "MISSED");
        BenchGoals::record(QStringLiteral("object store, %1 records, %2 ≤ %3× plain SQLite").arg(count).arg(QLatin1String(what)).arg(target),
                           BenchGoals::ratio(storeMedian / peerMedian), met);
    } else
        std::printf("   (no target)\n");
}

// The order of the three figures matters: the inserts leave the store file filled, and both the
// fetch and the reopen read it. The files are removed only at the end.
void run(const QDir &dir, int count, int samples, int payloadSize)
{
    const std::vector<Values> values = makeValues(count, payloadSize);
    const QString storePath = dir.filePath(QStringLiteral("store-%1.sqlite").arg(count));
    const QString peerPath = dir.filePath(QStringLiteral("peer-%1.sqlite").arg(count));
    std::printf("%d records\n", count);

    const PairedSamples insert = measureAlternating(samples, [&] { return storeInsert(storePath, values); }, [&] { return peerInsert(peerPath, values); });
    report("insert + save, each record on its own", count, insert, 1.3);

    // Both read the rows the store wrote.
    {
        // The container and the peer's connection stay open across all samples, so opening is not
        // part of the fetch figure. The enclosing block closes both before the reopen figure
        // starts.
        auto container = openStore(storePath);
        Db db = openPeer(storePath);
        // The rowid breaks ties between equal creation times, which keeps the order fully
        // determined.
        Statement select = prepare(db.get(), "SELECT rowid, id, created_at, last_used_at, kind_raw_value, source_bundle_identifier, "
                                             "is_pinned, encrypted_payload, fingerprint, byte_count FROM clipboard_record "
                                             "ORDER BY created_at DESC, rowid DESC");
        // Gathers the check of every round from both sides; once false it stays false, and the
        // figures are then not reported.
        bool same = true;
        const PairedSamples fetch = measureAlternating(
            samples,
            [&] {
                // A new context per sample, made before the timer starts, so that no records held
                // by an earlier context can shorten the fetch.
                ModelContext context(container);
                QElapsedTimer timer;
                timer.start();
                const auto records = context.fetch<ClipboardRecord>(ClipboardRecord::newestFirst());
                const double ms = elapsedMs(timer);
                // Runs after the time is taken. The size is compared first, and count is at least
                // 1, so front() is not reached on an empty result.
                same = same && int(records.size()) == count && records.front()->id() == values.back().id;
                return ms;
            },
            [&] {
                QElapsedTimer timer;
                timer.start();
                const auto rows = peerFetch(select.get());
                const double ms = elapsedMs(timer);
                same = same && int(rows.size()) == count && rows.front().id == values.back().id;
                return ms;
            });
        if (!same)
            fail("the two sides did not read the same rows");
        report("fetch sorted, newest first, into a fresh context", count, fetch, 1.5);
    }

    // Both sides open the store's file, not one each, so they check the same pages.
    const PairedSamples reopen = measureAlternating(samples, [&] { return storeReopen(storePath); }, [&] { return peerReopen(storePath); });
    report("reopen: open and check the file", count, reopen, 0);
    removeStore(storePath);
    removeStore(peerPath);
}

// The first candidate that is set, writable and really tmpfs wins. The file system type is tested
// because neither path is sure to be in memory; with no match the caller falls back to the
// ordinary temporary folder.
std::optional<QString> ramFolder()
{
    for (const QByteArray &candidate : {qgetenv("XDG_RUNTIME_DIR"), QByteArray("/dev/shm")}) {
        const QString path = QFile::decodeName(candidate);
        if (!path.isEmpty() && QFileInfo(path).isWritable() && QStorageInfo(path).fileSystemType() == "tmpfs")
            return path;
    }
    return std::nullopt;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> counts;
    int samples = 9;
    int payloadSize = 1024;
    QString parent;
    const QStringList arguments = app.arguments().mid(1);
    // Whatever is not a known option with a value is taken as a record count. An option left
    // without its value, such as a final --samples, thus fails the number conversion and brings up
    // the usage text.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        bool ok = true;
        if (argument == QLatin1String("--samples") && hasValue)
            samples = arguments.at(++i).toInt(&ok);
        else if (argument == QLatin1String("--payload") && hasValue)
            payloadSize = arguments.at(++i).toInt(&ok);
        else if (argument == QLatin1String("--dir") && hasValue)
            parent = arguments.at(++i);
        else
            counts.push_back(argument.toInt(&ok));
        // Checked after each argument, so looking at the last count is enough to cover them all. A
        // payload of 0 bytes is allowed; a count of 0 is not, since run() reads the last element
        // of its values.
        if (!ok || samples < 1 || payloadSize < 0 || (!counts.empty() && counts.back() < 1)) {
            std::fprintf(stderr, "usage: tavik-objectstore-bench [RECORDS…] [--samples N] [--payload BYTES] [--dir FOLDER]\n");
            return 2;
        }
    }
    if (counts.empty())
        counts = {500, 5000};
    if (parent.isEmpty())
        parent = ramFolder().value_or(QDir::tempPath());

    // The trailing XXXXXX is replaced by a unique suffix, so runs side by side do not share files,
    // and the folder is deleted when dir goes out of scope.
    QTemporaryDir dir(QDir(parent).filePath(QStringLiteral("tavik-objectstore-bench-XXXXXX")));
    if (!dir.isValid())
        fail("no folder for the benchmark's files");
    std::printf("object store against plain SQLite %s: clipboard records with %d-byte payloads, %d samples per figure after a "
                "warm-up, order alternating\nfiles in %s (%s)\n",
                sqlite3_libversion(), payloadSize, samples, qPrintable(dir.path()),
                QStorageInfo(dir.path()).fileSystemType().constData());
    for (const int count : counts)
        run(QDir(dir.path()), count, samples, payloadSize);
    return 0;
}
