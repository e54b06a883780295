// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModuleID.h"
#include "NotchPages.h"
#include "TavikNotchController.h"

#include "scheduler/Scheduler.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class AppServices;

/*!
 * \brief What the notch's views read and do: the controller (whose state they read from it), the open sizes of the
 * current placement, the compact slot the closed notch shows, the header's modules and the pages
 * the features contribute, with a notification for each change; and the header's and the pages' actions.
 *
 * The compact slot is the one of the source the notch follows when the views are made. Sizes
 * fall back to the stand-in sizes when the notch has no placement. Main thread only.
 */
class NotchViewServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The notch's host makes its view services.")

    //! The notch itself: its state, route and motion, its announcement and drags (drops), read directly.
    Q_PROPERTY(TavikNotchController *notch READ controller CONSTANT)
    //! What a page reads of the notch (its route, presentation and permissions); a page's maker finds it here.
    Q_PROPERTY(NotchPageHost *pageHost READ pageHost CONSTANT)
    //! The drop-target card a page lights ("tray" or "airDrop"): the controller's chosen target
    //! while a file drag is placed or shared, empty otherwise.
    Q_PROPERTY(QString highlightedDropTarget READ highlightedDropTarget NOTIFY highlightedDropTargetChanged)
    Q_PROPERTY(QSizeF expandedSize READ expandedSize NOTIFY sizesChanged)
    Q_PROPERTY(QSizeF transientSize READ transientSize NOTIFY sizesChanged)
    //! The hover preview's size: taller while the compact source has content.
    Q_PROPERTY(QSizeF hoverSize READ hoverSize NOTIFY sizesChanged)
    //! What the closed notch shows, or null; its components (NotchCompactSlot), empty without one.
    Q_PROPERTY(NotchCompactSource *compactSource READ compactSource CONSTANT)
    //! The compact slot shows: its page's module runs.
    Q_PROPERTY(bool compactShown READ compactShown NOTIFY compactChanged)
    //! It shows and its source has content.
    Q_PROPERTY(bool hasCompactContent READ hasCompactContent NOTIFY compactChanged)
    Q_PROPERTY(QUrl compactSquares READ compactSquares CONSTANT)
    Q_PROPERTY(QUrl compactHoverPreview READ compactHoverPreview CONSTANT)
    Q_PROPERTY(QUrl compactAnnouncement READ compactAnnouncement CONSTANT)
    //! The clipboard module runs, so the home row has its clipboard card.
    Q_PROPERTY(bool includesClipboard READ includesClipboard NOTIFY runningModulesChanged)
    //! The home page's main tile ("media", "cameraMirror", …; empty: none) and its other tiles, in order.
    Q_PROPERTY(QString homeMain READ homeMain NOTIFY homeContentsChanged)
    Q_PROPERTY(QStringList homeOthers READ homeOthers NOTIFY homeContentsChanged)
    //! The shelf module runs, so the header has its Tray tab.
    Q_PROPERTY(bool shelfRunning READ shelfRunning NOTIFY runningModulesChanged)
    //! The pages the features contribute (NotchPages), in their order.
    Q_PROPERTY(QStringList pageIds READ pageIds CONSTANT)
    //! Those of them with a header launcher that may show (their module runs), in order.
    Q_PROPERTY(QStringList headerLauncherPageIds READ headerLauncherPageIds NOTIFY runningModulesChanged)
    //! The header's gap over the notch: the placement's exclusion width, 0 without a placement.
    Q_PROPERTY(qreal notchGapWidth READ notchGapWidth NOTIFY sizesChanged)

public:
    static constexpr QSizeF fallbackExpandedSize{500, 160};

    using Action = std::function<void()>;

    /*!
     * Over \a controller and \a environment: its settings, running modules, scheduler, main
     * window, and the pages the features contribute, whose services are made (or found) here.
     */
    NotchViewServices(TavikNotchController &controller, AppServices &environment, QObject *parent = nullptr);

    //! What opens the main window when there is none (the application's "main" scene).
    void setOpenMainWindow(Action openMainWindow) { m_openMainWindow = std::move(openMainWindow); }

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

    [[nodiscard]] NotchCompactSource *compactSource() const { return m_compact.source; }
    [[nodiscard]] QUrl compactSquares() const { return m_compact.squares; }
    [[nodiscard]] QUrl compactHoverPreview() const { return m_compact.hoverPreview; }
    [[nodiscard]] QUrl compactAnnouncement() const { return m_compact.announcement; }
    [[nodiscard]] bool compactShown() const;
    [[nodiscard]] bool hasCompactContent() const;
    //! The route's name ("home", "media", …), as the route tasks and pages key on it.
    [[nodiscard]] QString contentRoute() const;
    [[nodiscard]] bool includesClipboard() const;
    [[nodiscard]] QString homeMain() const;
    [[nodiscard]] QStringList homeOthers() const;
    [[nodiscard]] bool shelfRunning() const;
    [[nodiscard]] QStringList pageIds() const { return m_pageIds; }
    [[nodiscard]] QStringList headerLauncherPageIds() const;
    [[nodiscard]] qreal notchGapWidth() const;

    //! The home row's widths (NotchHomeRow) for \a main (empty: none) and \a others in \a width.
    Q_INVOKABLE QVariant homeRow(const QString &main, const QStringList &others, qreal width) const;
    //! The component of the page a feature contributed as \a id (NotchPages), or an empty URL.
    Q_INVOKABLE QUrl pageComponent(const QString &id) const;
    //! The home card of the page contributed as \a id, or an empty URL.
    Q_INVOKABLE QUrl pageHomeCard(const QString &id) const;
    //! The header launcher of the page contributed as \a id, or an empty URL.
    Q_INVOKABLE QUrl pageHeaderLauncher(const QString &id) const;
    //! The services of the page contributed as \a id, or null.
    Q_INVOKABLE QObject *pageServices(const QString &id) const;
    //! Shows the page named \a route ("home", or a contributed page's id); an unknown name does nothing.
    Q_INVOKABLE void selectRoute(const QString &route);

    //! Escape and the collapse button: the notch closes as the controller closes it.
    Q_INVOKABLE void collapse();
    //! The dashboard button: the one main window to the front, opened when there is none.
    Q_INVOKABLE void openDashboard();
    //! A press on the resting notch from an assistive technology: as a click on it.
    Q_INVOKABLE void activate();
    /*!
     * The notch's view (\a view, in its engine) has let go of what it showed, its shell or a
     * track's announcement: once the objects scripts held are gone, the engine drops the types
     * nothing uses, and the fonts and the heap's free memory go back to the system, on later
     * turns of the scheduler.
     */
    Q_INVOKABLE void viewsLetGo(QObject *view);

Q_SIGNALS:
    void highlightedDropTargetChanged();
    void sizesChanged();
    void runningModulesChanged();
    void homeContentsChanged();
    void compactChanged();

private:
    void updateCompactContent();

    [[nodiscard]] bool isRunning(const char *module) const;

    QPointer<TavikNotchController> m_controller;
    AppServices &m_environment;
    Action m_openMainWindow;
    NotchCompactSlot m_compact;
    bool m_hadCompactContent = false;
    //! What the registered pages gave, read once: ids in order, and by id.
    QStringList m_pageIds;
    QHash<QString, ModuleID> m_pageModules;
    QHash<QString, QUrl> m_pageComponents;
    QHash<QString, QUrl> m_pageHomeCards;
    QHash<QString, QUrl> m_pageHeaderLaunchers;
    QHash<QString, QPointer<QObject>> m_pageServices;
};
