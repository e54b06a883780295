// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppearanceController.h"
#include "SwitcherGridLayout.h"
#include "SwitcherPanelHost.h"
#include "SwitcherSessionState.h"
#include "WindowCatalogItem.h"
#include "WindowPreviewKind.h"
#include "WindowSwitcherMode.h"
#include "WindowSwitching.h"

#include "geometry/Rect.h"
#include "scheduler/Scheduler.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class KeySymbols;
class ModifierState;
class Screens;
class WindowCataloging;
class WindowPreviewing;
class WindowSwitcherItemModel;
class WindowSwitcherPanel;
struct ScreenInfo;

/*!
 * \brief The Alt-Tab switcher's session: the selection, the grid, the panel and the watch on the
 * chord's modifier.
 *
 * A chord press starts a session (catalogue reloaded, the next or, reversed, the last window
 * selected, the panel laid out over the screen under the pointer and shown, a thumbnail pass
 * started when the preview kind asks for pictures, the modifier watched); further presses move
 * the selection. Once the panel exists and lists windows, it is shown first with that list (read
 * again on the turn after each session), and the catalogue is reloaded once it has drawn (or
 * thumbnailPassFallback later): the list is updated in place, the chord's selection chosen again
 * from it unless the user has moved it, and the thumbnail pass follows. The modifier is first sampled 35 ms after the chord, then every 16 ms; its
 * release commits: the selected window is focused and the panel hidden, or, when focusing fails,
 * the panel stays with the error line. releaseDelay after a session ends (unless another starts)
 * the panel releases its scene graph and the pictures only the catalogue and the preview cache
 * held go; the listed items keep theirs, scaled down to the card, and a reading of the windows keeps a listed window's
 * picture until a new one arrives, so every chord shows the last pictures at once and a picture
 * that arrives the same changes nothing. The panel made ahead of the first chord takes its
 * pictures then, in the background. Thumbnail passes are never cancelled: a pass that ends
 * after the session writes nothing. Timers run on the Scheduler and hold the controller weakly.
 *
 * The listed items are filtered once per change of what they depend on (the catalogue reloaded
 * at a session's start, the query, the mode, the restriction to visible windows) and kept; every
 * reader, the item model included, takes them from there. A thumbnail that arrives changes its
 * own item and its model row only. The panel reaches the controller through SwitcherPanelHost,
 * keys included, already translated. Main thread only.
 */
class WindowSwitcherController : public QObject, public SwitcherPanelHost, public WindowSwitching
{
    Q_OBJECT
    Q_PROPERTY(QString sessionState READ sessionStateRawValue NOTIFY sessionStateChanged)
    //! The selected item's id; a null string for none.
    Q_PROPERTY(QString selectedID READ selectedIDText WRITE setSelectedIDText NOTIFY selectedIDChanged)
    //! A null string when there is no error.
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(SwitcherGridLayout gridLayout READ gridLayout NOTIFY gridLayoutChanged)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    Q_PROPERTY(QString mode READ modeRawValue NOTIFY modeChanged)
    Q_PROPERTY(bool restrictToVisibleWindowsForCapture READ restrictToVisibleWindowsForCapture NOTIFY
                   restrictToVisibleWindowsForCaptureChanged)
    Q_PROPERTY(QObject *filteredItems READ filteredItemsModel CONSTANT)

public:
    using PreviewKindProvider = std::function<WindowPreviewKind()>;
    using OptionTest = std::function<bool()>;
    using ChordProvider = std::function<KeyChord()>;

    static constexpr std::chrono::milliseconds firstReleaseSample{35};
    static constexpr std::chrono::milliseconds releaseSampleInterval{16};
    //! How long a thumbnail pass waits for the panel's first frame before it starts anyway.
    static constexpr std::chrono::milliseconds thumbnailPassFallback{250};
    //! How long after the module's start the panel is made, once the launch has settled.
    static constexpr std::chrono::seconds panelPreparationDelay{1};
    //! How long after a session ends the panel gives back what it drew with and the pictures go.
    static constexpr std::chrono::seconds releaseDelay{5};

