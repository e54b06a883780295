// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppBanner.h"
#include "AppearanceController.h"
#include "SnapNoticeShowing.h"

#include "geometry/Rect.h"
#include "scheduler/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>

class Screens;
class QWidget;
class SnapNoticeView;

/*!
 * \brief Shows short messages (snap results, shortcut conflicts) in a floating notice near the
 * top of the screen under the pointer, hidden a few seconds after the last one.
 *
 * The panel is made on the first show and reused. It never activates this application or takes
 * the focus from the window being snapped. Main thread only.
 */
class SnapNoticePresenter : public QObject, public SnapNoticeShowing
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds defaultLifetime{3};
    static constexpr int panelWidth = 460;
    static constexpr int maximumHeight = 240;

    SnapNoticePresenter(Screens &screens, Scheduler &scheduler, std::chrono::milliseconds lifetime = defaultLifetime,
                        QObject *parent = nullptr);
    ~SnapNoticePresenter() override;

    /*!
     * Shows \a message in \a style at once, replacing what the notice showed, 460 points wide,
     * as high as the text needs (36 to 240), centred 12 points below the top of the visible
     * frame of the screen under the pointer; hides it after the lifetime unless shown again.
     */
    void show(const QString &message, AppBanner::Style style) override;
    void setAppearance(AppearanceController *appearance) override { m_appearance = appearance; }

    /*!
     * The notice's window, once made: frameless, above other windows, left alone by the window
     * manager, never focused and transparent for the pointer (clicks go to the windows below).
     */
    [[nodiscard]] QWidget *panel() const { return m_panel; }
    //! The content shown in the panel, once made.
    [[nodiscard]] SnapNoticeView *view() const { return m_view; }
    [[nodiscard]] bool isShown() const;
    //! Where the last show placed the panel, in global coordinates (y up).
    [[nodiscard]] Rect lastFrame() const { return m_lastFrame; }

private:
    [[nodiscard]] Rect noticeArea();

    Screens &m_screens;
    Scheduler &m_scheduler;
    QPointer<AppearanceController> m_appearance;
    std::chrono::milliseconds m_lifetime;
    QWidget *m_panel = nullptr;
    SnapNoticeView *m_view = nullptr;
    Scheduler::Handle m_hideTask;
    Rect m_lastFrame;
};
