// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class DecodedImageCache;

/*!
 * \brief Paints a cover in the item's square: its embedded `artwork` filling the square, else the
 * icon of the `application` that plays it fitted inside, else nothing (kind "placeholder": the
 * view draws its note symbol).
 *
 * The artwork comes from another process: it is decoded within an allocation limit and at about
 * the size shown, on a worker, through the one cache of covers (covers()): items showing the same
 * cover at the same size share one decode, and until it arrives an item keeps what it showed. The
 * application is a desktop-file id or a name one is made from, looked up only as that entry in the
 * XDG application folders; an id that could lead elsewhere is refused. The same cover and
 * application again decode and look up nothing again. Corners are rounded at `radius`. It knows
 * nothing of what plays: the caller hands in those two terms. Main thread only.
 */
class ArtworkImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    //! The encoded cover (bytes), or undefined.
    Q_PROPERTY(QVariant artwork READ artwork WRITE setArtwork NOTIFY artworkChanged)
    //! The application's desktop-file id or the name one is made from; empty: none.
    Q_PROPERTY(QString application READ application WRITE setApplication NOTIFY applicationChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    //! What is painted: "artwork", "icon" or "placeholder".
    Q_PROPERTY(QString kind READ kind NOTIFY kindChanged)

public:
    //! The most a decoded cover may take, in megabytes.
    static constexpr int allocationLimitMegabytes = 64;
    //! The most pixels a cover's header may claim; a larger one is not decoded.
    static constexpr qint64 maxArtworkPixels = qint64(4096) * 4096;
    //! The most the decoded covers kept for every item may take, in bytes.
    static constexpr qint64 coverCacheBytes = qint64(16) * 1024 * 1024;

    enum class Kind { artwork, icon, placeholder };
    struct Choice {
        Kind kind = Kind::placeholder;
        QImage image;
    };

    /*!
     * \brief The desktop-file id \a application is looked up by, with ".desktop" added when
     * missing; none when that is not a plain entry name (DesktopId::isValid) or holds "..".
     */
    [[nodiscard]] static std::optional<QString> desktopIdOf(const QString &application);
    //! What to paint for \a artwork, else \a application's icon, in a square of \a side pixels.
    [[nodiscard]] static Choice choose(const std::optional<QByteArray> &artwork, const QString &application, int side);
    //! choose() once the cover is decoded: \a cover unless null, else \a application's icon.
    [[nodiscard]] static Choice chooseDecoded(const QImage &cover, const QString &application, int side);
    //! \a artwork decoded to cover a square of \a side pixels, within the limits above; null when refused.
    [[nodiscard]] static QImage decodeCover(const QByteArray &artwork, int side);
    //! The application's one cache of decoded covers, made at first use; main thread only.
    [[nodiscard]] static DecodedImageCache &covers();
    [[nodiscard]] static QString kindName(Kind kind);

    explicit ArtworkImage(QQuickItem *parent = nullptr);

    [[nodiscard]] QVariant artwork() const { return m_artworkValue; }
    void setArtwork(const QVariant &artwork);
    [[nodiscard]] QString application() const { return m_application; }
    void setApplication(const QString &application);
    [[nodiscard]] qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    [[nodiscard]] QString kind() const { return kindName(m_choice.kind); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void artworkChanged();
    void applicationChanged();
    void radiusChanged();
    void kindChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    //! Chooses again when the cover or the application, or the item's size, changed.
    void refresh();
    //! Shows \a choice.
    void apply(Choice choice);
    //! A cover this item waits for has been decoded.
    void coverDecoded(const QString &source, const QSize &size, const QImage &image);

    QVariant m_artworkValue;
    QString m_application;
    qreal m_radius = 0;
    //! What the current choice was made from.
    std::optional<QByteArray> m_artwork;
    std::optional<QString> m_desktopId;
    int m_side = 0;
    bool m_chosen = false;
    Choice m_choice;
    //! The cover (its source and size) the item waits for; empty when it waits for none.
    QString m_awaitedSource;
    QSize m_awaitedSize;
};
