// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppServicesReference.h"
#include "ConnectionList.h"
#include "ModuleStatusWatch.h"
#include "ModuleID.h"
#include "PermissionKind.h"
#include "PermissionState.h"
#include "TileStatus.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <array>

class AppServices;
class TavikModule;

//! A top-level module that is off, as the dashboard offers it; the last one has no divider under it.
struct AvailableModule {
    Q_GADGET
    QML_VALUE_TYPE(availableModule)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString jobLine MEMBER jobLine CONSTANT)
    Q_PROPERTY(QString systemImage MEMBER systemImage CONSTANT)
    Q_PROPERTY(QString hue MEMBER hue CONSTANT)
    Q_PROPERTY(bool divider MEMBER divider CONSTANT)

public:
    QString id;
    QString title;
    QString jobLine;
    QString systemImage;
    //! The hue's id.
    QString hue;
    bool divider = true;

    bool operator==(const AvailableModule &) const = default;
};

//! A module the notch can show, as a row of the notch tile.
struct NotchModuleRow {
    Q_GADGET
    QML_VALUE_TYPE(notchModuleRow)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString systemImage MEMBER systemImage CONSTANT)
    Q_PROPERTY(QString hue MEMBER hue CONSTANT)
    Q_PROPERTY(bool inNotch MEMBER inNotch CONSTANT)
    Q_PROPERTY(bool canSwap MEMBER canSwap CONSTANT)

public:
    QString id;
    QString title;
    //! The main label for the notch's first module, else the job line.
    QString subtitle;
    QString systemImage;
    //! The hue's id.
    QString hue;
    bool inNotch = false;
    //! In the notch but not first.
    bool canSwap = false;

    bool operator==(const NotchModuleRow &) const = default;
};

/*!
 * \brief The dashboard: one row per running top-level module (its tile), the top-level modules
 * that are off, and the permission states the tiles are judged by.
 *
 * Tiles and the available list follow the registry's running set in registry order; modules
 * that require another module get neither (the notch pieces are rows inside the notch tile).
 * A tile's pill and button come from tileStatus() over the module's requirements for the
 * current preview kind and gesture setting. The permission states are read one kind at a time,
 * in the order of `refreshOrder`, each stored as it arrives; the reads start with the
 * environment, again on every new permission-refresh token and whenever the model becomes
 * active (its page shown), and answers of a superseded run are dropped. While inactive (its page
 * hidden) nothing is read. Nothing is cached: every change re-derives the rows, and a row whose content is
 * unchanged is left alone, so its delegate keeps its state. Main thread only.
 */
class DashboardModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *environment READ environmentObject WRITE setEnvironmentObject NOTIFY environmentChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool nothingRunning READ nothingRunning NOTIFY nothingRunningChanged)
    Q_PROPERTY(QList<AvailableModule> available READ available NOTIFY availableChanged)
    Q_PROPERTY(qreal cardSpacing READ cardSpacing CONSTANT)

public:
    enum Role {
        ModuleIDRole = Qt::UserRole + 1,
        TitleRole,
        JobLineRole,
        SystemImageRole,
        HueRole,
        StatusRole,
        StatusToneRole,
        ButtonRole,
        ButtonTitleRole,
        ButtonHelpRole,
        AccessoryRole,
        ServicesRole,
        PiecesRole,
    };

    //! The order in which the permission states are read.
    static constexpr std::array<PermissionKind, 5> refreshOrder{PermissionKind::accessibility, PermissionKind::screenRecording,
                                                               PermissionKind::calendar, PermissionKind::camera,
                                                               PermissionKind::inputMonitoring};
    //! The card grid's adaptive columns: as many of at least 300 as fit, each at most 440, 16 apart.
    static constexpr qreal cardMinimumWidth = 300;
    static constexpr qreal cardMaximumWidth = 440;
    static constexpr qreal cardColumnSpacing = 16;
    //! The notch pieces listed in the notch tile, always in this order.
    static const QList<ModuleID> &notchPieces();

    explicit DashboardModel(QObject *parent = nullptr);
    ~DashboardModel() override;

    [[nodiscard]] AppServices *environment() const { return m_environment.data(); }
    void setEnvironment(AppServices *environment);
    [[nodiscard]] QObject *environmentObject() const { return m_environment.object(); }
    void setEnvironmentObject(QObject *environment) { setEnvironment(AppServicesReference::of(environment)); }

    [[nodiscard]] bool isActive() const { return m_active; }
    void setActive(bool active);

    [[nodiscard]] bool nothingRunning() const { return m_tiles.isEmpty(); }
    //! The top-level modules that are off, in registry order.
    [[nodiscard]] QList<AvailableModule> available() const { return m_available; }
    //! The permission states read so far.
    [[nodiscard]] const QHash<PermissionKind, PermissionState> &permissionStates() const { return m_permissionStates; }
    //! The pill and button of the tile of \a id; empty when it has no tile.
    [[nodiscard]] TileStatus tileStatusOf(const QString &id) const;

    [[nodiscard]] qreal cardSpacing() const { return cardColumnSpacing; }
    //! How many card columns fit in \a width; always at least one.
    [[nodiscard]] Q_INVOKABLE static int cardColumnCount(qreal width);
    //! The width of each card column in \a width: an equal share, at most the maximum.
    [[nodiscard]] Q_INVOKABLE static qreal cardColumnWidth(qreal width);

    //! Turns the module \a id on, with what it requires.
    Q_INVOKABLE void turnOn(const QString &id);
    //! Turns the module \a id on or off; off also turns off what requires it.
    Q_INVOKABLE void setEnabled(const QString &id, bool enabled);
    //! Makes the notch piece \a id the notch's main piece.
    Q_INVOKABLE void swap(const QString &id);
    //! Runs the primary action of the tile of \a id, when the tile offers it.
    Q_INVOKABLE void runPrimaryAction(const QString &id);
    //! Shows the permission centre; nothing is written when it is already selected.
    Q_INVOKABLE void reviewPermissions();

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void environmentChanged();
    void activeChanged();
    void nothingRunningChanged();
    void availableChanged();

private:
    struct Tile {
        ModuleID id;
        QString title;
        QString jobLine;
        QString systemImage;
        QString hue;
        TileStatus status;
        QUrl accessory;
        QObject *services = nullptr;
        QList<NotchModuleRow> pieces;

        bool operator==(const Tile &) const = default;
    };

    void update();
    void updateTiles(const QList<Tile> &tiles);
    [[nodiscard]] Tile makeTile(TavikModule &module) const;
    [[nodiscard]] TileStatus statusOf(TavikModule &module) const;
    [[nodiscard]] QList<NotchModuleRow> notchPieceRows() const;
    [[nodiscard]] TavikModule *runningTopLevelModule(const QString &id) const;

    void refreshPermissions();
    void readPermission(std::size_t index, quint64 run);

    AppServicesReference m_environment;
    bool m_active = true;
    ConnectionList m_connections;
    ModuleStatusWatch m_statusWatch{[this] { update(); }};
    QList<Tile> m_tiles;
    QList<AvailableModule> m_available;
    QHash<PermissionKind, PermissionState> m_permissionStates;
    //! Counts the permission refreshes; an answer of an earlier one is dropped.
    quint64 m_refreshRun = 0;
};
