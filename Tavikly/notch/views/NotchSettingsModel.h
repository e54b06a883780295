// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppServicesReference.h"
#include "ConnectionList.h"

#include <QObject>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief The notch's settings section: how the notch is presented, on which display it lives,
 * how it rests on displays without a notch, and a button that shows it.
 *
 * Each choice is stored first and acted on after, and only when it changes what is stored, so
 * opening the section does nothing. A new presentation mode renews the permission-refresh token
 * and refreshes the modules (the notch module then rests or hides the notch); a new display
 * makes the notch place itself again and then announces one screen change to the application;
 * a new resting style only makes the notch place itself again. "Automatic" stores no display.
 * The display choices are read afresh whenever the screens or the stored display change.
 * Without services (never given, or gone since) everything reads empty and does nothing.
 */
class NotchSettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    //! The environment, as the module hands it to its views.
    Q_PROPERTY(QObject *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QString presentationMode READ presentationMode NOTIFY presentationModeChanged)
    //! The stored display's id; empty for the automatic choice.
    Q_PROPERTY(QString displayID READ displayID NOTIFY displayChanged)
    //! The display picker's options, in order: maps with "title" and "value".
    Q_PROPERTY(QVariantList displayOptions READ displayOptions NOTIFY displayChanged)
    Q_PROPERTY(QString displayCaption READ displayCaption NOTIFY displayChanged)
    Q_PROPERTY(QString restingStyle READ restingStyle NOTIFY restingStyleChanged)

public:
    static constexpr QLatin1String automaticCaption{"Automatic uses the primary display."};
    static constexpr QLatin1String chosenCaption{"The notch stays on this display."};
    static constexpr QLatin1String disconnectedCaption{"That display is not connected, so the notch is on the automatic choice until it returns."};
    static constexpr QLatin1String disconnectedTitle{"Chosen display (not connected)"};

    explicit NotchSettingsModel(QObject *parent = nullptr);

    [[nodiscard]] QObject *services() const { return m_environment.object(); }
    void setServices(QObject *services);

    [[nodiscard]] QString presentationMode() const;
    [[nodiscard]] QString displayID() const;
    [[nodiscard]] QVariantList displayOptions() const;
    [[nodiscard]] QString displayCaption() const;
    [[nodiscard]] QString restingStyle() const;

    /*!
     * The display picker's options for \a displays (id and name) and the stored \a chosen id:
     * "Automatic" (empty value), one per display, and the not-connected entry for a stored id no
     * display has; with the caption that goes with them.
     */
    struct DisplayChoices {
        QList<std::pair<QString, QString>> options;
        QString caption;
    };
    [[nodiscard]] static DisplayChoices displayChoices(const QList<std::pair<QString, QString>> &displays,
                                                       const std::optional<QString> &chosen);

    //! A presentation mode's raw value; anything else, or the mode already set, changes nothing.
    Q_INVOKABLE void choosePresentationMode(const QString &mode);
    //! A display's id, or the empty text for the automatic choice.
    Q_INVOKABLE void chooseDisplay(const QString &displayID);
    //! A resting style's raw value; anything else, or the style already set, changes nothing.
    Q_INVOKABLE void chooseRestingStyle(const QString &style);
    Q_INVOKABLE void showNotch();

Q_SIGNALS:
    void servicesChanged();
    void presentationModeChanged();
    void displayChanged();
    void restingStyleChanged();

private:
    void servicesReplaced();
    [[nodiscard]] DisplayChoices currentDisplayChoices() const;

    AppServicesReference m_environment;
    // Last, so it disconnects first.
    ConnectionList m_connections;
};
