// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchPanelStage.h"

#include "AppServices.h"
#include "AppearanceController.h"
#include "OpenVeskSurfaceHost.h"
#include "VeskQuickPanel.h"

#include "panel/HoverStrip.h"
#include "panel/PanelWindowing.h"

#include <QQuickItem>
#include <QQuickWindow>

// The initializers follow the declaration order in the header: `windowing` is moved into
// m_windowing first, so the hover strip and the panel are made from the member, as the parameter
// is empty by then. Destruction runs in reverse, so both go before the windowing they came from.
// `windowing` must not be null.
NotchPanelStage::NotchPanelStage(QQmlEngine &engine, AppServices &environment, DesktopAppearance *desktop,
                                 AppearanceController *appearance, std::function<void()> openMainWindow,
                                 std::unique_ptr<PanelWindowing> windowing, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_desktop(desktop)
    , m_appearance(appearance)
    , m_windowing(std::move(windowing))
    , m_hoverStrip(m_windowing->makeHoverStrip())
    , m_panel(std::make_unique<VeskQuickPanel>(engine, environment.screens(), *m_windowing, environment.scheduler()))
    , m_openMainWindow(std::move(openMainWindow))
{
    // The dark property can be set only on an existing view, so it is applied when the window is
    // made and again at each change of appearance.
    connect(m_panel.get(), &VeskQuickPanel::windowMade, this, &NotchPanelStage::applyDark);
    if (appearance)
        connect(appearance, &AppearanceController::darkChanged, this, &NotchPanelStage::applyDark);
}

NotchPanelStage::~NotchPanelStage() = default;

TavikNotchController::SurfaceHostFactory NotchPanelStage::hostFactory()
{
    // The factory may outlive the stage; it then returns no host. A host already made has no such
    // guard: it holds the raw panel pointer and must go before the stage.
    QPointer<NotchPanelStage> self(this);
    return [self](TavikNotchController &controller, AppServices &environment) -> std::unique_ptr<NotchSurfaceHosting> {
        if (!self)
            return nullptr;
        VeskQuickPanel *panel = self->m_panel.get();
        const NotchSurfaceStage stage{self->m_engine, *panel, self->m_haptics, self->m_desktop,
                                       [panel] { return panel->window(); }, {}, self->m_openMainWindow,
                                       self->m_hoverStrip.get()};
        return std::make_unique<OpenVeskSurfaceHost>(controller, environment, stage);
    };
}

void NotchPanelStage::applyDark()
{
    // Without a view there is nothing to set yet. A missing or destroyed appearance counts as
    // light.
    if (QQuickItem *view = m_panel->view())
        view->setProperty("dark", m_appearance && m_appearance->isDark());
}

#include "moc_NotchPanelStage.cpp"
