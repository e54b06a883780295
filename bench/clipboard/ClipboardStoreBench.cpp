// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard store against the least work its figures physically need, in one run:
//  - reload: ClipboardService::reload of 500 records of 1 KB text in a fresh service (its own
//    context, so every row is fetched and opened), against one plain SQLite SELECT of the same
//    rows newest first plus a raw EVP AES-256-GCM open of each box;
//  - insert: 500 ClipboardService::insert calls of distinct 1 KB texts, each saved (with the
//    fingerprint, the seal, the reload and retention the store does), against plain SQLite
//    inserting the same sealed bytes with the same file settings (WAL, full sync), each row its
//    own transaction.
// Both sides work on files in the same folder (a disk folder by default: the durable commit is
// part of what an insert costs); a warm-up round first, then samples with the order alternating.
#include "ClipboardStoreBench.h"

#include "../BenchGoals.h"
#include "../BenchStatistics.h"
#include "../PlainSqlite.h"
#include "ClipboardCryptoService.h"
#include "ClipboardService.h"

#include "objectstore/ModelContainer.h"
#include "objectstore/ModelContext.h"
#include "ModelContainerFactory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUuid>

#include <openssl/evp.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// Shared by both figures. The checks in them demand exactly this many rows, and the titles handed
// to report spell out 500, so those change along with it.
constexpr int recordCount = 500;

// Builds a 1024-character ASCII text that differs for each index, so no two payloads of a round
// are equal. For index 7 the prefix "7 " takes 2 characters, 23 sentences of 45 bring it to 1037,
// and the cut leaves 1024.
ClipboardPayload textOf(int index)
{
    QString value = QStringLiteral("%1 ").arg(index);
    while (value.size() < 1024)
        value += QStringLiteral("The quick brown fox jumps over the lazy dog. ");
    // Cuts from the end, so the number at the front that makes the text unique survives.
    value.truncate(1024);
    return {ClipboardKind::text, value, std::nullopt, {}};
}

//! Opens every box as plainly as EVP allows; returns a byte so nothing is optimised away.
int rawOpen(EVP_CIPHER *cipher, const QByteArray &key, const QByteArray &box)
{
    const auto *in = reinterpret_cast<const unsigned char *>(box.constData());
    // A box is a 12-byte nonce, the ciphertext and a 16-byte tag, 28 bytes more than the
    // plaintext, so it must hold at least 28. For a box of 1100 bytes the length is 1072, the
    // ciphertext starts at 12 and the tag at 1084.
    const int length = int(box.size()) - 28;
    QByteArray plaintext(length, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(plaintext.data());
    int written = 0;
    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    // The order matters: GCM checks the tag in the final call, so it has to be set before that. A
    // changed box or a wrong key makes the final call fail, although the update has already
    // written plaintext.
    if (EVP_DecryptInit_ex2(context, cipher, reinterpret_cast<const unsigned char *>(key.constData()), in, nullptr) != 1
        || EVP_DecryptUpdate(context, out, &written, in + 12, length) != 1
        || EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16, const_cast<unsigned char *>(in + 12 + length)) != 1
        || EVP_DecryptFinal_ex(context, out + written, &written) != 1)
        fail("raw AES-GCM open");
    EVP_CIPHER_CTX_free(context);
    return plaintext.isEmpty() ? 0 : plaintext.at(0);
}

// Prints the median and 95th percentile of both sides and records the goal. An msTarget of 0 or
// less means that only the ratio counts.
void report(const char *what, const char *boundName, const PairedSamples &figure, double ratioTarget, double msTarget)
{
    const double oursMedian = median(figure.ours);
    const double boundMedian = median(figure.peer);
    const double oursP95 = percentile(figure.ours, 0.95);
    const double boundP95 = percentile(figure.peer, 0.95);
    // Both limits apply to medians only. With targets 15 and 30, medians of 12 ms against 1 ms
    // meet the goal, while 36 ms against 3 ms has the same ratio of 12 but misses it on the
    // absolute limit.
    const bool met = oursMedian <= ratioTarget * boundMedian && (msTarget <= 0 || oursMedian <= msTarget);
    std::printf("  %s\n", what);
    std::printf("    Tavikly        median %9.3f ms   p95 %9.3f ms\n", oursMedian, oursP95);
    std::printf("    %-14s median %9.3f ms   p95 %9.3f ms\n", boundName, boundMedian, boundP95);
    // Leaves the parenthesis open, for the optional millisecond limit and then the verdict to
    // complete the line.
    std::printf("    ratio Tavikly / bound: median %.2f   p95 %.2f   (target: median at most %.1f", oursMedian / boundMedian,
                oursP95 / boundP95, ratioTarget);
    if (msTarget > 0)
        std::printf(" and at most %.0f ms", msTarget);
    std::printf(") %s\n", met ? "met" : "MISSED");
    QString goal = QStringLiteral("clipboard store, %1 ≤ %2× %3").arg(QLatin1String(what)).arg(ratioTarget).arg(QLatin1String(boundName));
    if (msTarget > 0)
        goal += QStringLiteral(" and ≤ %1 ms").arg(msTarget);
    BenchGoals::record(goal, BenchGoals::ratio(oursMedian / boundMedian) + QStringLiteral(", %1 ms").arg(oursMedian, 0, 'f', 2), met);
}

