// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowCatalogService.h"

#include "AccessibilityReaders.h"
#include "DisplayGeometry.h"
#include "WindowControlling.h"
#include "WindowInteractionTracking.h"

#include "screens/Screens.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Builds the switcher's catalogue by merging two views of the desktop, the windows applications
// report through accessibility and the entries of the window list. loadItems runs the steps in a
// fixed order over one LoadPass: the list is read first, accessibility windows are matched to its
// entries and claim their numbers, then the unclaimed entries are added from the list alone. The
// result is sorted by recency, stacking order and title, and refresh publishes it through
// setItems. The screen top is fixed for the length of a load, so all its frames are converted
// alike.
const QString roleAttribute = QStringLiteral("AXRole");
const QString subroleAttribute = QStringLiteral("AXSubrole");
const QString titleAttribute = QStringLiteral("AXTitle");
const QString identifierAttribute = QStringLiteral("AXIdentifier");
const QString minimizedAttribute = QStringLiteral("AXMinimized");
const QString fullScreenAttribute = QStringLiteral("AXFullScreen");
const QString windowsAttribute = QStringLiteral("AXWindows");

// Puts a window without a list entry behind the listed ones wherever recency does not decide.
constexpr qint64 unlistedZOrder = std::numeric_limits<qint64>::max();

//! The title order: Unicode scalar values of the canonically composed forms, one by one.
bool titleLess(const QString &a, const QString &b)
{
    // UCS-4 avoids comparing surrogates: U+1F600 sorts after U+FF01, although its first UTF-16
    // unit, D83D, is the smaller. Language and letter case rules play no part.
    const QList<uint> left = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

QString applicationName(const RunningApplication &app)
{
    // The fallback is evaluated even when there is a localised name, so the bundle identifier must
    // be set; callers pass only applications that isUsable has accepted.
    return app.localizedName.value_or(*app.bundleIdentifier);
}
} // namespace

WindowCatalogService::WindowCatalogService(Accessibility &accessibility, Screens &screens, WindowControlling &windowManager,
                                           WindowInteractionTracking &interactionTracker,
                                           IgnoredBundleIdentifiersProvider ignoredBundleIdentifiersProvider, QObject *parent)
    : QObject(parent)
    , m_accessibility(accessibility)
    , m_screens(screens)
    , m_windowManager(windowManager)
    , m_interactionTracker(interactionTracker)
    , m_ignoredBundleIdentifiersProvider(std::move(ignoredBundleIdentifiersProvider))
    , m_ownProcessIdentifier(qint32(QCoreApplication::applicationPid()))
{
    // Empty until the first refresh: nothing is read for a switcher that is not running.
}

// Values ----------------------------------------------------------------------------------

bool WindowCatalogService::isEligible(const QString &title, const Rect &frame)
{
    // The limits are inclusive: 80 by 60 with a one-letter title passes, while a title of spaces
    // fails at any size.
    return frame.width() >= 80 && frame.height() >= 60 && !title.trimmed().isEmpty();
}

// Adds up the differences in origin and size; it is not a straight-line distance. A window moved
// by 3 and widened by 2 is 5 away.
double WindowCatalogService::frameDistance(const Rect &a, const Rect &b)
{
    return std::abs(a.minX() - b.minX()) + std::abs(a.minY() - b.minY()) + std::abs(a.width() - b.width()) + std::abs(a.height() - b.height());
}

// Turns one window-list entry into metadata, or rejects it. Numbers must be positive because
// negative ones mark catalogue items without a list entry.
std::optional<WindowCatalogService::CGMetadata> WindowCatalogService::cgMetadata(const WindowListEntry &entry, qint64 zOrder,
                                                                                 double primaryScreenMaxY)
{
    // The range is checked before the cast to qint32 below, which could otherwise turn a large id
    // into that of another process.
    if (entry.layer != 0 || !entry.ownerPID || *entry.ownerPID < std::numeric_limits<qint32>::min()
        || *entry.ownerPID > std::numeric_limits<qint32>::max() || !entry.bounds || !entry.number || *entry.number <= 0)
        return std::nullopt;
    const QString title = entry.name.value_or(QString());
    const Rect frame = AccessibilityCoordinates::toGlobal(*entry.bounds, primaryScreenMaxY);
    // An entry without an alpha passes. Exactly 0.1 is rejected, and so is NaN, because the
    // comparison is negated.
    if (entry.alpha && !(*entry.alpha > 0.1))
        return std::nullopt;
    if (!isEligible(title, frame))
        return std::nullopt;
    // An entry that does not say whether it is on screen counts as off screen, and so is listed as
    // minimised if the window-list pass adds it.
    return CGMetadata{qint32(*entry.ownerPID), *entry.number, title, frame, zOrder, entry.isOnscreen.value_or(false)};
}

