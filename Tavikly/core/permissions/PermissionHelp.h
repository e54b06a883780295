// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PermissionKind.h"

#include "permissions/LinuxPermissionSystem.h"
#include "permissions/PermissionSystemCalls.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class AppSettings;
class AppState;
class PermissionService;
class UserDefaults;
class XcbDisplay;
struct PermissionRequestResult;

//! Shows the application's own help for one permission.
using PermissionHelpHandler = std::function<void(PermissionKind)>;

/*!
 * \brief How a permission is explained and its settings reached on this desktop.
 *
 * There are no privacy panes here: a pane's link (systemSettingsURL()) opens the application's
 * own help for its permission, in the main window's permissions section or, while setup fills
 * that window, in a message box. The consent question and the help are modal message boxes in
 * plain text, shown without a nested event loop. Main thread only.
 */
namespace PermissionHelp
{
/*!
 * \brief The calls on this desktop (LinuxPermissionSystem), the X11 ones asked of \a display,
 * with the consent kept in \a defaults and asked through a modal message box, pane links
 * opening \a showHelp, and \a activate bringing the application forward. Empty handlers do
 * nothing.
 */
[[nodiscard]] PermissionSystemCalls systemCalls(UserDefaults &defaults, const XcbDisplay &display, PermissionHelpHandler showHelp = {},
                                                std::function<void()> activate = {});
//! Opens a pane link (systemSettingsURL()) as \a showHelp of its kind, any other link through \a openOther.
[[nodiscard]] std::function<void(const QUrl &)> openingPaneLinksAsHelp(PermissionHelpHandler showHelp,
                                                                       std::function<void(const QUrl &)> openOther);
//! Help in the main window: calls \a raiseMainWindow, then selects the permissions section of \a state.
[[nodiscard]] PermissionHelpHandler permissionHelpInMainWindow(AppState &state, std::function<void()> raiseMainWindow);
/*!
 * \brief The application's permission help: the main window's permissions section once setup
 * is complete (permissionHelpInMainWindow()); while setup is shown there instead, the help
 * line in a modal message box (showHelpMessageBox()) of the service \a service gives, whose
 * "Ask Again" answer shows its banner in \a state and renews the refresh token.
 */
[[nodiscard]] PermissionHelpHandler permissionHelp(AppState &state, const AppSettings &settings, std::function<void()> raiseMainWindow,
                                                   std::function<PermissionService *()> service);
//! The consent question as a modal message box in plain text.
void showConsentMessageBox(ConsentSubject subject, std::function<void(bool)> answer);
//! One line on what grants \a kind on this desktop.
[[nodiscard]] QString whatGrantsItHere(PermissionKind kind);
/*!
 * \brief The banner after \a kind's settings were asked for. There is no settings pane for
 * it here: the link shows whatGrantsItHere() instead, and the banner says so.
 */
[[nodiscard]] QString helpShownMessage(PermissionKind kind);
/*!
 * \brief whatGrantsItHere() in a modal plain-text message box, shown without a nested loop.
 *
 * Where \a service's canAskAgain() holds, the box offers "Ask Again": the stored answer is
 * forgotten and \a kind requested again, answering through \a askedAgain.
 */
void showHelpMessageBox(PermissionService &service, PermissionKind kind, std::function<void(PermissionRequestResult)> askedAgain);
//! The pane link of the other desktop's privacy settings for \a kind.
[[nodiscard]] QUrl systemSettingsURL(PermissionKind kind);
//! The kind a pane link names, if it is one.
[[nodiscard]] std::optional<PermissionKind> kindForSystemSettingsURL(const QUrl &url);
} // namespace PermissionHelp
