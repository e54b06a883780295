// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppearanceController.h"
#include "appearance/PortalDesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
// The fake portal has a connection of its own, so its answers and signals travel over the bus
// as a real portal's do.
const QString portalConnection = QStringLiteral("fake-portal");

} // namespace

//! A settings portal on the test's own bus connection, answering Read the old way (a variant in a variant).
class FakeSettingsPortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    QMap<QString, QVariant> values;

    void change(const QString &nameSpace, const QString &key, const QVariant &value)
    {
        values.insert(nameSpace + QLatin1Char('/') + key, value);
        Q_EMIT SettingChanged(nameSpace, key, QDBusVariant(value));
    }

public Q_SLOTS:
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        const QString name = nameSpace + QLatin1Char('/') + key;
        if (!values.contains(name)) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(values.value(name))));
    }

Q_SIGNALS:
    void SettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);
};

class PortalDesktopAppearanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void readsAndFollowsThePortal();
    void withoutASettingThereIsNoPreference();
    void aControllerOnThePortalFollowsIt();

private:
    FakeSettingsPortal m_portal;
};

void PortalDesktopAppearanceTest::initTestCase()
{
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no session bus");
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, portalConnection);
    if (bus.interface()->isServiceRegistered(service))
        QSKIP("a desktop portal already runs on this bus");
    QVERIFY(bus.registerObject(path, &m_portal, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    QVERIFY(bus.registerService(service));
}

void PortalDesktopAppearanceTest::cleanupTestCase()
{
    QDBusConnection bus(portalConnection);
    // Skipped before connecting: there is nothing to undo.
    if (!bus.isConnected())
        return;
    bus.unregisterService(service);
    bus.unregisterObject(path);
    QDBusConnection::disconnectFromBus(portalConnection);
}

void PortalDesktopAppearanceTest::readsAndFollowsThePortal()
{
    m_portal.values.clear();
    m_portal.values.insert(QStringLiteral("org.freedesktop.appearance/color-scheme"), QVariant::fromValue(1u));
    m_portal.values.insert(QStringLiteral("org.gnome.desktop.interface/enable-animations"), false);

    PortalDesktopAppearance desktop;
    QCOMPARE(desktop.colorScheme(), DesktopAppearance::ColorScheme::noPreference); // the answer comes later
    QTRY_COMPARE(desktop.colorScheme(), DesktopAppearance::ColorScheme::preferDark);
    QTRY_COMPARE(desktop.animationsEnabled(), false);

    QSignalSpy changed(&desktop, &DesktopAppearance::changed);
    m_portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), QVariant::fromValue(2u));
    QTRY_COMPARE(desktop.colorScheme(), DesktopAppearance::ColorScheme::preferLight);
    QCOMPARE(changed.count(), 1);
    // A value the portal does not define reads as no preference.
    m_portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), QVariant::fromValue(7u));
    QTRY_COMPARE(desktop.colorScheme(), DesktopAppearance::ColorScheme::noPreference);
    m_portal.change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), true);
    QTRY_COMPARE(desktop.animationsEnabled(), true);
    // Other settings are ignored: signals arrive in order, so once the next one is in, this one was.
    m_portal.change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("gtk-theme"), QStringLiteral("Adwaita-dark"));
    m_portal.change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), false);
    QTRY_COMPARE(desktop.animationsEnabled(), false);
    QCOMPARE(changed.count(), 4);
}

void PortalDesktopAppearanceTest::withoutASettingThereIsNoPreference()
{
    m_portal.values.clear();
    m_portal.values.insert(QStringLiteral("org.gnome.desktop.interface/enable-animations"), false);
    PortalDesktopAppearance desktop;
    QSignalSpy changed(&desktop, &DesktopAppearance::changed);
    // The colour scheme is asked first; once the second answer is in, the first failed.
    QTRY_COMPARE(desktop.animationsEnabled(), false);
    QCOMPARE(desktop.colorScheme(), DesktopAppearance::ColorScheme::noPreference);
    QCOMPARE(changed.count(), 1);
}

void PortalDesktopAppearanceTest::aControllerOnThePortalFollowsIt()
{
    m_portal.values.clear();
    m_portal.values.insert(QStringLiteral("org.freedesktop.appearance/color-scheme"), QVariant::fromValue(1u));
    // A controller on the portal, with the setting at system, as the application makes it.
    PortalDesktopAppearance desktop;
    AppearanceController appearance(desktop);
    AppearanceController *controller = &appearance;
    QTRY_VERIFY(controller->isDark());
    m_portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), QVariant::fromValue(2u));
    QTRY_VERIFY(!controller->isDark());
}

QTEST_MAIN(PortalDesktopAppearanceTest)
#include "PortalDesktopAppearanceTest.moc"
