// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArtworkImage.h"
#include "ClaimingPng.h"
#include "QmlHarness.h"
#include "QmlTesting.h"

#include "files/DecodedImageCache.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>

namespace
{
QByteArray png(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

//! The application a track's cover is looked up by: its desktop-file id, else its source's id (MediaSessionSnapshot::artworkApplication).
QString applicationOf(const std::optional<QString> &application, const QString &source = QStringLiteral("system.nowPlaying"))
{
    return application.value_or(source);
}

//! Waits until \a square (an ArtworkSquare) shows \a kind, on its kindChanged.
bool showsKind(QQuickItem *square, const QString &kind)
{
    QSignalSpy changed(square, SIGNAL(kindChanged()));
    while (square->property("kind").toString() != kind) {
        if (!changed.wait())
            return false;
    }
    return true;
}
} // namespace

// Which picture a track's cover shows, with what comes from other processes checked; and covers
// as the views show them: decoded on a worker once for every square that shows the same cover at
// the same size, and drawn when the picture arrives.
class ArtworkImageTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_iconPath;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // One installed player whose entry names a red icon by path, in private XDG folders.
        const QString applications = m_root.filePath(QStringLiteral("data/applications"));
        QVERIFY(QDir().mkpath(applications));
        m_iconPath = m_root.filePath(QStringLiteral("player.png"));
        QImage icon(64, 64, QImage::Format_ARGB32);
        icon.fill(0xffff0000);
        QVERIFY(icon.save(m_iconPath));
        QFile entry(QDir(applications).filePath(QStringLiteral("org.example.Player.desktop")));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Player\nExec=true\nIcon=" + m_iconPath.toUtf8() + "\n");
        entry.close();
        qputenv("XDG_DATA_HOME", m_root.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_DATA_DIRS", m_root.filePath(QStringLiteral("none")).toUtf8());
        // An entry outside the application folders, which an id with a path must not reach.
        QFile outside(m_root.filePath(QStringLiteral("data/evil.desktop")));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.write("[Desktop Entry]\nType=Application\nName=Evil\nExec=true\nIcon=" + m_iconPath.toUtf8() + "\n");
    }

    void desktopId_data()
    {
        QTest::addColumn<std::optional<QString>>("application");
        QTest::addColumn<QString>("source");
        QTest::addColumn<std::optional<QString>>("id");
        const auto none = std::optional<QString>();
        const QString system = QStringLiteral("system.nowPlaying");
        QTest::newRow("entry name kept") << std::optional(QStringLiteral("org.example.Player.desktop")) << system
                                         << std::optional(QStringLiteral("org.example.Player.desktop"));
        QTest::newRow("bare id gets its extension") << std::optional(QStringLiteral("org.example.Player")) << system
                                                    << std::optional(QStringLiteral("org.example.Player.desktop"));
        QTest::newRow("source id without an application") << none << QStringLiteral("com.spotify.client") << std::optional(QStringLiteral("com.spotify.client.desktop"));
        QTest::newRow("slash") << std::optional(QStringLiteral("../evil")) << system << none;
        QTest::newRow("absolute path") << std::optional(QStringLiteral("/usr/share/applications/evil.desktop")) << system << none;
        QTest::newRow("dot dot inside") << std::optional(QStringLiteral("org..evil.desktop")) << system << none;
        QTest::newRow("leading dot") << std::optional(QStringLiteral(".hidden")) << system << none;
        QTest::newRow("empty application falls to nothing") << std::optional(QString()) << system << none;
    }
    void desktopId()
    {
        QFETCH(std::optional<QString>, application);
        QFETCH(QString, source);
        QFETCH(std::optional<QString>, id);
        QCOMPARE(ArtworkImage::desktopIdOf(applicationOf(application, source)), id);
    }

    void artworkChoice_data()
    {
        QTest::addColumn<bool>("hasSnapshot");
        QTest::addColumn<std::optional<QByteArray>>("artwork");
        QTest::addColumn<std::optional<QString>>("application");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRgb>("centre");
        const auto player = std::optional(QStringLiteral("org.example.Player.desktop"));
        const auto none = std::optional<QString>();
        const QByteArray blue = png({300, 300}, QColor(0, 0, 255));
        // A header claiming 60000 × 60000 pixels (over 13 GB decoded) and a few rows.
        const QByteArray huge = QByteArrayLiteral("P6\n60000 60000\n255\n") + QByteArray(60000 * 3 * 4, '\x7f');
        QTest::newRow("decodable artwork wins") << true << std::optional(blue) << player << "artwork" << QRgb(0xff0000ff);
        QTest::newRow("undecodable artwork, resolvable id") << true << std::optional(QByteArray("not a picture")) << player << "icon"
                                                           << QRgb(0xffff0000);
        QTest::newRow("no artwork, resolvable id") << true << std::optional<QByteArray>() << player << "icon" << QRgb(0xffff0000);
        QTest::newRow("id with a slash refused") << true << std::optional<QByteArray>() << std::optional(QStringLiteral("../evil.desktop"))
                                                 << "placeholder" << QRgb(0);
        QTest::newRow("id with dot dot refused") << true << std::optional<QByteArray>() << std::optional(QStringLiteral("..evil.desktop"))
                                                 << "placeholder" << QRgb(0);
        QTest::newRow("id of nothing installed") << true << std::optional<QByteArray>() << std::optional(QStringLiteral("org.example.Gone"))
                                                 << "placeholder" << QRgb(0);
        QTest::newRow("oversized artwork refused, icon instead") << true << std::optional(huge) << player << "icon" << QRgb(0xffff0000);
        QTest::newRow("oversized artwork refused, nothing else") << true << std::optional(huge) << none << "placeholder" << QRgb(0);
        QTest::newRow("no snapshot") << false << std::optional<QByteArray>() << player << "placeholder" << QRgb(0);
    }
    void artworkChoice()
    {
        QFETCH(bool, hasSnapshot);
        QFETCH(std::optional<QByteArray>, artwork);
        QFETCH(std::optional<QString>, application);
        QFETCH(QString, kind);
        QFETCH(QRgb, centre);
        // Without a track there is neither a cover nor an application.
        const ArtworkImage::Choice choice
            = hasSnapshot ? ArtworkImage::choose(artwork, applicationOf(application), 82) : ArtworkImage::choose(std::nullopt, QString(), 82);
        QCOMPARE(ArtworkImage::kindName(choice.kind), kind);
        QCOMPARE(choice.image.isNull(), kind == QLatin1String("placeholder"));
        if (choice.image.isNull())
            return;
        // Decoded at about the tile's size, not at the picture's own.
        QVERIFY(choice.image.width() <= 100);
        QCOMPARE(choice.image.pixel(choice.image.width() / 2, choice.image.height() / 2), centre);
    }

