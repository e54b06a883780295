// SPDX-License-Identifier: GPL-3.0-or-later
#include "eds/SystemCalendarSource.h"

#include "bundle/BundledModule.h"

namespace
{
class UnavailableCalendarSource final : public CalendarSource
{
public:
    explicit UnavailableCalendarSource(QString reason)
        : m_reason(std::move(reason))
    {
    }

    [[nodiscard]] std::unique_ptr<CalendarRead> read(const QDateTime &, const QDateTime &, int, Finished finished) override
    {
        finished({{}, {QStringLiteral("Calendars: the calendar module could not be loaded: %1").arg(m_reason)}, false});
        return std::make_unique<CalendarRead>();
    }

private:
    QString m_reason;
};
} // namespace

std::unique_ptr<CalendarSource> makeSystemCalendarSource(const QString &moduleFolder)
{
    const QString folder = moduleFolder.isEmpty() ? BundledModule::applicationFolder() : moduleFolder;
    const auto make = BundledModule::resolve<MakeCalendarSource>(folder, QLatin1String(calendarModuleFile), makeCalendarSourceSymbol);
    if (const QString *error = std::get_if<QString>(&make))
        return std::make_unique<UnavailableCalendarSource>(*error);
    return std::unique_ptr<CalendarSource>(std::get<MakeCalendarSource>(make)());
}
