// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppServicesReference.h"
#include "AppSection.h"
#include "ConnectionList.h"
#include "ModuleStatusWatch.h"
#include "ModuleDescriptor.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>

class AppServices;
class OpenWindowAction;

//! One menu section of a running module, with the module's view services.
struct MenuBarEntry {
    Q_GADGET
    QML_VALUE_TYPE(menuBarEntry)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QUrl content READ content CONSTANT)
    Q_PROPERTY(QObject *services MEMBER services CONSTANT)

public:
    ModuleMenuSection section;
    QObject *services = nullptr;

    [[nodiscard]] QString id() const { return section.id; }
    [[nodiscard]] QUrl content() const { return section.content; }

    //! Equal when the home page would show the same: the block's own fields come from its first section.
    bool operator==(const MenuBarEntry &other) const
    {
        return section.id == other.section.id && section.content == other.section.content && services == other.services;
    }
};

//! A titled block of the command centre's home page: its first section's id, title and "More".
struct MenuBarBlock {
    Q_GADGET
    QML_VALUE_TYPE(menuBarBlock)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(bool isCompact MEMBER isCompact CONSTANT)
    Q_PROPERTY(bool hasMore READ hasMore CONSTANT)
    Q_PROPERTY(QString moreModule READ moreModule CONSTANT)
    Q_PROPERTY(QString moreKey READ moreKey CONSTANT)
    Q_PROPERTY(QList<MenuBarEntry> sections MEMBER sections CONSTANT)

public:
    QString id;
    QString title;
    bool isCompact = false;
    std::optional<std::pair<ModuleID, QString>> more;
    QList<MenuBarEntry> sections;

    [[nodiscard]] bool hasMore() const { return more.has_value(); }
    //! The raw value of the module "More" opens; empty without "More".
    [[nodiscard]] QString moreModule() const { return more ? more->first.rawValue : QString(); }
    [[nodiscard]] QString moreKey() const { return more ? more->second : QString(); }

    bool operator==(const MenuBarBlock &) const = default;
};

/*!
 * \brief The menu-bar command centre: its blocks, its route between the home page and a module
 * panel, and its actions.
 *
 * The blocks are the running modules' menu sections (asked with this model's actions), built
 * by buildBlocks() and recomputed whenever the running modules change and on refresh(). The
 * route starts at home; "More", a section's showPanel and a panel's back change it. A panel
 * route shows the panel its registered module (running or not) gives for the key, or, when
 * there is no such module or panel, the stale panel (panelSource empty). openSection() fronts
 * the main window and then selects the section; openMainWindow() only fronts it. Main thread only.
 */
class MenuBarContentModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("OpenWindowAction.h")
    Q_PROPERTY(QObject *environment READ environmentObject WRITE setEnvironmentObject NOTIFY environmentChanged)
    Q_PROPERTY(OpenWindowAction *openWindow READ openWindow WRITE setOpenWindow NOTIFY openWindowChanged)
    Q_PROPERTY(QList<MenuBarBlock> blocks READ blocks NOTIFY blocksChanged)
    Q_PROPERTY(bool showsPanel READ showsPanel NOTIFY routeChanged)
    Q_PROPERTY(QString panelKey READ panelKey NOTIFY routeChanged)
    Q_PROPERTY(QUrl panelSource READ panelSource NOTIFY routeChanged)
    Q_PROPERTY(QObject *panelServices READ panelServices NOTIFY routeChanged)

public:
    //! The panel's height (MenuBarPanelSize) outside its scroll area: margins, divider and footer.
    static constexpr qreal footerHeight = 76;

    /*!
     * \brief The blocks of \a entries: sorted by order (stable, so equal orders keep their
     * module's and their own order); a compact section joins the first compact block with
     * exactly its title, any other section starts a block of its own.
     */
    [[nodiscard]] static QList<MenuBarBlock> buildBlocks(QList<MenuBarEntry> entries);
    //! The scroll area's height in a panel \a panelHeight high.
    [[nodiscard]] static qreal scrollHeightFor(qreal panelHeight) { return panelHeight - footerHeight; }

    explicit MenuBarContentModel(QObject *parent = nullptr);
    ~MenuBarContentModel() override;

    [[nodiscard]] AppServices *environment() const { return m_environment.data(); }
    void setEnvironment(AppServices *environment);
    [[nodiscard]] QObject *environmentObject() const { return m_environment.object(); }
    void setEnvironmentObject(QObject *environment) { setEnvironment(AppServicesReference::of(environment)); }
    [[nodiscard]] OpenWindowAction *openWindow() const { return m_openWindow; }
    void setOpenWindow(OpenWindowAction *openWindow);

    [[nodiscard]] QList<MenuBarBlock> blocks() const { return m_blocks; }
    [[nodiscard]] bool showsPanel() const { return m_route.has_value(); }
    [[nodiscard]] QString panelKey() const { return m_route ? m_route->second : QString(); }
    [[nodiscard]] QUrl panelSource() const { return m_panelSource; }
    [[nodiscard]] QObject *panelServices() const { return m_panelServices; }
    //! The callbacks handed to the modules' sections and panels.
    [[nodiscard]] MenuBarActions actions();

    Q_INVOKABLE void showPanel(const QString &module, const QString &key);
    Q_INVOKABLE void back();
    //! Fronts the main window, then selects \a section (a raw value) when it is not selected.
    Q_INVOKABLE void openSection(const QString &section);
    void openSection(AppSection section);
    //! Fronts the main window (opening it when there is none), the selection untouched.
    Q_INVOKABLE void openMainWindow();
    //! Recomputes the blocks and the panel, as when the command centre comes on screen.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE qreal scrollHeight(qreal panelHeight) const { return scrollHeightFor(panelHeight); }

Q_SIGNALS:
    void environmentChanged();
    void openWindowChanged();
    void blocksChanged();
    void routeChanged();

private:
    void setRoute(std::optional<std::pair<ModuleID, QString>> route);
    //! Asks the route's module for its panel again; true when what it gives changed.
    bool resolvePanel();

    AppServicesReference m_environment;
    QPointer<OpenWindowAction> m_openWindow;
    ConnectionList m_connections;
    ModuleStatusWatch m_statusWatch{[this] { refresh(); }};
    QList<MenuBarBlock> m_blocks;
    std::optional<std::pair<ModuleID, QString>> m_route;
    QUrl m_panelSource;
    QPointer<QObject> m_panelServices;
};
