// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSwitcherController.h"

#include <QGuiApplication>
#include <QLoggingCategory>

namespace
{
Q_LOGGING_CATEGORY(lcSwitcher, "tavikly.switcher")
}

WindowSwitcherController::WindowSwitcherController(WindowCataloging &catalog, WindowPreviewing *previewer,
                                                   PreviewKindProvider previewKind, OptionTest optionIsPressed,
                                                   bool usesPanelPresentation, QObject *parent)
    : QObject(parent)
    , m_catalog(catalog)
    , m_previewer(previewer)
    , m_previewKind(std::move(previewKind))
    , m_optionIsPressed(std::move(optionIsPressed))
    , m_usesPanelPresentation(usesPanelPresentation)
{
}

bool WindowSwitcherController::defaultOptionIsPressed()
{
    // Asks the display server, not the last event, so a release seen by no window of ours counts.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

void WindowSwitcherController::showStaticPanel()
{
    qCInfo(lcSwitcher) << "The switcher panel is not built in this version; nothing shown.";
}

#include "moc_WindowSwitcherController.cpp"
