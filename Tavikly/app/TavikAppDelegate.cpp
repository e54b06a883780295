// SPDX-License-Identifier: GPL-3.0-or-later
#include "TavikAppDelegate.h"

#include "AppEnvironment.h"
#include "AppSettings.h"
#include "AppearanceController.h"
#include "DesignContext.h"
#include "RelativeTimeClock.h"
#include "SnapNoticeShowing.h"
#include "UpdateService.h"
#include "WindowSwitching.h"

#include "appearance/PortalDesktopAppearance.h"
#include "defaults/JsonFileDefaults.h"
#include "scheduler/Scheduler.h"

#include <QPointer>

TavikAppDelegate::TavikAppDelegate(QObject *parent)
    : QObject(parent)
    , m_defaults(std::make_unique<JsonFileDefaults>())
    , m_desktop(std::make_unique<PortalDesktopAppearance>())
{
    installAppearance();
    // The modules start with the launch task, once the main window has drawn (TavikApp).
    AppEnvironment::System system;
    system.modulesStartLater = true;
    m_environment = std::make_unique<AppEnvironment>(false, *m_defaults, nullptr, nullptr, std::move(system));
    installViewServices();
}

TavikAppDelegate::TavikAppDelegate(std::unique_ptr<AppEnvironment> environment, std::unique_ptr<DesktopAppearance> desktop,
                                   std::unique_ptr<UserDefaults> defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(std::move(defaults))
    , m_desktop(std::move(desktop))
    , m_environment(std::move(environment))
{
    installAppearance();
    installViewServices();
}

TavikAppDelegate::~TavikAppDelegate() = default;

void TavikAppDelegate::installAppearance()
{
    m_appearance = std::make_unique<AppearanceController>(*m_desktop);
}

void TavikAppDelegate::installViewServices()
{
    // Every relative time on screen is told against one clock, on the application's scheduler.
    m_clock = std::make_unique<RelativeTimeClock>(m_environment->scheduler(), [] { return QDateTime::currentDateTime(); });
    // Handed down before any view exists, so every view follows this one appearance: the snap
    // notice draws without QML, the switcher's panel has an engine of its own.
    m_environment->packageServices().get<SnapNoticeShowing>().setAppearance(m_appearance.get());
    m_environment->packageServices().get<WindowSwitching>().setAppearance(m_appearance.get());
}

void TavikAppDelegate::prepareEngine(QQmlEngine &engine) const
{
    DesignContext::install(engine, m_appearance.get(), m_clock.get());
    DesignContext::installKeySymbols(engine, &m_environment->keySymbols());
    DesignContext::installHotKeyChanges(engine, &m_environment->hotKeyChanges());
}

void TavikAppDelegate::applicationWillFinishLaunching()
{
    AppSettings *settings = &m_environment->settings();
    QPointer<AppSettings> weakSettings(settings);
    m_appearance->setPreferenceProvider([weakSettings] {
        return weakSettings ? weakSettings->appearance() : AppearancePreference::system;
    });
}

void TavikAppDelegate::applicationDidFinishLaunching()
{
    QPointer<AppEnvironment> environment(m_environment.get());
    m_environment->scheduler().post([environment] {
        if (!environment)
            return;
        environment->startModules();
        environment->updates().checkForUpdatesAtLaunch();
    });
}

void TavikAppDelegate::openURLs(const QList<QUrl> &urls)
{
    // Handed over as one delivery, so that the environment can bound how many wait.
    m_environment->handleURLs(urls);
}

#include "moc_TavikAppDelegate.cpp"
