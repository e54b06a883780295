// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppServicesReference.h"
#include "ConnectionList.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppServices;
class QWindow;

//! A segment of the appearance picker: a preference's raw value and its shown text.
struct AppearanceChoice {
    Q_GADGET
    QML_VALUE_TYPE(appearanceChoice)
    Q_PROPERTY(QString value MEMBER value CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)

public:
    QString value;
    QString title;

    bool operator==(const AppearanceChoice &) const = default;
};

//! A running module's settings section: the module's id, the section's view and the module's view services.
struct ModuleSection {
    Q_GADGET
    QML_VALUE_TYPE(moduleSection)
    Q_PROPERTY(QString module MEMBER module CONSTANT)
    Q_PROPERTY(QUrl source MEMBER source CONSTANT)
    Q_PROPERTY(QObject *services MEMBER services CONSTANT)

public:
    QString module;
    QUrl source;
    QObject *services = nullptr;

    bool operator==(const ModuleSection &) const = default;
};

/*!
 * \brief What the settings view (the settings window and the main window's settings section)
 * does: the launch-at-login mirror, the version text, the running modules' settings sections,
 * running setup again and the user's update check.
 *
 * The mirror starts off and is read from the login item in a task posted each time the view
 * comes on screen (complete, with its environment, its window shown and the view visible), and
 * again after every change; a change the system refuses leaves the mirror at the real state and
 * shows the reason as an error banner. Every other control binds to the settings directly. Main
 * thread only.
 */
class SettingsViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QObject *environment READ environmentObject WRITE setEnvironmentObject NOTIFY environmentChanged)
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(QString versionText READ versionText NOTIFY environmentChanged)
    Q_PROPERTY(QList<AppearanceChoice> appearanceChoices READ appearanceChoices CONSTANT)
    Q_PROPERTY(QList<ModuleSection> moduleSections READ moduleSections NOTIFY moduleSectionsChanged)

public:
    explicit SettingsViewModel(QObject *parent = nullptr);
    ~SettingsViewModel() override;

    [[nodiscard]] AppServices *environment() const { return m_environment.data(); }
    void setEnvironment(AppServices *environment);
    [[nodiscard]] QObject *environmentObject() const { return m_environment.object(); }
    void setEnvironmentObject(QObject *environment) { setEnvironment(AppServicesReference::of(environment)); }
    //! The settings view; from then on `shown` follows it and its window.
    [[nodiscard]] QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    [[nodiscard]] bool isShown() const { return m_shown; }

    //! Whether the application opens at login, as last read from the login item.
    [[nodiscard]] bool launchAtLogin() const { return m_launchAtLogin; }
    //! The installation's version text (versionText(short, build)).
    [[nodiscard]] QString versionText() const;
    //! The appearance picker's segments in order.
    [[nodiscard]] static QList<AppearanceChoice> appearanceChoices();
    //! The sections of the running modules that have one, in the registry's order.
    [[nodiscard]] QList<ModuleSection> moduleSections() const { return m_moduleSections; }

    /*!
     * \brief \a shortVersion, else "1.0"; then " (" build ")" when \a build is known.
     */
    [[nodiscard]] static QString versionText(const std::optional<QString> &shortVersion, const std::optional<QString> &build);

    /*!
     * \brief Registers or removes the login item, then reads it back into the mirror whatever
     * the outcome; a refusal becomes an error banner with the login item's text.
     */
    Q_INVOKABLE void setLaunchAtLogin(bool enabled);
    //! Reads the login item into the mirror.
    Q_INVOKABLE void refreshLaunchAtLogin();
    //! Marks onboarding as not complete and presents it, without an open-window action.
    Q_INVOKABLE void runSetupAgain();
    //! The user's update check, through the update service.
    Q_INVOKABLE void checkForUpdates();

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void environmentChanged();
    void viewChanged();
    void shownChanged();
    void launchAtLoginChanged();
    void moduleSectionsChanged();

private:
    void followWindow(QWindow *window);
    void updateShown();
    void appearIfReady();
    void updateModuleSections();
    void setMirror(bool enabled);

    AppServicesReference m_environment;
    QPointer<QQuickItem> m_view;
    QPointer<QWindow> m_window;
    QMetaObject::Connection m_registryConnection;
    ConnectionList m_viewConnections;
    QMetaObject::Connection m_windowVisibleConnection;
    QList<ModuleSection> m_moduleSections;
    bool m_complete = false;
    bool m_shown = false;
    bool m_appeared = false;
    bool m_launchAtLogin = false;
};
