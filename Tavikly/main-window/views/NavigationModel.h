// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppServicesReference.h"
#include "AppSection.h"
#include "ConnectionList.h"
#include "ModuleCatalog.h"

#include <QAbstractListModel>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class AppServices;
class THue;

/*!
 * \brief The main window's sidebar and detail: the sections shown, the row selected and the
 * page of the selected section.
 *
 * Rows are the sections in declaration order, those owned by a module only while that module
 * runs; dashboard, permissions and settings are always there. Each row has its raw section,
 * title, symbol and hue id. The selection is the state's selected section: currentIndex is its
 * row, or -1 while its row is hidden (a section selected while its module is stopped still
 * shows that module's page). The detail is the selected section's page: "dashboard",
 * "permissions", "settings", or "module" with the owning module's page URL and view services,
 * registered module running or not; a section whose module is missing or has no page shows the
 * dashboard. Main thread only.
 */
class NavigationModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *environment READ environmentObject WRITE setEnvironmentObject NOTIFY environmentChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QString detailPage READ detailPage NOTIFY detailChanged)
    Q_PROPERTY(QUrl detailSource READ detailSource NOTIFY detailChanged)
    Q_PROPERTY(QObject *detailServices READ detailServices NOTIFY detailChanged)
    Q_PROPERTY(QString detailHue READ detailHue NOTIFY detailChanged)

public:
    enum Role { SectionRole = Qt::UserRole + 1, TitleRole, SystemImageRole, HueRole };
    using DescriptorLookup = std::function<const ModuleDescriptor *(const ModuleID &)>;

    //! The sidebar title ("Dashboard", "Window Manager", …; the workspaces section is "Workspaces", as its page).
    [[nodiscard]] static QString title(AppSection section);
    [[nodiscard]] static QString systemImage(AppSection section);
    /*!
     * \brief The section's hue: blue for the dashboard, graphite for permissions and settings,
     * the owning module's for the others, graphite when \a descriptor knows no such module.
     */
    [[nodiscard]] static const THue &hue(AppSection section, const DescriptorLookup &descriptor = &ModuleCatalog::descriptor);
    //! The sections shown while the modules \a running run, in declaration order.
    [[nodiscard]] static QList<AppSection> visibleSections(const QSet<ModuleID> &running);

    explicit NavigationModel(QObject *parent = nullptr);
    ~NavigationModel() override;

    [[nodiscard]] AppServices *environment() const { return m_environment.data(); }
    void setEnvironment(AppServices *environment);
    [[nodiscard]] QObject *environmentObject() const { return m_environment.object(); }
    void setEnvironmentObject(QObject *environment) { setEnvironment(AppServicesReference::of(environment)); }

    [[nodiscard]] int currentIndex() const;
    [[nodiscard]] QString detailPage() const { return m_detailPage; }
    [[nodiscard]] QUrl detailSource() const { return m_detailSource; }
    [[nodiscard]] QObject *detailServices() const { return m_detailServices; }
    [[nodiscard]] QString detailHue() const { return m_detailHue; }

    //! Selects the section \a section (a raw value); the state is written only on a change.
    Q_INVOKABLE void select(const QString &section);

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void environmentChanged();
    void currentIndexChanged();
    void detailChanged();

private:
    void update();
    void updateSections();
    void updateDetail();

    AppServicesReference m_environment;
    ConnectionList m_connections;
    QList<AppSection> m_sections;
    int m_currentIndex = -1;
    QString m_detailPage = QStringLiteral("dashboard");
    QUrl m_detailSource;
    QPointer<QObject> m_detailServices;
    QString m_detailHue;
};
