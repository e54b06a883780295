// SPDX-License-Identifier: GPL-3.0-or-later
#include "SnapNoticeView.h"

#include "AppearanceController.h"
#include "TToken.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
// Draws a rounded surface with a border and lays a word-wrapped label over it. The label's colour
// is stored in its palette when the content is set, while surface and border colours are looked up
// at each paint, so a change between light and dark has to set the content again. The paddings
// serve both the layout and the height calculation and must stay the same in the two; painting and
// the window mask share one rounded path.
constexpr int horizontalPadding = 16;
constexpr int verticalPadding = 12;
constexpr double cornerRadius = 14;

QPainterPath roundedPath(const QRectF &rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, cornerRadius, cornerRadius);
    return path;
}
} // namespace

SnapNoticeView::SnapNoticeView(AppearanceController *appearance, QWidget *parent)
    : QWidget(parent)
    , m_appearance(appearance)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);

    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    m_label->setFont(font);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    layout->addWidget(m_label);
    // Gives the label its palette colour before any message arrives.
    setContent(QString(), AppBanner::Style::information);
    // The notice follows light and dark as the rest of the application does.
    if (appearance)
        connect(appearance, &AppearanceController::darkChanged, this, [this] { setContent(message(), m_style); });
}

ColorScheme SnapNoticeView::scheme() const
{
    // The pointer is null if there is no appearance or it has been destroyed, so this can be
    // called at any time.
    return AppearanceController::schemeOf(m_appearance);
}

QColor SnapNoticeView::textColour(AppBanner::Style style) const
{
    switch (style) {
    case AppBanner::Style::success:
        return TToken::positive().color(scheme());
    case AppBanner::Style::error:
        return TToken::critical().color(scheme());
    case AppBanner::Style::information:
        // Leaves the switch for the primary text colour below.
        break;
    }
    return TToken::textPrimary().color(scheme());
}

void SnapNoticeView::setContent(const QString &message, AppBanner::Style style)
{
    m_style = style;
    m_label->setText(message);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, textColour(style));
    m_label->setPalette(palette);
    update();
}

QString SnapNoticeView::message() const
{
    return m_label->text();
}

int SnapNoticeView::fittedHeight(int width, int maximumHeight) const
{
    // The label gets the width without the side paddings: 460 - 32 = 428. A text 16 high gives 16
    // + 24 = 40; one 300 high gives 324, cut to a maximum of 240. A negative answer from the label
    // counts as 0.
    const int textHeight = m_label->heightForWidth(width - 2 * horizontalPadding);
    return std::min(maximumHeight, std::max(0, textHeight) + 2 * verticalPadding);
}

QRegion SnapNoticeView::outline(QSize size)
{
    // The polygon is rounded to whole pixels, so the cut edge is hard, not antialiased.
    return QRegion(roundedPath(QRectF(QPointF(0, 0), QSizeF(size))).toFillPolygon().toPolygon());
}

void SnapNoticeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, the 1 pixel border lies wholly inside the widget; on the edge itself
    // its outer half would be clipped.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(roundedPath(area), TToken::surface().color(scheme()));
    painter.setPen(QPen(TToken::border().color(scheme()), 1));
    painter.drawPath(roundedPath(area));
}

#include "moc_SnapNoticeView.cpp"
