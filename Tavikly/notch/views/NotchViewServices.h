// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MediaSessionSnapshot.h"
#include "ModuleID.h"
#include "TavikNotchController.h"

#include "scheduler/Scheduler.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class AppServices;
class CalendarEventsReading;
class MediaControlling;

/*!
 * \brief What the notch's views read and do: the controller (whose state they read from it), the open sizes of the
 * current placement, the media the notch may show and the header's modules and calendar, with a
 * notification for each change; and the header's, the pages' and their route tasks' actions.
 *
 * The visible media is the media service's snapshot while the media module runs and something
 * plays or is paused; a stopped player counts as none. Sizes fall back to the stand-in sizes
 * when the notch has no placement. Main thread only.
 */
class NotchViewServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The notch's host makes its view services.")

    //! The notch itself: its state, route and motion, its pop-up (mediaPopUp) and drags (drops), read directly.
    Q_PROPERTY(TavikNotchController *notch READ controller CONSTANT)
    //! What a page reads of the notch (its route, presentation and permissions); a page's maker finds it here.
    Q_PROPERTY(NotchPageHost *pageHost READ pageHost CONSTANT)
    //! The drop-target card a page lights ("tray" or "airDrop"): the controller's chosen target
    //! while a file drag is placed or shared, empty otherwise.
    Q_PROPERTY(QString highlightedDropTarget READ highlightedDropTarget NOTIFY highlightedDropTargetChanged)
    Q_PROPERTY(QSizeF expandedSize READ expandedSize NOTIFY sizesChanged)
    Q_PROPERTY(QSizeF transientSize READ transientSize NOTIFY sizesChanged)
    //! The hover preview's size: taller while there is media to show.
    Q_PROPERTY(QSizeF hoverSize READ hoverSize NOTIFY sizesChanged)
    //! The snapshot the notch's resting and hover views show (MediaSessionSnapshot), or undefined.
    Q_PROPERTY(QVariant visibleMediaSnapshot READ visibleMediaSnapshotValue NOTIFY visibleMediaChanged)
    Q_PROPERTY(bool hasVisibleMedia READ hasVisibleMedia NOTIFY visibleMediaChanged)
    Q_PROPERTY(bool isVisibleMediaPlaying READ isVisibleMediaPlaying NOTIFY visibleMediaChanged)
    //! Names the visible track: equal for the same track, another for the next; empty without media.
    Q_PROPERTY(QString visibleMediaIdentity READ visibleMediaIdentity NOTIFY visibleMediaChanged)
    //! The clipboard module runs, so the home row has its clipboard card.
    Q_PROPERTY(bool includesClipboard READ includesClipboard NOTIFY runningModulesChanged)
    //! The home page's main tile ("media", "cameraMirror", …; empty: none) and its other tiles, in order.
    Q_PROPERTY(QString homeMain READ homeMain NOTIFY homeContentsChanged)
    Q_PROPERTY(QStringList homeOthers READ homeOthers NOTIFY homeContentsChanged)
    //! The shelf module runs, so the header has its Tray tab.
    Q_PROPERTY(bool shelfRunning READ shelfRunning NOTIFY runningModulesChanged)
    //! The calendar module runs, so the header has its calendar launcher.
    Q_PROPERTY(bool calendarRunning READ calendarRunning NOTIFY runningModulesChanged)
    //! The header's gap over the notch: the placement's exclusion width, 0 without a placement.
    Q_PROPERTY(qreal notchGapWidth READ notchGapWidth NOTIFY sizesChanged)
    //! The calendar launcher's texts: today's short weekday in capitals and day of the month.
    Q_PROPERTY(QString calendarWeekdayText READ calendarWeekdayText NOTIFY calendarChanged)
    Q_PROPERTY(QString calendarDayText READ calendarDayText NOTIFY calendarChanged)
    //! The calendar has an event coming.
    Q_PROPERTY(bool hasNextCalendarEvent READ hasNextCalendarEvent NOTIFY calendarChanged)
    Q_PROPERTY(QString calendarLauncherAccessibilityLabel READ calendarLauncherAccessibilityLabel NOTIFY calendarChanged)

