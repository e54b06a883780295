// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QProcess;

/*!
 * \brief Real X11 windows for tests: starts clients under the session's window manager and
 * reads back what the window manager made of them.
 *
 * Talks to the X server on a connection of its own (not Qt's), so what it reads is what any
 * other client would see. Clients it starts are killed when the fixture goes. Every wait is
 * bounded by a deadline and polls; nothing sleeps a fixed time.
 */
class X11Fixture
{
public:
    static constexpr std::chrono::milliseconds defaultTimeout{10000};

    //! A RandR monitor, in root coordinates.
    struct Monitor {
        QString name;
        QRect geometry;
        bool primary = false;
        bool operator==(const Monitor &) const = default;
    };

    //! The parts of WM_NORMAL_HINTS a client set; a part it left out is absent.
    struct NormalHints {
        std::optional<QSize> minSize;
        std::optional<QSize> maxSize;
        std::optional<QSize> increment;
        std::optional<QSize> baseSize;
        bool userPosition = false;
        bool userSize = false;
    };

    //! Options of tavik-test-client; empty or absent ones keep the client's defaults.
    struct TestClientOptions {
        QString title;
        QString instance;
        QString className;
        std::optional<QSize> size;
        std::optional<QPoint> position;
        std::optional<QSize> minSize;
        std::optional<QSize> maxSize;
        std::optional<QSize> increment;
        std::optional<QSize> baseSize;
        QString type; // normal, dialog, utility, dock, toolbar, menu, splash, desktop
        bool setPid = true;
        //! The window's colour as 0xRRGGBB; the client's white when absent.
        std::optional<quint32> fill;
        //! CLIPBOARD taken with these (type, file holding the bytes), in this order.
        QList<std::pair<QString, QString>> clipboardOffers;
        /*!
         * Which window takes CLIPBOARD: the client's own, a hidden one of no name or class beside
         * it (as toolkits do), or a hidden one while nothing is shown (as xclip does); then
         * startTestClient() answers that hidden window once it owns CLIPBOARD.
         */
        enum class ClipboardOwner { window, hiddenWindow, nothingShown };
        ClipboardOwner clipboardOwner = ClipboardOwner::window;
        //! Conversions asked within this many milliseconds of taking CLIPBOARD go unanswered.
        int answerAfterMs = 0;
        //! Content above this many bytes goes in INCR chunks of this size.
        std::optional<int> incrAbove;
        //! Each INCR chunk after the first goes this many milliseconds after the one before was taken.
        int incrEveryMs = 0;
        //! INCR chunks handed over before the owner stops for good (0: it never does).
        int incrStallAfter = 0;
        //! Ctrl+V in the window converts CLIPBOARD to pasteType and writes the bytes to this file.
        QString pasteTo;
        QString pasteType;
        //! The client prints each button press on its window ("button N X Y", window coordinates); read them with printedLines().
        bool printButtons = false;
    };

    //! Which of a window's shapes to read.
    enum class ShapeKind { bounding, input };

    X11Fixture();
    ~X11Fixture();
    X11Fixture(const X11Fixture &) = delete;
    X11Fixture &operator=(const X11Fixture &) = delete;

    //! False when there is no X display to talk to (the test should skip or fail on it).
    [[nodiscard]] bool isConnected() const;
    [[nodiscard]] xcb_connection_t *connection() const { return m_connection; }
    [[nodiscard]] xcb_window_t root() const { return m_root; }

