// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowserver/XTestKeystrokePoster.h"

#include "xcb/XcbAtoms.h"
#include "xcb/XcbConnection.h"
#include "xcb/XcbDisplay.h"
#include "xcb/XcbProperties.h"
#include "xcb/XcbReply.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QLoggingCategory>
#include <QMimeData>
#include <QSet>

#include <poll.h>

#include <chrono>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcKeystrokes, "tavikly.platform.windowserver")

namespace
{
constexpr xcb_keysym_t controlLeft = 0xffe3; // XK_Control_L
constexpr xcb_keysym_t shiftLeft = 0xffe1;   // XK_Shift_L
constexpr xcb_keysym_t insertKey = 0xff63;   // XK_Insert
constexpr xcb_keysym_t lowercaseV = 0x0076;  // XK_v
// Qt sends its take-over of the selection on its own connection: its answer may still be on the way.
constexpr std::chrono::milliseconds selectionCheckTimeout{200};

//! The WM_CLASS classes of terminals, lower case: Ctrl+V does not paste in any of them.
const QSet<QByteArray> &terminalClasses()
{
    static const QSet<QByteArray> classes{
        "xterm", "uxterm", "urxvt", "rxvt", "urxvt-unicode", "gnome-terminal", "gnome-terminal-server", "mate-terminal",
        "konsole", "yakuake", "xfce4-terminal", "lxterminal", "qterminal", "kitty", "alacritty", "terminator",
        "tilix", "st", "st-256color", "sakura", "terminology", "foot", "org.wezfurlong.wezterm", "tilda", "guake",
        "cool-retro-term", "deepin-terminal", "eterm", "aterm", "kgx", "blackbox",
    };
    return classes;
}
} // namespace

struct XTestKeystrokePoster::Private {
    std::shared_ptr<XcbConnection> shared;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_key_symbols_t *symbols = nullptr;
    //! The keyboard mapping changes the symbols were made after.
    quint64 keyboardChanges = 0;
    bool available = false;

    /*!
     * Takes in every mapping change the server made before now: the round trip brings in the
     * notices it sent before, which reach every client unasked. Cheaper than reading the whole
     * keyboard map at every paste.
     */
    void takeInMappingChanges()
    {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        shared->takeEvents();
        // Made anew rather than refreshed: a refresh keeps a map asked for before the change
        // and not yet read.
        if (shared->keyboardMappingChanges() != keyboardChanges) {
            keyboardChanges = shared->keyboardMappingChanges();
            xcb_key_symbols_free(symbols);
            symbols = xcb_key_symbols_alloc(connection);
        }
    }

    //! The first key that gives \a keysym on the keyboard as last taken in, or 0.
    xcb_keycode_t keycode(xcb_keysym_t keysym) const
    {
        if (!symbols)
            return 0;
        const auto codes = Xcb::adopt(xcb_key_symbols_get_keycode(symbols, keysym));
        const xcb_keycode_t code = codes ? codes.get()[0] : 0;
        return code == XCB_NO_SYMBOL ? 0 : code;
    }

    void fake(uint8_t type, xcb_keycode_t code) const
    {
        xcb_test_fake_input(connection, type, code, XCB_CURRENT_TIME, root, 0, 0, 0);
    }

    //! Presses the keys of \a keysyms in order and releases them in reverse; false when one has no key.
    bool tap(std::initializer_list<xcb_keysym_t> keysyms) const
    {
        std::vector<xcb_keycode_t> codes;
        for (const xcb_keysym_t keysym : keysyms) {
            const xcb_keycode_t code = keycode(keysym);
            if (!code)
                return false;
            codes.push_back(code);
        }
        for (const xcb_keycode_t code : codes)
            fake(XCB_KEY_PRESS, code);
        for (auto code = codes.rbegin(); code != codes.rend(); ++code)
            fake(XCB_KEY_RELEASE, *code);
        xcb_flush(connection);
        return true;
    }

