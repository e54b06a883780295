// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SwitcherSessionState.h"
#include "WindowPreviewKind.h"

#include "geometry/Rect.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class WindowCataloging;
class WindowPreviewing;

/*!
 * \brief The window switcher's session: the panel, the selection and the grid it lays out.
 *
 * Made with the catalogue, the thumbnail source (or none), a provider of the preview kind read
 * at each thumbnail pass and a test of whether the Option key (Alt here) is held. It starts
 * inactive, with panel presentation on, no panel, no release watcher, no selection, no error
 * and an empty query.
 *
 * Sessions, the panel and the grid layout are not built yet: the controller keeps what the grid
 * is laid out for (one window on a 1440 by 900 visible frame at the origin) and computes no
 * layout. Main thread only.
 */
class WindowSwitcherController : public QObject
{
    Q_OBJECT

public:
    using PreviewKindProvider = std::function<WindowPreviewKind()>;
    using OptionTest = std::function<bool()>;

    WindowSwitcherController(WindowCataloging &catalog, WindowPreviewing *previewer, PreviewKindProvider previewKind,
                             OptionTest optionIsPressed = &WindowSwitcherController::defaultOptionIsPressed,
                             bool usesPanelPresentation = true, QObject *parent = nullptr);

    //! Whether Alt, the Option key's place on this keyboard, is held right now.
    [[nodiscard]] static bool defaultOptionIsPressed();

    /*!
     * \brief Puts the panel on screen without waiting for the Option key to be released.
     *
     * The panel is not built yet: this shows nothing and logs so on "tavikly.switcher".
     */
    void showStaticPanel();

    [[nodiscard]] WindowCataloging &catalog() const { return m_catalog; }
    [[nodiscard]] WindowPreviewing *previewer() const { return m_previewer; }
    [[nodiscard]] const PreviewKindProvider &previewKind() const { return m_previewKind; }
    [[nodiscard]] const OptionTest &optionIsPressed() const { return m_optionIsPressed; }
    [[nodiscard]] bool usesPanelPresentation() const { return m_usesPanelPresentation; }

    [[nodiscard]] bool hasPanel() const { return false; }
    [[nodiscard]] bool hasReleaseWatcher() const { return false; }
    [[nodiscard]] SwitcherSessionState sessionState() const { return m_sessionState; }
    [[nodiscard]] std::optional<QString> selectedID() const { return m_selectedID; }
    [[nodiscard]] std::optional<QString> errorMessage() const { return m_errorMessage; }
    [[nodiscard]] QString query() const { return m_query; }

    //! How many windows the grid is laid out for.
    [[nodiscard]] int gridWindowCount() const { return m_gridWindowCount; }
    //! The visible frame the grid is laid out on.
    [[nodiscard]] Rect gridVisibleFrame() const { return m_gridVisibleFrame; }

private:
    WindowCataloging &m_catalog;
    WindowPreviewing *m_previewer;
    PreviewKindProvider m_previewKind;
    OptionTest m_optionIsPressed;
    bool m_usesPanelPresentation;
    SwitcherSessionState m_sessionState = SwitcherSessionState::inactive;
    std::optional<QString> m_selectedID;
    std::optional<QString> m_errorMessage;
    QString m_query;
    int m_gridWindowCount = 1;
    Rect m_gridVisibleFrame{0, 0, 1440, 900};
};
