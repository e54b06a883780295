// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchPlacement.h"

#include "AppSettings.h"
#include "NotchGeometry.h"

#include <QRectF>

namespace
{
// The play/pause glyph of the hover preview and the pop-up, from the content's top-right corner.
constexpr qreal glyphSize = 22;
constexpr qreal glyphRightInset = 12;
constexpr qreal glyphTopInPopUp = 12;
constexpr qreal glyphTopInPreview = 13;
//! A click this near the glyph still hits it.
constexpr qreal glyphHitMargin = 4;
} // namespace

NotchPlacement::NotchPlacement(std::unique_ptr<ScreenGeometryProviding> geometry,
                               std::optional<RestingStyleProvider> restingStyleOverride, QObject *parent)
    : QObject(parent)
    , m_geometry(std::move(geometry))
    , m_restingStyleOverride(std::move(restingStyleOverride))
{
}

NotchPlacement::~NotchPlacement() = default;

QList<std::pair<QString, QString>> NotchPlacement::availableDisplays(ScreenGeometryProviding &geometry)
{
    return ScreenGeometryProviding::pickerEntries(geometry.displays());
}

std::optional<VeskPlacement> NotchPlacement::refresh(const AppSettings *settings)
{
    // Without settings there is no preference, and the display is picked by the remaining rules of
    // preferredDisplay.
    const std::optional<QString> preferred = settings ? settings->notchDisplayID() : std::nullopt;
    const std::optional<VeskDisplayGeometry> display = ScreenGeometryProviding::preferredDisplay(m_geometry->displays(), preferred);
    if (!display)
        return std::nullopt;
    NotchlessRestingStyle style = NotchlessRestingStyle::fakeNotch;
    // The override is called on each refresh, so its answer may vary between calls; the settings
    // are consulted only when there is none.
    if (m_restingStyleOverride)
        style = (*m_restingStyleOverride)();
    else if (settings)
        style = settings->notchlessRestingStyle();
    const VeskPlacement placement = ScreenGeometryProviding::placement(*display, style == NotchlessRestingStyle::hideUntilHover);
    std::optional<Rect> hiddenRest;
    // Height 0 marks a resting surface hidden on a display without a notch. Laying the display out
    // again with false gives the frame it would have, at least 28 high.
    if (placement.restingFrame.height() == 0)
        hiddenRest = ScreenGeometryProviding::placement(*display, false).restingFrame;
    // Both values are compared because a new menu bar height on a hidden notch alters only
    // hiddenRest, while the placement stays equal. Both are stored before the signal, so slots
    // read a matching pair.
    if (m_current != placement || m_hiddenRestFrame != hiddenRest) {
        m_current = placement;
        m_hiddenRestFrame = hiddenRest;
        Q_EMIT changed();
    }
    return placement;
}

QSizeF NotchPlacement::mediaTransientSize() const
{
    return m_current ? sizeOf(m_current->mediaTransientFrame) : fallbackMediaSize;
}

QSizeF NotchPlacement::hoverSize(bool withMedia) const
{
    if (!m_current)
        return withMedia ? fallbackMediaSize : fallbackHoverSize;
    return sizeOf(withMedia ? m_current->mediaHoverFrame : m_current->hoverPreviewFrame);
}

bool NotchPlacement::isOnPlaybackGlyph(std::optional<QSizeF> contentSize, QPointF point, bool popUp, bool withMedia) const
{
    const QSizeF content = popUp ? mediaTransientSize() : hoverSize(withMedia);
    const qreal glyphTop = popUp ? glyphTopInPopUp : glyphTopInPreview;
    const std::optional<QPointF> local = notchLocalPoint(contentSize, point, content);
    // Measured from the right edge, so it follows the content's width. For a 320 by 72 pop-up the
    // glyph starts at x 320 - 12 - 22 = 286, y 12; with the margin, clicks count from x 282 to 312
    // and y 8 to 38.
    const QRectF glyph = QRectF(content.width() - glyphRightInset - glyphSize, glyphTop, glyphSize, glyphSize)
                             .adjusted(-glyphHitMargin, -glyphHitMargin, glyphHitMargin, glyphHitMargin);
    // Without a local point, nothing is hit.
    return local && glyph.contains(*local);
}

#include "moc_NotchPlacement.cpp"
