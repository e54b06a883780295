// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusPillTone.h"
#include "SymbolCatalog.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRegularExpression>
#include <QTest>
#include <QTextLayout>

#include <map>

namespace {

struct Use {
    QString file;
    int line;
};

/*!
 * Every symbol name the application's sources use. A symbol is named in a field, property or
 * argument called systemImage or symbol…, on the same line: every string literal shaped like a
 * symbol name on such a line counts, except one that is compared against or is an object key.
 */
std::multimap<QString, Use> symbolUses(const QString &root)
{
    static const QRegularExpression symbolLine(QStringLiteral(R"(\b(systemImage|symbol[A-Za-z]*)\b)"));
    static const QRegularExpression literal(QStringLiteral(R"re((===?|!==?)?\s*"([a-z][a-z0-9.]*)"(\s*:)?)re"));
    std::multimap<QString, Use> uses;
    QDirIterator files(root, {QStringLiteral("*.qml"), QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // The catalogue itself is the table, not a use.
        if (QFileInfo(path).baseName() == QLatin1String("SymbolCatalog"))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        int number = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++number;
            if (!symbolLine.match(line).hasMatch())
                continue;
            for (auto it = literal.globalMatch(line); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                if (match.capturedLength(1) > 0 || match.capturedLength(3) > 0)
                    continue;
                uses.emplace(match.captured(2), Use{path, number});
            }
        }
    }
    return uses;
}

} // namespace

class SymbolCatalogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everySymbolInUseHasAnEntry();
    void everyEntryDrawsOneGlyph();
    void entriesAreSortedAndUnique();
    void unknownSymbolsDrawNothing();
};

void SymbolCatalogTest::initTestCase()
{
    QVERIFY(loadDesignFonts());
}

void SymbolCatalogTest::everySymbolInUseHasAnEntry()
{
    const auto uses = symbolUses(QStringLiteral(TAVIK_SOURCE_DIR "/Tavikly"));
    // The scan itself must work: these uses are known to be there.
    QVERIFY(uses.count(QStringLiteral("checkmark.circle.fill")) >= 2);
    QVERIFY(uses.count(QStringLiteral("info.circle.fill")) >= 1);
    QCOMPARE(uses.count(QStringLiteral("positive")), 0u);

    QStringList missing;
    for (const auto &[symbol, use] : uses) {
        if (SymbolCatalog::ligature(symbol).isEmpty())
            missing << QStringLiteral("%1 (%2:%3)").arg(symbol, use.file).arg(use.line);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));

    for (StatusPillTone tone : allCases<StatusPillTone>())
        QVERIFY(!SymbolCatalog::ligature(systemImage(tone)).isEmpty());
}

void SymbolCatalogTest::everyEntryDrawsOneGlyph()
{
    QFont font(SymbolCatalog::fontFamily());
    font.setPixelSize(24);
    QVERIFY(QFontDatabase::families().contains(SymbolCatalog::fontFamily()));
    QStringList unknown;
    for (const auto &[symbol, ligature] : SymbolCatalog::entries()) {
        // A ligature the font knows becomes one glyph; an unknown word stays one glyph a letter.
        QTextLayout layout(QString::fromLatin1(ligature), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        qsizetype glyphs = 0;
        for (const QGlyphRun &run : layout.glyphRuns()) {
            QCOMPARE(run.rawFont().familyName(), SymbolCatalog::fontFamily());
            glyphs += run.glyphIndexes().size();
        }
        if (glyphs != 1)
            unknown << QStringLiteral("%1 → %2").arg(QLatin1String(symbol), QLatin1String(ligature));
    }
    QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QStringLiteral(", "))));
}

void SymbolCatalogTest::entriesAreSortedAndUnique()
{
    const auto entries = SymbolCatalog::entries();
    for (std::size_t i = 1; i < entries.size(); ++i)
        QVERIFY2(qstrcmp(entries[i - 1].first, entries[i].first) < 0, entries[i].first);
}

void SymbolCatalogTest::unknownSymbolsDrawNothing()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no symbol for")));
    QCOMPARE(SymbolCatalog::ligature(QStringLiteral("not.a.symbol")), QString());
    QCOMPARE(SymbolCatalog::ligature(QStringLiteral("tray.full")), QStringLiteral("all_inbox"));
}

QTEST_MAIN(SymbolCatalogTest)
#include "SymbolCatalogTest.moc"
