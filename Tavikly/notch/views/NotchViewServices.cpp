// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchViewServices.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "AppState.h"
#include "MainWindowPresenter.h"
#include "ModuleRegistry.h"
#include "NotchGeometry.h"
#include "NotchPages.h"
#include "PackageServices.h"
#include "TavikNotchController.h"
#include "ViewMemory.h"

#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>

// Gathers for the notch's QML what is spread over the controller, the settings, the module
// registry and the contributed pages. The constructor copies each page's data into tables by id
// and forwards the sources' signals as its own; most other values are computed when read. The
// controller is held weakly and may go first, so its readers fall back to default sizes, the home
// route or null, while the environment is a plain reference and must outlive this object. Compact
// content is the one state remembered between signals, to tell when the sizes change.
NotchViewServices::NotchViewServices(TavikNotchController &controller, AppServices &environment, QObject *parent)
    : QObject(parent)
    , m_controller(&controller)
    , m_environment(environment)
{
    AppSettings &settings = environment.settings();
    ModuleRegistry &modules = environment.modules();
    // The card a page lights follows the drag and its target.
    connect(&controller.drops(), &NotchDropRouting::sessionChanged, this, &NotchViewServices::highlightedDropTargetChanged);
    connect(&controller.drops(), &NotchDropRouting::selectedTargetChanged, this, &NotchViewServices::highlightedDropTargetChanged);
    connect(&controller.placement(), &NotchPlacement::changed, this, &NotchViewServices::sizesChanged);
    connect(&settings, &AppSettings::notchContentsChanged, this, &NotchViewServices::homeContentsChanged);
    connect(&modules, &ModuleRegistry::runningChanged, this, &NotchViewServices::runningModulesChanged);
    // A module that starts or stops can change which compact source the controller offers, so the
    // compact state is worked out again as well.
    connect(&modules, &ModuleRegistry::runningChanged, this, &NotchViewServices::updateCompactContent);
    if (const NotchPages *pages = environment.packageServices().find<NotchPages>()) {
        if (const NotchPage *page = pages->compactPage())
            m_compact = page->compact;
        for (const NotchPage &page : pages->pages()) {
            m_pageIds << page.id;
            m_pageModules.insert(page.id, page.module);
            m_pageComponents.insert(page.id, page.component);
            m_pageHomeCards.insert(page.id, page.homeCard);
            m_pageHeaderLaunchers.insert(page.id, page.headerLauncher);
            // The maker gets this object while its constructor is still running. The controller,
            // the environment and the compact slot are set, but the page tables hold only this
            // page and the earlier ones, and pageServices still gives null for this id.
            QObject *services = page.makeViewServices ? page.makeViewServices(this) : nullptr;
            // A page's services outlive the views that read them: QML never collects them.
            if (services)
                QJSEngine::setObjectOwnership(services, QJSEngine::CppOwnership);
            m_pageServices.insert(page.id, services);
        }
    }
    if (m_compact.source)
        connect(m_compact.source, &NotchCompactSource::contentChanged, this, &NotchViewServices::updateCompactContent);
    // Sets the starting point that updateCompactContent compares with, so content already present
    // now is not taken for a change at the first signal.
    m_hadCompactContent = hasCompactContent();
}

QUrl NotchViewServices::pageComponent(const QString &id) const
{
    return m_pageComponents.value(id);
}

QUrl NotchViewServices::pageHomeCard(const QString &id) const
{
    return m_pageHomeCards.value(id);
}

QUrl NotchViewServices::pageHeaderLauncher(const QString &id) const
{
    return m_pageHeaderLaunchers.value(id);
}

QStringList NotchViewServices::headerLauncherPageIds() const
{
    const QSet<ModuleID> &running = m_environment.modules().running();
    QStringList shown;
    // Walks the id list rather than a table, because QHash keeps no order and the launchers must
    // follow the pages' order.
    for (const QString &id : m_pageIds) {
        if (!m_pageHeaderLaunchers.value(id).isEmpty() && running.contains(m_pageModules.value(id)))
            shown << id;
    }
    return shown;
}

QObject *NotchViewServices::pageServices(const QString &id) const
{
    return m_pageServices.value(id);
}

TavikNotchController *NotchViewServices::controller() const
{
    return m_controller;
}

NotchPageHost *NotchViewServices::pageHost() const
{
    return m_controller ? &m_controller->pages() : nullptr;
}

Scheduler &NotchViewServices::scheduler() const
{
    return m_environment.scheduler();
}

QString NotchViewServices::highlightedDropTarget() const
{
    return m_controller && !m_controller->drops().isIdle() ? m_controller->drops().selectedTargetRawValue() : QString();
}

QSizeF NotchViewServices::expandedSize() const
{
    // The conditional yields a temporary optional, and binding it to a const reference keeps it
    // alive to the end of the method. The other size getters rely on the same rule.
    const auto &placement = m_controller ? m_controller->placement().current() : std::nullopt;
    return placement ? sizeOf(placement->pinnedExpandedFrame) : fallbackExpandedSize;
}

QSizeF NotchViewServices::transientSize() const
{
    const auto &placement = m_controller ? m_controller->placement().current() : std::nullopt;
    return placement ? sizeOf(placement->mediaTransientFrame) : NotchPlacement::fallbackMediaSize;
}

