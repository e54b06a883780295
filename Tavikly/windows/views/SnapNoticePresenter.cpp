// SPDX-License-Identifier: GPL-3.0-or-later
#include "SnapNoticePresenter.h"

#include "DisplayList.h"
#include "SnapNoticeView.h"

#include "screens/Screens.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

// Shows a message in one reused top-level window and takes it down again through a scheduled task.
// Each show fills the view first, because the window's height comes from the text, then places,
// masks and paints the window and restarts the hide task. Positions are worked out with y growing
// upwards and turned into native coordinates only at the end.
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
    // The panel has no parent to delete it; the view is its child and goes with it.
    delete m_panel;
}

bool SnapNoticePresenter::isShown() const
{
    return m_panel && m_panel->isVisible();
}

// The pointer is tested against the whole frame, but the visible frame is returned. A pointer on
// no screen gives the main display, and a fixed area if that is not listed either.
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
    if (!m_panel) {
        m_panel = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                                           | Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput);
        m_panel->setObjectName(QStringLiteral("snap-notice"));
        m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
        m_panel->setAttribute(Qt::WA_X11DoNotAcceptFocus);
        m_panel->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_panel->setFocusPolicy(Qt::NoFocus);
        // The view receives the appearance only here, so setAppearance has to come before the
        // first show.
        m_view = new SnapNoticeView(m_appearance, m_panel);
        auto *layout = new QVBoxLayout(m_panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        m_panel->resize(panelWidth, 44);
    }
    m_view->setContent(message, style);

    const double height = std::max(m_view->fittedHeight(panelWidth, maximumHeight), 36);
    const Rect area = noticeArea();
    // In an area of 800 by 600 at the origin, a notice 44 high gets x = 400 - 230 = 170 and y =
    // 600 - 44 - 12 = 544.
    m_lastFrame = Rect(area.midX() - panelWidth / 2.0, area.maxY() - height - 12, panelWidth, height);
    const QRect geometry = Screens::toNative(m_lastFrame, DisplayList::primaryScreenMaxY(m_screens), m_screens.nativePrimaryOrigin());
    m_panel->setGeometry(geometry);
    // Without a compositor there is no transparency: the rounded shape is cut out instead.
    m_panel->setMask(SnapNoticeView::outline(geometry.size()));
    m_panel->show();
    m_panel->raise();
    m_panel->repaint();

    // Without this the task of an earlier show would hide the new message early: with a lifetime
    // of 3 s, shows at 0 s and 2 s must hide at 5 s, not 3 s.
    m_hideTask.cancel();
    QPointer<QWidget> panel(m_panel);
    m_hideTask = m_scheduler.after(m_lifetime, [panel] {
        if (panel)
            panel->hide();
    });
}

#include "moc_SnapNoticePresenter.cpp"
