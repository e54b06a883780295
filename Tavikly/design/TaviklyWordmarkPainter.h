// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TToken.h"
#include "WordmarkOutline.h"

#include <QColor>
#include <QGradientStops>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief Paints the product name: "Tavik" semibold and "ly" medium italic on one baseline, each
 * filled with its own gradient, with a glow behind them at the hero size.
 *
 * The item is larger than the text by glowMargin on every side at hero size, so the glow is never
 * cut off; "TaviklyWordmark" places it so that the text box lines up with its own bounds. The
 * outlines are the bundled ones (WordmarkOutline), so no font is loaded to draw them.
 */
class TaviklyWordmarkPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // "hero" or "title"
    Q_PROPERTY(QString size READ sizeName WRITE setSizeName NOTIFY layoutChanged)
    Q_PROPERTY(bool dark READ isDark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(qreal textWidth READ textWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal textHeight READ textHeight NOTIFY layoutChanged)
    Q_PROPERTY(qreal glowMargin READ glowMargin NOTIFY layoutChanged)

public:
    enum class Size { hero, title };

    struct Glow {
        QColor color;
        qreal radius = 0;
        QPointF offset;
        bool operator==(const Glow &) const = default;
    };

    explicit TaviklyWordmarkPainter(QQuickItem *parent = nullptr);

    [[nodiscard]] QString sizeName() const { return m_size == Size::hero ? QStringLiteral("hero") : QStringLiteral("title"); }
    void setSizeName(const QString &name);
    [[nodiscard]] bool isDark() const { return m_dark; }
    void setDark(bool dark);
    [[nodiscard]] qreal textWidth() const;
    [[nodiscard]] qreal textHeight() const;
    [[nodiscard]] qreal glowMargin() const;
    static constexpr qreal heroGlowMargin = 48;

    //! The point size of both parts: 42 at hero, 28 at title.
    [[nodiscard]] static qreal pointSize(Size size);
    //! The fill of "Tavik", top to bottom: four stops in dark, three in light.
    [[nodiscard]] static QGradientStops firstGradient(ColorScheme scheme);
    //! The fill of "ly".
    [[nodiscard]] static QGradientStops secondGradient(ColorScheme scheme);
    //! The glow: the accent highlight at hero size, nothing at title size.
    [[nodiscard]] static Glow glow(Size size, ColorScheme scheme);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void layoutChanged();
    void darkChanged();

private:
    //! The bundled outlines at this size.
    [[nodiscard]] const WordmarkOutline::Parts &outline() const;
    [[nodiscard]] ColorScheme scheme() const { return m_dark ? ColorScheme::dark : ColorScheme::light; }

    Size m_size = Size::hero;
    bool m_dark = false;
};
