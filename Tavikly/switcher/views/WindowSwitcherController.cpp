// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSwitcherController.h"

#include "AppSettings.h"
#include "KeyChord.h"
#include "ViewMemory.h"
#include "WindowCatalogService.h"
#include "WindowPreviewService.h"
#include "WindowSwitcherItemModel.h"
#include "WindowSwitcherPanel.h"

#include "screens/Screens.h"
#include "windowserver/ModifierState.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QSet>
#include <QtMath>

namespace
{
//! \a image as kept between sessions: no larger than \a bound, alike every time for alike pixels.
QImage keptPicture(const QImage &image, QSize bound)
{
    const QSize size = image.size().scaled(bound, Qt::KeepAspectRatio);
    if (size.isEmpty() || (size.width() >= image.width() && size.height() >= image.height()))
        return image;
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

//! Whether \a arrived shows what \a shown does: a window that did not change is captured alike.
bool samePicture(const std::optional<QImage> &shown, const std::optional<QImage> &arrived)
{
    if (!shown || !arrived)
        return !shown && !arrived;
    if (shown->cacheKey() == arrived->cacheKey())
        return true;
    // A picture kept at the card's size is compared at that size, scaled as it was.
    if (shown->size() != arrived->size() && shown->width() <= arrived->width() && shown->height() <= arrived->height())
        return *shown == arrived->scaled(shown->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return *shown == *arrived;
}
} // namespace

WindowSwitcherController::WindowSwitcherController(WindowCataloging &catalog, WindowPreviewing *previewer,
                                                   PreviewKindProvider previewKind, Scheduler &scheduler, Screens &screens,
                                                   KeySymbols &keySymbols, OptionTest optionIsPressed, bool usesPanelPresentation,
                                                   QObject *parent)
    : QObject(parent)
    , m_catalog(catalog)
    , m_previewer(previewer)
    , m_previewKind(std::move(previewKind))
    , m_scheduler(scheduler)
    , m_screens(screens)
    , m_keySymbols(keySymbols)
    , m_optionIsPressed(std::move(optionIsPressed))
    , m_usesPanelPresentation(usesPanelPresentation)
    , m_itemModel(std::make_unique<WindowSwitcherItemModel>())
{
}

WindowSwitcherController::~WindowSwitcherController()
{
    m_releaseWatcher.cancel();
    m_release.cancel();
    m_relist.cancel();
    m_shrink.cancel();
    // The panel's view reads the controller; it goes first.
    m_panel.reset();
}

bool WindowSwitcherController::chordModifierIsPressed(ModifierState &state, const KeyChord &chord)
{
    quint32 watched = 0;
    if (chord.modifiersRawValue & KeyChord::control)
        watched |= ModifierState::control;
    if (chord.modifiersRawValue & KeyChord::option)
        watched |= ModifierState::alt;
    if (chord.modifiersRawValue & KeyChord::command)
        watched |= ModifierState::super;
    return state.isAnyHeld(watched ? watched : quint32(ModifierState::alt));
}

QString WindowSwitcherController::focusFailureMessage()
{
    return QStringLiteral("Tavikly") + QStringLiteral(" could not control that window. Check Accessibility permission and try again.");
}

void WindowSwitcherController::refilter()
{
    QList<WindowCatalogItem> items = m_catalog.filter(m_query, m_mode);
    if (m_restrictToVisibleWindowsForCapture)
        items.removeIf([](const WindowCatalogItem &item) { return item.isHidden || item.isMinimized; });
    // A window listed before keeps its last picture until a new one arrives: reading the windows
    // again gives none, and the panel shows the last pictures at once.
    QHash<QString, QImage> pictures;
    for (const WindowCatalogItem &item : std::as_const(m_filteredItems)) {
        if (item.thumbnail)
            pictures.insert(item.id(), *item.thumbnail);
    }
    for (WindowCatalogItem &item : items) {
        if (item.thumbnail)
            continue;
        const auto picture = pictures.constFind(item.id());
        if (picture != pictures.constEnd())
            item.thumbnail = *picture;
    }
    m_filteredItems = std::move(items);
    m_itemModel->setItems(m_filteredItems);
    Q_EMIT filteredItemsChanged();
}

void WindowSwitcherController::writeThumbnail(const std::optional<QImage> &image, const QString &itemID)
{
    m_catalog.updateThumbnail(image, itemID);
    for (qsizetype row = 0; row < m_filteredItems.size(); ++row) {
        if (m_filteredItems.at(row).id() == itemID) {
            // The same picture again draws nothing new: the card keeps what it shows.
            if (samePicture(m_filteredItems.at(row).thumbnail, image))
                return;
            m_filteredItems[row].thumbnail = image;
            m_itemModel->setThumbnail(int(row), image);
            return;
        }
    }
}

void WindowSwitcherController::activate(bool reverse)
{
    if (m_sessionState == SwitcherSessionState::cycling) {
        moveSelection(reverse ? -1 : 1);
        return;
    }
    // A panel made and listing windows shows at once what it lists (read again as the last
    // session ended), and the windows are read afresh once it has drawn: the chord's picture does
    // not wait for the reads, which change nothing unless a window came, went or changed since.
    const bool drawsFirst = m_panel && m_panel->view() && !m_filteredItems.isEmpty();
    startSession(false, !drawsFirst);
    chooseFirstSelection(reverse);
    updateLayout();
    presentPanel();
    if (drawsFirst) {
        auto done = std::make_shared<bool>(false);
        const auto readAgain = [self = QPointer<WindowSwitcherController>(this), reverse, chosen = m_selectedID, done] {
            if (!self || std::exchange(*done, true) || self->m_sessionState != SwitcherSessionState::cycling)
                return;
            const SwitcherGridLayout before = self->m_gridLayout;
            self->m_catalog.refresh();
            self->refilter();
            // The chord's own choice follows the fresh list; one the user made stays.
            if (self->m_selectedID == chosen)
                self->chooseFirstSelection(reverse);
            self->updateLayout();
            if (self->m_gridLayout != before)
                self->presentPanel();
            self->loadThumbnails();
        };
        m_panel->whenDrawn(readAgain);
        m_scheduler.after(thumbnailPassFallback, readAgain);
    } else {
        loadThumbnails();
    }
    startReleaseWatcher();
}

void WindowSwitcherController::chooseFirstSelection(bool reverse)
{
    const qsizetype n = m_filteredItems.size();
    if (n == 0)
        setSelectedID(std::nullopt);
    else if (n == 1)
        setSelectedID(m_filteredItems.first().id());
    else
        setSelectedID(m_filteredItems.at(reverse ? n - 1 : 1).id());
}

KeyChord WindowSwitcherController::switcherChord() const
{
    return m_switcherChord ? m_switcherChord() : AppSettings::defaultShortcuts().value(QStringLiteral("switcher"));
}

void WindowSwitcherController::performKeyAction(SwitcherKeyAction action)
{
    switch (action) {
    case SwitcherKeyAction::next:
        activate(false);
        return;
    case SwitcherKeyAction::previous:
        activate(true);
        return;
    case SwitcherKeyAction::right:
        moveSelection(1);
        return;
    case SwitcherKeyAction::left:
        moveSelection(-1);
        return;
    case SwitcherKeyAction::down:
        moveSelection(m_gridLayout.columns);
        return;
    case SwitcherKeyAction::up:
        moveSelection(-m_gridLayout.columns);
        return;
    case SwitcherKeyAction::commit:
        commit();
        return;
    case SwitcherKeyAction::dismiss:
        dismiss();
        return;
    }
}

void WindowSwitcherController::moveSelection(int delta)
{
    const qsizetype n = m_filteredItems.size();
    if (n == 0)
        return;
    qsizetype current = 0;
    if (m_selectedID) {
        for (qsizetype i = 0; i < n; ++i) {
            if (m_filteredItems.at(i).id() == *m_selectedID) {
                current = i;
                break;
            }
        }
    }
    const qsizetype next = ((current + delta) % n + n) % n;
    setSelectedID(m_filteredItems.at(next).id());
}

void WindowSwitcherController::commit()
{
    if (m_sessionState == SwitcherSessionState::committing || !m_selectedID) {
        dismiss();
        return;
    }
    const auto found = std::find_if(m_filteredItems.cbegin(), m_filteredItems.cend(),
                                    [this](const WindowCatalogItem &item) { return item.id() == *m_selectedID; });
    if (found == m_filteredItems.cend()) {
        dismiss();
        return;
    }
    // A copy: a thumbnail landing while the window manager is asked may change the list.
    const WindowCatalogItem chosen = *found;
    setSessionState(SwitcherSessionState::committing);
    // The grabs would keep the focused window from receiving keys; released before focusing.
    if (m_panel)
        m_panel->releaseInput();
    if (m_catalog.perform(WindowCatalogAction::focus, chosen)) {
        setErrorMessage(std::nullopt);
        dismiss();
        return;
    }
    setSessionState(SwitcherSessionState::cycling);
    setErrorMessage(focusFailureMessage());
    presentPanel();
}

void WindowSwitcherController::dismiss()
{
    m_releaseWatcher.cancel();
    m_releaseWatcher = {};
    setRestrictToVisibleWindowsForCapture(false);
    if (m_panel)
        m_panel->hide();
    setSessionState(SwitcherSessionState::inactive);
    setErrorMessage(std::nullopt);
    scheduleRelease();
    // The next chord shows the panel's list before reading the windows: read now, while
    // nothing waits, with the window just chosen first.
    if (m_panel) {
        m_relist.cancel();
        m_relist = m_scheduler.post([self = QPointer<WindowSwitcherController>(this)] {
            if (!self || self->m_sessionState != SwitcherSessionState::inactive)
                return;
            self->m_catalog.refresh();
            self->refilter();
        });
    }
}

void WindowSwitcherController::scheduleRelease()
{
    m_release.cancel();
    // Not at once: a user cycling again soon finds the panel as it was.
    m_release = m_scheduler.after(releaseDelay, [self = QPointer<WindowSwitcherController>(this)] {
        if (self && self->m_sessionState == SwitcherSessionState::inactive)
            self->releaseClosedPanel();
    });
}

void WindowSwitcherController::releaseClosedPanel()
{
    m_release = {};
    if (m_panel)
        m_panel->releaseResources();
    keepOnlyListedPictures();
}

void WindowSwitcherController::keepOnlyListedPictures()
{
    // The listed pictures stay, one copy shared by the rows and the listed items, for the next
    // chord to show at once; the catalogue's and the preview cache's (stale by now) go.
    for (const WindowCatalogItem &item : m_catalog.items()) {
        if (item.thumbnail)
            m_catalog.updateThumbnail(std::nullopt, item.id());
    }
    if (auto *batching = dynamic_cast<WindowPreviewBatching *>(m_previewer))
        batching->pruneCache({});
    shrinkKeptPictures(0);
}

void WindowSwitcherController::shrinkKeptPictures(qsizetype from)
{
    const QSize card(qFloor(m_gridLayout.cardSize.width), qFloor(m_gridLayout.cardSize.height));
    for (qsizetype row = from; row < m_filteredItems.size(); ++row) {
        const std::optional<QImage> &picture = m_filteredItems.at(row).thumbnail;
        if (!picture)
            continue;
        const QImage kept = keptPicture(*picture, card);
        if (kept.cacheKey() == picture->cacheKey())
            continue;
        m_filteredItems[row].thumbnail = kept;
        m_itemModel->setThumbnail(int(row), kept);
        // One picture per turn: a chord that comes meanwhile waits for one scaling at most.
        m_shrink = m_scheduler.post([self = QPointer<WindowSwitcherController>(this), row] {
            if (self && self->m_sessionState == SwitcherSessionState::inactive)
                self->shrinkKeptPictures(row + 1);
        });
        return;
    }
    m_shrink = {};
    // The pictures and what the drawing held were large blocks freed in the middle of the heap;
    // the panel's fonts go with them.
    ViewMemory::giveBack();
}

void WindowSwitcherController::showStaticPanel()
{
    m_releaseWatcher.cancel();
    m_releaseWatcher = {};
    startSession(true);
    setSelectedID(m_filteredItems.isEmpty() ? std::nullopt : std::optional<QString>(m_filteredItems.first().id()));
    updateLayout();
    presentPanel();
    loadThumbnails();
}

void WindowSwitcherController::startSession(bool restrictToVisibleWindows, bool readsWindows)
{
    m_release.cancel();
    m_release = {};
    m_relist.cancel();
    m_relist = {};
    m_shrink.cancel();
    m_shrink = {};
    if (readsWindows)
        m_catalog.refresh();
    const bool queryReset = !m_query.isEmpty();
    const bool modeReset = m_mode != WindowSwitcherMode::allWindows;
    const bool restrictionChanged = m_restrictToVisibleWindowsForCapture != restrictToVisibleWindows;
    m_query.clear();
    m_mode = WindowSwitcherMode::allWindows;
    m_restrictToVisibleWindowsForCapture = restrictToVisibleWindows;
    if (readsWindows || queryReset || modeReset || restrictionChanged)
        refilter();
    if (queryReset)
        Q_EMIT queryChanged();
    if (modeReset)
        Q_EMIT modeChanged();
    if (restrictionChanged)
        Q_EMIT restrictToVisibleWindowsForCaptureChanged();
    setSessionState(SwitcherSessionState::cycling);
    setErrorMessage(std::nullopt);
}

std::optional<ScreenInfo> WindowSwitcherController::screenUnderPointer() const
{
    const QList<ScreenInfo> screens = m_screens.screens();
    const Point mouse = m_screens.mouseLocation();
    for (const ScreenInfo &screen : screens) {
        // Max edges are outside, so a point on the seam belongs to the screen to its right or above.
        if (screen.frame.contains(mouse))
            return screen;
    }
    const quint32 main = m_screens.mainDisplayID();
    for (const ScreenInfo &screen : screens) {
        if (screen.number && *screen.number == main)
            return screen;
    }
    if (!screens.isEmpty())
        return screens.first();
    return std::nullopt;
}

void WindowSwitcherController::updateLayout()
{
    const std::optional<ScreenInfo> screen = screenUnderPointer();
    if (!screen)
        return;
    setGridLayout(SwitcherGridLayout::make(int(m_filteredItems.size()), screen->visibleFrame.width(), screen->visibleFrame.height()));
}

void WindowSwitcherController::presentPanel()
{
    updateLayout();
    if (!m_usesPanelPresentation)
        return;
    if (!m_panel)
        m_panel = std::make_unique<WindowSwitcherPanel>(*this);
    const std::optional<ScreenInfo> screen = screenUnderPointer();
    m_panel->present(screen ? std::optional<Rect>(screen->visibleFrame) : std::nullopt, m_gridLayout.panelSize, m_screens);
}

void WindowSwitcherController::preparePanel()
{
    if (!m_usesPanelPresentation || m_panel || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // Later: modules start while the application is being built, before the renderer is chosen
    // (a window made then would fix the scene graph's backend), and loading the view takes long
    // enough to hold up the launch's own first turns, which a fresh start must finish first.
    m_scheduler.after(panelPreparationDelay, [self = QPointer<WindowSwitcherController>(this)] {
        if (!self || self->m_panel)
            return;
        self->m_panel = std::make_unique<WindowSwitcherPanel>(*self);
        // What the first chord would make else is made now, while nothing waits: the cards of
        // the windows open now, with their icons, laid out (and drawn, where the renderer
        // allows it hidden) at the size they will be shown. The window is made at the latest
        // here (the hidden drawing makes it as it starts).
        if (self->m_sessionState == SwitcherSessionState::inactive) {
            self->m_catalog.refresh();
            self->refilter();
            self->updateLayout();
            self->m_panel->prepareContent(self->m_gridLayout.panelSize);
            // The first chord shows pictures at once too: taken now, in the background, and
            // refreshed once the panel has shown them.
            self->loadThumbnails(true);
        }
        self->m_panel->window()->create();
    });
}

void WindowSwitcherController::loadThumbnails(bool forClosedPanel)
{
    if (m_previewKind && m_previewKind() == WindowPreviewKind::icon)
        return;
    if (!m_previewer)
        return;
    const QList<WindowCatalogItem> items = m_filteredItems;
    QPointer<WindowSwitcherController> weak(this);
    WindowPreviewing *previewer = m_previewer;
    auto started = std::make_shared<bool>(false);
    const auto pass = [weak, previewer, items, started, forClosedPanel] {
        if (!weak || std::exchange(*started, true))
            return;
        if (auto *batching = dynamic_cast<WindowPreviewBatching *>(previewer)) {
            batching->thumbnails(items, [weak, batching, items, forClosedPanel](const WindowPreviewBatch &batch) {
                if (!weak || (!forClosedPanel && weak->m_sessionState == SwitcherSessionState::inactive))
                    return;
                QSet<qint64> kept;
                for (const WindowCatalogItem &item : items) {
                    const auto image = batch.thumbnails.constFind(item.identity.windowNumber);
                    if (image != batch.thumbnails.cend())
                        weak->writeThumbnail(*image, item.id());
                    if (item.identity.windowNumber > 0)
                        kept.insert(item.identity.windowNumber);
                }
                batching->pruneCache(kept);
                // Taken for the closed panel: kept at the size the cards show them.
                if (forClosedPanel && weak->m_sessionState == SwitcherSessionState::inactive)
                    weak->keepOnlyListedPictures();
            });
            return;
        }
        // One window after the other, each asked only while the session lasts.
        auto next = std::make_shared<std::function<void(qsizetype)>>();
        *next = [weak, previewer, items, next](qsizetype index) {
            if (!weak || index >= items.size() || weak->m_sessionState == SwitcherSessionState::inactive) {
                *next = nullptr;
                return;
            }
            const WindowCatalogItem item = items.at(index);
            previewer->thumbnail(item, [weak, item, next, index](const std::optional<QImage> &image) {
                if (weak && image)
                    weak->writeThumbnail(image, item.id());
                if (*next)
                    (*next)(index + 1);
            });
        };
        (*next)(0);
    };
    // Capture keeps the display server busy (the first time it also redirects every window), so
    // the pass waits until the panel has drawn: the cards show their icons at once and the
    // pictures follow. Should no frame come, the pass starts thumbnailPassFallback later.
    if (m_panel && m_panel->window()->isVisible()) {
        m_panel->whenDrawn(pass);
        m_scheduler.after(thumbnailPassFallback, pass);
        return;
    }
    m_scheduler.post(pass);
}

void WindowSwitcherController::startReleaseWatcher()
{
    m_releaseWatcher.cancel();
    QPointer<WindowSwitcherController> weak(this);
    m_releaseWatcher = m_scheduler.after(firstReleaseSample, [weak] {
        if (weak)
            weak->sampleRelease();
    });
}

void WindowSwitcherController::sampleRelease()
{
    if (m_sessionState != SwitcherSessionState::cycling)
        return;
    if (m_optionIsPressed && m_optionIsPressed()) {
        QPointer<WindowSwitcherController> weak(this);
        m_releaseWatcher = m_scheduler.after(releaseSampleInterval, [weak] {
            if (weak)
                weak->sampleRelease();
        });
        return;
    }
    m_releaseWatcher = {};
    commit();
}

void WindowSwitcherController::setSessionState(SwitcherSessionState state)
{
    if (m_sessionState == state)
        return;
    m_sessionState = state;
    Q_EMIT sessionStateChanged();
}

void WindowSwitcherController::setSelectedID(const std::optional<QString> &id)
{
    if (m_selectedID == id)
        return;
    m_selectedID = id;
    Q_EMIT selectedIDChanged();
}

void WindowSwitcherController::setSelectedIDText(const QString &id)
{
    setSelectedID(id.isNull() ? std::nullopt : std::optional<QString>(id));
}

void WindowSwitcherController::setErrorMessage(const std::optional<QString> &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

void WindowSwitcherController::setGridLayout(const SwitcherGridLayout &layout)
{
    if (m_gridLayout == layout)
        return;
    m_gridLayout = layout;
    Q_EMIT gridLayoutChanged();
}

void WindowSwitcherController::setRestrictToVisibleWindowsForCapture(bool restrict)
{
    if (m_restrictToVisibleWindowsForCapture == restrict)
        return;
    m_restrictToVisibleWindowsForCapture = restrict;
    refilter();
    Q_EMIT restrictToVisibleWindowsForCaptureChanged();
}

QString WindowSwitcherController::sessionStateRawValue() const
{
    return rawValue(m_sessionState);
}

QString WindowSwitcherController::modeRawValue() const
{
    return rawValue(m_mode);
}

QObject *WindowSwitcherController::filteredItemsModel() const
{
    return m_itemModel.get();
}

#include "moc_WindowSwitcherController.cpp"
