// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalendarModule.h"

#include "AppServices.h"
#include "CalendarService.h"
#include "TToken.h"

// Describes the calendar feature to the module system and gives its settings section a QML address
// and the service to show. The descriptor depends on no app state, while the service is looked up
// in the given environment on each call.
const ModuleDescriptor &CalendarModule::staticDescriptor()
{
    // Built on the first call and kept until the program ends, so pointers to it, such as those in
    // moduleDescriptors(), stay valid.
    static const ModuleDescriptor descriptor{
        ModuleID("calendar"),
        QStringLiteral("Calendar"),
        QStringLiteral("Upcoming events and calendar widgets in the notch."),
        QStringLiteral("Upcoming events in the notch"),
        QStringLiteral("calendar"),
        &THue::graphite(),
        {ModuleID("vesk")},
        std::nullopt,
        [](const ModulePermissionContext &) {
        return QList<PermissionRequirement>{{PermissionKind::calendar, AppCapability::calendarEvents, PermissionUsage::required}};
    },
    };
    return descriptor;
}

std::optional<QUrl> CalendarModule::settingsView() const
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Calendar/views/CalendarSettingsSection.qml"));
}

QObject *CalendarModule::viewServices(AppServices &environment)
{
    return &environment.service<CalendarService>();
}
