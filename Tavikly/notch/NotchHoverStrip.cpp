// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchHoverStrip.h"

#include "TavikNotchController.h"

#include "panel/HoverStrip.h"
#include "screens/Screens.h"

// Keeps the hover strip in step with the notch's state and placement, and turns pointer moves over
// the strip into pointer entry and exit on the notch. The notch's signals all lead to follow(),
// which decides from the current state whether the strip shows. A pointer entry sets m_revealing,
// which holds the strip up until panelShown(), or until setPanelHovering() hands the pointer over
// to the panel. The follow() at the end covers a notch that already rests hidden.
NotchHoverStrip::NotchHoverStrip(TavikNotchController &notch, HoverStrip &strip, Screens &screens, ShowPanel showPanel,
                                 QObject *parent)
    : QObject(parent)
    , m_notch(&notch)
    , m_strip(strip)
    , m_screens(screens)
    , m_showPanel(std::move(showPanel))
{
    connect(&notch, &TavikNotchController::presentationStateChanged, this, &NotchHoverStrip::follow);
    connect(&notch, &TavikNotchController::restingSurfaceHiddenByPlacementChanged, this, &NotchHoverStrip::follow);
    connect(&notch.placement(), &NotchPlacement::changed, this, &NotchHoverStrip::follow);
    connect(&strip, &HoverStrip::pointerEntered, this, &NotchHoverStrip::pointerEntered);
    connect(&strip, &HoverStrip::pointerLeft, this, &NotchHoverStrip::pointerLeft);
    follow();
}

NotchHoverStrip::~NotchHoverStrip()
{
    m_strip.hide();
}

void NotchHoverStrip::panelShown()
{
    m_panelShown = true;
    follow();
}

void NotchHoverStrip::setPanelHovering(bool hovering)
{
    m_panelHovering = hovering;
    // From here on the panel has the pointer, so a later pointerLeft() from the strip returns
    // early and does not send the notch away.
    if (hovering && m_revealing) {
        m_revealing = false;
        follow();
    }
}

void NotchHoverStrip::follow()
{
    const TavikNotchController *notch = m_notch;
    const VeskPresentationState state = notch ? notch->presentationState() : VeskPresentationState::hidden;
    if (state != VeskPresentationState::hoverPreview)
        m_revealing = false;
    const std::optional<Rect> frame = notch ? notch->placement().hiddenRestFrame() : std::nullopt;
    // A notch that is gone counts as hidden, so the first comparison fails before the null pointer
    // is used.
    const bool hiddenRest = state == VeskPresentationState::resting && notch->restingSurfaceHiddenByPlacement();
    // Brought out, the notch keeps its strip until its panel stands over the same place.
    if (!frame || !(hiddenRest || (m_revealing && !m_panelShown))) {
        m_strip.hide();
        return;
    }
    m_strip.show(Screens::toNative(*frame, m_screens.primaryScreenMaxY(), m_screens.nativePrimaryOrigin()));
}

void NotchHoverStrip::pointerEntered()
{
    TavikNotchController *notch = m_notch;
    if (!notch || notch->presentationState() != VeskPresentationState::resting || !notch->restingSurfaceHiddenByPlacement())
        return;
    // Set first: the change of state that follows must not take the strip down.
    m_revealing = true;
    m_panelShown = false;
    notch->pointerEntered();
    // When the call above makes follow() run in a state other than the preview, the flag is
    // cleared and no panel is asked for.
    if (!m_revealing)
        return;
    if (m_showPanel)
        m_showPanel();
}

void NotchHoverStrip::pointerLeft()
{
    if (!m_revealing || m_panelHovering || !m_notch)
        return;
    // Cleared first, so that a follow() run from inside pointerExited() no longer sees a reveal.
    m_revealing = false;
    m_notch->pointerExited();
    follow();
}

#include "moc_NotchHoverStrip.cpp"
