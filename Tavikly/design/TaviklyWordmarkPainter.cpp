// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaviklyWordmarkPainter.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <cmath>
#include <vector>

namespace {

// Paints a wordmark of two outlined parts side by side, each filled with its own gradient, over a
// blurred glow in the hero size. The size decides the point size, the margin and whether there is
// a glow, and through the outlines also the text measurements. The colour scheme decides only
// gradients and glow colour. The setters store a value, emit a signal and request a repaint;
// paint() then works everything out again from the current state.
QColor rgb(int red, int green, int blue, qreal alpha = 1.0)
{
    QColor colour(red, green, blue);
    colour.setAlphaF(float(alpha));
    return colour;
}

// Replaces the alpha rather than multiplying it, on a copy of the colour.
QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

QGradientStops evenStops(const QList<QColor> &colours)
{
    QGradientStops stops;
    // Four colours land at 0, 1/3, 2/3 and 1. A single colour sits at 0, which avoids dividing by
    // zero, and an empty list gives no stops.
    for (qsizetype i = 0; i < colours.size(); ++i)
        stops.append({colours.size() > 1 ? qreal(i) / qreal(colours.size() - 1) : 0.0, colours.at(i)});
    return stops;
}

// One horizontal or vertical pass of a box blur over premultiplied ARGB.
void boxBlurPass(QImage &image, int radius, bool horizontal)
{
    const int width = image.width();
    const int height = image.height();
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    // Addressed from the first pixel: scanLine() checks for sharing on every call.
    QRgb *const pixels = reinterpret_cast<QRgb *>(image.bits());
    // In pixels, not bytes, because it is used to index QRgb values.
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    // Results are written over the image in place, so the sums must read the original values from
    // this copy.
    std::vector<QRgb> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> QRgb & {
            return horizontal ? pixels[l * stride + i] : pixels[i * stride + l];
        };
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = at(i);
        int sums[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            // Pixels beyond the ends count as transparent, so the blur fades out towards the
            // image's edges.
            if (i < 0 || i >= length)
                return;
            const QRgb p = line[size_t(i)];
            sums[0] += sign * qAlpha(p);
            sums[1] += sign * qRed(p);
            sums[2] += sign * qGreen(p);
            sums[3] += sign * qBlue(p);
        };
        // Fills the window centred on pixel 0 before the sliding starts.
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        // A radius of 9 gives a window of 19 pixels. All four channels are divided by the same
        // number and rounded down, so no colour exceeds its alpha and the pixels stay validly
        // premultiplied.
        const int window = 2 * radius + 1;
        for (int i = 0; i < length; ++i) {
            at(i) = qRgba(sums[1] / window, sums[2] / window, sums[3] / window, sums[0] / window);
            // One pixel leaves and one enters per step, so the cost per pixel does not grow with
            // the radius.
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}

} // namespace

TaviklyWordmarkPainter::TaviklyWordmarkPainter(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void TaviklyWordmarkPainter::setSizeName(const QString &name)
{
    // Every name other than "title" selects the hero size.
    const Size size = name == QLatin1String("title") ? Size::title : Size::hero;
    if (size == m_size)
        return;
    m_size = size;
    // A new size changes the measurements as well as the picture, unlike setDark(), which only
    // changes colours.
    Q_EMIT layoutChanged();
    update();
}

void TaviklyWordmarkPainter::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT darkChanged();
    update();
}

qreal TaviklyWordmarkPainter::pointSize(Size size)
{
    return size == Size::hero ? 42 : 28;
}

QGradientStops TaviklyWordmarkPainter::firstGradient(ColorScheme scheme)
{
    if (scheme == ColorScheme::dark)
        return evenStops({rgb(255, 255, 255), rgb(234, 242, 255), rgb(143, 184, 255), rgb(61, 139, 255)});
    // The last stop comes from the accent token, so it follows a change of the palette.
    return evenStops({rgb(7, 10, 16), rgb(24, 56, 112), TColor::accentHighlight().color(scheme)});
}

QGradientStops TaviklyWordmarkPainter::secondGradient(ColorScheme scheme)
{
    if (scheme == ColorScheme::dark)
        return evenStops({rgb(255, 255, 255, 0.92), rgb(186, 214, 255, 0.88), rgb(90, 150, 255, 0.78)});
    return evenStops({rgb(54, 96, 140), rgb(64, 156, 255), withAlpha(TColor::accentHighlight().color(scheme), 0.92)});
}

TaviklyWordmarkPainter::Glow TaviklyWordmarkPainter::glow(Size size, ColorScheme scheme)
{
    // The zero radius and transparent colour make paint() skip the glow entirely.
    if (size == Size::title)
        return {QColor(0, 0, 0, 0), 0, {0, 0}};
    const qreal opacity = scheme == ColorScheme::dark ? 0.28 : 0.12;
    // A glow of radius 18, shifted 8 down; the dark scheme gets the stronger opacity.
    return {withAlpha(TColor::accentHighlight().color(scheme), opacity), 18, {0, 8}};
}

qreal TaviklyWordmarkPainter::glowMargin() const
{
    // Only the hero glows; a title's item is its text.
    return m_size == Size::hero ? heroGlowMargin : 0;
}

const WordmarkOutline::Parts &TaviklyWordmarkPainter::outline() const
{
    return WordmarkOutline::parts(int(pointSize(m_size)));
}

qreal TaviklyWordmarkPainter::textWidth() const
{
    const WordmarkOutline::Parts &parts = outline();
    // The parts follow each other without a gap, as paint() places them.
    return parts[0].advance + parts[1].advance;
}

qreal TaviklyWordmarkPainter::textHeight() const
{
    const WordmarkOutline::Parts &parts = outline();
    // Both parts share a baseline, so the highest ascent and the deepest descent count, even from
    // different parts. Ascents of 40 and 38 with descents of 10 and 12 give 52.
    return std::max(parts[0].ascent, parts[1].ascent) + std::max(parts[0].descent, parts[1].descent);
}

void TaviklyWordmarkPainter::paint(QPainter *painter)
{
    const QGradientStops gradients[2] = {firstGradient(scheme()), secondGradient(scheme())};
    const WordmarkOutline::Parts &outline = this->outline();
    const qreal ascent = std::max(outline[0].ascent, outline[1].ascent);
    // Uses the larger ascent, so the taller part begins exactly at the margin.
    const qreal baseline = glowMargin() + ascent;

    // Each part is filled with its gradient over its own box, from (0.46, 0) to (0.54, 1).
    QPainterPath whole;
    QPainterPath parts[2];
    qreal x = glowMargin();
    QRectF boxes[2];
    for (int i = 0; i < 2; ++i) {
        parts[i] = outline[i].path.translated(x, baseline);
        boxes[i] = QRectF(x, baseline - outline[i].ascent, outline[i].advance, outline[i].ascent + outline[i].descent);
        whole.addPath(parts[i]);
        x += outline[i].advance;
    }

    painter->setRenderHint(QPainter::Antialiasing);
    const Glow shine = glow(m_size, scheme());
    if (shine.radius > 0 && shine.color.alpha() > 0) {
        const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
        // The image covers the item in device pixels, so a glow reaching beyond the item is cut
        // off.
        QImage glowImage((QSizeF(width(), height()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        glowImage.setDevicePixelRatio(ratio);
        glowImage.fill(Qt::transparent);
        {
            // The block ends this painter before the blur writes to the image's pixels directly.
            QPainter glowPainter(&glowImage);
            glowPainter.setRenderHint(QPainter::Antialiasing);
            glowPainter.translate(shine.offset);
            // Only the glow is shifted; the text drawn later keeps its place.
            glowPainter.fillPath(whole, shine.color);
        }
        // Three box passes approximate a Gaussian whose spread is half the radius.
        const int boxRadius = std::max(1, int(std::lround(shine.radius * ratio / 2)));
        // At ratio 1 the box radius is 9, at ratio 2 it is 18. Three passes in each direction
        // spread the glow by up to three box radii, 27 pixels at ratio 1.
        for (int pass = 0; pass < 3; ++pass) {
            boxBlurPass(glowImage, boxRadius, true);
            boxBlurPass(glowImage, boxRadius, false);
        }
        // Drawn before the parts, so the text lies on top of its glow.
        painter->drawImage(QPointF(0, 0), glowImage);
    }

    for (int i = 0; i < 2; ++i) {
        const QRectF &box = boxes[i];
        // For a box 200 wide and 50 high at the origin, the gradient runs from (92, 0) to (108,
        // 50): nearly straight down, with a slight slant.
        QLinearGradient gradient(box.left() + 0.46 * box.width(), box.top(), box.left() + 0.54 * box.width(), box.bottom());
        gradient.setStops(gradients[i]);
        painter->fillPath(parts[i], gradient);
    }
}

#include "moc_TaviklyWordmarkPainter.cpp"