public:
    static constexpr QSizeF fallbackExpandedSize{500, 160};

    using Action = std::function<void()>;

    /*!
     * Over \a controller and \a environment: its settings, running modules, scheduler, main
     * window, the media and calendar services its packages publish (each may be absent)
     * and the pages they contribute, whose services are made here.
     */
    NotchViewServices(TavikNotchController &controller, AppServices &environment, QObject *parent = nullptr);

    //! What opens the main window when there is none (the application's "main" scene).
    void setOpenMainWindow(Action openMainWindow) { m_openMainWindow = std::move(openMainWindow); }

    /*!
     * "Open Calendar, " and \a today's weekday, month and day in \a locale, then
     * ", upcoming event available" when \a hasNextEvent.
     */
    [[nodiscard]] static QString calendarLauncherLabel(QDate today, bool hasNextEvent, const QLocale &locale);
    //! The home page's main tile (empty: none) and its other tiles, in their order.
    struct HomeModules {
        QString main;
        QStringList others;
    };
    /*!
     * The home page's tiles for \a notchContents: the calendar left out (it opens from the
     * header); "media" the main tile whenever it is listed, else the first; the rest in order.
     */
    [[nodiscard]] static HomeModules homeModules(const QList<ModuleID> &notchContents);

    [[nodiscard]] TavikNotchController *controller() const;
    [[nodiscard]] NotchPageHost *pageHost() const;
    [[nodiscard]] Scheduler &scheduler() const;
    //! What the pages' own models reach of the application.
    [[nodiscard]] AppServices &environment() const { return m_environment; }
    [[nodiscard]] QString highlightedDropTarget() const;
    [[nodiscard]] QSizeF expandedSize() const;
    [[nodiscard]] QSizeF transientSize() const;
    [[nodiscard]] QSizeF hoverSize() const;

    [[nodiscard]] const std::optional<MediaSessionSnapshot> &visibleMediaSnapshot() const { return m_visibleMedia; }
    [[nodiscard]] QVariant visibleMediaSnapshotValue() const;
    [[nodiscard]] bool hasVisibleMedia() const { return m_visibleMedia.has_value(); }
    [[nodiscard]] bool isVisibleMediaPlaying() const;
    [[nodiscard]] QString visibleMediaIdentity() const;
    //! The route's name ("home", "media", …), as the route tasks and pages key on it.
    [[nodiscard]] QString contentRoute() const;
    [[nodiscard]] bool includesClipboard() const;
    [[nodiscard]] QString homeMain() const;
    [[nodiscard]] QStringList homeOthers() const;
    [[nodiscard]] bool shelfRunning() const;
    [[nodiscard]] bool calendarRunning() const;
    [[nodiscard]] qreal notchGapWidth() const;
    [[nodiscard]] QString calendarWeekdayText() const;
    [[nodiscard]] QString calendarDayText() const;
    [[nodiscard]] bool hasNextCalendarEvent() const;
    [[nodiscard]] QString calendarLauncherAccessibilityLabel() const;

    //! Names \a snapshot's track (a MediaSessionSnapshot) as visibleMediaIdentity does; empty for anything else.
    Q_INVOKABLE QString identityOf(const QVariant &snapshot) const;
    //! The home row's widths (NotchHomeRow) for \a main (empty: none) and \a others in \a width.
    Q_INVOKABLE QVariant homeRow(const QString &main, const QStringList &others, qreal width) const;
    //! The component of the page a feature contributed as \a id (NotchPages), or an empty URL.
    Q_INVOKABLE QUrl pageComponent(const QString &id) const;
    //! The home card of the page contributed as \a id, or an empty URL.
    Q_INVOKABLE QUrl pageHomeCard(const QString &id) const;
    //! The services of the page contributed as \a id, or null.
    Q_INVOKABLE QObject *pageServices(const QString &id) const;
    //! Shows the page named \a route ("media", "camera", …); an unknown name does nothing.
    Q_INVOKABLE void selectRoute(const QString &route);

    //! Escape and the collapse button: the notch closes as the controller closes it.
    Q_INVOKABLE void collapse();
    //! The dashboard button: the one main window to the front, opened when there is none.
    Q_INVOKABLE void openDashboard();
    //! A press on the resting notch from an assistive technology: as a click on it.
    Q_INVOKABLE void activate();

Q_SIGNALS:
    void highlightedDropTargetChanged();
    void sizesChanged();
    void visibleMediaChanged();
    void runningModulesChanged();
    void homeContentsChanged();
    void calendarChanged();

private:
    void updateVisibleMedia();

    [[nodiscard]] bool isRunning(const char *module) const;

    QPointer<TavikNotchController> m_controller;
    AppServices &m_environment;
    QPointer<MediaControlling> m_media;
    QPointer<CalendarEventsReading> m_calendar;
    Action m_openMainWindow;
    std::optional<MediaSessionSnapshot> m_visibleMedia;
    QHash<QString, QUrl> m_pageComponents;
    QHash<QString, QUrl> m_pageHomeCards;
    QHash<QString, QPointer<QObject>> m_pageServices;
};
