// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

class QWindow;

/*!
 * \brief An invisible item that gives its window a minimum size.
 *
 * Whenever it enters a window, its minSize changes or the appearance switches, it sets the
 * window's minimum size to minSize and, when the window is smaller in either dimension, grows
 * that dimension to the minimum; a window large enough is left as it is. Lowering minSize only
 * lowers the minimum. Outside a window it does nothing. It never restores an earlier minimum.
 * The appearance is the one installed on the engine that makes it (DesignContext).
 */
class WindowSizeLimiter : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QSizeF minSize READ minSize WRITE setMinSize NOTIFY minSizeChanged)

public:
    explicit WindowSizeLimiter(QQuickItem *parent = nullptr);

    [[nodiscard]] QSizeF minSize() const { return m_minSize; }
    void setMinSize(const QSizeF &size);

    //! Applies \a minSize to \a window as above.
    static void limit(QWindow &window, const QSizeF &minSize);
    //! Applies minSize to the window the item is in now, as when it enters it.
    Q_INVOKABLE void apply();

Q_SIGNALS:
    void minSizeChanged();

protected:
    //! Follows the appearance installed on the item's engine, if any.
    void classBegin() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    QSizeF m_minSize{1020, 680};
};