    /*!
     * Starts \a program with \a arguments and waits until the window manager manages a window
     * whose _NET_WM_PID is the child's and has mapped it. Returns that window, or
     * XCB_WINDOW_NONE when the child failed to start or the deadline passed.
     */
    xcb_window_t startClient(const QString &program, const QStringList &arguments,
                             std::chrono::milliseconds timeout = defaultTimeout);
    //! As startClient(), for a client that sets no _NET_WM_PID (an Xt program such as xcalc): its window is found by \a title.
    xcb_window_t startTitledClient(const QString &program, const QStringList &arguments, const QString &title,
                                   std::chrono::milliseconds timeout = defaultTimeout);
    xcb_window_t startXterm(const QStringList &arguments = {},
                            std::chrono::milliseconds timeout = defaultTimeout);
    xcb_window_t startTestClient(const TestClientOptions &options,
                                 std::chrono::milliseconds timeout = defaultTimeout);
    /*!
     * \brief Starts tavik-test-dragsource at \a geometry (root coordinates): pressing the left
     * button on it and moving drags \a urls with the copy action; it prints "dragging" when the
     * drag starts and "dropped copy" or "dropped none" when it ends (printedLines()).
     */
    xcb_window_t startDragSource(const QList<QUrl> &urls, const QRect &geometry,
                                 std::chrono::milliseconds timeout = defaultTimeout);
    //! Terminates every client this fixture started (also done on destruction).
    void stopClients();
    /*!
     * Waits for the client started with process id \a pid to end by itself. True when it exited
     * with status 0; false when it did not end in time, was not started here, or crashed (a
     * signal) or exited with another status, which \a why then says.
     */
    bool waitForCleanExit(qint64 pid, QString *why, std::chrono::milliseconds timeout = defaultTimeout);

    //! Polls \a condition until it holds or \a timeout passes, keeping Qt's events flowing.
    static bool waitFor(const std::function<bool()> &condition,
                        std::chrono::milliseconds timeout = defaultTimeout);

    //! _NET_CLIENT_LIST in the window manager's order (oldest first).
    [[nodiscard]] std::vector<xcb_window_t> clientList() const;
    //! The managed window whose _NET_WM_PID is \a pid, if any.
    [[nodiscard]] xcb_window_t findWindowByPid(qint64 pid) const;
    //! The _NET_WM_PID of \a window, or 0 when it has none.
    [[nodiscard]] qint64 pid(xcb_window_t window) const;
    //! The managed window whose _NET_WM_NAME (else WM_NAME) is \a title, if any.
    [[nodiscard]] xcb_window_t findWindowByTitle(const QString &title) const;
    [[nodiscard]] QString title(xcb_window_t window) const;
    [[nodiscard]] bool isViewable(xcb_window_t window) const;
    //! _NET_ACTIVE_WINDOW, or XCB_WINDOW_NONE.
    [[nodiscard]] xcb_window_t activeWindow() const;
    //! _NET_CLIENT_LIST_STACKING: the managed windows from bottom to top.
    [[nodiscard]] std::vector<xcb_window_t> stackingList() const;
    //! Whether \a upper is stacked above \a lower (both managed); false when either is not listed.
    [[nodiscard]] bool isStackedAbove(xcb_window_t upper, xcb_window_t lower) const;

    //! The client area in root coordinates (without decorations).
    [[nodiscard]] std::optional<QRect> clientGeometry(xcb_window_t window) const;
    //! _NET_FRAME_EXTENTS: the decorations around the client on each side.
    [[nodiscard]] std::optional<QMargins> frameExtents(xcb_window_t window) const;
    //! The outer frame in root coordinates: the client area grown by its frame extents.
    [[nodiscard]] std::optional<QRect> frame(xcb_window_t window) const;
    /*!
     * \brief The innermost window under the pointer, as the server picks where a click goes
     * (input shapes included); none when the query fails.
     */
    [[nodiscard]] xcb_window_t windowUnderPointer() const;
    /*!
     * \brief Moves the pointer to \a position and waits until \a window is under it, so that a
     * click there reaches it: a window manager's frame takes up a new input shape of its client
     * a moment after the client. False when it did not within the wait.
     */
    bool movePointerOnto(QPoint position, xcb_window_t window) const;
    [[nodiscard]] std::optional<NormalHints> normalHints(xcb_window_t window) const;

    //! \a name interned on the fixture's connection.
    [[nodiscard]] xcb_atom_t atom(const char *name) const;
    //! Sends a client message about \a window to the root, as a pager would.
    void sendToRoot(xcb_window_t window, const char *type, const std::array<uint32_t, 5> &data) const;

