// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppServicesReference.h"
#include "ConnectionList.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class MediaService;

/*!
 * \brief The media settings section: the now-playing status, the enhanced detection switch with
 * its status, and a refresh by hand.
 *
 * The switch stores the setting first and then refreshes now playing, so the refresh reads the
 * new value; only a real change refreshes, so opening the section asks nothing. Without services
 * (never given, or gone since) the texts are empty and nothing happens.
 */
class MediaSettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    //! The environment, as the module hands it to its views.
    Q_PROPERTY(QObject *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString enhancedDetectionStatus READ enhancedDetectionStatus NOTIFY enhancedDetectionStatusChanged)
    Q_PROPERTY(bool enhancedDetectionEnabled READ enhancedDetectionEnabled NOTIFY enhancedDetectionEnabledChanged)

public:
    explicit MediaSettingsModel(QObject *parent = nullptr);

    [[nodiscard]] QObject *services() const { return m_environment.object(); }
    void setServices(QObject *services);

    [[nodiscard]] QString status() const;
    [[nodiscard]] QString enhancedDetectionStatus() const;
    [[nodiscard]] bool enhancedDetectionEnabled() const;

    //! The switch: a real change is stored, then now playing is refreshed.
    Q_INVOKABLE void setEnhancedDetectionEnabled(bool enabled);
    //! "Refresh Now Playing".
    Q_INVOKABLE void refreshNowPlaying();

Q_SIGNALS:
    void servicesChanged();
    void statusChanged();
    void enhancedDetectionStatusChanged();
    void enhancedDetectionEnabledChanged();

private:
    void servicesReplaced();
    [[nodiscard]] MediaService *media() const;

    AppServicesReference m_environment;
    // Last, so it disconnects first.
    ConnectionList m_connections;
};
