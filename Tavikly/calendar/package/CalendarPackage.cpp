// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarPackage.h"

#include "AppServices.h"
#include "CalendarModule.h"
#include "CalendarPageServices.h"
#include "CalendarService.h"
#include "ModuleRegistry.h"
#include "NotchPageHost.h"
#include "NotchPages.h"
#include "PackageServices.h"
#include "PermissionService.h"

#include "eds/CalendarSource.h"

// Builds the calendar service, publishes it to other features and, where there is a notch,
// registers the calendar page there. The service made in initialize() is what
// extensionsInitialized() passes to the page services, so initialize() has to run first for the
// page to have events. The package owns both objects.
CalendarPackage::CalendarPackage() = default;
CalendarPackage::~CalendarPackage() = default;

QList<const ModuleDescriptor *> CalendarPackage::moduleDescriptors() const
{
    return {&CalendarModule::staticDescriptor()};
}

void CalendarPackage::initialize(AppServices &app)
{
    AppServices *services = &app;
    // The service gets a way to make its source, not a finished one. The lambda keeps a plain
    // pointer to the app, which must still exist whenever the service calls it.
    m_service = std::make_unique<CalendarService>(app.permissions(), app.scheduler(), [services] { return services->makeCalendarSource(); });
    app.packageServices().publish(*m_service);
    // Other features reach it through its face.
    app.packageServices().publish<CalendarEventsReading>(*m_service);
}

void CalendarPackage::extensionsInitialized(AppServices &app)
{
    NotchPages *pages = app.packageServices().find<NotchPages>();
    if (!pages)
        return;
    // Made once, so the events follow the notch whether or not its views are up.
    AppServices *environment = &app;
    m_pageServices = std::make_unique<CalendarPageServices>(app.packageServices().find<NotchPageHost>(), m_service.get(), [environment] {
        // Asked anew at each call, so the answer follows the calendar module being started or
        // stopped.
        return environment->modules().running().contains(CalendarModule::staticDescriptor().id);
    });
    CalendarPageServices *services = m_pageServices.get();
    // After the files, the clipboard and now playing; behind its permission; its launcher in the header.
    NotchPage page;
    page.id = CalendarPageServices::pageId();
    page.order = 40;
    page.module = CalendarModule::staticDescriptor().id;
    page.component = QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Calendar/views/NotchCalendarPage.qml"));
    page.permission = CalendarPageServices::permission;
    // The argument is ignored: views made for the page share the one object owned by the package,
    // which must outlive them.
    page.makeViewServices = [services](QObject *) -> QObject * { return services; };
    page.headerLauncher = QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Calendar/views/NotchCalendarLauncher.qml"));
    pages->add(std::move(page));
}

std::vector<std::unique_ptr<TavikModule>> CalendarPackage::makeModules(AppServices &)
{
    return makeModuleList<CalendarModule>();
}
