// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarPackage.h"

#include "AppServices.h"
#include "CalendarModule.h"
#include "CalendarPageServices.h"
#include "CalendarService.h"
#include "NotchPageHost.h"
#include "NotchPages.h"
#include "PackageServices.h"
#include "PermissionService.h"

#include "eds/CalendarSource.h"

// Wires the calendar into the application: initialize() makes the service and publishes it, and
// extensionsInitialized() adds a calendar page to the notch. The package owns the service and
// publishes only a reference, so it must outlive those who look the service up.
CalendarPackage::CalendarPackage() = default;
CalendarPackage::~CalendarPackage() = default;

QList<const ModuleDescriptor *> CalendarPackage::moduleDescriptors() const
{
    return {&CalendarModule::staticDescriptor()};
}

void CalendarPackage::initialize(AppServices &app)
{
    // Refreshes run the factory long after this call has returned, so the application's services
    // must outlive the calendar service.
    AppServices *services = &app;
    m_service = std::make_unique<CalendarService>(app.permissions(), [services] { return services->makeCalendarSource(); });
    app.packageServices().publish(*m_service);
    // Other features reach it through its face.
    app.packageServices().publish<CalendarEventsReading>(*m_service);
}

void CalendarPackage::extensionsInitialized(AppServices &app)
{
    // Without a notch to hold pages only the page is dropped; the service stays published for
    // other features.
    NotchPages *pages = app.packageServices().find<NotchPages>();
    if (!pages)
        return;
    // After the files, the clipboard and now playing; behind its permission.
    NotchPage page;
    page.id = QStringLiteral("calendar");
    page.order = 40;
    page.component = QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Calendar/views/NotchCalendarPage.qml"));
    page.permission = CalendarPageServices::permission;
    // Captures nothing, so the page holds no pointer into this package; each call makes a new
    // object.
    page.makeViewServices = [](QObject *views) -> QObject * { return new CalendarPageServices(NotchPageHost::of(views), views); };
    pages->add(std::move(page));
}

std::vector<std::unique_ptr<TavikModule>> CalendarPackage::makeModules(AppServices &)
{
    return makeModuleList<CalendarModule>();
}
