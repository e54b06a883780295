// SPDX-License-Identifier: GPL-3.0-or-later
#include "PortalDesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPalette>

Q_LOGGING_CATEGORY(lcAppearance, "tavikly.platform.appearance", QtInfoMsg)

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString interfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");
// A portal that is not running answers at once; one that is starting gets this long.
constexpr int readTimeoutMs = 2000;

// Older portals wrap the value of Read in a second variant.
QVariant unwrap(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

PortalDesktopAppearance::PortalDesktopAppearance(QObject *parent)
    : DesktopAppearance(parent)
{
    if (qApp)
        qApp->installEventFilter(this);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCInfo(lcAppearance) << "no session bus: following the palette";
        return;
    }
    // The bus looks the slot's parameter types up by name, so the variant type must be known.
    qRegisterMetaType<QDBusVariant>();
    if (!bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                     SLOT(settingChanged(QString,QString,QDBusVariant))))
        qCInfo(lcAppearance) << "cannot follow the portal's settings:" << bus.lastError().message();
    read(appearanceNamespace, colorSchemeKey);
    read(interfaceNamespace, animationsKey);
}

bool PortalDesktopAppearance::paletteIsDark() const
{
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::WindowText).lightness() > palette.color(QPalette::Window).lightness();
}

bool PortalDesktopAppearance::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        Q_EMIT changed();
    return DesktopAppearance::eventFilter(watched, event);
}

void PortalDesktopAppearance::read(const QString &nameSpace, const QString &key)
{
    QDBusMessage message = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    message << nameSpace << key;
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message, readTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, nameSpace, key](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        QDBusPendingReply<QVariant> reply = *call;
        if (reply.isError()) {
            qCInfo(lcAppearance) << "cannot read" << nameSpace << key << ":" << reply.error().message();
            return;
        }
        apply(nameSpace, key, unwrap(reply.argumentAt<0>()));
    });
}

void PortalDesktopAppearance::settingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    apply(nameSpace, key, unwrap(value.variant()));
}

void PortalDesktopAppearance::apply(const QString &nameSpace, const QString &key, const QVariant &value)
{
    if (nameSpace == appearanceNamespace && key == colorSchemeKey) {
        bool ok = false;
        const uint raw = value.toUInt(&ok);
        // Values beyond the three known ones are read as no preference, as the portal asks.
        const ColorScheme scheme = ok && raw <= 2 ? static_cast<ColorScheme>(raw) : ColorScheme::noPreference;
        if (scheme != m_colorScheme) {
            m_colorScheme = scheme;
            Q_EMIT changed();
        }
    } else if (nameSpace == interfaceNamespace && key == animationsKey) {
        const bool enabled = value.typeId() == QMetaType::Bool ? value.toBool() : true;
        if (enabled != m_animationsEnabled) {
            m_animationsEnabled = enabled;
            Q_EMIT changed();
        }
    }
}

#include "moc_PortalDesktopAppearance.cpp"