    //! The atom names of \a window's _NET_WM_WINDOW_TYPE, in its order.
    [[nodiscard]] QStringList windowTypes(xcb_window_t window) const;
    //! The atom names of \a window's _NET_WM_STATE, in its order.
    [[nodiscard]] QStringList windowStates(xcb_window_t window) const;
    //! \a window's _NET_WM_DESKTOP (0xFFFFFFFF: every desktop); nothing when unset.
    [[nodiscard]] std::optional<quint32> desktop(xcb_window_t window) const;
    /*!
     * \brief The rectangles of \a window's \a kind shape (X11FixtureShapes.cpp), in window
     * coordinates, as the SHAPE extension reads them: an unshaped window answers its whole
     * rectangle, one that takes no input (or shows nothing) none at all.
     */
    [[nodiscard]] QList<QRect> shape(xcb_window_t window, ShapeKind kind) const;
    //! Whether \a window is an ARGB (depth 32) window.
    [[nodiscard]] bool isTranslucent(xcb_window_t window) const;
    //! The lines a client started by this fixture printed on its standard output so far.
    [[nodiscard]] QStringList printedLines(xcb_window_t window) const;

    //! RandR monitors (RRGetMonitors), in the server's order.
    [[nodiscard]] QList<Monitor> monitors() const;

    /*!
     * \brief The pixels the X server holds for \a window's \a area (window coordinates; all of
     * it when empty; only what lies on the screen): what the screen shows there, as the window's
     * client last drew it.
     *
     * Read with GetImage, not through the client, so a drawing left behind by a partial update
     * shows as it does to the user. A null image when the window is not viewable or the server
     * uses a pixel layout other than 32 bits per pixel (X11FixturePixels.cpp).
     */
    [[nodiscard]] QImage image(xcb_window_t window, const QRect &area = {}) const;

    // Another client's hand on the desktop (X11FixtureChanges.cpp): what any client may do to
    // windows it does not own, and the pointer through XTest. Each returns once the server has
    // handled it.
    //! Replaces \a window's WM_CLASS, as its owner would.
    void setWindowClass(xcb_window_t window, const QString &instance, const QString &className) const;
    //! Replaces \a window's _NET_WM_WINDOW_TYPE with the one type \a type ("_NET_WM_WINDOW_TYPE_UTILITY").
    void setWindowType(xcb_window_t window, const char *type) const;
    //! Destroys \a window; the client that made it keeps running.
    void destroyWindow(xcb_window_t window) const;
    //! Moves the pointer to \a position (root coordinates) and clicks the left button there.
    void clickAt(QPoint position) const;
    //! Moves the pointer to \a position (root coordinates) and clicks the right button there.
    void rightClickAt(QPoint position) const;
    //! Moves the pointer to \a position (root coordinates) and holds the left button down there.
    void pressAt(QPoint position) const;
    //! Lets the left button go where the pointer is.
    void releaseButton() const;
    //! Moves the pointer to \a position (root coordinates), as the user's hand does.
    void movePointerTo(QPoint position) const;
    //! Moves the pointer to \a position and turns the wheel \a notches steps: down when positive, up when negative.
    void scrollAt(QPoint position, int notches) const;
    /*!
     * \brief Waits until the new \a window has the focus, and clicks it when it does not get it.
     *
     * openbox gives a new window the focus unless its focus-stealing guard holds it back, which
     * timing on a busy machine can trigger; the user then clicks it, as anyone turning to a
     * window would. False when the window never becomes active.
     */
    [[nodiscard]] bool turnTo(xcb_window_t window) const;
    //! Waits until the server has handled every request the fixture sent.
    void sync() const;

private:
    xcb_window_t launch(const QString &program, const QStringList &arguments,
                        std::chrono::milliseconds timeout,
                        const std::function<xcb_window_t(qint64 pid)> &find, bool keepOutput = false);
    //! Starts the test client with \a arguments and answers the hidden window it takes CLIPBOARD with.
    xcb_window_t launchClipboardOwner(const QStringList &arguments, std::chrono::milliseconds timeout);
    [[nodiscard]] std::optional<std::vector<uint32_t>> cardinals(xcb_window_t window,
                                                                 xcb_atom_t property,
                                                                 xcb_atom_t type) const;

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    std::vector<std::unique_ptr<QProcess>> m_children;
};