    /*!
     * \a keySymbols names the keys pressed in the panel; \a optionIsPressed says whether the
     * modifier the session waits on to be released is still held.
     */
    WindowSwitcherController(WindowCataloging &catalog, WindowPreviewing *previewer, PreviewKindProvider previewKind,
                             Scheduler &scheduler, Screens &screens, KeySymbols &keySymbols, OptionTest optionIsPressed,
                             bool usesPanelPresentation = true, QObject *parent = nullptr);
    ~WindowSwitcherController() override;

    /*!
     * Whether any of \a chord's modifiers other than Shift is held, so a Control-Tab chord
     * cycles as Alt-Tab does; a chord with none of them watches Alt.
     */
    [[nodiscard]] static bool chordModifierIsPressed(ModifierState &state, const KeyChord &chord);

    //! Moves the selection one step during a session; otherwise starts one.
    Q_INVOKABLE void activate(bool reverse = false);
    /*!
     * The switcher chord, asked when a key reaches the panel; Alt-Tab until one is given. The
     * panel holds the keyboard, so the chord pressed again arrives as a key, not as a hot key.
     */
    void setSwitcherChord(ChordProvider chord) { m_switcherChord = std::move(chord); }
    [[nodiscard]] KeyChord switcherChord() const override;
    //! The reverse chord the user chose, asked as the switcher chord is; none until one is given.
    void setReverseChord(std::function<std::optional<KeyChord>()> chord) { m_reverseChord = std::move(chord); }
    [[nodiscard]] std::optional<KeyChord> reverseChord() const override { return m_reverseChord ? m_reverseChord() : std::nullopt; }
    /*!
     * A key pressed in the panel: next and previous as the chord does (activate()), the arrows
     * one card or one row through the grid, commit and dismiss.
     */
    void performKeyAction(SwitcherKeyAction action) override;
    //! Moves the selection by \a delta through filteredItems(), wrapping both ways.
    Q_INVOKABLE void moveSelection(int delta);
    //! Focuses the selected window and dismisses; on failure keeps the panel with an error line.
    Q_INVOKABLE void commit();
    //! Ends the session and hides the panel.
    Q_INVOKABLE void dismiss() override;
    //! Shows the panel over visible windows only, the first selected, without watching the modifier.
    Q_INVOKABLE void showStaticPanel() override;
    /*!
     * Makes the panel's window and view, hidden, panelPreparationDelay later, when the
     * controller presents a panel and has none by then, and lays out the cards of the windows
     * open then (their delegates and icons made), so the first chord pays for no creation.
     * Needs a GUI application; without one the panel is made at the first session as before.
     */
    void preparePanel();
    void setAppearance(AppearanceController *appearance) override { m_appearance = appearance; }

    /*!
     * The catalogue's items for query() and mode(), less hidden and minimised windows while
     * restricted, as last filtered, with the thumbnails that have arrived since.
     */
    [[nodiscard]] const QList<WindowCatalogItem> &filteredItems() const { return m_filteredItems; }

    [[nodiscard]] WindowCataloging &catalog() const { return m_catalog; }
    [[nodiscard]] WindowPreviewing *previewer() const { return m_previewer; }
    [[nodiscard]] const PreviewKindProvider &previewKind() const { return m_previewKind; }
    [[nodiscard]] const OptionTest &optionIsPressed() const { return m_optionIsPressed; }
    [[nodiscard]] bool usesPanelPresentation() const { return m_usesPanelPresentation; }

    [[nodiscard]] bool hasPanel() const { return m_panel != nullptr; }
    [[nodiscard]] WindowSwitcherPanel *panel() const { return m_panel.get(); }
    [[nodiscard]] bool hasReleaseWatcher() const { return m_releaseWatcher.isPending(); }
    [[nodiscard]] SwitcherSessionState sessionState() const { return m_sessionState; }
    [[nodiscard]] std::optional<QString> selectedID() const { return m_selectedID; }
    void setSelectedID(const std::optional<QString> &id);
    [[nodiscard]] std::optional<QString> errorMessage() const { return m_errorMessage; }
    [[nodiscard]] const SwitcherGridLayout &gridLayout() const { return m_gridLayout; }
    [[nodiscard]] QString query() const { return m_query; }
    [[nodiscard]] WindowSwitcherMode mode() const { return m_mode; }
    [[nodiscard]] bool restrictToVisibleWindowsForCapture() const { return m_restrictToVisibleWindowsForCapture; }
    [[nodiscard]] WindowSwitcherItemModel *itemModel() const override { return m_itemModel.get(); }
    [[nodiscard]] QObject *panelViewSource() override { return this; }
    [[nodiscard]] KeySymbols &keySymbols() override { return m_keySymbols; }
    [[nodiscard]] AppearanceController *appearance() const override { return m_appearance; }

