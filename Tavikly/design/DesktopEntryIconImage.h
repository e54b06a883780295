// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief Paints the icon of the installed application named by its desktop-file id, stretched
 * to the item's square, smoothly.
 *
 * The icon is looked up when the id is set (the entry's Icon, from the icon theme or its path);
 * hasIcon says whether there is one, so a view draws a symbol in its place when there is not.
 */
class DesktopEntryIconImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString desktopId READ desktopId WRITE setDesktopId NOTIFY desktopIdChanged)
    Q_PROPERTY(bool hasIcon READ hasIcon NOTIFY desktopIdChanged)

public:
    explicit DesktopEntryIconImage(QQuickItem *parent = nullptr);

    [[nodiscard]] QString desktopId() const { return m_desktopId; }
    void setDesktopId(const QString &desktopId);
    [[nodiscard]] bool hasIcon() const { return !m_image.isNull(); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void desktopIdChanged();

private:
    QString m_desktopId;
    QImage m_image;
};
