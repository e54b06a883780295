// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenPlacement.h"

#include "screens/Screens.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <utility>

namespace
{
//! The frame the window manager is expected to put around \a window: its own once it had one,
//! else that of another framed window of the application, else none.
QMargins expectedFrameMargins(const QWindow *window)
{
    if (const QMargins own = window->frameMargins(); !own.isNull())
        return own;
    for (const QWindow *other : QGuiApplication::topLevelWindows()) {
        if (other != window && other->isVisible() && !other->flags().testFlag(Qt::FramelessWindowHint)) {
            if (const QMargins margins = other->frameMargins(); !margins.isNull())
                return margins;
        }
    }
    return {};
}

//! Puts \a window's frame, with \a margins around its content, at \a frame; the content never
//! gets smaller than the window's minimum size.
void applyFrame(QWindow *window, const QRect &frame, const QMargins &margins)
{
    const QSize content = frame.marginsRemoved(margins).size().expandedTo(window->minimumSize());
    if (content != window->size())
        window->resize(content);
    window->setFramePosition(frame.topLeft());
}

bool leftToTheWindowManager(const QWindow *window)
{
    return window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
}

/*!
 * Places a window each time it is about to be shown, and checks its frame at the exposure that
 * follows, once the window manager has framed it: when the frame put there on a guessed border
 * sticks out of the screens, it is moved into the one holding most of it. A window someone else
 * has moved meanwhile (further than the border could account for) is left where they put it.
 */
class ScreenKeeper final : public QObject
{
public:
    ScreenKeeper(Screens &screens, QWindow *window, bool hasOwnPlace)
        : QObject(window)
        , m_screens(screens)
        , m_window(window)
        , m_shown(hasOwnPlace)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show) {
            m_requested = ScreenPlacement::placeForShowing(m_screens, m_window, !m_shown);
            m_shown = true;
        } else if (event->type() == QEvent::Expose && m_requested && m_window->isExposed()) {
            const QPoint requested = *std::exchange(m_requested, std::nullopt);
            const QRect frame = m_window->frameGeometry();
            const QMargins margins = m_window->frameMargins();
            const bool movedElsewhere = (frame.topLeft() - requested).manhattanLength() > margins.left() + margins.top() + 2;
            const QList<QRect> areas = ScreenPlacement::screenAreas(m_screens);
            if (!movedElsewhere && !leftToTheWindowManager(m_window) && !areas.isEmpty() && !ScreenPlacement::liesWithinOne(frame, areas))
                applyFrame(m_window, ScreenPlacement::fitted(frame, ScreenPlacement::areaHolding(frame, areas)), margins);
        }
        return false;
    }

private:
    Screens &m_screens;
    QWindow *m_window;
    bool m_shown;
    //! Where the frame was asked to go at the last showing, until the exposure that follows.
    std::optional<QPoint> m_requested;
};
} // namespace

QRect ScreenPlacement::fitted(const QRect &frame, const QRect &area)
{
    QRect result(frame.topLeft(), frame.size().boundedTo(area.size()));
    result.moveLeft(std::clamp(result.left(), area.left(), area.right() + 1 - result.width()));
    result.moveTop(std::clamp(result.top(), area.top(), area.bottom() + 1 - result.height()));
    return result;
}

QRect ScreenPlacement::centred(QSize size, const QRect &area)
{
    QRect frame(QPoint(), size);
    frame.moveCenter(area.center());
    return fitted(frame, area);
}

QRect ScreenPlacement::areaHolding(const QRect &frame, const QList<QRect> &areas)
{
    if (areas.isEmpty())
        return {};
    const auto held = [&frame](const QRect &area) {
        const QRect common = area.intersected(frame);
        return qint64(common.width()) * common.height();
    };
    return *std::max_element(areas.cbegin(), areas.cend(), [&](const QRect &a, const QRect &b) { return held(a) < held(b); });
}

bool ScreenPlacement::liesWithinOne(const QRect &frame, const QList<QRect> &areas)
{
    return std::any_of(areas.cbegin(), areas.cend(), [&frame](const QRect &area) { return area.contains(frame); });
}

QList<QRect> ScreenPlacement::screenAreas(Screens &screens)
{
    const double primaryMaxY = screens.primaryScreenMaxY();
    const QPoint origin = screens.nativePrimaryOrigin();
    QList<QRect> areas;
    for (const ScreenInfo &screen : screens.screens())
        areas.append(Screens::toNative(screen.visibleFrame, primaryMaxY, origin));
    return areas;
}

QRect ScreenPlacement::openingArea(Screens &screens, const QWindow *window)
{
    const QList<ScreenInfo> list = screens.screens();
    if (list.isEmpty())
        return {};
    const double primaryMaxY = screens.primaryScreenMaxY();
    const QPoint origin = screens.nativePrimaryOrigin();
    const auto areaAt = [&](QPoint point) -> std::optional<QRect> {
        for (const ScreenInfo &screen : list) {
            if (Screens::toNative(screen.frame, primaryMaxY, origin).contains(point))
                return Screens::toNative(screen.visibleFrame, primaryMaxY, origin);
        }
        return std::nullopt;
    };
    // The window it was asked from stands in for a parent: a menu chosen by keyboard or over
    // accessibility leaves the pointer wherever it was.
    const QWindow *from = QGuiApplication::focusWindow();
    if (from && from != window && from->isVisible()) {
        if (const auto area = areaAt(from->frameGeometry().center()))
            return *area;
    }
    const Point pointer = screens.mouseLocation();
    if (const auto area = areaAt(Screens::toNative(Rect(pointer.x, pointer.y, 0, 0), primaryMaxY, origin).topLeft()))
        return *area;
    for (const ScreenInfo &screen : list) {
        if (screen.number == screens.mainDisplayID())
            return Screens::toNative(screen.visibleFrame, primaryMaxY, origin);
    }
    return Screens::toNative(list.first().visibleFrame, primaryMaxY, origin);
}

std::optional<QPoint> ScreenPlacement::placeForShowing(Screens &screens, QWindow *window, bool firstTime)
{
    if (leftToTheWindowManager(window))
        return std::nullopt;
    const QList<QRect> areas = screenAreas(screens);
    if (areas.isEmpty())
        return std::nullopt;
    const QMargins margins = expectedFrameMargins(window);
    const QSize frameSize = window->size().grownBy(margins);
    const QRect frame(window->position() - QPoint(margins.left(), margins.top()), frameSize);
    // A window that was nowhere on the screens there are now opens as a new one does.
    const bool onNoScreen = std::none_of(areas.cbegin(), areas.cend(), [&frame](const QRect &area) { return area.intersects(frame); });
    QRect placed;
    if (firstTime || onNoScreen)
        placed = centred(frameSize, openingArea(screens, window));
    else if (!liesWithinOne(frame, areas))
        placed = fitted(frame, areaHolding(frame, areas));
    else
        return std::nullopt;
    applyFrame(window, placed, margins);
    return placed.topLeft();
}

void ScreenPlacement::keepOnScreen(Screens &screens, QWindow *window, bool hasOwnPlace)
{
    new ScreenKeeper(screens, window, hasOwnPlace);
}