    //! The text of a failed focus.
    [[nodiscard]] static QString focusFailureMessage();

Q_SIGNALS:
    void sessionStateChanged();
    void selectedIDChanged();
    void errorMessageChanged();
    void gridLayoutChanged();
    void queryChanged();
    void modeChanged();
    void restrictToVisibleWindowsForCaptureChanged();
    //! filteredItems() was filtered anew.
    void filteredItemsChanged();

private:
    /*!
     * What every session start does: the catalogue reloaded (unless not \a readsWindows), the
     * query, mode and error reset, the restriction to visible windows set to
     * \a restrictToVisibleWindows, one filtering when anything it depends on changed, cycling.
     */
    void startSession(bool restrictToVisibleWindows = false, bool readsWindows = true);
    //! Selects the next window of the list, or with \a reverse the last; the only one; none.
    void chooseFirstSelection(bool reverse);
    //! Filters the catalogue into filteredItems() and lists the result.
    void refilter();
    //! Writes \a image as the thumbnail of \a itemID to the catalogue, the listed item and its row.
    void writeThumbnail(const std::optional<QImage> &image, const QString &itemID);
    void updateLayout();
    void presentPanel();
    /*!
     * The thumbnail pass over the listed items; \a forClosedPanel writes its pictures while no
     * session runs too (the panel made ahead of the first chord).
     */
    void loadThumbnails(bool forClosedPanel = false);
    void startReleaseWatcher();
    //! releaseClosedPanel() releaseDelay from now, unless a session starts first.
    void scheduleRelease();
    //! Drops the panel's drawing resources and the pictures no row shows while no session runs.
    void releaseClosedPanel();
    /*!
     * Drops the catalogue's and the preview cache's pictures and scales the listed ones down to
     * their cards, then gives the freed memory back; while no session runs.
     */
    void keepOnlyListedPictures();
    //! Scales the listed pictures from row \a from on down to the card, one per turn while no session runs.
    void shrinkKeptPictures(qsizetype from);
    void sampleRelease();
    [[nodiscard]] std::optional<ScreenInfo> screenUnderPointer() const;

    void setSessionState(SwitcherSessionState state);
    void setErrorMessage(const std::optional<QString> &message);
    void setGridLayout(const SwitcherGridLayout &layout);
    void setRestrictToVisibleWindowsForCapture(bool restrict);

    [[nodiscard]] QString sessionStateRawValue() const;
    [[nodiscard]] QString selectedIDText() const { return m_selectedID.value_or(QString()); }
    void setSelectedIDText(const QString &id);
    [[nodiscard]] QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    [[nodiscard]] QString modeRawValue() const;
    [[nodiscard]] QObject *filteredItemsModel() const;

    WindowCataloging &m_catalog;
    WindowPreviewing *m_previewer;
    PreviewKindProvider m_previewKind;
    Scheduler &m_scheduler;
    Screens &m_screens;
    KeySymbols &m_keySymbols;
    QPointer<AppearanceController> m_appearance;
    OptionTest m_optionIsPressed;
    ChordProvider m_switcherChord;
    std::function<std::optional<KeyChord>()> m_reverseChord;
    bool m_usesPanelPresentation;
    std::unique_ptr<WindowSwitcherItemModel> m_itemModel;
    QList<WindowCatalogItem> m_filteredItems;
    std::unique_ptr<WindowSwitcherPanel> m_panel;
    Scheduler::Handle m_releaseWatcher;
    Scheduler::Handle m_release;
    Scheduler::Handle m_relist;
    Scheduler::Handle m_shrink;
    SwitcherSessionState m_sessionState = SwitcherSessionState::inactive;
    std::optional<QString> m_selectedID;
    std::optional<QString> m_errorMessage;
    SwitcherGridLayout m_gridLayout = SwitcherGridLayout::make(1, 1440, 900);
    QString m_query;
    WindowSwitcherMode m_mode = WindowSwitcherMode::allWindows;
    bool m_restrictToVisibleWindowsForCapture = false;
};
