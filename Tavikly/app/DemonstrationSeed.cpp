// SPDX-License-Identifier: GPL-3.0-or-later
#include "DemonstrationSeed.h"

#include "ClipboardPayload.h"
#include "ClipboardHistory.h"
#include "ShelfManaging.h"
#include "WorkspaceSeeding.h"

#include "files/PrivateFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>

namespace
{
// Reserved names (RFC 2606): the demonstration never points at someone else's site.
constexpr QLatin1String featuresAddress{"https://tavikly.example/features"};
constexpr QLatin1String sampleImageResource{":/qt/qml/Tavikly/resources/clipboard-sample.png"};
constexpr QLatin1String folderName{"TaviklyMarketing"};

struct DemonstrationFile {
    const char *name;
    const char *contents;
};
constexpr DemonstrationFile demonstrationFiles[] = {
    {"Launch-brief.md", "# Q3 Launch\nNotch, windows, shelf."},
    {"Roadmap.txt", "Restore this desk in one click."},
    {"Campaign-assets.txt", "Hero still, notch capture, window snap."},
};

void insertIgnoringFailure(ClipboardHistory &clipboard, const ClipboardPayload &payload)
{
    try {
        clipboard.insert(payload, std::nullopt);
    } catch (const std::exception &) {
        // An item that cannot be stored (no encryption key, for one) is left out.
    }
}
} // namespace

void DemonstrationSeed::seed(ClipboardHistory &clipboard, WorkspaceSeeding &workspaces, ShelfManaging &shelf, const QString &folder)
{
    try {
        clipboard.clearHistory();
    } catch (const std::exception &) {
    }

    insertIgnoringFailure(clipboard, {ClipboardKind::text, QStringLiteral("Product roadmap notes \u2014 Q3 launch"), std::nullopt, {}});

    const QUrl link(featuresAddress, QUrl::StrictMode);
    if (link.isValid())
        insertIgnoringFailure(clipboard, {ClipboardKind::url, link.toString(), std::nullopt, {link}});

    QByteArray image;
    if (QFile resource(sampleImageResource); resource.open(QIODevice::ReadOnly))
        image = resource.readAll();
    if (image.isEmpty())
        image = makeImage();
    if (!image.isEmpty())
        insertIgnoringFailure(clipboard, {ClipboardKind::image, std::nullopt, image, {}});

    // A private folder of the user's: a shared temporary folder would let another user plant
    // the files (or links in their place) that the shelf and the workspace then open.
    PrivateFiles::ensureDirectory(folder);
    QList<QUrl> files;
    for (const DemonstrationFile &file : demonstrationFiles) {
        const QString path = QDir(folder).filePath(QLatin1String(file.name));
        PrivateFiles::writeAtomically(path, QByteArray(file.contents));
        files.append(QUrl::fromLocalFile(path));
    }
    shelf.add(files);

    workspaces.seedDemonstrationWorkspace(files.first());
}

QByteArray DemonstrationSeed::makeImage()
{
    // Text needs the font machinery of a GUI application.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    constexpr QSize size(640, 400);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(QColor::fromRgbF(10 / 255.0, 132 / 255.0, 1.0, 1.0));
    {
        QPainter painter(&image);
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(48);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(Qt::white);
        const QString text = QStringLiteral("Tavikly");
        const QFontMetricsF metrics(font);
        const QSizeF textSize(metrics.horizontalAdvance(text), metrics.height());
        // Centred: the same from the top as from the bottom.
        const QPointF origin((size.width() - textSize.width()) * 0.5, (size.height() - textSize.height()) * 0.5);
        painter.drawText(QRectF(origin, textSize), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return png;
}

QString DemonstrationSeed::defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("com.zelmor.Tavik/") + folderName);
}
