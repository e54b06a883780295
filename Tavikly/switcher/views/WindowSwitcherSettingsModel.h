// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ConnectionList.h"
#include "SwitcherViewServices.h"
#include "WindowPreviewChoiceModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief The switcher's settings section: the catalogue's count and the preview picker.
 *
 * Choosing another preview kind writes the setting, renews the permission-refresh token and
 * refreshes the modules, so the module's permissions are weighed again with the new kind;
 * choosing the kind already set, or a kind the picker does not offer, changes nothing.
 * Without services (never given, or gone since) the count is 0 and choosing does nothing.
 */
class WindowSwitcherSettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SwitcherViewServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QString catalogText READ catalogText NOTIFY catalogChanged)
    Q_PROPERTY(QString previewKind READ previewKind NOTIFY previewKindChanged)
    Q_PROPERTY(QAbstractItemModel *previewChoices READ previewChoices CONSTANT)
    Q_PROPERTY(QString shortcutNote READ shortcutNote NOTIFY servicesChanged)

public:
    explicit WindowSwitcherSettingsModel(QObject *parent = nullptr);

    [[nodiscard]] SwitcherViewServices *services() const { return m_services; }
    void setServices(SwitcherViewServices *services);

    //! "<n> real windows" of the catalogue as it stands.
    [[nodiscard]] QString catalogText() const;
    //! The stored preview kind's raw value.
    [[nodiscard]] QString previewKind() const;
    [[nodiscard]] WindowPreviewChoiceModel *previewChoices() { return &m_previewChoices; }
    /*!
     * The default chord, its reverse, and where the chord is kept: no view records chords, so the
     * note names the settings file (the services' one) and its "shortcuts" value rather than a control.
     */
    [[nodiscard]] QString shortcutNote() const;

    Q_INVOKABLE void choosePreviewKind(const QString &value);

Q_SIGNALS:
    void servicesChanged();
    void catalogChanged();
    void previewKindChanged();

private:
    void servicesReplaced();

    QPointer<SwitcherViewServices> m_services;
    WindowPreviewChoiceModel m_previewChoices{this};
    ConnectionList m_connections;
};
