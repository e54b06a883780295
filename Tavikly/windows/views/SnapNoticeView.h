// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppBanner.h"
#include "TToken.h"

#include <QPointer>
#include <QWidget>

class AppearanceController;
class QLabel;

/*!
 * \brief The snap notice's content: one message in its style's colour on a rounded surface.
 *
 * The message is shown as plain text, since it may carry another application's window title.
 * It follows light and dark as the appearance it is given decides; without one it draws light.
 */
class SnapNoticeView : public QWidget
{
    Q_OBJECT

public:
    explicit SnapNoticeView(AppearanceController *appearance = nullptr, QWidget *parent = nullptr);

    //! Shows \a message in \a style's colour.
    void setContent(const QString &message, AppBanner::Style style);
    [[nodiscard]] QString message() const;
    [[nodiscard]] AppBanner::Style style() const { return m_style; }
    //! The height the content needs at \a width, at most \a maximumHeight.
    [[nodiscard]] int fittedHeight(int width, int maximumHeight) const;
    //! The rounded outline of a view of \a size, for cutting its window to shape.
    [[nodiscard]] static QRegion outline(QSize size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] ColorScheme scheme() const;
    [[nodiscard]] QColor textColour(AppBanner::Style style) const;

    QPointer<AppearanceController> m_appearance;
    QLabel *m_label = nullptr;
    AppBanner::Style m_style = AppBanner::Style::information;
};
