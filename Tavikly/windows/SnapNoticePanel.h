// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppBanner.h"

#include <QWidget>

class QLabel;

/*!
 * \brief The snap notice's window: a small floating strip with one message.
 *
 * It never takes the focus or the pointer (clicks go to the windows below), stays above other
 * windows and is left alone by the window manager. The message is shown as plain text, since it
 * may carry another application's window title.
 */
class SnapNoticePanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 460;
    static constexpr int maximumHeight = 240;

    explicit SnapNoticePanel(QWidget *parent = nullptr);

    //! Shows \a message in \a style's colour.
    void setContent(const QString &message, AppBanner::Style style);
    [[nodiscard]] QString message() const;
    [[nodiscard]] AppBanner::Style style() const { return m_style; }
    //! The height the content needs at the panel's width, at most maximumHeight.
    [[nodiscard]] int fittedHeight() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_label = nullptr;
    AppBanner::Style m_style = AppBanner::Style::information;
};
