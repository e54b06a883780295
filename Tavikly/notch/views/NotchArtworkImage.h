// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MediaSessionSnapshot.h"

#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

/*!
 * \brief Paints a track's cover in the item's square: its embedded artwork filling the square,
 * else the icon of the application that plays it fitted inside, else nothing (kind "placeholder":
 * the view draws its note symbol).
 *
 * The artwork comes from another process: it is decoded within an allocation limit and at about
 * the size shown. The application is named by the snapshot's desktop-file id (its source's id
 * when it has none) and looked up only as that entry in the XDG application folders; an id that
 * could lead elsewhere is refused. A new snapshot with the same cover and application decodes and
 * looks up nothing again. Corners are rounded at `radius`. Main thread only.
 */
class NotchArtworkImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    //! The track (MediaSessionSnapshot), or undefined.
    Q_PROPERTY(QVariant snapshot READ snapshot WRITE setSnapshot NOTIFY snapshotChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    //! What is painted: "artwork", "icon" or "placeholder".
    Q_PROPERTY(QString kind READ kind NOTIFY kindChanged)

public:
    //! The most a decoded cover may take, in megabytes.
    static constexpr int allocationLimitMegabytes = 64;

    enum class Kind { artwork, icon, placeholder };
    struct Choice {
        Kind kind = Kind::placeholder;
        QImage image;
    };

    /*!
     * \brief The desktop-file id the application of \a snapshot is looked up by: its application
     * id, else its source id, with ".desktop" added when missing; none when that is not a plain
     * entry name (DesktopId::isValid) or holds "..".
     */
    [[nodiscard]] static std::optional<QString> desktopIdOf(const MediaSessionSnapshot &snapshot);
    //! What to paint for \a snapshot in a square of \a side pixels.
    [[nodiscard]] static Choice choose(const std::optional<MediaSessionSnapshot> &snapshot, int side);
    [[nodiscard]] static QString kindName(Kind kind);

    explicit NotchArtworkImage(QQuickItem *parent = nullptr);

    [[nodiscard]] QVariant snapshot() const { return m_snapshot; }
    void setSnapshot(const QVariant &snapshot);
    [[nodiscard]] qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    [[nodiscard]] QString kind() const { return kindName(m_choice.kind); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void snapshotChanged();
    void radiusChanged();
    void kindChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    //! Chooses again when the snapshot's cover or application, or the item's size, changed.
    void refresh();

    QVariant m_snapshot;
    qreal m_radius = 0;
    //! What the current choice was made from.
    std::optional<QByteArray> m_artwork;
    std::optional<QString> m_desktopId;
    int m_side = 0;
    bool m_chosen = false;
    Choice m_choice;
};
