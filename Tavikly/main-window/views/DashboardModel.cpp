// SPDX-License-Identifier: GPL-3.0-or-later
#include "DashboardModel.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "AppState.h"
#include "ModuleCatalog.h"
#include "ModuleRegistry.h"
#include "PermissionAccess.h"
#include "TToken.h"
#include "TavikModule.h"

#include <algorithm>
#include <cmath>

namespace
{
// Derives the dashboard's rows from the module registry, the settings and the permission answers.
// Signals from the registry, the settings and the status watch lead to update(), which builds
// fresh lists and merges the tiles into m_tiles. Permissions take their own path:
// refreshPermissions() numbers a run, readPermission() asks for one kind after another, and an
// answer that differs from the known one leads to update() as well. The methods the view calls to
// switch or swap modules change the environment and leave the rows alone; these follow through the
// signals.
QString hueID(const ModuleDescriptor &descriptor)
{
    return descriptor.hue ? descriptor.hue->id : THue::graphite().id;
}

// Gives the view a string to compare with instead of an enum value; no button becomes an empty
// string. The switch has no default, so a compiler can warn when an enumerator is added without a
// name here.
QString buttonName(TileStatus::Button button)
{
    switch (button) {
    case TileStatus::Button::openPermissions:
        return QStringLiteral("openPermissions");
    case TileStatus::Button::primaryAction:
        return QStringLiteral("primaryAction");
    case TileStatus::Button::none:
        break;
    }
    return {};
}
} // namespace

const QList<ModuleID> &DashboardModel::notchPieces()
{
    static const QList<ModuleID> pieces{ModuleID("media"), ModuleID("calendar"), ModuleID("cameraMirror")};
    return pieces;
}

int DashboardModel::cardColumnCount(qreal width)
{
    // Written as a negation so that NaN, for which every comparison is false, also ends up with
    // one column.
    if (!(width > 0))
        return 1;
    // n columns need n * 300 + (n - 1) * 16. Adding one more spacing to the width lets each column
    // count as 316: a width of 932 gives 948 / 316 = 3 columns, while 931 gives 2.
    return std::max(1, int(std::floor((width + cardColumnSpacing) / (cardMinimumWidth + cardColumnSpacing))));
}

qreal DashboardModel::cardColumnWidth(qreal width)
{
    const int columns = cardColumnCount(width);
    // The gaps are taken off before sharing: 1000 holds 3 columns of (1000 - 32) / 3, about 322.7.
    // A width of 600 holds one column, which is cut to 440. The lower bound turns a negative width
    // into 0.
    return std::clamp((width - (columns - 1) * cardColumnSpacing) / columns, 0.0, cardMaximumWidth);
}

DashboardModel::DashboardModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

DashboardModel::~DashboardModel()
{
    m_connections.clear();
}

void DashboardModel::setEnvironment(AppServices *environment)
{
    if (m_environment == environment)
        return;
    m_connections.clear();
    m_environment = environment;
    // The answers belong to the environment that gave them, so the new one starts with no state
    // known.
    m_permissionStates.clear();
    if (m_environment) {
        AppSettings &settings = m_environment->settings();
        m_connections << connect(&m_environment->modules(), &ModuleRegistry::runningChanged, this, &DashboardModel::update);
        m_connections << connect(&settings, &AppSettings::notchContentsChanged, this, &DashboardModel::update);
        m_connections << connect(&settings, &AppSettings::windowPreviewKindChanged, this, &DashboardModel::update);
        m_connections << connect(&settings, &AppSettings::gestureEnabledChanged, this, &DashboardModel::update);
        m_connections << connect(&m_environment->state(), &AppState::permissionRefreshTokenChanged, this, &DashboardModel::refreshPermissions);
    }
    Q_EMIT environmentChanged();
    // The tiles appear at once, judged without permission states, and are corrected as answers
    // arrive. Without an environment this empties both lists, and the refresh after it still makes
    // the answers under way stale.
    update();
    refreshPermissions();
}

void DashboardModel::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    // Hidden, the reads under way are dropped; shown again, the states are read afresh.
    refreshPermissions();
}

TileStatus DashboardModel::tileStatusOf(const QString &id) const
{
    for (const Tile &tile : m_tiles) {
        if (tile.id.rawValue == id)
            return tile.status;
    }
    return {};
}

void DashboardModel::turnOn(const QString &id)
{
    setEnabled(id, true);
}

void DashboardModel::setEnabled(const QString &id, bool enabled)
{
    if (m_environment)
        m_environment->setModuleEnabled(ModuleID(id), enabled);
}

void DashboardModel::swap(const QString &id)
{
    if (m_environment)
        m_environment->settings().setMainNotchContent(ModuleID(id));
}

