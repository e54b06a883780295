// SPDX-License-Identifier: GPL-3.0-or-later
// Clipboard-sized records through the object store: 500 inserts, each saved on its own as
// the clipboard history does, then one sorted fetch; and the same work on plain SQLite
// (same file settings, one statement per row) as the peer the ratios compare against.
#include "ClipboardRecord.h"

#include "objectstore/ModelContainer.h"
#include "objectstore/ModelContext.h"
#include "objectstore/TavikSchema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>

namespace
{
constexpr int recordCount = 500;

struct Timings {
    double insert = 0;
    double fetch = 0;
    double reopen = 0;
};

QByteArray payloadOfSize(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + seed * 7) & 0xff);
    return bytes;
}

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

std::shared_ptr<ModelContainer> open(const QString &path)
{
    return ModelContainer::open(TavikSchema::v1(), {TavikSchema::configurationName, false, path});
}

Timings measureStore(const QString &path, int payloadSize)
{
    Timings timings;
    const QDateTime start = QDateTime::currentDateTimeUtc();
    {
        ModelContext context(open(path));
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < recordCount; ++i) {
            const QByteArray payload = payloadOfSize(payloadSize, i);
            const QDateTime at = start.addMSecs(i);
            context.insert(std::make_shared<ClipboardRecord>(QUuid::createUuid(), at, at, QStringLiteral("text"),
                                                             QStringLiteral("org.example.Editor"), false, payload,
                                                             QString(64, QLatin1Char('e')), payload.size()));
            context.save();
        }
        timings.insert = elapsedMs(timer);
    }
    QElapsedTimer timer;
    timer.start();
    auto container = open(path);
    timings.reopen = elapsedMs(timer);
    ModelContext context(container);
    timer.restart();
    const auto records = context.fetch<ClipboardRecord>(ClipboardRecord::newestFirst());
    timings.fetch = elapsedMs(timer);
    if (int(records.size()) != recordCount)
        std::fprintf(stderr, "expected %d records, fetched %zu\n", recordCount, records.size());
    return timings;
}

Timings measurePlainSqlite(const QString &path, int payloadSize)
{
    Timings timings;
    const QString name = QStringLiteral("peer");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        query.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        query.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        query.exec(QStringLiteral("CREATE TABLE r (id TEXT PRIMARY KEY NOT NULL, created_at REAL NOT NULL, last_used_at REAL NOT NULL, "
                                  "kind TEXT NOT NULL, source TEXT, pinned INTEGER NOT NULL, payload BLOB NOT NULL, "
                                  "fingerprint TEXT NOT NULL, byte_count INTEGER NOT NULL)"));
        query.exec(QStringLiteral("CREATE INDEX r_created_at ON r (created_at)"));
        const double start = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < recordCount; ++i) {
            const QByteArray payload = payloadOfSize(payloadSize, i);
            query.prepare(QStringLiteral("INSERT INTO r VALUES (?, ?, ?, 'text', 'org.example.Editor', 0, ?, ?, ?)"));
            query.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
            query.addBindValue(start + i / 1000.0);
            query.addBindValue(start + i / 1000.0);
            query.addBindValue(payload);
            query.addBindValue(QString(64, QLatin1Char('e')));
            query.addBindValue(qint64(payload.size()));
            if (!query.exec())
                std::fprintf(stderr, "peer insert failed: %s\n", qPrintable(query.lastError().text()));
        }
        timings.insert = elapsedMs(timer);
        timer.restart();
        query.setForwardOnly(true);
        query.exec(QStringLiteral("SELECT rowid, * FROM r ORDER BY created_at DESC, rowid DESC"));
        QList<QVariantList> rows;
        while (query.next()) {
            QVariantList row;
            for (int column = 0; column < 10; ++column)
                row.append(query.value(column));
            rows.append(row);
        }
        timings.fetch = elapsedMs(timer);
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return timings;
}

void report(const char *what, double store, double peer)
{
    std::printf("  %-26s store %9.1f ms   plain SQLite %9.1f ms   ratio %5.2f\n", what, store, peer, peer > 0 ? store / peer : 0.0);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    std::printf("objectstore: %d clipboard records, each inserted and saved on its own, then one fetch newest first\n", recordCount);
    for (const int size : {1024, 200 * 1024}) {
        const QString tag = QString::number(size);
        const Timings store = measureStore(dir.filePath(QStringLiteral("store-%1.sqlite").arg(tag)), size);
        const Timings peer = measurePlainSqlite(dir.filePath(QStringLiteral("peer-%1.sqlite").arg(tag)), size);
        std::printf("payload %d KB\n", size / 1024);
        report("insert + save, 500 times", store.insert, peer.insert);
        report("fetch sorted", store.fetch, peer.fetch);
        std::printf("  %-26s store %9.1f ms   (opening checks the whole file)\n", "reopen", store.reopen);
    }
    return 0;
}
