// SPDX-License-Identifier: GPL-3.0-or-later
#include "NavigationModel.h"

#include "AppServices.h"
#include "AppState.h"
#include "ModuleRegistry.h"
#include "TToken.h"
#include "TavikModule.h"

// Offers the visible sections as a list for navigation and describes the detail page of the
// selected one. The selection lives in AppState: select() only writes it there, and the change
// comes back through selectedSectionChanged to update(). A change in the running modules takes the
// same way. update() first brings the rows and the current index up to date, then the detail page,
// and each part signals only on a real change.
QString NavigationModel::title(AppSection section)
{
    return QString::fromLatin1(appSectionPage(section).title);
}

QString NavigationModel::systemImage(AppSection section)
{
    return QString::fromLatin1(appSectionPage(section).systemImage);
}

// Falls back in steps: the dashboard is blue, a module's section takes the hue in its descriptor,
// and graphite covers the rest, including an empty lookup, an unknown module or a descriptor
// without a hue. The result is a reference, so a looked-up descriptor must outlive its use.
const THue &NavigationModel::hue(AppSection section, const DescriptorLookup &descriptor)
{
    if (section == AppSection::dashboard)
        return THue::blue();
    if (const std::optional<ModuleID> owner = ModuleCatalog::moduleID(section)) {
        const ModuleDescriptor *found = descriptor ? descriptor(*owner) : nullptr;
        if (found && found->hue)
            return *found->hue;
    }
    return THue::graphite();
}

QList<AppSection> NavigationModel::visibleSections(const QSet<ModuleID> &running)
{
    QList<AppSection> sections;
    for (AppSection section : allCases<AppSection>()) {
        const std::optional<ModuleID> owner = ModuleCatalog::moduleID(section);
        // A section without an owning module is listed whatever is running. The order is that of
        // allCases(), not of the set, which has none.
        if (!owner || running.contains(*owner))
            sections.append(section);
    }
    return sections;
}

NavigationModel::NavigationModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

NavigationModel::~NavigationModel()
{
    m_connections.clear();
}

void NavigationModel::setEnvironment(AppServices *environment)
{
    if (m_environment == environment)
        return;
    m_connections.clear();
    m_environment = environment;
    if (m_environment) {
        m_connections << connect(&m_environment->modules(), &ModuleRegistry::runningChanged, this, &NavigationModel::update);
        m_connections << connect(&m_environment->state(), &AppState::selectedSectionChanged, this, &NavigationModel::update);
    }
    Q_EMIT environmentChanged();
    // With a null environment this empties the list, sets the index to -1 and puts the detail back
    // to the dashboard page without a hue.
    update();
}

void NavigationModel::update()
{
    updateSections();
    updateDetail();
}

int NavigationModel::currentIndex() const
{
    return m_currentIndex;
}

void NavigationModel::select(const QString &section)
{
    if (m_environment)
        m_environment->state().setSelectedSectionName(section);
}

int NavigationModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(m_sections.size());
}

QVariant NavigationModel::data(const QModelIndex &index, int role) const
{
    // Rejects foreign, out-of-range and child indexes, so the at() below stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AppSection section = m_sections.at(index.row());
    switch (role) {
    case SectionRole:
        return rawValue(section);
    case Qt::DisplayRole:
    case TitleRole:
        return title(section);
    case SystemImageRole:
        return systemImage(section);
    case HueRole:
        return hue(section).id;
    }
    return {};
}

QHash<int, QByteArray> NavigationModel::roleNames() const
{
    return {
        {SectionRole, "section"},
        {TitleRole, "title"},
        {SystemImageRole, "systemImage"},
        {HueRole, "hue"},
    };
}

void NavigationModel::updateSections()
{
    const QList<AppSection> sections = m_environment ? visibleSections(m_environment->modules().running()) : QList<AppSection>();
    if (sections != m_sections) {
        // A reset makes attached views rebuild their rows, so it is kept for a list that really
        // differs; a mere change of selection moves only the index.
        beginResetModel();
        m_sections = sections;
        endResetModel();
    }
    // Worked out after the reset, so it refers to the new rows. With dashboard and shelf listed
    // and shelf selected it is 1; if shelf then drops out of the list, it becomes -1 though the
    // selection in AppState is unchanged.
    const int index = m_environment ? int(m_sections.indexOf(m_environment->state().selectedSection())) : -1;
    if (index != m_currentIndex) {
        m_currentIndex = index;
        Q_EMIT currentIndexChanged();
    }
}

void NavigationModel::updateDetail()
{
    // These defaults also serve a module section whose module is not found or has no page view:
    // the page is then "dashboard" with an empty source, while the hue is still that of the
    // selected section.
    QString page = QStringLiteral("dashboard");
    QUrl source;
    QObject *services = nullptr;
    QString hueId;
    if (m_environment) {
        const AppSection section = m_environment->state().selectedSection();
        hueId = hue(section).id;
        switch (section) {
        case AppSection::dashboard:
            break;
        case AppSection::permissions:
            page = QStringLiteral("permissions");
            break;
        case AppSection::settings:
            page = QStringLiteral("settings");
            break;
        case AppSection::windows:
        case AppSection::clipboard:
        case AppSection::workspaces:
        case AppSection::shelf:
            if (TavikModule *module = m_environment->modules().module(section)) {
                if (const std::optional<QUrl> view = module->pageView()) {
                    page = QStringLiteral("module");
                    source = *view;
                    services = module->viewServices(*m_environment);
                }
            }
            break;
        }
    }
    // The four values share one signal, so they are compared together and all stored before it is
    // emitted; a handler never sees the new page with the old source.
    if (page == m_detailPage && source == m_detailSource && services == m_detailServices && hueId == m_detailHue)
        return;
    m_detailPage = page;
    m_detailSource = source;
    m_detailServices = services;
    m_detailHue = hueId;
    Q_EMIT detailChanged();
}

#include "moc_NavigationModel.cpp"
