// SPDX-License-Identifier: GPL-3.0-or-later
#include "PermissionHelp.h"

#include "AppSection.h"
#include "AppSettings.h"
#include "AppState.h"
#include "PermissionService.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace
{
// The pane links of the other desktop's privacy settings, which this application answers itself.
constexpr QLatin1String settingsScheme{"x-apple.systempreferences"};
constexpr QLatin1String privacyPane{"com.apple.preference.security"};

// Each kind needs its own non-empty anchor: kindForSystemSettingsURL() compares whole links and
// returns the first match, so two kinds sharing an anchor would both open the help of the one
// listed first.
QString paneAnchor(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::accessibility:
        return QStringLiteral("Privacy_Accessibility");
    case PermissionKind::screenRecording:
        return QStringLiteral("Privacy_ScreenCapture");
    case PermissionKind::calendar:
        return QStringLiteral("Privacy_Calendars");
    case PermissionKind::camera:
        return QStringLiteral("Privacy_Camera");
    case PermissionKind::inputMonitoring:
        return QStringLiteral("Privacy_ListenEvent");
    }
    return {};
}
} // namespace

PermissionSystemCalls PermissionHelp::systemCalls(UserDefaults &defaults, const XcbDisplay &display, PermissionHelpHandler showHelp,
                                                  std::function<void()> activate)
{
    LinuxPermissionSystem::Options options;
    options.display = display;
    options.defaults = &defaults;
    options.consentPrompt = &PermissionHelp::showConsentMessageBox;
    options.activateApplication = std::move(activate);
    // Wrapping the opener here means code that asks for a permission's settings needs no special
    // case: pane links turn into help, and the remaining links go to the desktop's own handler.
    options.openURL = openingPaneLinksAsHelp(std::move(showHelp), [](const QUrl &url) { QDesktopServices::openUrl(url); });
    return LinuxPermissionSystem::calls(options);
}

std::function<void(const QUrl &)> PermissionHelp::openingPaneLinksAsHelp(PermissionHelpHandler showHelp,
                                                                         std::function<void(const QUrl &)> openOther)
{
    // There are no privacy panes here: a pane's link opens our own help for that permission.
    return [showHelp = std::move(showHelp), openOther = std::move(openOther)](const QUrl &url) {
        // The match decides the route before either handler is looked at, so a pane link ends here
        // even when showHelp is empty and never falls through to openOther.
        if (const auto kind = kindForSystemSettingsURL(url)) {
            if (showHelp)
                showHelp(*kind);
            return;
        }
        if (openOther)
            openOther(url);
    };
}

PermissionHelpHandler PermissionHelp::permissionHelpInMainWindow(AppState &state, std::function<void()> raiseMainWindow)
{
    // The handler may outlive the state, and raising the window runs outside code first, so the
    // guarded pointer is tested only after that call.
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

// Which form the help takes is decided when the handler runs, not when it is made, so one handler
// stays right before and after onboarding ends. The service is likewise fetched through a function
// at that moment, and without one the request for help does nothing during setup.
PermissionHelpHandler PermissionHelp::permissionHelp(AppState &state, const AppSettings &settings, std::function<void()> raiseMainWindow,
                                                     std::function<PermissionService *()> service)
{
    QPointer<AppState> target(&state);
    QPointer<const AppSettings> setup(&settings);
    PermissionHelpHandler inMainWindow = permissionHelpInMainWindow(state, std::move(raiseMainWindow));
    return [target, setup, inMainWindow, service](PermissionKind kind) {
        // Settings that are already destroyed count as completed setup, which leads to the main
        // window handler; that one guards its own pointer to the state.
        if (!setup || setup->didCompleteOnboarding()) {
            inMainWindow(kind);
            return;
        }
        // Setup fills the main window until it is complete, so the permissions page is not
        // there to show: the help comes as a message box over it.
        PermissionService *permissions = service ? service() : nullptr;
        if (!permissions)
            return;
        // This runs only after "Ask Again", possibly long after the box has closed, because the
        // request answers later. The state is therefore checked again before the banner is shown.
        showHelpMessageBox(*permissions, kind, [target](const PermissionRequestResult &result) {
            if (!target)
                return;
            target->showBanner(result.message, result.style);
            // The token is renewed after the banner, once the request has answered, so whatever
            // watches it reads the new permission state and not the one from before the question.
            target->renewPermissionRefreshToken();
        });
    };
}

// The text describes the conditions the state checks depend on here, so a change to how a
// permission is detected needs a matching change in this wording.
QString PermissionHelp::whatGrantsItHere(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::accessibility:
        return QStringLiteral("On this desktop, Accessibility is granted when an EWMH window manager runs and publishes the "
                              "active window.");
    case PermissionKind::screenRecording:
        return QStringLiteral("On this desktop, Screen Capture is granted when the X server offers the Composite extension.");
    case PermissionKind::calendar:
        return QStringLiteral("On this desktop, Calendar is granted by your consent in Tavikly plus the Evolution Data "
                              "Server's calendar service.");
    case PermissionKind::camera:
        return QStringLiteral("On this desktop, Camera is granted by your consent in Tavikly plus a camera device that opens.");
    case PermissionKind::inputMonitoring:
        return QStringLiteral("On this desktop, Touchpad Gestures is granted when the X server offers XInput 2.4 touchpad "
                              "gestures and no other program already receives touchpad swipes.");
    }
    return {};
}

