// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ConnectionList.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppEnvironment;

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
    Q_MOC_INCLUDE("AppEnvironment.h")
    Q_PROPERTY(AppEnvironment *environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    Q_PROPERTY(QString catalogText READ catalogText NOTIFY catalogChanged)
    Q_PROPERTY(QString previewKind READ previewKind NOTIFY previewKindChanged)
    Q_PROPERTY(QVariantList previewChoices READ previewChoices CONSTANT)

public:
    explicit WindowSwitcherSettingsModel(QObject *parent = nullptr);

    [[nodiscard]] AppEnvironment *environment() const { return m_environment; }
    void setEnvironment(AppEnvironment *environment);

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
    QPointer<AppEnvironment> m_environment;
    ConnectionList m_connections;
};