    //! The WM_CLASS class of the window the window manager calls active; empty when there is none.
    QByteArray activeWindowClass() const
    {
        const xcb_atom_t activeAtom = Xcb::internAtom(connection, "_NET_ACTIVE_WINDOW");
        const auto active = Xcb::adopt(xcb_get_property_reply(connection, Xcb::getProperty(connection, root, activeAtom, XCB_ATOM_WINDOW), nullptr));
        const auto windows = Xcb::cardinals(active.get(), XCB_ATOM_WINDOW);
        if (!windows || windows->empty() || windows->front() == XCB_WINDOW_NONE)
            return {};
        const auto wmClass = Xcb::adopt(xcb_get_property_reply(
            connection, Xcb::getProperty(connection, windows->front(), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING), nullptr));
        return Xcb::wmClassName(wmClass.get()).value_or(QByteArray());
    }

    xcb_window_t selectionOwner(xcb_atom_t selection) const
    {
        const auto reply = Xcb::adopt(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
        return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
    }

    /*!
     * Puts what this process holds on the clipboard on the primary selection too; false unless
     * the server then names the clipboard's owner, Qt's window, as the selection's owner: a
     * take-over stamped earlier than the current owner's is silently ignored.
     */
    bool shareClipboardAsPrimary() const
    {
        auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        QClipboard *clipboard = application ? QGuiApplication::clipboard() : nullptr;
        const QMimeData *content = clipboard && clipboard->ownsClipboard() ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
        if (!content)
            return false;
        auto *copy = new QMimeData;
        for (const QString &format : content->formats())
            copy->setData(format, content->data(format));
        if (content->hasText())
            copy->setText(content->text());
        clipboard->setMimeData(copy, QClipboard::Selection);
        auto *x11 = application->nativeInterface<QNativeInterface::QX11Application>();
        if (xcb_connection_t *qtConnection = x11 ? x11->connection() : nullptr)
            xcb_flush(qtConnection);
        const xcb_atom_t clipboardAtom = Xcb::internAtom(connection, "CLIPBOARD");
        const auto until = std::chrono::steady_clock::now() + selectionCheckTimeout;
        for (;;) {
            const xcb_window_t owner = selectionOwner(XCB_ATOM_PRIMARY);
            if (owner != XCB_WINDOW_NONE && owner == selectionOwner(clipboardAtom))
                return true;
            if (std::chrono::steady_clock::now() >= until)
                break;
            ::poll(nullptr, 0, 5);
        }
        // Qt would serve the content if it became the owner later: it must not.
        clipboard->clear(QClipboard::Selection);
        return false;
    }
};

XTestKeystrokePoster::XTestKeystrokePoster(const XcbDisplay &display)
    : d(std::make_unique<Private>())
{
    d->shared = display.requests();
    d->connection = d->shared->get();
    if (d->shared->hasError())
        return;
    const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(d->connection, &xcb_test_id);
    if (!xtest || !xtest->present) {
        qCWarning(lcKeystrokes, "The X server has no XTest extension; paste-back only copies");
        return;
    }
    if (d->shared->root() == XCB_WINDOW_NONE)
        return;
    d->root = d->shared->root();
    // Changes read before this point are in the map it is about to ask for.
    d->shared->takeEvents();
    d->keyboardChanges = d->shared->keyboardMappingChanges();
    d->symbols = xcb_key_symbols_alloc(d->connection);
    d->available = d->symbols != nullptr;
}

XTestKeystrokePoster::~XTestKeystrokePoster()
{
    if (d->symbols)
        xcb_key_symbols_free(d->symbols);
}

bool XTestKeystrokePoster::isAvailable() const
{
    return d->available;
}

void XTestKeystrokePoster::postPaste()
{
    if (!d->available)
        return;
    // The keymap as it is now: the user may have switched layouts since the last paste.
    d->takeInMappingChanges();
    if (!isTerminal(d->activeWindowClass())) {
        d->tap({controlLeft, lowercaseV});
        return;
    }
    if (d->shareClipboardAsPrimary()) {
        d->tap({shiftLeft, insertKey});
        return;
    }
    qCInfo(lcKeystrokes, "The primary selection could not be taken; the terminal gets Ctrl+Shift+V");
    d->tap({controlLeft, shiftLeft, lowercaseV});
}

bool XTestKeystrokePoster::isTerminal(const QByteArray &windowClass)
{
    return terminalClasses().contains(windowClass.toLower());
}
