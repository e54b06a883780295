// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArtworkImage.h"
#include "QmlHarness.h"
#include "QmlTesting.h"

#include "files/DecodedImageCache.h"

#include <QBuffer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>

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

// Covers as the views show them: decoded on a worker once for every square that shows the same
// cover at the same size, and drawn when the picture arrives.
class ArtworkSquareTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        // 5000 × 5000 of one colour: a small file past the covers' 4096 × 4096.
        QImage large(5000, 5000, QImage::Format_Mono);
        large.fill(0);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        large.save(&buffer, "PNG");
        square->setProperty("artwork", bytes);
        QVERIFY(showsKind(square, QStringLiteral("placeholder")));
        const QColor drawn = QmlHarness::pixel(harness.grab(), square, {10, 10});
        QVERIFY2(std::abs(drawn.red() - 0xe7) + std::abs(drawn.green() - 0x6f) + std::abs(drawn.blue() - 0x51) > 60, qPrintable(drawn.name()));
    }
};

QTEST_MAIN(ArtworkSquareTest)
#include "ArtworkSquareTest.moc"
