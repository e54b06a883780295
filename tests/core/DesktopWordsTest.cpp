// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopWordPattern.h"
#include "DesktopWords.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace
{
// Checks that texts in the application's sources use this desktop's words and not those of the
// other one. A small scanner turns a source into its string literals, each a Literal with the text
// and the line it starts on. otherDesktopWords() builds one pattern per row of the DesktopWords
// table, runs them over the literals of the files below given folders and returns readable hits.
// Data-driven tests cover the scanner and the patterns on small samples, and the last test applies
// both to the source tree.
struct Literal {
    QString text;
    int line;
};

// The underscore counts, so that Q_LOGGING_CATEGORY is read as one word and can be found in the
// set of log calls.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

/*!
 * The string literals of one C++ or QML source, outside comments, preprocessor lines, the
 * arguments of log calls and logging categories (what the journal reads is not a text a user
 * reads in the application) and the words looked up in the table.
 */
QList<Literal> literals(const QString &source)
{
    // Names are compared as whole words. The single entry "console" covers console.warn() and its
    // siblings, because the skipping lasts until the brackets that follow have closed.
    static const QSet<QString> logCalls{
        QStringLiteral("qCDebug"),   QStringLiteral("qCInfo"),   QStringLiteral("qCWarning"),
        QStringLiteral("qCCritical"), QStringLiteral("qDebug"),  QStringLiteral("qInfo"),
        QStringLiteral("qWarning"),  QStringLiteral("qCritical"), QStringLiteral("qFatal"),
        QStringLiteral("LogMessage"), QStringLiteral("Q_LOGGING_CATEGORY"), QStringLiteral("console"),
        // A word looked up in the table is its key, not a text.
        QStringLiteral("DesktopWords"),
    };
    QList<Literal> found;
    int line = 1;
    // Counts round, curly and square brackets together. For qCWarning(lc, f("x")) met at depth 0,
    // logDepth becomes 0, the depth rises to 2 inside f and the skipping ends when the last
    // bracket brings it back to 0.
    int depth = 0;
    int logDepth = -1; // the bracket depth a log call's arguments close back to
    // Stays true across leading blanks, so an indented # still starts a preprocessor line.
    bool lineStart = true;
    const qsizetype n = source.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('\n')) {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (lineStart && c == QLatin1Char('#')) {
            // Stops on the newline without consuming it, leaving it to the branch above, which
            // counts the line and sets lineStart again.
            while (i < n && source.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        // Has to follow the test for #, which would otherwise clear the flag itself and never
        // match.
        if (!c.isSpace())
            lineStart = false;
        if (source.mid(i, 2) == QLatin1String("//")) {
            while (i < n && source.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (source.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = source.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            line += int(source.mid(i, stop - i).count(QLatin1Char('\n')));
            i = stop;
            continue;
        }
        // Must come before the quote and word branches: they would take R as a word and end the
        // text at the first inner quote. The check on the preceding character keeps an identifier
        // ending in R from being taken for a raw string.
        if (c == QLatin1Char('R') && source.mid(i, 2) == QLatin1String("R\"")
            && (i == 0 || !isWordCharacter(source.at(i - 1)))) {
            const qsizetype open = source.indexOf(QLatin1Char('('), i + 2);
            // The closing mark repeats the delimiter between the quote and the bracket: R"x(a)x"
            // is closed by )x", so a bare )" inside the text does not end it.
            const QString closing = QLatin1Char(')') + source.mid(i + 2, open - i - 2) + QLatin1Char('"');
            const qsizetype end = source.indexOf(closing, open + 1);
            const qsizetype stop = end < 0 ? n : end + closing.size();
            if (logDepth < 0)
                found.append({source.mid(open + 1, end - open - 1), line});
            // Lines are added after the literal is recorded, so a text spanning several lines is
            // reported where it begins.
            line += int(source.mid(i, stop - i).count(QLatin1Char('\n')));
            i = stop;
            continue;
        }
        // Single quotes and backticks are there for the JavaScript in QML. The closing mark must
        // equal the opening one, so "it's" stays one text.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
            QString text;
            const int startLine = line;
            qsizetype j = i + 1;
            for (; j < n && source.at(j) != c; ++j) {
                // The backslash is dropped and the character after it taken as it is, so an
                // escaped quote joins the text and does not end it: \"Mac\" is read as "Mac" with
                // its quotes.
                if (source.at(j) == QLatin1Char('\\') && j + 1 < n)
                    text += source.at(++j);
                else
                    text += source.at(j);
                // Looks at the character just taken, which after an escape is the one behind the
                // backslash, so a line continued inside a literal is counted too.
                if (source.at(j) == QLatin1Char('\n'))
                    ++line;
            }
            if (logDepth < 0)
                found.append({text, startLine});
            i = j + 1;
            continue;
        }
        if (isWordCharacter(c)) {
            qsizetype j = i;
            while (j < n && isWordCharacter(source.at(j)))
                ++j;
            // The test on logDepth keeps a listed name inside a log call's arguments from
            // replacing the outer depth, which would end the skipping too early.
            if (logDepth < 0 && logCalls.contains(source.mid(i, j - i)))
                logDepth = depth;
            i = j;
            continue;
        }
        if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')) {
            --depth;
            // Compared after the decrement: the bracket that matches the one opened behind the log
            // name ends the skipping, inner pairs do not.
            if (depth == logDepth)
                logDepth = -1;
        } else if (c == QLatin1Char(';') && depth == logDepth) {
            // Ends the skipping for a listed name that no bracket followed, such as a declaration
            // "LogMessage m;". Without it, the texts after that statement would be lost.
            logDepth = -1;
        }
        ++i;
    }
    return found;
}

//! "file:line: word in "text"" for every literal under \a folders holding a left-hand word.
QStringList otherDesktopWords(const QStringList &folders)
{
    // Compiled once for all files, as the patterns are applied to every literal found.
    QList<std::pair<QString, QRegularExpression>> patterns;
    for (const DesktopWord &row : DesktopWords::table())
        patterns.append({row.other.toString(), desktopWordPattern(row)});
    QStringList hits;
    for (const QString &folder : folders) {
        QDirIterator files(folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // The table itself is the one place the other desktop's words are written.
            if (QFileInfo(path).baseName() == QLatin1String("DesktopWords"))
                continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const Literal &literal : literals(QString::fromUtf8(file.readAll()))) {
                // A literal can hold several words and gives one hit for each. std::as_const keeps
                // the loop from detaching the list.
                for (const auto &[word, expression] : std::as_const(patterns)) {
                    if (expression.match(literal.text).hasMatch())
                        hits.append(QStringLiteral("%1:%2: %3 in \"%4\"")
                                        .arg(QDir(QStringLiteral(TAVIK_SOURCE_DIR)).relativeFilePath(path))
                                        .arg(literal.line)
                                        .arg(word, literal.text));
                }
            }
        }
    }
    return hits;
}
} // namespace

