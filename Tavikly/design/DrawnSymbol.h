// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief A symbol the icon font has only filled, drawn here in outline: its shape on the font's
 * 24-unit grid, scaled to the item's square, with a line inside its edge.
 *
 * SymbolImage shows one for every symbol isDrawn() names, so the outlined and the filled form
 * of a symbol ("pin" and "pin.fill") stay apart. Main thread only.
 */
class DrawnSymbol : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol NOTIFY symbolChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    //! The width of the line, in units of the 24-unit grid.
    static constexpr qreal lineWidth = 1.6;

    explicit DrawnSymbol(QQuickItem *parent = nullptr);

    //! Whether \a symbol is drawn here rather than taken from the icon font.
    [[nodiscard]] static bool isDrawn(const QString &symbol);
    //! The outline of \a symbol on the 24-unit grid; empty when it is not drawn here.
    [[nodiscard]] static QPainterPath shape(const QString &symbol);

    [[nodiscard]] QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void symbolChanged();
    void colorChanged();

private:
    QString m_symbol;
    QColor m_color = Qt::black;
};
