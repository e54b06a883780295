// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VeskPanelBackend.h"

#include "scheduler/Scheduler.h"

#include <QList>
#include <QString>

#include <chrono>
#include <utility>

class Vesk;

/*!
 * \brief A surface panel that only records: every call in order, the rectangles and click rules
 * it was handed, and the panel it would show.
 *
 * A fade-out completes 0.15 s later on the scheduler it is given (the manual clock in tests),
 * whether or not the panel was closed meanwhile; with no panel it completes at once. The content
 * is the screen's width by half its height, unless a test sets containerOverride.
 * Header only: a test that links VeskSurface includes it.
 */
class FakeVeskPanel final : public VeskPanelBackend
{
public:
    explicit FakeVeskPanel(Scheduler &scheduler)
        : m_scheduler(scheduler)
    {
    }

    //! Every call, as "setUp 1", "fadeIn", "fadeOut", "fadeOut done", "close", "mode interactive".
    QStringList calls;
    //! The screens panels were set up on, oldest first.
    QList<ScreenInfo> setUps;
    int closeCount = 0;
    //! The surface the latest panel shows.
    Vesk *surface = nullptr;
    QRectF interactiveBounds;
    QRectF dragReceptionBounds;
    std::function<bool()> capturesPrimaryClick;
    std::function<void()> onPrimaryClick;
    VeskPanelInteractionMode interactionMode = VeskPanelInteractionMode::passive;
    //! The content size to report in place of the screen's, for a panel not yet laid out.
    std::optional<QSizeF> containerOverride;
    //! Whether the panel is shown (faded in and not faded out or closed).
    bool visible = false;

    void setUp(Vesk &vesk, const ScreenInfo &screen) override
    {
        if (m_screen)
            close();
        calls << QStringLiteral("setUp %1").arg(screen.number ? QString::number(*screen.number) : QStringLiteral("-"));
        setUps << screen;
        surface = &vesk;
        m_screen = screen;
        visible = false;
    }
    [[nodiscard]] bool hasWindow() const override { return m_screen.has_value(); }
    [[nodiscard]] std::optional<ScreenInfo> screen() const override { return m_screen; }
    void fadeIn() override
    {
        calls << QStringLiteral("fadeIn");
        visible = m_screen.has_value();
    }
    void fadeOut(std::function<void()> completion) override
    {
        calls << QStringLiteral("fadeOut");
        if (!m_screen) {
            completion();
            return;
        }
        m_scheduler.after(std::chrono::milliseconds(150), [this, completion = std::move(completion)] {
            calls << QStringLiteral("fadeOut done");
            visible = false;
            completion();
        });
    }
    void close() override
    {
        if (!m_screen)
            return;
        calls << QStringLiteral("close");
        ++closeCount;
        m_screen.reset();
        visible = false;
    }
    [[nodiscard]] QSizeF containerSize() const override
    {
        if (!m_screen)
            return {};
        if (containerOverride)
            return *containerOverride;
        return {m_screen->frame.width(), m_screen->frame.height() / 2};
    }
    void setInteractiveBounds(const QRectF &bounds) override { interactiveBounds = bounds; }
    void setDragReceptionBounds(const QRectF &bounds) override { dragReceptionBounds = bounds; }
    void setClickHandlers(std::function<bool()> captures, std::function<void()> onClick) override
    {
        capturesPrimaryClick = std::move(captures);
        onPrimaryClick = std::move(onClick);
    }
    void setInteractionMode(VeskPanelInteractionMode mode) override
    {
        calls << (mode == VeskPanelInteractionMode::interactive ? QStringLiteral("mode interactive") : QStringLiteral("mode passive"));
        interactionMode = mode;
    }

private:
    Scheduler &m_scheduler;
    std::optional<ScreenInfo> m_screen;
};