QSizeF NotchViewServices::hoverSize() const
{
    const auto &placement = m_controller ? m_controller->placement().current() : std::nullopt;
    // Each branch has its own fallback, so the two previews stay distinct even without a
    // placement.
    if (hasCompactContent())
        return placement ? sizeOf(placement->mediaHoverFrame) : NotchPlacement::fallbackMediaSize;
    return placement ? sizeOf(placement->hoverPreviewFrame) : NotchPlacement::fallbackHoverSize;
}

bool NotchViewServices::compactShown() const
{
    // The source is tested first; otherwise a null slot would equal a null answer from the
    // controller and count as shown.
    return m_compact.source && m_controller && m_controller->availableCompactSource() == m_compact.source;
}

bool NotchViewServices::hasCompactContent() const
{
    return compactShown() && m_compact.source->hasContent();
}

QString NotchViewServices::contentRoute() const
{
    return m_controller ? m_controller->contentRoute() : NotchPageHost::homePageId();
}

bool NotchViewServices::includesClipboard() const
{
    return m_environment.modules().running().contains(ModuleID(QStringLiteral("clipboardHistory")));
}

// For calendar, shelf, media, cameraMirror the main tile is media and the others are shelf,
// cameraMirror. Without media, shelf is the main tile. A list with only the calendar gives no
// tiles at all.
NotchViewServices::HomeModules NotchViewServices::homeModules(const QList<ModuleID> &notchContents)
{
    HomeModules home;
    QStringList modules;
    for (const ModuleID &id : notchContents) {
        // The calendar opens from the header instead.
        if (id.rawValue != QLatin1String("calendar"))
            modules << id.rawValue;
    }
    if (modules.contains(QStringLiteral("media")))
        home.main = QStringLiteral("media");
    else if (!modules.isEmpty())
        home.main = modules.constFirst();
    for (const QString &id : std::as_const(modules)) {
        // Compares by value, so a repeated entry for the main tile is dropped too, while repeats
        // among the others stay.
        if (id != home.main)
            home.others << id;
    }
    return home;
}

QString NotchViewServices::homeMain() const
{
    return homeModules(m_environment.settings().notchContents()).main;
}

QStringList NotchViewServices::homeOthers() const
{
    return homeModules(m_environment.settings().notchContents()).others;
}

QVariant NotchViewServices::homeRow(const QString &main, const QStringList &others, qreal width) const
{
    // The clipboard state is read inside C++, where QML does not track it. A binding that calls
    // this must also read includesClipboard to be evaluated again when that module starts or
    // stops.
    return QVariant::fromValue(NotchHomeRow(main, others, includesClipboard(), width));
}

void NotchViewServices::selectRoute(const QString &route)
{
    // Looks for the id, not for a usable URL, so a contributed page with an empty component still
    // counts as known.
    if (m_controller && (route == NotchPageHost::homePageId() || m_pageComponents.contains(route)))
        m_controller->selectRoute(route);
}

void NotchViewServices::collapse()
{
    if (m_controller)
        m_controller->collapse();
}

void NotchViewServices::openDashboard()
{
    // The button says "Dashboard": the main window opens there, not on the page it last showed.
    m_environment.state().setSelectedSection(AppSection::dashboard);
    m_environment.mainWindowPresenter().showMainWindow(m_openMainWindow);
}

bool NotchViewServices::isRunning(const char *module) const
{
    return m_environment.modules().running().contains(ModuleID(QString::fromLatin1(module)));
}

bool NotchViewServices::shelfRunning() const
{
    return isRunning("shelf");
}

qreal NotchViewServices::notchGapWidth() const
{
    const auto &placement = m_controller ? m_controller->placement().current() : std::nullopt;
    // A negative exclusion width becomes 0, so the header never gets a negative gap: -4 gives 0,
    // 180 stays 180.
    return placement ? std::max(0.0, placement->hoverNotchExclusionWidth) : 0;
}

void NotchViewServices::activate()
{
    if (m_controller)
        m_controller->activateFromClick();
}

// Runs for every content or module change. Content replaced by other content sends only
// compactChanged; content that appears or disappears sends sizesChanged as well.
void NotchViewServices::updateCompactContent()
{
    Q_EMIT compactChanged();
    // Only the content's coming and going changes the hover preview's size.
    const bool has = hasCompactContent();
    if (has == m_hadCompactContent)
        return;
    // Stored before the signal, so a handler that leads back here finds the new value and does not
    // announce the sizes twice.
    m_hadCompactContent = has;
    Q_EMIT sizesChanged();
}

void NotchViewServices::viewsLetGo(QObject *view)
{
    QQmlEngine *engine = qmlEngine(view);
    if (!engine)
        return;
    // The views' objects go on a later turn (deleteLater); what scripts held of them is collected
    // after that, and the types they used are dropped once those are gone too.
    Scheduler &scheduler = m_environment.scheduler();
    // Captures the scheduler and a guarded engine pointer but not this object, so the cleanup can
    // finish after these services are gone. The engine may be destroyed between turns, so each
    // turn checks it again.
    scheduler.post([&scheduler, engine = QPointer<QQmlEngine>(engine)] {
        if (!engine)
            return;
        engine->collectGarbage();
        scheduler.post([engine] {
            if (!engine)
                return;
            engine->trimComponentCache();
            ViewMemory::giveBack();
        });
    });
}

#include "moc_NotchViewServices.cpp"
