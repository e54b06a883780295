// SPDX-License-Identifier: GPL-3.0-or-later
// The shelf's thumbnails on real files: what the provider makes of pictures, pictures that do
// not decode, the desktop's thumbnail cache, FIFOs and folders, and the view that shows them.
#include "ClaimingPng.h"
#include "QmlHarness.h"
#include "ShelfThumbnailProvider.h"

#include "files/UntrustedFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace
{
//! A PNG of \a size in \a colour at \a path.
void writePicture(const QString &path, QSize size, QColor colour = Qt::red)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path, "png"));
}

QString cacheEntryPath(const QString &file, const char *size)
{
    const QString uri = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails/") + QLatin1String(size)
        + QLatin1Char('/') + QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex()) + QStringLiteral(".png");
}

//! A cached thumbnail for \a file naming \a uri and \a mtime, in \a colour.
void writeCacheEntry(const QString &file, const QString &uri, qint64 mtime, QColor colour)
{
    const QString path = cacheEntryPath(file, "normal");
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QImage image(QSize(128, 96), QImage::Format_ARGB32);
    image.fill(colour);
    image.setText(QStringLiteral("Thumb::URI"), uri);
    image.setText(QStringLiteral("Thumb::MTime"), QString::number(mtime));
    QVERIFY(image.save(path, "png"));
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

class ShelfThumbnailTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The desktop's thumbnail cache of this test alone.
        QVERIFY(m_cache.isValid());
        qputenv("XDG_CACHE_HOME", m_cache.path().toUtf8());
    }

    void init() { QVERIFY(QDir(m_cache.path() + QStringLiteral("/thumbnails")).removeRecursively()); }

    // A response the engine gives up on says it has finished, so the engine deletes it, and the
    // picture made later reaches nothing.
    void aCancelledResponseFinishesAndTakesNoPicture()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("late.png"));
        writePicture(path, QSize(64, 64));
        ShelfThumbnailProvider provider;
        const QString source = ShelfThumbnailProvider::imageSource(QUrl::fromLocalFile(path));
        QPointer<QQuickImageResponse> response(
            provider.requestImageResponse(source.mid(QStringLiteral("image://shelf-thumbnail/").size()), {}));
        QSignalSpy finished(response.data(), &QQuickImageResponse::finished);
        response->cancel();
        QCOMPARE(finished.count(), 1);
        response->deleteLater();
        QTRY_VERIFY(!response);
        // The pool's picture, made meanwhile, finds no response to post to.
        QTest::qWait(100);
    }

    void sourcesNameLocalFilesOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("photo.png");
        QTest::newRow("spaces, slashes' look-alikes and accents") << QStringLiteral("été 50% ⁄ #1?.png");
    }
    void sourcesNameLocalFilesOnly()
    {
        QFETCH(QString, name);
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        writeBytes(path, "x");
        const QString source = ShelfThumbnailProvider::imageSource(QUrl::fromLocalFile(path));
        QVERIFY(source.startsWith(QStringLiteral("image://shelf-thumbnail/")));
        QCOMPARE(ShelfThumbnailProvider::pathOf(source.mid(QStringLiteral("image://shelf-thumbnail/").size())), path);

        // The file changed: another source, so the image cache does not answer with the old picture.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        file.close();
        QVERIFY(ShelfThumbnailProvider::imageSource(QUrl::fromLocalFile(path)) != source);

        // No file, another host, another scheme or a damaged id: nothing to load.
        QVERIFY(ShelfThumbnailProvider::imageSource(QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone.png")))).isEmpty());
        QVERIFY(ShelfThumbnailProvider::imageSource(QUrl(QStringLiteral("file://elsewhere") + path)).isEmpty());
        QVERIFY(ShelfThumbnailProvider::imageSource(QUrl(QStringLiteral("https://example.com/a.png"))).isEmpty());
        QVERIFY(ShelfThumbnailProvider::imageSource(QUrl()).isEmpty());
        QVERIFY(ShelfThumbnailProvider::pathOf(QStringLiteral("123/%%%")).isEmpty());
        QVERIFY(ShelfThumbnailProvider::pathOf(QStringLiteral("123")).isEmpty());
        QVERIFY(ShelfThumbnailProvider::pathOf(QStringLiteral("1/") + QString::fromLatin1(QByteArray("relative").toBase64(QByteArray::Base64UrlEncoding))).isEmpty());
    }

    void picturesAreDecodedAtThumbnailSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("small png") << QStringLiteral("a.png") << QSize(40, 30) << QSize(40, 30);
        QTest::newRow("large png, scaled to cover") << QStringLiteral("b.png") << QSize(1600, 800) << QSize(640, 320);
        // Not a picture to the MIME database by this name, but one by its extension in any case.
        QTest::newRow("upper-case extension") << QStringLiteral("c.PNG") << QSize(64, 64) << QSize(64, 64);
        QTest::newRow("picture extension the type system may not know") << QStringLiteral("d.HEIF") << QSize(64, 64) << QSize(64, 64);
    }
    void picturesAreDecodedAtThumbnailSize()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QSize, expected);
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        writePicture(path, size);
        QVERIFY(ShelfThumbnailProvider::isPictureName(path));
        const ShelfThumbnailProvider::Made made = ShelfThumbnailProvider::make(path);
        QCOMPARE(made.image.size(), expected);
        QCOMPARE(made.image.pixelColor(0, 0), QColor(Qt::red));
    }

    void whatIsNoPictureFallsBackToTheCacheOrTheIcon()
    {
        QTemporaryDir folder;
        // A ".png" that does not decode: no cache entry yet, so the icon names of its type.
        const QString broken = folder.filePath(QStringLiteral("broken.png"));
        writeBytes(broken, "not a picture");
        ShelfThumbnailProvider::Made made = ShelfThumbnailProvider::make(broken);
        QVERIFY(made.image.isNull());
        QVERIFY(!made.iconNames.isEmpty());

        // With a cache entry naming it and its modification time, the cached picture.
        const QString uri = QUrl::fromLocalFile(broken).toString(QUrl::FullyEncoded);
        const qint64 mtime = QFileInfo(broken).lastModified().toSecsSinceEpoch();
        writeCacheEntry(broken, uri, mtime, Qt::blue);
        made = ShelfThumbnailProvider::make(broken);
        QCOMPARE(made.image.size(), QSize(128, 96));
        QCOMPARE(made.image.pixelColor(5, 5), QColor(Qt::blue));

        // A stale entry (the file changed since) and one naming another file are ignored.
        writeCacheEntry(broken, uri, mtime - 10, Qt::blue);
        QVERIFY(ShelfThumbnailProvider::make(broken).image.isNull());
        writeCacheEntry(broken, uri + QStringLiteral("x"), mtime, Qt::blue);
        QVERIFY(ShelfThumbnailProvider::make(broken).image.isNull());

        // A document with a matching entry: the cache answers for files that are no pictures too.
        const QString document = folder.filePath(QStringLiteral("notes.txt"));
        writeBytes(document, "text");
        writeCacheEntry(document, QUrl::fromLocalFile(document).toString(QUrl::FullyEncoded),
                        QFileInfo(document).lastModified().toSecsSinceEpoch(), Qt::green);
        QCOMPARE(ShelfThumbnailProvider::make(document).image.pixelColor(5, 5), QColor(Qt::green));

        // A folder asks for the folder icon.
        QCOMPARE(ShelfThumbnailProvider::make(folder.path()).iconNames, QStringList{QStringLiteral("folder")});
    }

    void aHugePictureIsRefusedWithoutBeingDecoded()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("huge.png"));
        // 60000 × 60000 RGBA would be 13 GiB: the allocation limit refuses it before any pixel.
        writeBytes(path, claimingPng(60000));
        const ShelfThumbnailProvider::Made made = ShelfThumbnailProvider::make(path);
        QVERIFY(made.image.isNull());
        QVERIFY(!made.iconNames.isEmpty());
    }

    void aFifoIsAnsweredAtOnceWithoutBeingOpened()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("x.png"));
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        const quint64 opened = UntrustedFile::openCount();
        const ShelfThumbnailProvider::Made made = ShelfThumbnailProvider::make(path);
        QVERIFY(made.image.isNull());
        QVERIFY(made.iconNames.isEmpty());
        QCOMPARE(UntrustedFile::openCount(), opened);
        // Gone: nothing either.
        QVERIFY(ShelfThumbnailProvider::make(folder.filePath(QStringLiteral("gone.png"))).iconNames.isEmpty());
    }

    void theViewShowsThePictureOrTheKindSymbol_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<bool>("fill");
        QTest::newRow("picture, filled") << QStringLiteral("file") << true << true;
        QTest::newRow("picture, fitted") << QStringLiteral("file") << true << false;
        QTest::newRow("file gone") << QStringLiteral("file") << false << false;
        QTest::newRow("document without a picture") << QStringLiteral("document") << true << false;
        QTest::newRow("clipboard entry") << QStringLiteral("clipboard") << false << false;
    }
    void theViewShowsThePictureOrTheKindSymbol()
    {
        QFETCH(QString, kind);
        QFETCH(bool, hasFile);
        QFETCH(bool, fill);
        QTemporaryDir folder;
        const bool document = kind == QLatin1String("document");
        if (document)
            kind = QStringLiteral("file");
        const QString path = folder.filePath(document ? QStringLiteral("notes.unknown-kind") : QStringLiteral("wide.png"));
        if (document)
            writeBytes(path, "words");
        else
            writePicture(path, QSize(400, 100));
        const QString source = hasFile ? ShelfThumbnailProvider::imageSource(QUrl::fromLocalFile(path)) : QString();

        QmlHarness harness;
        harness.engine().addImageProvider(ShelfThumbnailProvider::providerName, new ShelfThumbnailProvider);
        QQuickItem *root = harness.load(QStringLiteral("Item { ShelfThumbnail { objectName: \"thumb\"; width: 44; height: 44;"
                                                       " kind: \"%1\"; source: \"%2\"; fill: %3 } }")
                                            .arg(kind, source, fill ? QStringLiteral("true") : QStringLiteral("false")),
                                        QSize(60, 60));
        QVERIFY(root);
        QQuickItem *thumbnail = harness.find(QStringLiteral("thumb"));
        QQuickItem *symbol = harness.find(QStringLiteral("shelfThumbnailSymbol"));
        QVERIFY(thumbnail && symbol);
        if (!hasFile) {
            QVERIFY(symbol->isVisible());
            QCOMPARE(symbol->property("systemImage").toString(), kind == QLatin1String("clipboard") ? QStringLiteral("clipboard.fill")
                                                                                                  : QStringLiteral("doc.fill"));
            return;
        }
        if (document) {
            // Its type's icon where the icon theme has one; else the symbol stays, and nothing is logged.
            QQuickItem *picture = harness.find(QStringLiteral("shelfThumbnailPicture"));
            QTRY_COMPARE(picture->property("status").toInt(), 1); // Image.Ready
            const bool hasIcon = !ShelfThumbnailProvider::themeIcon(ShelfThumbnailProvider::make(path).iconNames).isNull();
            QCOMPARE(thumbnail->property("showsPicture").toBool(), hasIcon);
            QCOMPARE(symbol->isVisible(), !hasIcon);
            return;
        }
        QTRY_VERIFY(thumbnail->property("showsPicture").toBool());
        QVERIFY(!symbol->isVisible());
        // Filled, the red picture covers the whole square; fitted, the wide picture leaves bands.
        const QImage image = harness.grabAndSave(QStringLiteral("shelf-thumbnail-") + (fill ? QStringLiteral("fill") : QStringLiteral("fit")));
        const QColor corner = QmlHarness::pixel(image, thumbnail, QPointF(2, 2));
        QCOMPARE(corner == QColor(Qt::red), fill);
        QCOMPARE(QmlHarness::pixel(image, thumbnail, QPointF(22, 22)), QColor(Qt::red));
    }

private:
    QTemporaryDir m_cache;
};

QTEST_MAIN(ShelfThumbnailTest)
#include "ShelfThumbnailTest.moc"
