// SPDX-License-Identifier: GPL-3.0-or-later
#include "SnapNoticePresenter.h"

#include "DisplayList.h"
#include "SnapNoticePanel.h"

#include "screens/Screens.h"

#include <QPointer>

#include <algorithm>

SnapNoticePresenter::SnapNoticePresenter(Screens &screens, Scheduler &scheduler, std::chrono::milliseconds lifetime, QObject *parent)
    : QObject(parent)
    , m_screens(screens)
    , m_scheduler(scheduler)
    , m_lifetime(lifetime)
{
}

SnapNoticePresenter::~SnapNoticePresenter()
{
    m_hideTask.cancel();
    delete m_panel;
}

bool SnapNoticePresenter::isShown() const
{
    return m_panel && m_panel->isVisible();
}

Rect SnapNoticePresenter::noticeArea()
{
    const QList<ScreenInfo> screens = m_screens.screens();
    const Point mouse = m_screens.mouseLocation();
    for (const ScreenInfo &screen : screens) {
        if (screen.frame.contains(mouse))
            return screen.visibleFrame;
    }
    const quint32 main = m_screens.mainDisplayID();
    for (const ScreenInfo &screen : screens) {
        if (screen.number == main)
            return screen.visibleFrame;
    }
    return Rect(0, 0, 800, 600);
}

void SnapNoticePresenter::show(const QString &message, AppBanner::Style style)
{
    if (!m_panel)
        m_panel = new SnapNoticePanel;
    m_panel->setContent(message, style);

    const double height = std::max(m_panel->fittedHeight(), 36);
    const Rect area = noticeArea();
    m_lastFrame = Rect(area.midX() - SnapNoticePanel::panelWidth / 2.0, area.maxY() - height - 12, SnapNoticePanel::panelWidth, height);
    m_panel->setGeometry(Screens::toNative(m_lastFrame, DisplayList::primaryScreenMaxY(m_screens), m_screens.nativePrimaryOrigin()));
    m_panel->show();
    m_panel->raise();
    m_panel->repaint();

    m_hideTask.cancel();
    QPointer<SnapNoticePanel> panel(m_panel);
    m_hideTask = m_scheduler.after(m_lifetime, [panel] {
        if (panel)
            panel->hide();
    });
}

#include "moc_SnapNoticePresenter.cpp"