    void squaresShowingOneCoverShareOneDecode()
    {
        QmlHarness harness;
        QQuickItem *root = harness.load(QStringLiteral(R"(Row {
            ArtworkSquare { objectName: "first"; size: 80 }
            ArtworkSquare { objectName: "second"; size: 80 }
            ArtworkSquare { objectName: "third"; size: 80 }
            ArtworkSquare { objectName: "small"; size: 36 }
        })"),
                                        QSize(300, 100));
        QVERIFY(root);
        const QStringList names{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third"), QStringLiteral("small")};
        const QByteArray cover = png({400, 400}, QColor(0x2a, 0x9d, 0x8f));
        const QString source = DecodedImageCache::sourceOf(cover);
        QSignalSpy decoded(&ArtworkImage::covers(), &DecodedImageCache::decoded);
        for (const QString &name : names) {
            QQuickItem *square = harness.find(name);
            QVERIFY(square);
            square->setProperty("artwork", cover);
            // Not decoded here: the square keeps what it showed until the worker's picture comes.
            QCOMPARE(square->property("kind").toString(), QStringLiteral("placeholder"));
        }
        for (const QString &name : names)
            QVERIFY2(showsKind(harness.find(name), QStringLiteral("artwork")), qPrintable(name));
        // One decode for the three of one size, one for the smaller.
        QList<QSize> sizes;
        for (const QList<QVariant> &arguments : decoded) {
            if (arguments.at(0).toString() == source)
                sizes.append(arguments.at(1).toSize());
        }
        QCOMPARE(sizes.count(QSize(80, 80)), 1);
        QCOMPARE(sizes.count(QSize(36, 36)), 1);
        QCOMPARE(sizes.size(), 2);
        const QImage shot = harness.grab();
        for (const QString &name : names)
            VERIFY_COLOR(QmlHarness::pixel(shot, harness.find(name), {18, 18}), QColor(0x2a, 0x9d, 0x8f), 4);
    }

    // A square made with its cover, before it is laid out (as a view binds a snapshot's cover),
    // and smaller than an icon's size: it decodes once laid out, at its own size.
    void aSquareMadeWithItsCoverShowsIt()
    {
        QmlHarness harness;
        QQuickItem *root = harness.load(QStringLiteral("Item {}"), QSize(100, 100));
        QVERIFY(root);
        const QByteArray cover = png({120, 120}, QColor(0x26, 0x46, 0x53));
        QSignalSpy decoded(&ArtworkImage::covers(), &DecodedImageCache::decoded);
        QQmlComponent component(&harness.engine());
        component.setData(QByteArray(tavikQmlImports) + "import QtQuick\nArtworkSquare { size: 36 }", QUrl());
        std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("artwork"), cover}}));
        auto *square = qobject_cast<QQuickItem *>(made.get());
        QVERIFY2(square, qPrintable(component.errorString()));
        square->setParentItem(root);
        QVERIFY(showsKind(square, QStringLiteral("artwork")));
        QCOMPARE(decoded.size(), 1);
        QCOMPARE(decoded.at(0).at(1).toSize(), QSize(36, 36));
        VERIFY_COLOR(QmlHarness::pixel(harness.grab(), square, {18, 18}), QColor(0x26, 0x46, 0x53), 4);
    }

    // A cover whose header claims too much is refused on the worker: the square goes on showing
    // its placeholder, and one that was showing a cover goes to the placeholder once refused.
    void aCoverRefusedByItsHeaderLeavesThePlaceholder()
    {
        QmlHarness harness;
        QQuickItem *root = harness.load(QStringLiteral(R"(ArtworkSquare { objectName: "square"; size: 82 })"), QSize(100, 100));
        QVERIFY(root);
        QQuickItem *square = harness.find(QStringLiteral("square"));
        square->setProperty("artwork", png({100, 100}, QColor(0xe7, 0x6f, 0x51)));
        QVERIFY(showsKind(square, QStringLiteral("artwork")));
        square->setProperty("artwork", claimingPng(40000));
        QVERIFY(showsKind(square, QStringLiteral("placeholder")));
        const QColor drawn = QmlHarness::pixel(harness.grab(), square, {10, 10});
        QVERIFY2(std::abs(drawn.red() - 0xe7) + std::abs(drawn.green() - 0x6f) + std::abs(drawn.blue() - 0x51) > 60, qPrintable(drawn.name()));
    }
};

QTEST_MAIN(ArtworkImageTest)
#include "ArtworkImageTest.moc"
