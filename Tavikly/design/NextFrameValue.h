// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief An invisible item whose value follows its source when its window next draws.
 *
 * A view bound to `value` lays itself out once per frame, with the latest source, rather than on
 * every change: the window-action queue changes the banner just before it moves a window, and
 * the banner's text layout would otherwise run ahead of the move. What a frame shows is the same.
 * Outside a window (and when it is first set up) the value follows at once.
 */
class NextFrameValue : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QVariant value READ value NOTIFY valueChanged)

public:
    explicit NextFrameValue(QQuickItem *parent = nullptr);

    [[nodiscard]] QVariant source() const { return m_source; }
    void setSource(const QVariant &source);
    [[nodiscard]] QVariant value() const { return m_value; }

Q_SIGNALS:
    void sourceChanged();
    void valueChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void updatePolish() override;

private:
    void take();

    QVariant m_source;
    QVariant m_value;
};
