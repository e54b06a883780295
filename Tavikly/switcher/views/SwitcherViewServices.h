// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class AppSettings;
class AppState;
class WindowCatalogService;

/*!
 * \brief Everything the switcher's views read and call, handed to them as one object.
 *
 * The switcher's package makes one and its module gives it to each view as its `services`
 * property; the views' models take it from there. All references must outlive it. Main thread only.
 */
class SwitcherViewServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the switcher's package")

public:
    struct Actions {
        //! Recomputes and restarts the running modules.
        std::function<void()> refreshModules;
    };

    SwitcherViewServices(AppSettings &settings, AppState &state, WindowCatalogService &catalog, Actions actions,
                         QObject *parent = nullptr);

    [[nodiscard]] AppSettings &settings() const { return m_settings; }
    [[nodiscard]] AppState &state() const { return m_state; }
    [[nodiscard]] WindowCatalogService &catalog() const { return m_catalog; }

    void refreshModules() const;

private:
    AppSettings &m_settings;
    AppState &m_state;
    WindowCatalogService &m_catalog;
    Actions m_actions;
};