// Finds the unclaimed entry that belongs to an accessibility window. The process must be the same
// and the frame near; among those, the first with an equal trimmed title wins at once. Failing
// that, the frame alone is accepted only if the caller allows it and exactly one entry is left, so
// two stacked windows of one size give no match instead of a guess.
std::optional<WindowCatalogService::CGMetadata> WindowCatalogService::matchCGWindow(qint32 processIdentifier, const QString &title,
                                                                                    const QList<CGMetadata> &entries,
                                                                                    const QSet<qint64> &claimedNumbers,
                                                                                    bool allowsFrameOnlyMatch, const Rect &frame)
{
    const QString wanted = title.trimmed();
    QList<const CGMetadata *> sameFrame;
    for (const CGMetadata &entry : entries) {
        if (claimedNumbers.contains(entry.windowNumber) || entry.processIdentifier != processIdentifier
            || frameDistance(entry.frame, frame) > sameFrameDistance)
            continue;
        if (!wanted.isEmpty() && entry.title.trimmed() == wanted)
            return entry;
        sameFrame.append(&entry);
    }
    if (allowsFrameOnlyMatch && sameFrame.size() == 1)
        return *sameFrame.front();
    return std::nullopt;
}

// Picks the display with the largest overlap: 300 by 500 on the first and 500 by 500 on the second
// gives 150000 against 250000, so the second. A tie keeps the earlier display, and a frame that
// touches none gets the first.
std::optional<quint32> WindowCatalogService::bestDisplayID(const Rect &frame, const QList<DisplayGeometry> &displays)
{
    if (displays.isEmpty())
        return std::nullopt;
    const auto area = [&](const DisplayGeometry &display) {
        const Rect common = display.frame.intersection(frame);
        return common.isNull() ? 0.0 : common.width() * common.height();
    };
    const DisplayGeometry *best = &displays.front();
    double bestArea = area(*best);
    for (qsizetype i = 1; i < displays.size(); ++i) {
        const double candidate = area(displays.at(i));
        if (candidate > bestArea) {
            best = &displays.at(i);
            bestArea = candidate;
        }
    }
    return best->id;
}

bool WindowCatalogService::compareItems(const WindowCatalogItem &a, const WindowCatalogItem &b) const
{
    const auto position = [&](const WindowCatalogItem &item) {
        const qsizetype index = m_recentWindowIDs.indexOf(item.id());
        // Windows missing from the recent list share the largest position, so they follow the
        // recent ones and are ordered among themselves by the next keys. With B, A recent, B is 0,
        // A is 1 and C comes last.
        return index < 0 ? std::numeric_limits<qint64>::max() : qint64(index);
    };
    const qint64 ia = position(a);
    const qint64 ib = position(b);
    if (ia != ib)
        return ia < ib;
    if (a.identity.zOrder != b.identity.zOrder)
        return a.identity.zOrder < b.identity.zOrder;
    return titleLess(a.title, b.title);
}

// Loading ---------------------------------------------------------------------------------

std::optional<Rect> WindowCatalogService::axFrame(const AXElement &element)
{
    const auto position = AccessibilityReaders::copyPointAttribute(m_accessibility, element, QStringLiteral("AXPosition"));
    if (!position)
        return std::nullopt;
    const auto size = AccessibilityReaders::copySizeAttribute(m_accessibility, element, QStringLiteral("AXSize"));
    if (!size)
        return std::nullopt;
    // The top fixed by a running load wins; outside a load, as when axWindow compares frames, the
    // window manager's present value is used.
    return AccessibilityCoordinates::toGlobal(*position, *size, m_loadScreenTop.value_or(m_windowManager.primaryScreenMaxY()));
}

QList<WindowCatalogService::CGMetadata> WindowCatalogService::loadCGWindows()
{
    const auto list = m_accessibility.windowList();
    // The load goes on without a list: accessibility windows are then all unmatched.
    if (!list)
        return {};
    const double top = m_loadScreenTop.value_or(m_windowManager.primaryScreenMaxY());
    QList<CGMetadata> entries;
    for (qsizetype i = 0; i < list->size(); ++i) {
        // The index in the unfiltered list becomes the stacking order. Rejected entries leave
        // gaps, but 0, 2 and 5 still sort correctly.
        if (auto entry = cgMetadata(list->at(i), qint64(i), top))
            entries.append(*entry);
    }
    return entries;
}

