// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppBanner.h"

#include "geometry/Rect.h"
#include "scheduler/Scheduler.h"

#include <QObject>
#include <QString>

#include <chrono>

class Screens;
class SnapNoticePanel;

/*!
 * \brief Shows short messages (snap results, shortcut conflicts) in a floating notice near the
 * top of the screen under the pointer, hidden a few seconds after the last one.
 *
 * The panel is made on the first show and reused. It never activates this application or takes
 * the focus from the window being snapped. Main thread only.
 */
class SnapNoticePresenter : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds defaultLifetime{3};

    SnapNoticePresenter(Screens &screens, Scheduler &scheduler, std::chrono::milliseconds lifetime = defaultLifetime,
                        QObject *parent = nullptr);
    ~SnapNoticePresenter() override;

    /*!
     * Shows \a message in \a style at once, replacing what the notice showed, 460 points wide,
     * as high as the text needs (36 to 240), centred 12 points below the top of the visible
     * frame of the screen under the pointer; hides it after the lifetime unless shown again.
     */
    void show(const QString &message, AppBanner::Style style);

    //! The panel, once made.
    [[nodiscard]] SnapNoticePanel *panel() const { return m_panel; }
    [[nodiscard]] bool isShown() const;
    //! Where the last show placed the panel, in global coordinates (y up).
    [[nodiscard]] Rect lastFrame() const { return m_lastFrame; }

private:
    [[nodiscard]] Rect noticeArea();

    Screens &m_screens;
    Scheduler &m_scheduler;
    std::chrono::milliseconds m_lifetime;
    SnapNoticePanel *m_panel = nullptr;
    Scheduler::Handle m_hideTask;
    Rect m_lastFrame;
};