// Qt Test runs the slots in the order declared here, so the scanner, the patterns and the table
// are checked before the source tree is judged by them.
class DesktopWordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void literalsSkipCommentsAndLogs_data();
    void literalsSkipCommentsAndLogs();
    void wordsMatchWholeWordsOnly_data();
    void wordsMatchWholeWordsOnly();
    void everyWordHasOneCounterpart();
    void shippedTextsUseTheWordsOfThisDesktop();
};

// Where something must be skipped, a literal "kept" follows it. Its presence shows that scanning
// resumed, which an empty result could not show.
void DesktopWordsTest::literalsSkipCommentsAndLogs_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("C++ literal") << QStringLiteral("auto a = QStringLiteral(\"on this Mac\");")
                                 << QStringList{QStringLiteral("on this Mac")};
    QTest::newRow("QML property") << QStringLiteral("Text {\n    text: \"Dock\" + 'Finder'\n}")
                                  << QStringList{QStringLiteral("Dock"), QStringLiteral("Finder")};
    QTest::newRow("escaped quote") << QStringLiteral(R"(x("say \"Mac\" here");)")
                                   << QStringList{QStringLiteral("say \"Mac\" here")};
    // The scanner receives x(R"(a "Mac")"); and must keep the inner quotes as part of one text.
    QTest::newRow("raw string") << QStringLiteral("x(R\"(a \"Mac\")\");") << QStringList{QStringLiteral("a \"Mac\"")};
    QTest::newRow("comments") << QStringLiteral("// \"Mac\"\n/* \"Dock\" */ y(\"kept\");")
                              << QStringList{QStringLiteral("kept")};
    QTest::newRow("include") << QStringLiteral("#include \"keychain/Store.h\"\nz(\"kept\");")
                             << QStringList{QStringLiteral("kept")};
    // The nested f("x") closes a bracket before the call itself ends. Its text has to be skipped
    // too, and line breaks do not end the skipping.
    QTest::newRow("log call over lines")
        << QStringLiteral("qCWarning(lc,\n    \"Trackpad %s\", f(\"x\"));\nw(\"kept\");")
        << QStringList{QStringLiteral("kept")};
    QTest::newRow("log message row") << QStringLiteral("inline constexpr LogMessage m{\"Apple\", a, b};\nv(\"kept\");")
                                     << QStringList{QStringLiteral("kept")};
    QTest::newRow("QML console") << QStringLiteral("onClicked: console.warn(\"Mac\")\ntext: \"kept\"")
                                 << QStringList{QStringLiteral("kept")};
    // The name is met at depth 1, inside append(. The bracket closing here( returns to depth 1 and
    // ends the skipping there, without waiting for the end of the statement.
    QTest::newRow("table look-up") << QStringLiteral("names.append(DesktopWords::here(u\"⌃\")); t(\"kept\");")
                                   << QStringList{QStringLiteral("kept")};
}

