// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSwitcherSettingsModel.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "AppState.h"
#include "RawEnum.h"
#include "WindowCatalogService.h"
#include "WindowPreviewKind.h"

#include <QUuid>
#include <QVariantMap>

WindowSwitcherSettingsModel::WindowSwitcherSettingsModel(QObject *parent)
    : QObject(parent)
{
}

void WindowSwitcherSettingsModel::setEnvironment(AppServices *environment)
{
    if (m_environment == environment)
        return;
    m_connections.clear();
    m_environment = environment;
    if (environment) {
        m_connections << connect(&environment->service<WindowCatalogService>(), &WindowCatalogService::itemsChanged, this,
                                 &WindowSwitcherSettingsModel::catalogChanged)
                      << connect(&environment->settings(), &AppSettings::windowPreviewKindChanged, this,
                                 &WindowSwitcherSettingsModel::previewKindChanged);
    }
    Q_EMIT environmentChanged();
    Q_EMIT catalogChanged();
    Q_EMIT previewKindChanged();
}

QString WindowSwitcherSettingsModel::catalogText() const
{
    const qsizetype count = m_environment ? m_environment->service<WindowCatalogService>().items().size() : 0;
    return QString::number(count) + QStringLiteral(" real windows");
}

QString WindowSwitcherSettingsModel::previewKind() const
{
    return m_environment ? rawValue(m_environment->settings().windowPreviewKind()) : QString();
}

QVariantList WindowSwitcherSettingsModel::previewChoices() const
{
    return {QVariantMap{{QStringLiteral("title"), QStringLiteral("App icons")}, {QStringLiteral("value"), rawValue(WindowPreviewKind::icon)}},
            QVariantMap{{QStringLiteral("title"), QStringLiteral("Still thumbnails")},
                        {QStringLiteral("value"), rawValue(WindowPreviewKind::stillThumbnail)}}};
}

void WindowSwitcherSettingsModel::choosePreviewKind(const QString &value)
{
    if (!m_environment)
        return;
    const std::optional<WindowPreviewKind> kind = fromRawValue<WindowPreviewKind>(value);
    if (!kind || (*kind != WindowPreviewKind::icon && *kind != WindowPreviewKind::stillThumbnail))
        return;
    if (*kind == m_environment->settings().windowPreviewKind())
        return;
    m_environment->settings().setWindowPreviewKind(*kind);
    // The requirements depend on the kind: a fresh token and a refresh weigh them again.
    m_environment->state().setPermissionRefreshToken(QUuid::createUuid());
    m_environment->refreshModules();
}