// Fills one store file once, then lets both sides read it in every sample. Neither side adds
// records while measuring, so the samples are comparable.
void reloadFigure(int samples, const QDir &dir, const QByteArray &key, EVP_CIPHER *cipher)
{
    const QString path = dir.filePath(QStringLiteral("reload.sqlite"));
    removeStore(path);
    auto container = openStore(path);
    {
        const auto encryptor = std::make_shared<ClipboardCryptoService>(key);
        ModelContext writer(container);
        // A fixed start with records one millisecond apart gives every row its own created_at,
        // which makes newest first an unambiguous order.
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(1765500000000, Qt::UTC);
        for (int i = 0; i < recordCount; ++i) {
            const ClipboardPayload payload = textOf(i);
            const QByteArray box = encryptor->seal(payload);
            // Goes straight to the model context instead of through ClipboardService::insert, so
            // filling the file takes a single save for all the records.
            writer.insert(std::make_shared<ClipboardRecord>(QUuid::createUuid(), start.addMSecs(i), start.addMSecs(i),
                                                            QStringLiteral("text"), QStringLiteral("org.example.Editor"), false, box,
                                                            encryptor->fingerprint(payload), box.size()));
        }
        writer.save();
    }
    Db db = openPeer(path);
    Statement select = prepare(db.get(), "SELECT id, created_at, is_pinned, encrypted_payload, byte_count FROM clipboard_record "
                                         "ORDER BY created_at DESC");
    volatile int sink = 0;
    const PairedSamples figure = measureAlternating(
        samples,
        [&] {
            // Built before the timer starts, so opening the context and keying the service stay
            // out of the figure.
            ClipboardService service(std::make_unique<ModelContext>(container), std::make_shared<ClipboardCryptoService>(key),
                                     ClipboardRetentionPolicy::standard());
            QElapsedTimer timer;
            timer.start();
            service.reload();
            // The time is taken before the checks, which therefore cost the sample nothing.
            const double ms = elapsedMs(timer);
            if (service.items().size() != recordCount || service.hasUnreadableRecords())
                fail("the reload did not list every record");
            return ms;
        },
        [&] {
            QElapsedTimer timer;
            timer.start();
            int rows = 0;
            sqlite3_stmt *s = select.get();
            while (sqlite3_step(s) == SQLITE_ROW) {
                // Column 3, counted from zero, is encrypted_payload. The bytes are copied because
                // SQLite's pointer holds only until the next step.
                const QByteArray box(static_cast<const char *>(sqlite3_column_blob(s, 3)), sqlite3_column_bytes(s, 3));
                sink = sink + rawOpen(cipher, key, box);
                ++rows;
            }
            // Rewinds the statement, which is prepared once, so that the next sample reads from
            // the first row again.
            sqlite3_reset(s);
            const double ms = elapsedMs(timer);
            if (rows != recordCount)
                fail("plain SQLite did not read every row");
            return ms;
        });
    report("reload: 500 records of 1 KB text, fetched and opened", "SQLite + EVP", figure, 15, 30);
    container.reset();
    removeStore(path);
}

