// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeskChromeMetrics.h"

#include "Vesk.h"

#include <algorithm>

namespace
{
// The notch form's collapsed chrome: a small flare into the top panel and a softer bottom.
constexpr double collapsedTopRadius = 6;
constexpr double collapsedBottomRadius = 14;
// Floating: the least corner radius, the gap between the sides and the space under the top panel.
constexpr double floatingMinimumRadius = 8;
constexpr double floatingGap = 8;
constexpr double floatingSpacing = 8;
} // namespace

VeskChromeMetrics::Radii VeskChromeMetrics::chromeRadii(VeskChromeForm form, VeskState state, const VeskStyle &style, double notchHeight)
{
    const bool expanded = state == VeskState::expanded;
    if (form == VeskChromeForm::notch)
        return expanded ? Radii{style.topCornerRadius, style.bottomCornerRadius} : Radii{collapsedTopRadius, collapsedBottomRadius};
    if (expanded)
        return {style.bottomCornerRadius, style.bottomCornerRadius};
    // A notch 32 high gives 16; one 12 high would give 6 and is raised to 8.
    const double radius = std::max(floatingMinimumRadius, notchHeight * 0.5);
    return {radius, radius};
}

double VeskChromeMetrics::notchSectionMinWidth(VeskChromeForm form, double notchWidth, double chromeTopCornerRadius)
{
    // A notch 200 wide with a top radius of 6 needs 212, one radius on either side.
    return form == VeskChromeForm::notch ? notchWidth + 2 * chromeTopCornerRadius : 0;
}

double VeskChromeMetrics::floatingTopInset(VeskChromeForm form, double menubarHeight)
{
    return form == VeskChromeForm::floating ? menubarHeight + floatingSpacing : 0;
}

double VeskChromeMetrics::compactImbalance(VeskChromeForm form, double compactLeadingWidth, double compactTrailingWidth)
{
    // Positive when the trailing side is wider: widths of 40 and 60 give 10, and swapped they give
    // -10.
    return form == VeskChromeForm::notch ? (compactTrailingWidth - compactLeadingWidth) * 0.5 : 0;
}

VeskChromeMetrics::Margins VeskChromeMetrics::balanceMargins(VeskState state, double compactImbalance)
{
    if (state != VeskState::compact)
        return {};
    // The sign picks the side, so at most one margin is above zero: 10 gives a leading margin of
    // 10, -10 a trailing margin of 10.
    return {std::max(compactImbalance, 0.0), std::max(-compactImbalance, 0.0)};
}

VeskContentInsets VeskChromeMetrics::resolvedContentInsets(VeskChromeForm form, VeskState state, const VeskStyle &style)
{
    if (state != VeskState::expanded)
        return VeskContentInsets::zero;
    const double top = style.topCornerRadius;
    const double bottom = style.bottomCornerRadius;
    const VeskEdgeInsets &insets = style.expandedContentInsets;
    // The style's bands already keep the content away from the corners, so only the remainder is
    // handed on, and a band larger than its radius gives 0 rather than a negative inset.
    const auto clear = [](double value) { return std::max(value, 0.0); };
    // With radii 15 and 20 and bands of 3, this form gives 12 on top and 17 at the bottom and on
    // both sides.
    if (form == VeskChromeForm::notch)
        return {clear(top - insets.top), clear(bottom - insets.bottom), clear(bottom - insets.leading), clear(bottom - insets.trailing)};
    // Here chromeRadii() uses the bottom radius for the upper corners too, so the top clearance
    // starts from it as well. Radii 15 and 20 with bands of 3 give 17 on top and at the bottom,
    // and 20 - 15 - 3 = 2 on each side.
    return {clear(bottom - insets.top), clear(bottom - insets.bottom), clear(bottom - top - insets.leading),
            clear(bottom - top - insets.trailing)};
}

double VeskChromeMetrics::compactGap(VeskChromeForm form, double notchWidth)
{
    return form == VeskChromeForm::notch ? notchWidth : floatingGap;
}

QSizeF VeskChromeMetrics::compactSideSize(QSizeF contentSize)
{
    // The width takes a single band because the edge facing the gap has none: content of 24 by 20
    // becomes 32 by 32.
    return {contentSize.width() + sideOuterBand, contentSize.height() + sideTopBand + sideBottomBand};
}

