// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchSettingsModel.h"

#include "AppNotifications.h"
#include "AppServices.h"
#include "AppSettings.h"
#include "AppState.h"
#include "TavikNotchController.h"

#include "values/RawEnum.h"

// Stands between the settings view and the stored notch settings. Getters read the environment's
// settings on every call, and the settings' own change signals are forwarded as this model's
// signals, so a choice made here returns to the view by the same path as one made elsewhere. The
// choose methods write the setting first and then prompt the notch or the modules to act on it.
// Without an environment, getters return empty values and the choose methods return early.
NotchSettingsModel::NotchSettingsModel(QObject *parent)
    : QObject(parent)
{
}

void NotchSettingsModel::setServices(QObject *services)
{
    AppServices *environment = AppServicesReference::of(services);
    // Both the environment and the object are compared, because a different object that resolves
    // to the same environment still changes what services() returns.
    if (m_environment == environment && m_environment.object() == services)
        return;
    // The old connections go before the new environment is stored, so settings that were replaced
    // can no longer signal through this model.
    m_connections.clear();
    m_environment = environment;
    if (environment) {
        AppSettings &settings = environment->settings();
        m_connections << connect(&settings, &AppSettings::veskPresentationModeChanged, this, &NotchSettingsModel::presentationModeChanged)
                      << connect(&settings, &AppSettings::notchDisplayIDChanged, this, &NotchSettingsModel::displayChanged)
                      << connect(&settings, &AppSettings::notchlessRestingStyleChanged, this, &NotchSettingsModel::restingStyleChanged)
                      << connect(&environment->notifications(), &AppNotifications::screenParametersChanged, this,
                                 &NotchSettingsModel::displayChanged)
                      // An environment that goes first leaves the section as it is without one.
                      << connect(&environment->lifetime(), &QObject::destroyed, this, &NotchSettingsModel::servicesReplaced);
    }
    servicesReplaced();
}

// Reached from setServices and from the destruction of the environment's lifetime object. Every
// getter depends on the environment, so all the change signals go out together, whichever way it
// changed.
void NotchSettingsModel::servicesReplaced()
{
    if (!m_environment)
        m_connections.clear();
    Q_EMIT servicesChanged();
    Q_EMIT presentationModeChanged();
    Q_EMIT displayChanged();
    Q_EMIT restingStyleChanged();
}

QString NotchSettingsModel::presentationMode() const
{
    return m_environment ? rawValue(m_environment->settings().veskPresentationMode()) : QString();
}

QString NotchSettingsModel::displayID() const
{
    return m_environment ? m_environment->settings().notchDisplayID().value_or(QString()) : QString();
}

NotchSettingsModel::DisplayChoices NotchSettingsModel::displayChoices(const QList<std::pair<QString, QString>> &displays,
                                                                      const std::optional<QString> &chosen)
{
    DisplayChoices choices;
    choices.options.append({QStringLiteral("Automatic"), QString()});
    bool connected = false;
    for (const auto &[id, name] : displays) {
        // The pairs swap order here: displays come as id and name, options leave as title and
        // value. With displays ("1", "Left") and ("2", "Right") and "3" chosen, the options are
        // Automatic, Left, Right and the not-connected entry with value "3". With "2" chosen, that
        // last entry is absent and the caption is chosenCaption.
        choices.options.append({name, id});
        connected = connected || (chosen && id == *chosen);
    }
    if (!chosen) {
        choices.caption = automaticCaption;
    } else if (connected) {
        choices.caption = chosenCaption;
    } else {
        // Kept as stored: the notch returns to it when it is connected again.
        choices.options.append({disconnectedTitle, *chosen});
        choices.caption = disconnectedCaption;
    }
    return choices;
}

NotchSettingsModel::DisplayChoices NotchSettingsModel::currentDisplayChoices() const
{
    if (!m_environment)
        return {};
    TavikNotchController *notch = m_environment->packageServices().find<TavikNotchController>();
    // Without a controller the display list is empty, so a stored display is then listed as not
    // connected, whatever screens are attached.
    const QList<std::pair<QString, QString>> displays =
        notch ? NotchPlacement::availableDisplays(notch->placement().screenGeometry()) : QList<std::pair<QString, QString>>();
    return displayChoices(displays, m_environment->settings().notchDisplayID());
}

QVariantList NotchSettingsModel::displayOptions() const
{
    QVariantList options;
    for (const auto &[title, value] : currentDisplayChoices().options)
        options.append(QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("value"), value}});
    return options;
}

QString NotchSettingsModel::displayCaption() const
{
    return currentDisplayChoices().caption;
}

QString NotchSettingsModel::restingStyle() const
{
    return m_environment ? rawValue(m_environment->settings().notchlessRestingStyle()) : QString();
}

void NotchSettingsModel::choosePresentationMode(const QString &mode)
{
    const std::optional<VeskPresentationMode> parsed = fromRawValue<VeskPresentationMode>(mode);
    if (!m_environment || !parsed || *parsed == m_environment->settings().veskPresentationMode())
        return;
    // The order matters: were the modules refreshed before the mode is stored, they would start
    // with the old one.
    m_environment->settings().setVeskPresentationMode(*parsed);
    // The notch module's start reads the mode: a refresh rests or hides the notch to match.
    m_environment->state().renewPermissionRefreshToken();
    m_environment->refreshModules();
}

void NotchSettingsModel::chooseDisplay(const QString &displayID)
{
    if (!m_environment)
        return;
    AppSettings &settings = m_environment->settings();
    // Empty text becomes no value, the form in which the settings hold the automatic choice.
    // Picking Automatic while nothing is stored therefore compares equal and returns before any
    // placement work.
    const std::optional<QString> chosen = displayID.isEmpty() ? std::nullopt : std::optional<QString>(displayID);
    if (chosen == settings.notchDisplayID())
        return;
    // refreshPlacement takes no argument, so the new id has to be in the settings before it is
    // called. The screen signal sent at the end also reaches this model, which answers with
    // displayChanged.
    settings.setNotchDisplayID(chosen);
    if (TavikNotchController *notch = m_environment->packageServices().find<TavikNotchController>())
        notch->refreshPlacement();
    // Whatever measures the screens measures again, as after a change of the screens themselves.
    Q_EMIT m_environment->notifications().screenParametersChanged();
}

void NotchSettingsModel::chooseRestingStyle(const QString &style)
{
    const std::optional<NotchlessRestingStyle> parsed = fromRawValue<NotchlessRestingStyle>(style);
    if (!m_environment || !parsed || *parsed == m_environment->settings().notchlessRestingStyle())
        return;
    m_environment->settings().setNotchlessRestingStyle(*parsed);
    // When no controller is registered the style is only stored. Unlike a change of mode, this
    // leaves the modules alone.
    if (TavikNotchController *notch = m_environment->packageServices().find<TavikNotchController>())
        notch->refreshPlacement();
}

void NotchSettingsModel::showNotch()
{
    if (m_environment)
        m_environment->showNotch();
}

#include "moc_NotchSettingsModel.cpp"