// What one load gathers as it goes: read once at its start, then the items found so far, the
// window-list numbers they claimed and the icons already asked for.
struct WindowCatalogService::LoadPass {
    QSet<QString> ignored;
    QList<CGMetadata> entries;
    QList<DisplayGeometry> displays;
    QSet<qint64> offscreenNumbers;
    // Numbers already tied to an accessibility item; later matches and the window-list pass skip
    // them.
    QSet<qint64> claimed;
    QList<WindowCatalogItem> items;
    QHash<qint32, std::optional<QImage>> icons;
};

QList<WindowCatalogItem> WindowCatalogService::loadItems()
{
    LoadPass pass;
    // Without a provider no application is ignored.
    pass.ignored = m_ignoredBundleIdentifiersProvider ? m_ignoredBundleIdentifiersProvider() : QSet<QString>();
    // The displays cannot change within one synchronous pass.
    m_loadScreenTop = m_windowManager.primaryScreenMaxY();
    // Clears the fixed top on every way out, so a later axFrame call does not convert with the
    // value of a finished load.
    const auto forgetTop = qScopeGuard([this] { m_loadScreenTop.reset(); });
    pass.entries = loadCGWindows();
    pass.displays = m_windowManager.currentDisplays();

    // The other desktop's accessibility layer reports no windows of other spaces; here it
    // reports those of other desktops too. A window the list shows off screen that is not
    // minimised is on another desktop, and is left to the window-list pass, which lists it as
    // minimised.
    for (const CGMetadata &entry : pass.entries) {
        if (!entry.isOnscreen)
            pass.offscreenNumbers.insert(entry.windowNumber);
    }

    // Accessibility pass: the standard windows each application reports.
    if (m_accessibility.isProcessTrusted()) {
        for (const RunningApplication &app : m_accessibility.runningApplications()) {
            if (isUsable(pass, app))
                collectApplicationWindows(pass, app);
        }
    }
    // Runs even when the process is not trusted for accessibility, and the catalogue then comes
    // from the window list alone. It must follow the accessibility pass, whose claims tell it what
    // to leave out.
    collectListedWindows(pass);

    // Stable, so items equal in all three keys keep the order in which they were collected.
    std::stable_sort(pass.items.begin(), pass.items.end(),
                     [this](const WindowCatalogItem &a, const WindowCatalogItem &b) { return compareItems(a, b); });
    return pass.items;
}

// Takes an optional so that a failed lookup can be passed straight in. Acceptance guarantees a
// bundle identifier, which the collecting methods dereference without checking again.
bool WindowCatalogService::isUsable(const LoadPass &pass, const std::optional<RunningApplication> &app) const
{
    return app && app->isRegular && app->processIdentifier != m_ownProcessIdentifier && app->bundleIdentifier
        && !pass.ignored.contains(*app->bundleIdentifier);
}

quint32 WindowCatalogService::displayOf(const LoadPass &pass, const Rect &frame) const
{
    // The main display is used only when no display was listed at all.
    return bestDisplayID(frame, pass.displays).value_or(m_screens.mainDisplayID());
}

std::optional<QImage> WindowCatalogService::iconOf(LoadPass &pass, qint32 processIdentifier)
{
    auto it = pass.icons.find(processIdentifier);
    // An application without an icon is stored too, so it is asked only once per load.
    if (it == pass.icons.end())
        it = pass.icons.insert(processIdentifier, m_accessibility.applicationIcon(processIdentifier));
    return *it;
}

void WindowCatalogService::collectApplicationWindows(LoadPass &pass, const RunningApplication &app)
{
    const AXElement appElement = m_accessibility.createApplication(app.processIdentifier);
    m_accessibility.setMessagingTimeout(appElement, loadMessagingTimeout);
    const auto windows = axElementsAttribute(m_accessibility, appElement, windowsAttribute);
    // An application whose windows cannot be read may still be listed through the window-list
    // pass.
    if (!windows)
        return;
    for (const AXElement &window : *windows)
        collectAccessibilityWindow(pass, app, window);
}

