// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowCatalogAction.h"
#include "WindowCatalogItem.h"
#include "WindowSwitcherMode.h"

#include "accessibility/Accessibility.h"
#include "geometry/Rect.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Screens;
class WindowControlling;
class WindowInteractionTracking;
struct DisplayGeometry;

//! Produces the catalogue's items.
class WindowCatalogSource
{
public:
    virtual ~WindowCatalogSource() = default;
    //! A fresh, sorted catalogue; not stored.
    [[nodiscard]] virtual QList<WindowCatalogItem> loadItems() = 0;
};

//! Acts on a catalogued window.
class WindowFocusing
{
public:
    virtual ~WindowFocusing() = default;
    //! Whether \a action took effect on \a item's window.
    virtual bool perform(WindowCatalogAction action, const WindowCatalogItem &item) = 0;
};

//! What the switcher holds of the catalogue.
class WindowCataloging : public WindowCatalogSource, public WindowFocusing
{
public:
    [[nodiscard]] virtual QList<WindowCatalogItem> items() const = 0;
    //! Replaces the items with loadItems().
    virtual void refresh() = 0;
    //! The items that pass \a mode and contain \a query, in catalogue order.
    [[nodiscard]] virtual QList<WindowCatalogItem> filter(const QString &query, WindowSwitcherMode mode) = 0;
    //! Sets the thumbnail of the first item whose id is \a itemID; nothing when none has it.
    virtual void updateThumbnail(const std::optional<QImage> &image, const QString &itemID) = 0;
};

/*!
 * \brief The catalogue of switchable windows: every standard window of every regular
 * application, on screen, minimised or on another desktop, in the order the switcher shows them.
 *
 * A load joins two sources: the accessibility windows of each running application (which know
 * the standard windows and their states) and the window list (which knows window numbers and
 * the stacking). It keeps a window that only one of them knows, drops duplicates, and sorts by
 * the windows last focused through the catalogue, then front to back, then by title. The
 * application's own windows and those of the ignored bundle identifiers never appear.
 *
 * Frames are global coordinates (y up). Window titles are other applications' text: shown as
 * plain text and never logged. The catalogue loads once when made; recency is kept in memory
 * only. Every accessibility wait is bounded: 0.4 s per application while loading, 0.45 s when
 * acting on a window. Main thread only.
 */
class WindowCatalogService : public QObject, public WindowCataloging
{
    Q_OBJECT
    Q_PROPERTY(QStringList recentWindowIDs READ recentWindowIDs NOTIFY recentWindowIDsChanged)

public:
    using IgnoredBundleIdentifiersProvider = std::function<QSet<QString>()>;

    //! One usable entry of the window list.
    struct CGMetadata {
        qint32 processIdentifier = 0;
        qint64 windowNumber = 0;
        //! As listed, not trimmed; never blank.
        QString title;
        //! Global coordinates.
        Rect frame;
        //! The entry's position in the list, counting dropped entries; smaller is nearer the front.
        qint64 zOrder = 0;
        bool isOnscreen = false;

        bool operator==(const CGMetadata &) const = default;
    };

    static constexpr double loadMessagingTimeout = 0.4;
    static constexpr double actionMessagingTimeout = 0.45;
    static constexpr int maximumRecentWindows = 100;
    //! The largest summed frame difference at which two frames are the same window's.
    static constexpr double sameFrameDistance = 8;

    WindowCatalogService(Accessibility &accessibility, Screens &screens, WindowControlling &windowManager,
                         WindowInteractionTracking &interactionTracker, IgnoredBundleIdentifiersProvider ignoredBundleIdentifiersProvider,
                         QObject *parent = nullptr);

    [[nodiscard]] WindowControlling &windowManager() const { return m_windowManager; }
    [[nodiscard]] const IgnoredBundleIdentifiersProvider &ignoredBundleIdentifiersProvider() const
    {
        return m_ignoredBundleIdentifiersProvider;
    }
    //! The process whose windows are never listed: this one, unless a test names another.
    [[nodiscard]] qint32 ownProcessIdentifier() const { return m_ownProcessIdentifier; }
    void setOwnProcessIdentifier(qint32 processIdentifier) { m_ownProcessIdentifier = processIdentifier; }

    [[nodiscard]] QList<WindowCatalogItem> items() const override { return m_items; }
    //! Ids of windows focused through the catalogue, most recent first; at most 100.
    [[nodiscard]] QStringList recentWindowIDs() const { return m_recentWindowIDs; }

