// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppServicesReference.h"
#include "ConnectionList.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppServices;

/*!
 * \brief The switcher's settings section: the catalogue's count and the preview picker.
 *
 * Choosing another preview kind writes the setting, renews the permission-refresh token and
 * refreshes the modules, so the module's permissions are weighed again with the new kind;
 * choosing the kind already set, or a kind the picker does not offer, changes nothing.
 */
class WindowSwitcherSettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *environment READ environmentObject WRITE setEnvironmentObject NOTIFY environmentChanged)
    Q_PROPERTY(QString catalogText READ catalogText NOTIFY catalogChanged)
    Q_PROPERTY(QString previewKind READ previewKind NOTIFY previewKindChanged)
    Q_PROPERTY(QVariantList previewChoices READ previewChoices CONSTANT)

public:
    explicit WindowSwitcherSettingsModel(QObject *parent = nullptr);

    [[nodiscard]] AppServices *environment() const { return m_environment.data(); }
    void setEnvironment(AppServices *environment);
    [[nodiscard]] QObject *environmentObject() const { return m_environment.object(); }
    void setEnvironmentObject(QObject *environment) { setEnvironment(AppServicesReference::of(environment)); }

    //! "<n> real windows" of the catalogue as it stands.
    [[nodiscard]] QString catalogText() const;
    //! The stored preview kind's raw value.
    [[nodiscard]] QString previewKind() const;
    //! {title, value} for "App icons" (icon) and "Still thumbnails" (stillThumbnail).
    [[nodiscard]] QVariantList previewChoices() const;

    Q_INVOKABLE void choosePreviewKind(const QString &value);

Q_SIGNALS:
    void environmentChanged();
    void catalogChanged();
    void previewKindChanged();

private:
    AppServicesReference m_environment;
    ConnectionList m_connections;
};