// Tests role, frame, subrole, size, title and desktop before anything is added. A window dropped
// here has claimed no entry, so the window-list pass may still list it.
void WindowCatalogService::collectAccessibilityWindow(LoadPass &pass, const RunningApplication &app, const AXElement &window)
{
    if (axStringAttribute(m_accessibility, window, roleAttribute) != QLatin1String("AXWindow"))
        return;
    const auto frame = axFrame(window);
    if (!frame)
        return;
    // A window that gives no subrole passes; only a different one rules it out.
    if (const auto subrole = axStringAttribute(m_accessibility, window, subroleAttribute); subrole && *subrole != QLatin1String("AXStandardWindow"))
        return;
    if (!isEligible(axStringAttribute(m_accessibility, window, titleAttribute).value_or(QString()), *frame))
        return;
    const bool minimized = axBoolAttribute(m_accessibility, window, minimizedAttribute) == true;
    // The element's own window number serves here, since the match by title and frame comes later.
    if (!minimized && pass.offscreenNumbers.contains(qint64(window.window)))
        return;
    const qint32 pid = app.processIdentifier;
    // Read anew, so it can differ from the title isEligible saw. If it is now blank, the item is
    // named after its application, as in "Editor Window".
    const QString trimmed = axStringAttribute(m_accessibility, window, titleAttribute).value_or(QString()).trimmed();
    const QString title = trimmed.isEmpty() ? applicationName(app) + QStringLiteral(" Window") : trimmed;

    // The frame alone no longer tells windows apart once this process has a numbered item at
    // nearly the same place.
    const bool allowsFrameOnlyMatch = std::none_of(pass.items.cbegin(), pass.items.cend(), [&](const WindowCatalogItem &collected) {
        return collected.identity.windowNumber > 0 && collected.identity.processIdentifier == pid
            && frameDistance(collected.frame, *frame) <= sameFrameDistance;
    });
    const auto match = matchCGWindow(pid, trimmed, pass.entries, pass.claimed, allowsFrameOnlyMatch, *frame);

    WindowCatalogItem item;
    item.identity.processIdentifier = pid;
    // An unmatched window gets a negative number from the items so far: after 3 items it is -4.
    // The list never shrinks, so no two items in it share one, and a test for 1 or more tells
    // matched from unmatched.
    item.identity.windowNumber = match ? match->windowNumber : -1 - qint64(pass.items.size());
    item.identity.bundleIdentifier = *app.bundleIdentifier;
    item.identity.title = title;
    item.identity.accessibilityIdentifier = axStringAttribute(m_accessibility, window, identifierAttribute);
    item.identity.zOrder = match ? match->zOrder : unlistedZOrder;
    item.applicationName = applicationName(app);
    item.bundleIdentifier = *app.bundleIdentifier;
    item.title = title;
    item.frame = *frame;
    item.displayID = displayOf(pass, *frame);
    item.isMinimized = minimized;
    // The desktop cannot hide an application as a whole.
    item.isHidden = false;
    item.isFullScreen = axBoolAttribute(m_accessibility, window, fullScreenAttribute) == true;
    item.icon = iconOf(pass, pid);
    addAccessibilityItem(pass, std::move(item), match);
}

// Appends the item unless its process already has the same window; then the one whose title the
// window list confirms stays, and in doubt the earlier.
void WindowCatalogService::addAccessibilityItem(LoadPass &pass, WindowCatalogItem item, const std::optional<CGMetadata> &match)
{
    const qint32 pid = item.identity.processIdentifier;
    const auto duplicate = std::find_if(pass.items.begin(), pass.items.end(), [&](const WindowCatalogItem &collected) {
        if (collected.identity.processIdentifier != pid)
            return false;
        // With a number on both sides the numbers decide, so two windows stacked at one frame stay
        // separate. Otherwise nearly equal frames count as the same window.
        if (match && collected.identity.windowNumber >= 1)
            return collected.identity.windowNumber == match->windowNumber;
        return frameDistance(collected.frame, item.frame) <= sameFrameDistance;
    });
    if (duplicate == pass.items.end()) {
        // Claimed only when the item is kept: a dropped one leaves its entry open to later
        // windows.
        if (match)
            pass.claimed.insert(match->windowNumber);
        pass.items.append(std::move(item));
        return;
    }
    // The one already collected stays when the window list confirms it by its title.
    const bool confirmed = match && !match->title.isEmpty() && match->title == item.title;
    // An item with a negative number equals no entry, so an unmatched item is never confirmed.
    const bool keptConfirmed = std::any_of(pass.entries.cbegin(), pass.entries.cend(), [&](const CGMetadata &entry) {
        return entry.windowNumber == duplicate->identity.windowNumber && !entry.title.isEmpty() && entry.title == duplicate->title;
    });
    // The new item takes the old one's place in the list; in all other cases it is dropped.
    if (!keptConfirmed && confirmed) {
        pass.claimed.insert(match->windowNumber);
        *duplicate = std::move(item);
    }
}

