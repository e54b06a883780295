// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility/ApplicationIcon.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace
{
//! One _NET_WM_ICON picture of \a side × \a side filled with \a argb.
std::vector<uint32_t> picture(uint32_t side, uint32_t argb)
{
    // Width and height come first, then one value per pixel, so picture(16, c) holds 2 + 256 = 258
    // values.
    std::vector<uint32_t> values{side, side};
    values.insert(values.end(), size_t(side) * side, argb);
    return values;
}

// Nothing is put between the parts, so a reader can find the next picture only by skipping the
// width × height + 2 values of the current one.
std::vector<uint32_t> joined(std::initializer_list<std::vector<uint32_t>> parts)
{
    std::vector<uint32_t> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

//! Writes \a text as the desktop entry \a id in \a folder's "applications".
bool writeEntry(const QString &folder, const QString &id, const QByteArray &text)
{
    // mkpath also succeeds when the folder is already there, so several entries can go into one
    // folder. Its result isn't needed here: without the folder the open below fails and the
    // function returns false.
    QDir(folder).mkpath(QStringLiteral("applications"));
    QFile file(folder + QStringLiteral("/applications/") + id);
    // A short write counts as failure. The file is closed when the function returns, so the text
    // is on disk before any lookup.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

//! A 16 × 16 PNG filled with \a argb at \a path.
bool writePicture(const QString &path, QRgb argb)
{
    // ARGB32 keeps the alpha byte of argb, and PNG is lossless, so the colour read back later can
    // be compared exactly.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(argb);
    return image.save(path, "PNG");
}
} // namespace

// _NET_WM_ICON comes from another client: pictures are taken only as far as they are whole.
class ApplicationIconTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void netWmIcon_data()
    {
        QTest::addColumn<std::vector<uint32_t>>("values");
        // No colour means that no image may come back.
        QTest::addColumn<std::optional<uint32_t>>("colour");
        const uint32_t red = 0xffff0000;
        const uint32_t blue = 0xff0000ff;
        QTest::newRow("one picture") << picture(16, red) << std::optional(red);
        // Both 128 and 64 are large enough, and the smaller of them is wanted. Only that one is
        // blue, so the colour of the result tells which picture was chosen.
        QTest::newRow("smallest at least 64 wins") << joined({picture(16, red), picture(128, red), picture(64, blue)}) << std::optional(blue);
        // Neither picture reaches 64, so the 32-wide one is expected, again marked by being the
        // only blue one.
        QTest::newRow("else the widest") << joined({picture(16, red), picture(32, blue)}) << std::optional(blue);
        std::vector<uint32_t> cut = picture(16, red);
        cut.pop_back(); // w·h + 2 is one more than what is there
        QTest::newRow("pixels run past the end") << cut << std::optional<uint32_t>();
        // The second picture announces 64 × 64 = 4096 pixels but brings one. Going by its size
        // alone it would win, so blue shows that completeness is checked before it can replace the
        // 16-wide one.
        QTest::newRow("a cut picture after a whole one") << joined({picture(16, blue), {64, 64, red}}) << std::optional(blue);
        QTest::newRow("width 0") << std::vector<uint32_t>{0, 16} << std::optional<uint32_t>();
        // 0x10000 × 0x10000 is 2^32, which wraps to 0 in 32-bit arithmetic. A length check done in
        // that width would need only 2 values, and 3 are here.
        QTest::newRow("absurd size") << std::vector<uint32_t>{0x10000, 0x10000, red} << std::optional<uint32_t>();
        QTest::newRow("empty") << std::vector<uint32_t>{} << std::optional<uint32_t>();
        // The list ends before the height, so even reading the size has to be guarded by the
        // length.
        QTest::newRow("width alone") << std::vector<uint32_t>{16} << std::optional<uint32_t>();
    }

    void netWmIcon()
    {
        QFETCH(std::vector<uint32_t>, values);
        QFETCH(std::optional<uint32_t>, colour);
        const auto image = ApplicationIcon::fromNetWmIcon(values);
        // QCOMPARE leaves the function on a mismatch, so past this line both sides are present or
        // both absent, and reading *colour below is valid whenever there is an image.
        QCOMPARE(image.has_value(), colour.has_value());
        if (!image)
            return;
        QCOMPARE(image->size(), QSize(ApplicationIcon::size, ApplicationIcon::size));
        // The source pictures are one solid colour, so a single inner pixel is enough to identify
        // which was used, whatever scaling took place.
        QCOMPARE(image->pixel(32, 32), *colour);
    }

    // A workspace names its applications by desktop-file id; the icon is that entry's, looked up
    // in XDG order, never a path made from an id that is not one.
    void desktopId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<std::optional<QRgb>>("colour");
        QTest::newRow("in the data home") << QStringLiteral("editor.desktop") << std::optional<QRgb>(0xffff0000);
        // The same id exists in both folders, red in the data home and blue in the data dir, so
        // red proves the order of the lookup.
        QTest::newRow("the data home hides a data dir's") << QStringLiteral("both.desktop") << std::optional<QRgb>(0xffff0000);
        QTest::newRow("only in a data dir") << QStringLiteral("system.desktop") << std::optional<QRgb>(0xff0000ff);
        // The data dir holds a usable blue entry under this id. No image is expected because the
        // Hidden entry in the data home ends the search instead of passing it on.
        QTest::newRow("deleted in the data home") << QStringLiteral("hidden.desktop") << std::optional<QRgb>();
        QTest::newRow("no icon") << QStringLiteral("plain.desktop") << std::optional<QRgb>();
        QTest::newRow("icon file missing") << QStringLiteral("lost.desktop") << std::optional<QRgb>();
        QTest::newRow("not installed") << QStringLiteral("absent.desktop") << std::optional<QRgb>();
        QTest::newRow("not a desktop id") << QStringLiteral("../data/applications/system.desktop") << std::optional<QRgb>();
        QTest::newRow("empty") << QString() << std::optional<QRgb>();
    }

    void desktopId()
    {
        QFETCH(QString, id);
        QFETCH(std::optional<QRgb>, colour);
        // Each data row runs this function anew and so gets its own folder tree, removed when the
        // row ends.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString home = root.filePath(QStringLiteral("home"));
        const QString data = root.filePath(QStringLiteral("data"));
        const QString red = root.filePath(QStringLiteral("red.png"));
        const QString blue = root.filePath(QStringLiteral("blue.png"));
        QVERIFY(writePicture(red, 0xffff0000));
        QVERIFY(writePicture(blue, 0xff0000ff));
        // Builds a minimal entry. An empty icon leaves the Icon line out altogether, which the "no
        // icon" row needs, and extra must bring its own line end because Icon may follow it
        // directly.
        const auto entry = [](const QString &icon, const QByteArray &extra = {}) {
            QByteArray text = "[Desktop Entry]\nType=Application\nName=App\nExec=true\n" + extra;
            if (!icon.isEmpty())
                text += "Icon=" + icon.toUtf8() + "\n";
            return text;
        };
        QVERIFY(writeEntry(home, QStringLiteral("editor.desktop"), entry(red)));
        QVERIFY(writeEntry(home, QStringLiteral("both.desktop"), entry(red)));
        QVERIFY(writeEntry(data, QStringLiteral("both.desktop"), entry(blue)));
        QVERIFY(writeEntry(data, QStringLiteral("system.desktop"), entry(blue)));
        QVERIFY(writeEntry(home, QStringLiteral("hidden.desktop"), entry(QString(), "Hidden=true\n")));
        QVERIFY(writeEntry(data, QStringLiteral("hidden.desktop"), entry(blue)));
        QVERIFY(writeEntry(home, QStringLiteral("plain.desktop"), entry(QString())));
        // gone.png is never written, so the entry itself is valid and only its picture is absent.
        QVERIFY(writeEntry(home, QStringLiteral("lost.desktop"), entry(root.filePath(QStringLiteral("gone.png")))));
        // Both variables have to be set before the lookup. They belong to the process and outlast
        // the row, but each row sets them again to its own folders.
        qputenv("XDG_DATA_HOME", home.toUtf8());
        qputenv("XDG_DATA_DIRS", data.toUtf8());

        const auto image = ApplicationIcon::fromDesktopId(id);
        QCOMPARE(image.has_value(), colour.has_value());
        if (!image)
            return;
        QCOMPARE(image->size(), QSize(ApplicationIcon::size, ApplicationIcon::size));
        QCOMPARE(image->pixel(32, 32), *colour);
    }
};

// Unlike the guiless tests, this one gets a GUI application object when Qt GUI is linked.
QTEST_MAIN(ApplicationIconTest)
#include "ApplicationIconTest.moc"