void DashboardModel::runPrimaryAction(const QString &id)
{
    TavikModule *module = runningTopLevelModule(id);
    // The status is worked out afresh instead of taken from the tile, so a click on a button that
    // no longer applies does nothing. A module returned here also means that the environment is
    // set, which statusOf() needs.
    if (!module || statusOf(*module).button != TileStatus::Button::primaryAction)
        return;
    if (const std::optional<ModulePrimaryAction> action = module->primaryAction(*m_environment); action && action->action)
        action->action();
}

void DashboardModel::reviewPermissions()
{
    // AppState notifies only on a real change, so an already selected section writes nothing.
    if (m_environment)
        m_environment->state().setSelectedSection(AppSection::permissions);
}

int DashboardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_tiles.size());
}

QVariant DashboardModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid indexes, indexes of another model and rows out of range, so the at() below
    // stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Tile &tile = m_tiles.at(index.row());
    switch (role) {
    case ModuleIDRole:
        return tile.id.rawValue;
    case Qt::DisplayRole:
    case TitleRole:
        return tile.title;
    case JobLineRole:
        return tile.jobLine;
    case SystemImageRole:
        return tile.systemImage;
    case HueRole:
        return tile.hue;
    case StatusRole:
        return tile.status.text;
    case StatusToneRole:
        return rawValue(tile.status.tone);
    case ButtonRole:
        return buttonName(tile.status.button);
    case ButtonTitleRole:
        return tile.status.buttonTitle;
    case ButtonHelpRole:
        return tile.status.help;
    case AccessoryRole:
        return tile.accessory;
    case ServicesRole:
        return QVariant::fromValue(tile.services);
    case PiecesRole:
        return QVariant::fromValue(tile.pieces);
    }
    return {};
}

QHash<int, QByteArray> DashboardModel::roleNames() const
{
    // Delegates refer to the roles by these names, so renaming one means changing the QML that
    // reads it.
    return {
        {ModuleIDRole, "moduleId"},
        {TitleRole, "title"},
        {JobLineRole, "jobLine"},
        {SystemImageRole, "systemImage"},
        {HueRole, "hue"},
        {StatusRole, "status"},
        {StatusToneRole, "statusTone"},
        {ButtonRole, "button"},
        {ButtonTitleRole, "buttonTitle"},
        {ButtonHelpRole, "buttonHelp"},
        {AccessoryRole, "accessory"},
        {ServicesRole, "services"},
        {PiecesRole, "pieces"},
    };
}

void DashboardModel::update()
{
    m_statusWatch.watch(m_environment.data());
    QList<Tile> tiles;
    QList<AvailableModule> available;
    if (m_environment) {
        const QSet<ModuleID> &running = m_environment->modules().running();
        for (const std::unique_ptr<TavikModule> &module : m_environment->modules().modules()) {
            const ModuleDescriptor &descriptor = module->descriptor();
            if (!descriptor.requiredModules.isEmpty())
                continue;
            if (running.contains(descriptor.id)) {
                tiles.append(makeTile(*module));
                continue;
            }
            available.append({descriptor.id.rawValue, descriptor.title, descriptor.jobLine, descriptor.systemImage, hueID(descriptor)});
        }
    }
    // Which module comes last is known only now. The divider takes part in the comparison further
    // down, so it has to be set before that.
    if (!available.isEmpty())
        available.last().divider = false;

    // Taken before the merge changes m_tiles; the signal is sent only when the list goes from
    // empty to filled or back.
    const bool wasEmpty = m_tiles.isEmpty();
    updateTiles(tiles);
    if (wasEmpty != m_tiles.isEmpty())
        Q_EMIT nothingRunningChanged();
    if (available != m_available) {
        m_available = available;
        Q_EMIT availableChanged();
    }
}

// Turns m_tiles into the new list with the smallest row changes instead of a model reset, which
// would make views rebuild their delegates.
void DashboardModel::updateTiles(const QList<Tile> &tiles)
{
    const auto has = [](const QList<Tile> &list, const ModuleID &id) {
        return std::any_of(list.cbegin(), list.cend(), [&id](const Tile &tile) { return tile.id == id; });
    };
    // Goes backwards, so removing a row does not shift the ones still to be looked at.
    for (int row = int(m_tiles.size()) - 1; row >= 0; --row) {
        if (has(tiles, m_tiles.at(row).id))
            continue;
        beginRemoveRows({}, row, row);
        m_tiles.removeAt(row);
        endRemoveRows();
    }
    // Both lists are in registry order and the old one now holds only ids of the new one, so a
    // single walk inserts the new tiles and updates the others in place.
    for (int row = 0; row < tiles.size(); ++row) {
        // With A, C before and A, B, C now, row 1 holds C where B is wanted, so B is inserted
        // there and C is met again at row 2 as a match.
        if (row < m_tiles.size() && m_tiles.at(row).id == tiles.at(row).id) {
            if (!(m_tiles.at(row) == tiles.at(row))) {
                m_tiles[row] = tiles.at(row);
                // No roles are named, which tells the views that all of them may have changed.
                Q_EMIT dataChanged(index(row), index(row));
            }
            continue;
        }
        beginInsertRows({}, row, row);
        m_tiles.insert(row, tiles.at(row));
        endInsertRows();
    }
}