// Times the same payloads going into a new file on each side in every sample. Creating the files,
// the peer's table and its statement happens outside the timers.
void insertFigure(int samples, const QDir &dir, const QByteArray &key)
{
    const QString ourPath = dir.filePath(QStringLiteral("insert.sqlite"));
    const QString peerPath = dir.filePath(QStringLiteral("insert-peer.sqlite"));
    std::vector<ClipboardPayload> payloads;
    for (int i = 0; i < recordCount; ++i)
        payloads.push_back(textOf(i));
    // The peer stores the boxes and fingerprints the store would, sealed beforehand.
    const ClipboardCryptoService sealer(key);
    std::vector<std::pair<QByteArray, QString>> sealed;
    for (const auto &payload : payloads)
        sealed.emplace_back(sealer.seal(payload), sealer.fingerprint(payload));

    const PairedSamples figure = measureAlternating(
        samples,
        [&] {
            // Every sample inserts the same payloads, so records left from the previous one would
            // spoil both the distinct inserts and the count below.
            removeStore(ourPath);
            ClipboardService service(std::make_unique<ModelContext>(openStore(ourPath)), std::make_shared<ClipboardCryptoService>(key),
                                     ClipboardRetentionPolicy::standard());
            QElapsedTimer timer;
            timer.start();
            for (const auto &payload : payloads)
                service.insert(payload, QStringLiteral("org.example.Editor"));
            const double ms = elapsedMs(timer);
            if (service.records().size() != recordCount)
                fail("the store did not keep every insert");
            return ms;
        },
        [&] {
            removeStore(peerPath);
            Db db = openPeer(peerPath);
            exec(db.get(), "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
            // The INSERT below names no columns, so its values depend on this column order. The
            // two indexes add their upkeep to each peer insert.
            exec(db.get(), "CREATE TABLE clipboard_record (id TEXT PRIMARY KEY NOT NULL, created_at REAL NOT NULL, "
                           "last_used_at REAL NOT NULL, kind_raw_value TEXT NOT NULL, source_bundle_identifier TEXT, "
                           "is_pinned INTEGER NOT NULL, encrypted_payload BLOB NOT NULL, fingerprint TEXT NOT NULL, "
                           "byte_count INTEGER NOT NULL);"
                           "CREATE INDEX clipboard_record_created_at ON clipboard_record (created_at);"
                           "CREATE INDEX clipboard_record_last_used_at ON clipboard_record (last_used_at);");
            // The six parameters are id, created_at, last_used_at, encrypted_payload, fingerprint
            // and byte_count; the other three columns are constants.
            Statement insert = prepare(db.get(), "INSERT INTO clipboard_record VALUES (?, ?, ?, 'text', 'org.example.Editor', 0, ?, ?, ?)");
            sqlite3_stmt *s = insert.get();
            QElapsedTimer timer;
            timer.start();
            for (const auto &[box, fingerprint] : sealed) {
                const QByteArray id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
                // Seconds since the epoch with the milliseconds as fraction: 1500 ms becomes 1.5.
                const double seconds = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
                const QByteArray print = fingerprint.toLatin1();
                sqlite3_bind_text(s, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
                sqlite3_bind_double(s, 2, seconds);
                sqlite3_bind_double(s, 3, seconds);
                sqlite3_bind_blob(s, 4, box.constData(), int(box.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(s, 5, print.constData(), int(print.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(s, 6, box.size());
                // No transaction is opened around the loop, so SQLite commits within each step and
                // the sync is part of the measured time.
                if (sqlite3_step(s) != SQLITE_DONE)
                    fail("plain SQLite insert", db.get());
                // A statement that has been stepped must be reset before new values can be bound
                // to it.
                sqlite3_reset(s);
            }
            return elapsedMs(timer);
        });
    // The 0 leaves out an absolute limit, since the time of a durable commit depends on the disk.
    report("insert: 500 distinct 1 KB texts, each saved", "plain SQLite", figure, 1.5, 0);
    removeStore(ourPath);
    removeStore(peerPath);
}
} // namespace

// Runs the reload figure and then the insert figure in the given folder, with one key for both.
void runClipboardStoreFigures(int samples, const QString &folder)
{
    // AES-256 takes 32 bytes. The service and rawOpen get the same key, or the peer could not open
    // the boxes the service sealed.
    QByteArray key(32, '\x42');
    // Fetched once here, so that rawOpen does not pay for the lookup with every box; it has to
    // outlive reloadFigure.
    EVP_CIPHER *cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    if (!cipher)
        fail("fetching AES-256-GCM");
    const QDir dir(folder);
    std::printf("clipboard store against its bound (SQLite %s), files in %s: %d samples per figure after a warm-up, order alternating\n",
                sqlite3_libversion(), qPrintable(folder), samples);
    reloadFigure(samples, dir, key, cipher);
    insertFigure(samples, dir, key);
    EVP_CIPHER_free(cipher);
}