void DesktopWordsTest::literalsSkipCommentsAndLogs()
{
    QFETCH(QString, source);
    QFETCH(QStringList, texts);
    QStringList read;
    for (const Literal &literal : literals(source))
        read.append(literal.text);
    QCOMPARE(read, texts);
}

// The word column must be spelled as in the table's left-hand column, since the test looks the row
// up by it.
void DesktopWordsTest::wordsMatchWholeWordsOnly_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");

    QTest::newRow("Mac in a sentence") << QStringLiteral("Mac") << QStringLiteral("from this Mac.") << true;
    QTest::newRow("Mac inside a word") << QStringLiteral("Mac") << QStringLiteral("Machine") << false;
    // Letter case is settled per row: "trackpad" matches Trackpad, while "option" must not match
    // Option, as it is also an ordinary English word.
    QTest::newRow("trackpad in lower case") << QStringLiteral("Trackpad") << QStringLiteral("swipe on the trackpad") << true;
    QTest::newRow("identifier holding Trackpad") << QStringLiteral("Trackpad") << QStringLiteral("trackpadGesturesCard")
                                                 << false;
    QTest::newRow("Option capitalised") << QStringLiteral("Option") << QStringLiteral("Option-Tab") << true;
    QTest::newRow("option in lower case") << QStringLiteral("Option") << QStringLiteral("an option") << false;
    QTest::newRow("raw value") << QStringLiteral("Option") << QStringLiteral("controlOption") << false;
    // Glyphs match directly beside other symbols, since shortcuts are written without spaces
    // between them.
    QTest::newRow("glyph between letters") << QStringLiteral("⌥") << QStringLiteral("⌃⌥←") << true;
    QTest::newRow("keychain in a key") << QStringLiteral("Keychain") << QStringLiteral("a Keychain key") << true;
    QTest::newRow("accessibility identifier") << QStringLiteral("Cmd-Tab") << QStringLiteral("cmd-tab-panel") << false;
    QTest::newRow("raw value in camel case") << QStringLiteral("AirDrop") << QStringLiteral("airDrop") << false;
    QTest::newRow("reverse-domain name") << QStringLiteral("Apple") << QStringLiteral("com.apple.safari") << false;
    QTest::newRow("settings pane path") << QStringLiteral("Desktop Settings")
                                        << QStringLiteral("enable it in Desktop Settings → Privacy & Security") << true;
    QTest::newRow("privacy pane") << QStringLiteral("Privacy & Security") << QStringLiteral("Privacy & Security → Camera")
                                  << true;
    QTest::newRow("system dialog") << QStringLiteral("system dialog") << QStringLiteral("to show the system dialog") << true;
    QTest::newRow("code signing") << QStringLiteral("code signing") << QStringLiteral("Code signing id x, team y.") << true;
    QTest::newRow("the other desktop's permission") << QStringLiteral("Input Monitoring")
                                                    << QStringLiteral("Requires Input Monitoring.") << true;
    // The comma belongs to the table's word. It separates a list of applications from the script
    // text below, where a quote follows the name.
    QTest::newRow("Music as an app") << QStringLiteral("Music,") << QStringLiteral("Music, Spotify, and browser media")
                                     << true;
    QTest::newRow("Music as a script target") << QStringLiteral("Music,") << QStringLiteral("tell application \"Music\"")
                                              << false;
    QTest::newRow("points as a unit") << QStringLiteral("pt") << QStringLiteral("Gap 8 pt") << true;
    QTest::newRow("pt inside a word") << QStringLiteral("pt") << QStringLiteral("Accept optional") << false;
    QTest::newRow("physical notch") << QStringLiteral("physical notch")
                                    << QStringLiteral("Automatic uses the display with a physical notch") << true;
}