void WindowCatalogService::collectListedWindows(LoadPass &pass)
{
    // Window-list pass: what no accessibility window claimed. A window on another desktop is
    // unmapped there and so listed as off screen: it shows as minimised.
    QHash<qint32, std::optional<RunningApplication>> applications;
    for (const CGMetadata &entry : pass.entries) {
        if (pass.claimed.contains(entry.windowNumber) || entry.processIdentifier == m_ownProcessIdentifier)
            continue;
        auto known = applications.find(entry.processIdentifier);
        // Failed lookups are stored as well, so a process with many entries is looked up once.
        if (known == applications.end())
            known = applications.insert(entry.processIdentifier, m_accessibility.runningApplication(entry.processIdentifier));
        const std::optional<RunningApplication> &app = *known;
        if (!isUsable(pass, app))
            continue;
        // Catches entries that nobody claimed but an unmatched accessibility window already
        // covers, recognised by process and frame.
        const bool taken = std::any_of(pass.items.cbegin(), pass.items.cend(), [&](const WindowCatalogItem &collected) {
            if (collected.identity.processIdentifier != entry.processIdentifier)
                return false;
            // A numbered item is compared by number only, so another window at the same frame is
            // still added.
            if (collected.identity.windowNumber >= 1)
                return collected.identity.windowNumber == entry.windowNumber;
            return frameDistance(collected.frame, entry.frame) <= sameFrameDistance;
        });
        if (taken)
            continue;
        // The entry tells nothing of full screen or an accessibility identifier, so both stay
        // unset; a later action finds this window by title and frame.
        WindowCatalogItem item;
        item.identity.processIdentifier = entry.processIdentifier;
        item.identity.windowNumber = entry.windowNumber;
        item.identity.bundleIdentifier = *app->bundleIdentifier;
        item.identity.title = entry.title;
        item.identity.zOrder = entry.zOrder;
        item.applicationName = applicationName(*app);
        item.bundleIdentifier = *app->bundleIdentifier;
        item.title = entry.title;
        item.frame = entry.frame;
        item.displayID = displayOf(pass, entry.frame);
        item.isMinimized = !entry.isOnscreen;
        item.icon = iconOf(pass, entry.processIdentifier);
        pass.items.append(item);
    }
}

void WindowCatalogService::refresh()
{
    // The load finishes before m_items changes. Its items carry no thumbnails, so pictures must be
    // set again after a refresh.
    setItems(loadItems());
}

void WindowCatalogService::setItems(QList<WindowCatalogItem> items)
{
    m_items = std::move(items);
    // Emitted on every call, even if the new list equals the old.
    Q_EMIT itemsChanged();
}

void WindowCatalogService::updateThumbnail(const std::optional<QImage> &image, const QString &itemID)
{
    // An id that is no longer listed is passed over without a signal, so a picture may arrive
    // after its window has gone. An empty image clears the present one.
    for (WindowCatalogItem &item : m_items) {
        if (item.id() == itemID) {
            item.thumbnail = image;
            Q_EMIT itemsChanged();
            // Leaving at once matters: a handler of the signal may have replaced m_items, which
            // would invalidate the loop.
            return;
        }
    }
}

void WindowCatalogService::noteRecentWindow(const WindowCatalogItem &item)
{
    // Changing a copy lets setRecentWindowIDs compare it with the old list, so noting the window
    // already in front emits nothing.
    QStringList ids = m_recentWindowIDs;
    const QString id = item.id();
    // Removing before prepending keeps the id single: A, B, C with B noted becomes B, A, C.
    ids.removeAll(id);
    ids.prepend(id);
    // Cuts from the end, where the least recent ids are.
    if (ids.size() > maximumRecentWindows)
        ids.resize(maximumRecentWindows);
    setRecentWindowIDs(ids);
}

// Stores the list as given; the length limit is applied in noteRecentWindow, not here.
void WindowCatalogService::setRecentWindowIDs(const QStringList &ids)
{
    if (ids == m_recentWindowIDs)
        return;
    m_recentWindowIDs = ids;
    Q_EMIT recentWindowIDsChanged();
}

#include "moc_WindowCatalogService.cpp"