VeskChromeMetrics::Layout VeskChromeMetrics::layout(const Inputs &in)
{
    // Works from the inputs alone, so equal inputs give equal layouts. The order follows the
    // dependencies: radii before the section width, imbalance before the margins, row and area
    // before the body, and the body before the frame.
    Layout out;
    const double notchWidth = in.notchSize.width();
    const double notchHeight = in.notchSize.height();
    const bool expanded = in.state == VeskState::expanded;
    const bool compact = in.state == VeskState::compact;

    const Radii radii = chromeRadii(in.form, in.state, in.style, notchHeight);
    out.chromeTopCornerRadius = radii.top;
    out.chromeBottomCornerRadius = radii.bottom;
    out.notchSectionMinWidth = notchSectionMinWidth(in.form, notchWidth, radii.top);
    out.floatingTopInset = floatingTopInset(in.form, in.menubarHeight);
    // Uses the stored side widths, not the content sizes, so update() has to refresh them before
    // it calls layout().
    out.compactImbalance = compactImbalance(in.form, in.compactLeadingWidth, in.compactTrailingWidth);
    const Margins margins = balanceMargins(in.state, out.compactImbalance);
    out.leadingBalanceMargin = margins.leading;
    out.trailingBalanceMargin = margins.trailing;
    out.contentInsets = resolvedContentInsets(in.form, in.state, in.style);

    // The compact row: the sides show only while compact; outside it the notch form frames the
    // row exactly as wide as the notch, and while hovering compact it takes the top panel's height.
    out.leadingSideShown = compact && in.compactLeadingEnabled;
    out.trailingSideShown = compact && in.compactTrailingEnabled;
    out.leadingSideSize = compactSideSize(in.leadingContentSize);
    out.trailingSideSize = compactSideSize(in.trailingContentSize);
    out.compactGap = compactGap(in.form, notchWidth);
    // Sides of 40 and 60 around a notch 200 wide give 300; with the leading side disabled the row
    // is 260.
    const double rowWidth = (out.leadingSideShown ? out.leadingSideSize.width() : 0) + out.compactGap
                            + (out.trailingSideShown ? out.trailingSideSize.width() : 0);
    // Outside compact the floating row has no sides left in rowWidth, so it shrinks to the bare
    // gap of 8.
    out.rowSize = QSizeF(!compact && in.form == VeskChromeForm::notch ? notchWidth : rowWidth,
                         compact && in.hovering ? in.menubarHeight : notchHeight);
    // The imbalance shifts the row outside compact and, negated, the expanded area while compact;
    // in each state the other offset is 0.
    out.rowOffset = compact ? 0 : out.compactImbalance;

    // The expanded area: the content and the style's bands, at least as wide as the notch in the
    // notch form. It takes room in the chrome only while expanded.
    const VeskEdgeInsets &bands = in.style.expandedContentInsets;
    // Outside expanded the content counts as empty, which leaves expandedAreaSize with just the
    // bands or the notch width. update() doesn't track that size.
    const QSizeF content = expanded ? in.expandedContentSize : QSizeF(0, 0);
    const double areaMinimum = in.form == VeskChromeForm::notch ? notchWidth : 0;
    out.expandedAreaSize = QSizeF(std::max(areaMinimum, content.width() + bands.leading + bands.trailing),
                                  content.height() + bands.top + bands.bottom);
    out.expandedAreaRoom = expanded ? out.expandedAreaSize : QSizeF(0, 0);
    out.expandedAreaOffset = compact ? -out.compactImbalance : 0;

    // The row and the area lie centred over one another, so the larger of the two decides each
    // dimension, not their sum.
    const double stackWidth = std::max(out.rowSize.width(), out.expandedAreaRoom.width());
    const double stackHeight = std::max(out.rowSize.height(), out.expandedAreaRoom.height());
    // A side showing holds its bands inside the body: centred in a notch shorter than the side
    // with its bands, the content would touch (or pass) the screen's top edge.
    const double sidesHeight = std::max(out.leadingSideShown ? out.leadingSideSize.height() : 0,
                                        out.trailingSideShown ? out.trailingSideSize.height() : 0);
    // Expanded, with a notch of 200 by 32, a top radius of 15 and an area of 330 by 130, the body
    // is max(230, 330 + 30) = 360 wide and 130 high.
    out.chromeSize = QSizeF(std::max(out.notchSectionMinWidth, stackWidth + 2 * radii.top),
                            std::max({notchHeight, stackHeight, sidesHeight}));

    const double frameWidth = margins.leading + out.chromeSize.width() + margins.trailing;
    // A frame 360 wide in a container of 1000 starts at x 320; one wider than the container starts
    // at a negative x. The floating band counts as height while y stays 0, so the frame includes
    // the space above the body.
    out.chromeFrame = QRectF((in.containerWidth - frameWidth) / 2, 0, frameWidth, out.floatingTopInset + out.chromeSize.height());
    return out;
}

VeskChromeMetrics::VeskChromeMetrics(QObject *parent)
    : QObject(parent)
{
    // Fills the layout from the default inputs, so the getters agree with each other before a
    // state object is set. Nothing can be connected yet to hear the signals.
    update();
}

VeskChromeMetrics::~VeskChromeMetrics() = default;

Vesk *VeskChromeMetrics::vesk() const
{
    return m_vesk;
}

void VeskChromeMetrics::setVesk(Vesk *vesk)
{
    if (m_vesk == vesk)
        return;
    // Without this the previous object would go on triggering reads of the new one, since the
    // handlers read through m_vesk.
    for (const QMetaObject::Connection &connection : std::as_const(m_veskConnections))
        disconnect(connection);
    m_veskConnections.clear();
    // Held by a QPointer and not owned: if the object is destroyed this reads as null and
    // readVesk() does nothing.
    m_vesk = vesk;
    if (vesk) {
        // Each of these is announced once the new value is stored.
        for (auto signal : {&Vesk::stateChanged, &Vesk::notchSizeChanged, &Vesk::menubarHeightChanged, &Vesk::layoutFormChanged,
                            &Vesk::isHoveringChanged})
            m_veskConnections << connect(vesk, signal, this, [this] { readVesk(); });
    }
    // Handlers of this signal still see the old inputs and layout, which readVesk() replaces next.
    // With a null object they stay as they were.
    Q_EMIT veskChanged();
    readVesk();
}