    [[nodiscard]] QList<WindowCatalogItem> loadItems() override;
    void refresh() override;
    [[nodiscard]] QList<WindowCatalogItem> filter(const QString &query, WindowSwitcherMode mode) override;
    void updateThumbnail(const std::optional<QImage> &image, const QString &itemID) override;
    bool perform(WindowCatalogAction action, const WindowCatalogItem &item) override;

    //! Moves \a item's id to the front of the recency list. The items are not re-sorted.
    void noteRecentWindow(const WindowCatalogItem &item);
    //! The catalogue order: recency, then zOrder, then title by Unicode scalars of the NFC forms.
    [[nodiscard]] bool compareItems(const WindowCatalogItem &a, const WindowCatalogItem &b) const;

    //! The live accessibility window \a item stands for.
    [[nodiscard]] std::optional<AXElement> axWindow(const WindowCatalogItem &item);
    //! Performs \a action on the button \a buttonAttribute of \a item's window.
    bool pressButton(const QString &buttonAttribute, const QString &action, const WindowCatalogItem &item);
    //! Runs \a action on every catalogued window of \a bundleIdentifier; true when one took effect.
    bool performOnApplicationWindows(const QString &bundleIdentifier, WindowCatalogAction action);

    //! At least 80 × 60 points with a title that is not blank.
    [[nodiscard]] static bool isEligible(const QString &title, const Rect &frame);
    //! |ΔminX| + |ΔminY| + |Δwidth| + |Δheight|.
    [[nodiscard]] static double frameDistance(const Rect &a, const Rect &b);
    //! \a entry made usable (layer 0, an owner, bounds, a number, alpha above 0.1, eligible), or nothing.
    [[nodiscard]] static std::optional<CGMetadata> cgMetadata(const WindowListEntry &entry, qint64 zOrder, double primaryScreenMaxY);
    //! The window-list entry of an accessibility window: by title and frame, else by frame alone when allowed and unique.
    [[nodiscard]] static std::optional<CGMetadata> matchCGWindow(qint32 processIdentifier, const QString &title,
                                                                 const QList<CGMetadata> &entries, const QSet<qint64> &claimedNumbers,
                                                                 bool allowsFrameOnlyMatch, const Rect &frame);
    //! The id of the display showing most of \a frame (ties to the earlier); nothing without displays.
    [[nodiscard]] static std::optional<quint32> bestDisplayID(const Rect &frame, const QList<DisplayGeometry> &displays);

    //! \a element's frame in global coordinates.
    [[nodiscard]] std::optional<Rect> axFrame(const AXElement &element);
    //! The usable entries of the window list, in list order.
    [[nodiscard]] QList<CGMetadata> loadCGWindows();

Q_SIGNALS:
    void itemsChanged();
    void recentWindowIDsChanged();

private:
    struct LoadPass;

    // The steps of loadItems().
    [[nodiscard]] bool isUsable(const LoadPass &pass, const std::optional<RunningApplication> &app) const;
    [[nodiscard]] quint32 displayOf(const LoadPass &pass, const Rect &frame) const;
    [[nodiscard]] std::optional<QImage> iconOf(LoadPass &pass, qint32 processIdentifier);
    void collectApplicationWindows(LoadPass &pass, const RunningApplication &app);
    void collectAccessibilityWindow(LoadPass &pass, const RunningApplication &app, const AXElement &window);
    //! Adds \a item unless it duplicates one collected, which it replaces only when the window
    //! list confirms it by its title and not the one collected.
    void addAccessibilityItem(LoadPass &pass, WindowCatalogItem item, const std::optional<CGMetadata> &match);
    //! The window-list entries no accessibility window claimed.
    void collectListedWindows(LoadPass &pass);

    void setItems(QList<WindowCatalogItem> items);
    void setRecentWindowIDs(const QStringList &ids);
    [[nodiscard]] bool focus(const WindowCatalogItem &item);

    Accessibility &m_accessibility;
    Screens &m_screens;
    WindowControlling &m_windowManager;
    WindowInteractionTracking &m_interactionTracker;
    IgnoredBundleIdentifiersProvider m_ignoredBundleIdentifiersProvider;
    qint32 m_ownProcessIdentifier;
    //! The primary display's top while a load runs: read once for all its frames.
    std::optional<double> m_loadScreenTop;
    QList<WindowCatalogItem> m_items;
    QStringList m_recentWindowIDs;
};
