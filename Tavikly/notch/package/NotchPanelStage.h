// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TavikNotchController.h"
#include "VeskHaptics.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class AppServices;
class AppearanceController;
class DesktopAppearance;
class HoverStrip;
class PanelWindowing;
class QQmlEngine;
class VeskQuickPanel;

/*!
 * \brief The notch's panel on this desktop: an X11 panel window in the application's QML
 * engine, drawn for the application's resolved appearance, and the maker of the host that
 * puts the notch on it.
 *
 * Made once by the application and kept as long as its notch controller.
 */
class NotchPanelStage final : public QObject
{
    Q_OBJECT

public:
    /*!
     * Over \a engine (the views' engine), \a environment's scheduler and screens, the desktop's
     * \a desktop appearance (reduced motion) and the resolved \a appearance (dark or light);
     * \a openMainWindow opens the main window for the notch's dashboard button when there is none;
     * \a windowing shapes and places the panel (the application makes it over its display).
     */
    NotchPanelStage(QQmlEngine &engine, AppServices &environment, DesktopAppearance *desktop, AppearanceController *appearance,
                    std::function<void()> openMainWindow, std::unique_ptr<PanelWindowing> windowing, QObject *parent = nullptr);
    ~NotchPanelStage() override;

    //! Makes the notch's host on this stage; give it to the controller.
    [[nodiscard]] TavikNotchController::SurfaceHostFactory hostFactory();

    [[nodiscard]] VeskQuickPanel &panel() const { return *m_panel; }

private:
    void applyDark();

    QQmlEngine &m_engine;
    DesktopAppearance *m_desktop;
    QPointer<AppearanceController> m_appearance;
    std::unique_ptr<PanelWindowing> m_windowing;
    //! Where the pointer brings out the notch hidden at rest; none without a display.
    std::unique_ptr<HoverStrip> m_hoverStrip;
    std::unique_ptr<VeskQuickPanel> m_panel;
    VeskHaptics m_haptics;
    std::function<void()> m_openMainWindow;
};