void VeskChromeMetrics::readVesk()
{
    if (!m_vesk)
        return;
    // Starting from the current inputs keeps the view's content sizes and container width.
    // Gathering all values first means one setInputs() call, not a new layout for each value. The
    // style and the disable flags have no signal connected, so they are refreshed only along with
    // the others.
    Inputs next = m_inputs;
    next.form = m_vesk->layoutForm();
    next.state = m_vesk->state();
    next.notchSize = m_vesk->notchSize();
    next.menubarHeight = m_vesk->menubarHeight();
    next.hovering = m_vesk->isHovering();
    next.style = m_vesk->style();
    next.compactLeadingEnabled = !m_vesk->disableCompactLeading();
    next.compactTrailingEnabled = !m_vesk->disableCompactTrailing();
    setInputs(next);
}

void VeskChromeMetrics::setLeadingContentSize(QSizeF size)
{
    // Like the other size setters, changes one member of a copy and leaves the comparison, the
    // signals and the new layout to setInputs().
    Inputs next = m_inputs;
    next.leadingContentSize = size;
    setInputs(next);
}

void VeskChromeMetrics::setTrailingContentSize(QSizeF size)
{
    Inputs next = m_inputs;
    next.trailingContentSize = size;
    setInputs(next);
}

void VeskChromeMetrics::setExpandedContentSize(QSizeF size)
{
    Inputs next = m_inputs;
    next.expandedContentSize = size;
    setInputs(next);
}

void VeskChromeMetrics::setContainerWidth(qreal width)
{
    Inputs next = m_inputs;
    // Enters the layout only through the frame's x, so a new width moves the frame and changes no
    // size.
    next.containerWidth = width;
    setInputs(next);
}

void VeskChromeMetrics::setInputs(const Inputs &inputs)
{
    Inputs next = inputs;
    // The caller's measured widths are overwritten before the comparison, so a stale copy can
    // neither replace the object's own nor count as a change.
    next.compactLeadingWidth = m_inputs.compactLeadingWidth;
    next.compactTrailingWidth = m_inputs.compactTrailingWidth;
    if (next == m_inputs)
        return;
    m_inputs = next;
    // Handlers see the new inputs with the previous layout. If one sets another input, the nested
    // call lays out first, and the update() below then works from m_inputs, which already holds
    // that newer value.
    Q_EMIT inputsChanged();
    update();
}

void VeskChromeMetrics::update()
{
    // A side's width is measured only while it shows; absent, it keeps its last width.
    const bool compact = m_inputs.state == VeskState::compact;
    // Kept to tell further down whether measuring changed anything.
    const double leadingBefore = m_inputs.compactLeadingWidth;
    const double trailingBefore = m_inputs.compactTrailingWidth;
    // Must come before layout(), which derives the imbalance from these widths. A side that has
    // never shown still counts as 0, so a trailing side of 60 beside it gives an imbalance of 30.
    if (compact && m_inputs.compactLeadingEnabled)
        m_inputs.compactLeadingWidth = compactSideSize(m_inputs.leadingContentSize).width();
    if (compact && m_inputs.compactTrailingEnabled)
        m_inputs.compactTrailingWidth = compactSideSize(m_inputs.trailingContentSize).width();

    const Layout next = layout(m_inputs);
    // The expanded size is taken only while expanded, and only when it differs from the last one.
    const bool resized = m_inputs.state == VeskState::expanded && next.expandedAreaSize != m_trackedExpandedSize;
    if (resized)
        m_trackedExpandedSize = next.expandedAreaSize;
    // The measured widths are not part of Layout but are announced by layoutChanged(), so a change
    // in them has to be checked separately.
    const bool measured = m_inputs.compactLeadingWidth != leadingBefore || m_inputs.compactTrailingWidth != trailingBefore;
    // Compared here because m_layout is overwritten below.
    const bool moved = next.chromeFrame != m_layout.chromeFrame;
    if (next != m_layout || resized || measured) {
        m_layout = next;
        Q_EMIT layoutChanged();
    }
    // Comes after the new layout is stored, so handlers read the new frame; a moved frame also
    // makes the layouts differ, so layoutChanged() has gone out first.
    if (moved)
        Q_EMIT chromeFrameChanged();
    if (resized)
        Q_EMIT expandedContentSizeChanged();
}

VeskContentInsets VeskChromeMetrics::expandedContentInsets() const
{
    // Passes the style's bands on unclamped and in every state, unlike contentInsets(), which
    // holds the remaining corner clearances.
    const VeskEdgeInsets &bands = m_inputs.style.expandedContentInsets;
    return {bands.top, bands.bottom, bands.leading, bands.trailing};
}

#include "moc_VeskChromeMetrics.cpp"