void DesktopWordsTest::wordsMatchWholeWordsOnly()
{
    QFETCH(QString, word);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    const auto table = DesktopWords::table();
    const auto row = std::find_if(table.begin(), table.end(), [&](const DesktopWord &r) { return r.other == word; });
    // Fails with a clear cause when a row has left the table, and guards the dereference of the
    // end iterator below.
    QVERIFY(row != table.end());
    QCOMPARE(desktopWordPattern(*row).match(text).hasMatch(), matches);
}

// Compares each counterpart with the patterns of all rows, its own included, so a replacement can
// never bring back a word that the table is meant to remove.
void DesktopWordsTest::everyWordHasOneCounterpart()
{
    QSet<QString> seen;
    for (const DesktopWord &row : DesktopWords::table()) {
        // Checked before the insertion, as the word would otherwise find itself. A duplicate would
        // leave two counterparts for one word.
        QVERIFY2(!seen.contains(row.other.toString()), qPrintable(row.other.toString()));
        seen.insert(row.other.toString());
        // A counterpart that held a left-hand word would put it back into the texts.
        for (const DesktopWord &other : DesktopWords::table())
            QVERIFY2(!desktopWordPattern(other).match(row.here.toString()).hasMatch(),
                     qPrintable(row.here.toString() + QStringLiteral(" holds ") + other.other.toString()));
    }
    QCOMPARE(DesktopWords::here(u"⌘"), QStringLiteral("Super"));
    QCOMPARE(DesktopWords::here(u"Keychain"), QStringLiteral("keyring"));
    // This name is the same on both desktops and comes back unchanged.
    QCOMPARE(DesktopWords::here(u"Shift"), QStringLiteral("Shift"));
}

void DesktopWordsTest::shippedTextsUseTheWordsOfThisDesktop()
{
    // TAVIK_SOURCE_DIR is a string literal set by the build and joined with the folder names at
    // compile time, so the test reads the sources from disk when it runs.
    const QStringList hits = otherDesktopWords(
        {QStringLiteral(TAVIK_SOURCE_DIR "/Tavikly"), QStringLiteral(TAVIK_SOURCE_DIR "/Platform")});
    // All hits are gathered first and printed one to a line, so a single run shows every place to
    // change.
    QVERIFY2(hits.isEmpty(), qPrintable(QStringLiteral("\n") + hits.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(DesktopWordsTest)

#include "DesktopWordsTest.moc"
