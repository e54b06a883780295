// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/Rect.h"
#include "geometry/Size.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;
class Screens;
class SwitcherKeyTranslator;
class SwitcherPanelHost;

/*!
 * \brief The switcher's panel: one frameless, override-redirect, always-on-top window made once
 * and kept, holding WindowSwitcherView.
 *
 * The window manager never focuses an override-redirect window, so showing it maps, raises and
 * grabs the keyboard and the pointer until the session ends; the grabs are released on hiding
 * and before the chosen window is focused. With a compositor the window covers the visible
 * frame and the view dims it; without one clear pixels turn black, so the window is the card
 * panel only and a click outside it, which the pointer grab still delivers, dismisses.
 *
 * It knows the session only as its SwitcherPanelHost: the view binds to the host's view source,
 * pictures come from its item model, and keys reach it as actions through a SwitcherKeyTranslator
 * on the window.
 */
class WindowSwitcherPanel : public QObject
{
    Q_OBJECT

public:
    explicit WindowSwitcherPanel(SwitcherPanelHost &host);
    ~WindowSwitcherPanel() override;

    /*!
     * Places the window over \a visibleFrame (global coordinates), else centres it, and shows it;
     * without a compositor the window is the card panel alone: \a panelSize, as high as the view's
     * panelHeight when its rows need more, within the frame's height.
     */
    void present(const std::optional<Rect> &visibleFrame, const Size &panelSize, Screens &screens);
    void hide();
    void releaseInput();
    /*!
     * While hidden: lays the view out at \a panelSize's width and height, as present() would
     * without a compositor, so its cards (and their pictures) are made before the first show.
     */
    void prepareContent(const Size &panelSize);
    //! While hidden: releases the scene graph and the graphics resources, made again at the next present().
    void releaseResources();
    /*!
     * Runs \a work on the main thread once the window has drawn its first frame since the last
     * present(), at once (posted) when it has already; dropped when the panel hides first.
     */
    void whenDrawn(std::function<void()> work);

    [[nodiscard]] QQuickWindow *window() const { return m_window.get(); }
    [[nodiscard]] QQuickItem *view() const { return m_view; }
    [[nodiscard]] bool coversVisibleFrame() const { return m_coversVisibleFrame; }

private Q_SLOTS:
    void followPanelHeight();

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    //! The card panel's height: \a panelSize's, or the view's panelHeight when larger.
    [[nodiscard]] int panelHeight(const Size &panelSize) const;

    SwitcherPanelHost &m_host;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_view = nullptr;
    bool m_coversVisibleFrame = false;
    //! The height of the frame the panel was last shown on.
    int m_heightBound = 0;
    bool m_awaitingFrame = false;
    std::vector<std::function<void()>> m_afterFrame;
};
