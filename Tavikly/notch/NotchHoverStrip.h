// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class HoverStrip;
class Screens;
class TavikNotchController;

/*!
 * \brief Brings out the notch that the placement hides at rest when the pointer comes where the
 * resting notch would stand, as the pointer over the resting notch does.
 *
 * While the notch rests hidden, the desktop's hover strip stands over that place. The pointer
 * coming onto it moves the notch to the hover preview and asks for the panel; the strip stays up
 * only until the panel is on the screen, so it takes no click the panel or a window beneath
 * should have. Until the panel's own hovering takes over, the pointer moving off the strip is
 * the pointer leaving the notch. Main thread only.
 */
class NotchHoverStrip final : public QObject
{
    Q_OBJECT

public:
    //! Asks for the panel in the hover preview, opening it first when it is closed.
    using ShowPanel = std::function<void()>;

    //! Follows \a notch; \a strip stands where \a screens put the notch's display.
    NotchHoverStrip(TavikNotchController &notch, HoverStrip &strip, Screens &screens, ShowPanel showPanel,
                    QObject *parent = nullptr);
    //! Takes the strip down.
    ~NotchHoverStrip() override;

    //! The panel came onto the screen: a strip still up for the notch it brought out goes down.
    void panelShown();
    //! The panel's own hovering: once it has the pointer, the strip's leaving no longer counts.
    void setPanelHovering(bool hovering);
    //! The notch is out because the pointer came onto the strip, and the panel has not had the pointer yet.
    [[nodiscard]] bool isRevealing() const { return m_revealing; }

private:
    void follow();
    void pointerEntered();
    void pointerLeft();

    QPointer<TavikNotchController> m_notch;
    HoverStrip &m_strip;
    Screens &m_screens;
    ShowPanel m_showPanel;
    bool m_revealing = false;
    //! The panel showed since the notch came out.
    bool m_panelShown = false;
    bool m_panelHovering = false;
};