QString PermissionHelp::helpShownMessage(PermissionKind kind)
{
    return QStringLiteral("Showed how ") + permissionTitle(kind) + QStringLiteral(" is granted on this desktop.");
}

void PermissionHelp::showHelpMessageBox(PermissionService &service, PermissionKind kind,
                                        std::function<void(PermissionRequestResult)> askedAgain)
{
    // The box has no parent and this function returns while it is still open, so it lives on the
    // heap and the delete-on-close attribute is what frees it.
    auto *box = new QMessageBox(QMessageBox::Information, permissionTitle(kind), whatGrantsItHere(kind), QMessageBox::NoButton);
    box->setObjectName(QStringLiteral("permission-help-") + rawValue(kind));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    QPushButton *ok = box->addButton(QMessageBox::Ok);
    // Whether asking again is possible is settled when the box is built. A null button means it
    // was not offered, and the finished handler then does nothing.
    QPushButton *askAgain = service.canAskAgain(kind) ? box->addButton(QStringLiteral("Ask Again"), QMessageBox::ActionRole) : nullptr;
    box->setDefaultButton(ok);
    // Closing the box with Escape or the window's close button counts as OK, so a stored answer is
    // forgotten only by a deliberate click.
    box->setEscapeButton(ok);
    QPointer<PermissionService> self(&service);
    // The box is also the connection's context, so the raw pointers to it and its button are valid
    // whenever this runs. The service is not owned by the box and may be gone by then, hence the
    // guarded pointer.
    QObject::connect(box, &QMessageBox::finished, box, [box, askAgain, self, kind, askedAgain] {
        if (!askAgain || box->clickedButton() != askAgain || !self)
            return;
        // Forgetting has to come first: while the declined answer is still stored, the kind does
        // not read as not requested, and a new request would have no open question to ask.
        self->forgetConsent(kind);
        self->request(kind, askedAgain);
    });
    box->show();
}

// Returns at once and delivers the decision through answer when the box finishes. The handler is
// called without a check, so it must not be empty.
void PermissionHelp::showConsentMessageBox(ConsentSubject subject, std::function<void(bool)> answer)
{
    // Any subject other than the calendar gets the camera wording, so a further consent subject
    // needs its own texts here.
    const bool calendar = subject == ConsentSubject::calendar;
    auto *box = new QMessageBox(QMessageBox::Question, QString(PermissionService::productName),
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
    // Refusal is both the default and the escape button, so pressing Enter straight away, pressing
    // Escape or closing the window all answer false; consent takes an explicit choice of "Allow".
    box->setDefaultButton(deny);
    box->setEscapeButton(deny);
    // Shown without a nested event loop, so the calendar request's time-out keeps running.
    QObject::connect(box, &QMessageBox::finished, box, [box, allow, answer] { answer(box->clickedButton() == allow); });
    box->show();
}

QUrl PermissionHelp::systemSettingsURL(PermissionKind kind)
{
    // The kind is carried only by the part after the question mark, for example Privacy_Camera for
    // the camera; scheme and pane are the same for every kind.
    return QUrl(settingsScheme + QLatin1Char(':') + privacyPane + QLatin1Char('?') + paneAnchor(kind));
}

// Builds the link of each kind in turn and compares it whole, which keeps this the exact inverse
// of systemSettingsURL() without a parser. A link to the same pane with an unknown anchor, or with
// none, matches no kind and is treated as an ordinary link.
std::optional<PermissionKind> PermissionHelp::kindForSystemSettingsURL(const QUrl &url)
{
    for (const PermissionKind kind : allCases<PermissionKind>()) {
        if (url == systemSettingsURL(kind))
            return kind;
    }
    return std::nullopt;
}
