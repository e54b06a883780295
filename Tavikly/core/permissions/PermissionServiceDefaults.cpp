// SPDX-License-Identifier: GPL-3.0-or-later
// The service's calls on this desktop: the Linux probes, the consent question as a message box,
// and pane links that open the application's own permission help.
#include "PermissionService.h"

#include "AppSection.h"
#include "AppState.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>

PermissionSystemCalls PermissionService::systemCalls(UserDefaults &defaults, PermissionHelpHandler showHelp,
                                                     std::function<void()> activate)
{
    LinuxPermissionSystem::Options options;
    options.defaults = &defaults;
    options.consentPrompt = &PermissionService::showConsentMessageBox;
    options.activateApplication = std::move(activate);
    options.openURL = openingPaneLinksAsHelp(std::move(showHelp), [](const QUrl &url) { QDesktopServices::openUrl(url); });
    return LinuxPermissionSystem::calls(options);
}

std::function<void(const QUrl &)> PermissionService::openingPaneLinksAsHelp(PermissionHelpHandler showHelp,
                                                                            std::function<void(const QUrl &)> openOther)
{
    // There are no privacy panes here: a pane's link opens our own help for that permission.
    return [showHelp = std::move(showHelp), openOther = std::move(openOther)](const QUrl &url) {
        if (const auto kind = kindForSystemSettingsURL(url)) {
            if (showHelp)
                showHelp(*kind);
            return;
        }
        if (openOther)
            openOther(url);
    };
}

PermissionService::PermissionHelpHandler PermissionService::permissionHelpInMainWindow(AppState &state,
                                                                                       std::function<void()> raiseMainWindow)
{
    QPointer<AppState> target(&state);
    return [target, raiseMainWindow](PermissionKind) {
        // Fronting the main window may select the dashboard (its preparation after onboarding),
        // so the section is chosen once the window is in front.
        if (raiseMainWindow)
            raiseMainWindow();
        if (target)
            target->setSelectedSection(AppSection::permissions);
    };
}

void PermissionService::showConsentMessageBox(ConsentSubject subject, std::function<void(bool)> answer)
{
    const bool calendar = subject == ConsentSubject::calendar;
    auto *box = new QMessageBox(QMessageBox::Question, QString(productName),
                                calendar ? QStringLiteral("Allow Tavikly to read your calendars?")
                                         : QStringLiteral("Allow Tavikly to use your camera?"),
                                QMessageBox::NoButton);
    box->setInformativeText(calendar ? QStringLiteral("Tavikly shows your upcoming events. It reads them from your "
                                                      "desktop's calendar service and never changes them.")
                                     : QStringLiteral("Tavikly shows a camera mirror when you open it. Nothing is "
                                                      "recorded or sent anywhere."));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    QPushButton *allow = box->addButton(QStringLiteral("Allow"), QMessageBox::AcceptRole);
    QPushButton *deny = box->addButton(QStringLiteral("Don't Allow"), QMessageBox::RejectRole);
    box->setDefaultButton(deny);
    box->setEscapeButton(deny);
    // Shown without a nested event loop, so the calendar request's time-out keeps running.
    QObject::connect(box, &QMessageBox::finished, box, [box, allow, answer] { answer(box->clickedButton() == allow); });
    box->show();
}