// Needs an environment, as do statusOf() and notchPieceRows(), which it calls.
DashboardModel::Tile DashboardModel::makeTile(TavikModule &module) const
{
    const ModuleDescriptor &descriptor = module.descriptor();
    Tile tile;
    tile.id = descriptor.id;
    tile.title = descriptor.title;
    tile.jobLine = descriptor.jobLine;
    tile.systemImage = descriptor.systemImage;
    tile.hue = hueID(descriptor);
    tile.status = statusOf(module);
    // A module without an accessory gets an empty URL.
    tile.accessory = module.dashboardAccessory(*m_environment).value_or(QUrl());
    tile.services = module.viewServices(*m_environment);
    if (descriptor.id == ModuleID("vesk"))
        tile.pieces = notchPieceRows();
    return tile;
}

TileStatus DashboardModel::statusOf(TavikModule &module) const
{
    const AppSettings &settings = m_environment->settings();
    const ModuleDescriptor &descriptor = module.descriptor();
    // The requirements depend on these two settings, which is why setEnvironment() connects their
    // change signals to update(). A module without a permissions function has no requirements.
    const QList<PermissionRequirement> requirements =
        descriptor.permissions ? descriptor.permissions({settings.windowPreviewKind(), settings.gestureEnabled()})
                               : QList<PermissionRequirement>();
    const std::optional<ModulePrimaryAction> action = module.primaryAction(*m_environment);
    return ::tileStatus(requirements, m_permissionStates, module.status(*m_environment),
                        action ? std::optional<QString>(action->title) : std::nullopt);
}

// With calendar, media as the contents, the rows are still media, calendar, cameraMirror: media
// can be swapped in, calendar is labelled the main piece and cannot, and cameraMirror is not in
// the notch. With empty contents no row is the main piece.
QList<NotchModuleRow> DashboardModel::notchPieceRows() const
{
    const QList<ModuleID> &contents = m_environment->settings().notchContents();
    QList<NotchModuleRow> rows;
    for (const ModuleID &id : notchPieces()) {
        const ModuleDescriptor *descriptor = ModuleCatalog::descriptor(id);
        if (!descriptor)
            continue;
        const bool inNotch = contents.contains(id);
        const bool isMain = !contents.isEmpty() && contents.first() == id;
        rows.append({id.rawValue, descriptor->title, isMain ? QStringLiteral("Main piece") : descriptor->jobLine,
                     descriptor->systemImage, hueID(*descriptor), inNotch, inNotch && !isMain});
    }
    return rows;
}

TavikModule *DashboardModel::runningTopLevelModule(const QString &id) const
{
    if (!m_environment)
        return nullptr;
    const ModuleID moduleID(id);
    TavikModule *module = m_environment->modules().module(moduleID);
    // The same conditions as in update(), so only a module that qualifies for a tile is returned;
    // an unknown id gives null.
    if (!module || !module->descriptor().requiredModules.isEmpty() || !m_environment->modules().running().contains(moduleID))
        return nullptr;
    return module;
}

void DashboardModel::refreshPermissions()
{
    // Counted up even when nothing is read afterwards: this is what makes the answers under way
    // stale once the model is inactive or has no environment.
    ++m_refreshRun;
    if (m_environment && m_active)
        readPermission(0, m_refreshRun);
}

void DashboardModel::readPermission(std::size_t index, quint64 run)
{
    if (index >= refreshOrder.size())
        return;
    const PermissionKind kind = refreshOrder.at(index);
    // The answer may come after the model is gone, so the callback holds a guarded pointer and
    // carries its run number along to be compared with the current one.
    m_environment->permissionAccess().state(kind, [model = QPointer<DashboardModel>(this), index, run, kind](PermissionState state) {
        // A newer token started again from the first kind: this answer is stale.
        if (!model || !model->m_environment || model->m_refreshRun != run)
            return;
        // Tiles are rebuilt only for an answer that changes what they show.
        const auto known = model->m_permissionStates.constFind(kind);
        if (known == model->m_permissionStates.cend() || *known != state) {
            // Stored first, because update() judges the tiles by this table.
            model->m_permissionStates.insert(kind, state);
            model->update();
        }
        // The next kind is asked for only after this answer, changed or not; the run ends when the
        // index reaches the size of refreshOrder.
        model->readPermission(index + 1, run);
    });
}

#include "moc_DashboardModel.cpp"
