// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchViewServices.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "CalendarDayTexts.h"
#include "CalendarEventsReading.h"
#include "MainWindowPresenter.h"
#include "MediaControlling.h"
#include "ModuleRegistry.h"
#include "NotchGeometry.h"
#include "NotchPages.h"
#include "PackageServices.h"
#include "TavikNotchController.h"

#include <QJSEngine>

NotchViewServices::NotchViewServices(TavikNotchController &controller, AppServices &environment, QObject *parent)
    : QObject(parent)
    , m_controller(&controller)
    , m_environment(environment)
    , m_media(environment.packageServices().find<MediaControlling>())
    , m_calendar(environment.packageServices().find<CalendarEventsReading>())
{
    AppSettings &settings = environment.settings();
    ModuleRegistry &modules = environment.modules();
    MediaControlling *media = m_media;
    // The card a page lights follows the drag and its target.
    connect(&controller.drops(), &NotchDropRouting::sessionChanged, this, &NotchViewServices::highlightedDropTargetChanged);
    connect(&controller.drops(), &NotchDropRouting::selectedTargetChanged, this, &NotchViewServices::highlightedDropTargetChanged);
    connect(&controller.placement(), &NotchPlacement::changed, this, &NotchViewServices::sizesChanged);
    connect(&settings, &AppSettings::notchContentsChanged, this, &NotchViewServices::homeContentsChanged);
    connect(&modules, &ModuleRegistry::runningChanged, this, &NotchViewServices::updateVisibleMedia);
    connect(&modules, &ModuleRegistry::runningChanged, this, &NotchViewServices::runningModulesChanged);
    if (media) {
        connect(media, &MediaControlling::snapshotChanged, this, &NotchViewServices::updateVisibleMedia);
    }
    // Today is read again each time the notch opens or closes, so the launcher never shows yesterday.
    connect(&controller, &TavikNotchController::presentationStateChanged, this, &NotchViewServices::calendarChanged);
    if (m_calendar)
        connect(m_calendar, &CalendarEventsReading::nextEventTitleChanged, this, &NotchViewServices::calendarChanged);
    if (const NotchPages *pages = environment.packageServices().find<NotchPages>()) {
        for (const NotchPage &page : pages->pages()) {
            m_pageComponents.insert(page.id, page.component);
            m_pageHomeCards.insert(page.id, page.homeCard);
            QObject *services = page.makeViewServices ? page.makeViewServices(this) : nullptr;
            // A page's services outlive the views that read them: QML never collects them.
            if (services)
                QJSEngine::setObjectOwnership(services, QJSEngine::CppOwnership);
            m_pageServices.insert(page.id, services);
        }
    }
    updateVisibleMedia();
}

QUrl NotchViewServices::pageComponent(const QString &id) const
{
    return m_pageComponents.value(id);
}

QUrl NotchViewServices::pageHomeCard(const QString &id) const
{
    return m_pageHomeCards.value(id);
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
    if (m_visibleMedia)
        return placement ? sizeOf(placement->mediaHoverFrame) : NotchPlacement::fallbackMediaSize;
    return placement ? sizeOf(placement->hoverPreviewFrame) : NotchPlacement::fallbackHoverSize;
}

QVariant NotchViewServices::visibleMediaSnapshotValue() const
{
    return m_visibleMedia ? QVariant::fromValue(*m_visibleMedia) : QVariant();
}

bool NotchViewServices::isVisibleMediaPlaying() const
{
    return m_visibleMedia && m_visibleMedia->playbackState == MediaPlaybackState::playing;
}

QString NotchViewServices::visibleMediaIdentity() const
{
    return m_visibleMedia ? m_visibleMedia->identity().key() : QString();
}

QString NotchViewServices::identityOf(const QVariant &snapshot) const
{
    return snapshot.canConvert<MediaSessionSnapshot>() ? snapshot.value<MediaSessionSnapshot>().identity().key() : QString();
}

QString NotchViewServices::contentRoute() const
{
    return m_controller ? m_controller->contentRouteRawValue() : rawValue(NotchContentRoute::home);
}

bool NotchViewServices::includesClipboard() const
{
    return m_environment.modules().running().contains(ModuleID(QStringLiteral("clipboardHistory")));
}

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
    return QVariant::fromValue(NotchHomeRow(main, others, includesClipboard(), width));
}

void NotchViewServices::selectRoute(const QString &route)
{
    if (const std::optional<NotchContentRoute> known = fromRawValue<NotchContentRoute>(route); known && m_controller)
        m_controller->selectRoute(*known);
}

void NotchViewServices::collapse()
{
    if (m_controller)
        m_controller->collapse();
}

void NotchViewServices::openDashboard()
{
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

bool NotchViewServices::calendarRunning() const
{
    return isRunning("calendar");
}

qreal NotchViewServices::notchGapWidth() const
{
    const auto &placement = m_controller ? m_controller->placement().current() : std::nullopt;
    return placement ? std::max(0.0, placement->hoverNotchExclusionWidth) : 0;
}

QString NotchViewServices::calendarWeekdayText() const
{
    return CalendarDayTexts::weekdayShortText(QDate::currentDate(), QLocale());
}

QString NotchViewServices::calendarDayText() const
{
    return QLocale().toString(QDate::currentDate().day());
}

bool NotchViewServices::hasNextCalendarEvent() const
{
    return m_calendar && m_calendar->nextEventTitle().has_value();
}

QString NotchViewServices::calendarLauncherAccessibilityLabel() const
{
    return calendarLauncherLabel(QDate::currentDate(), hasNextCalendarEvent(), QLocale());
}

QString NotchViewServices::calendarLauncherLabel(QDate today, bool hasNextEvent, const QLocale &locale)
{
    QString label = QStringLiteral("Open Calendar, ") + locale.toString(today, CalendarDayTexts::weekdayMonthDayFormat(locale));
    if (hasNextEvent)
        label += QStringLiteral(", upcoming event available");
    return label;
}

void NotchViewServices::activate()
{
    if (m_controller)
        m_controller->activateFromClick();
}

void NotchViewServices::updateVisibleMedia()
{
    std::optional<MediaSessionSnapshot> visible;
    if (m_media && m_environment.modules().running().contains(ModuleID(QStringLiteral("media")))) {
        const std::optional<MediaSessionSnapshot> &snapshot = m_media->snapshot();
        if (snapshot && snapshot->playbackState != MediaPlaybackState::stopped)
            visible = snapshot;
    }
    if (visible == m_visibleMedia)
        return;
    const bool sizeChanges = visible.has_value() != m_visibleMedia.has_value();
    m_visibleMedia = std::move(visible);
    Q_EMIT visibleMediaChanged();
    if (sizeChanges)
        Q_EMIT sizesChanged();
}

#include "moc_NotchViewServices.cpp"
