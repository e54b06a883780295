// SPDX-License-Identifier: GPL-3.0-or-later
#include "TavikProfile.h"

#include "WorkspaceJson_p.h"
#include "text/Uuid.h"

#include <QJsonArray>

#include <algorithm>

QJsonObject TavikProfile::toJson() const
{
    QStringList modules;
    for (const ModuleID &module : enabledModules)
        modules.append(module.rawValue);
    modules.sort();
    QJsonObject json{
        {QStringLiteral("id"), WorkspaceJson::uuidText(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("enabledModules"), QJsonArray::fromStringList(modules)},
        {QStringLiteral("trigger"), rawValue(trigger)},
    };
    if (workspaceID)
        json.insert(QStringLiteral("workspaceID"), WorkspaceJson::uuidText(*workspaceID));
    return json;
}

std::optional<TavikProfile> TavikProfile::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue modules = object.value(QLatin1String("enabledModules"));
    const QJsonValue trigger = object.value(QLatin1String("trigger"));
    if (!id.isString() || !name.isString() || !modules.isArray() || !trigger.isString())
        return std::nullopt;

    TavikProfile profile;
    const std::optional<QUuid> uuid = parseUuid(id.toString());
    const std::optional<ProfileTrigger> profileTrigger = fromRawValue<ProfileTrigger>(trigger.toString());
    if (!uuid || !profileTrigger)
        return std::nullopt;
    profile.id = *uuid;
    profile.name = name.toString();
    profile.trigger = *profileTrigger;

    const QJsonArray moduleArray = modules.toArray();
    if (!std::all_of(moduleArray.begin(), moduleArray.end(), [](const QJsonValue &module) { return module.isString(); }))
        return std::nullopt;
    for (const QJsonValue &module : moduleArray)
        profile.enabledModules.insert(ModuleID(module.toString()));

    const QJsonValue workspace = object.value(QLatin1String("workspaceID"));
    if (!workspace.isUndefined() && !workspace.isNull()) {
        profile.workspaceID = workspace.isString() ? parseUuid(workspace.toString()) : std::nullopt;
        if (!profile.workspaceID)
            return std::nullopt;
    }
    return profile;
}
