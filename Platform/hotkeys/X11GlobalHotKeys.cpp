// SPDX-License-Identifier: GPL-3.0-or-later
#include "hotkeys/X11GlobalHotKeys.h"

#include "hotkeys/KeyCodeTable.h"
#include "xcb/XcbConnection.h"
#include "xcb/XcbDisplay.h"
#include "xcb/XcbEventReader.h"
#include "xcb/XcbReply.h"

#include <QLoggingCategory>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

// Only the keysym numbers are used from here; nothing is linked.
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

Q_LOGGING_CATEGORY(lcHotKeys, "tavikly.platform.hotkeys", QtInfoMsg)

namespace
{
constexpr uint8_t syntheticBit = 0x80;
} // namespace

struct X11GlobalHotKeys::Private {
    struct Grab {
        quint32 keyCode = 0; // stored key code
        quint16 modifiers = 0;
        quint32 numericID = 0;
        xcb_keycode_t keycode = 0; // X keycode; 0 while the key is not on the keyboard
        std::vector<uint16_t> variants; // modifier sets grabbed on the server
    };

    // Its own: grabbed keys come to the connection that grabbed them, and go with it.
    std::shared_ptr<XcbConnection> own;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_key_symbols_t *symbols = nullptr;
    std::unique_ptr<XcbEventReader> events;
    uint16_t numLockMask = 0;
    std::map<Reference, Grab> grabs;
    Reference nextReference = 1;
    PressHandler pressHandler;
    // The last key released: a press of the same key at the same server time is an auto-repeat.
    xcb_keycode_t lastReleasedKey = 0;
    xcb_timestamp_t lastReleaseTime = 0;

    [[nodiscard]] bool connected() const { return symbols != nullptr; }

    // The first keycode producing the keysym of a stored key code; key symbols search the
    // unshifted column of every key before the shifted ones.
    xcb_keycode_t keycodeFor(quint32 keyCode) const
    {
        const auto keysym = KeyCodeTable::keysym(keyCode);
        if (!keysym)
            return 0;
        const auto keycodes = Xcb::adopt(xcb_key_symbols_get_keycode(symbols, *keysym));
        return keycodes ? keycodes.get()[0] : 0;
    }

    // The modifier bit Num_Lock is bound to in the modifier map, or 0.
    uint16_t findNumLockMask() const
    {
        const auto numLockKeys = Xcb::adopt(xcb_key_symbols_get_keycode(symbols, XK_Num_Lock));
        const auto mapping = Xcb::adopt(xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
        if (!numLockKeys || !mapping)
            return 0;
        const xcb_keycode_t *keycodes = xcb_get_modifier_mapping_keycodes(mapping.get());
        const int perModifier = mapping->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
                for (const xcb_keycode_t *k = numLockKeys.get(); keycode != 0 && *k != 0; ++k) {
                    if (*k == keycode)
                        return uint16_t(1u << modifier);
                }
            }
        }
        return 0;
    }

    std::vector<uint16_t> variantsOf(quint16 modifiers) const
    {
        std::vector<uint16_t> variants;
        for (const uint16_t lock : {uint16_t(0), uint16_t(XCB_MOD_MASK_LOCK), numLockMask,
                                    uint16_t(XCB_MOD_MASK_LOCK | numLockMask)}) {
            const uint16_t variant = modifiers | lock;
            if (std::find(variants.begin(), variants.end(), variant) == variants.end())
                variants.push_back(variant);
        }
        return variants;
    }

    // Grabs every variant, or none: on a refusal the variants already taken are released again.
    // Returns 0 or the first X error code.
    int grab(xcb_keycode_t keycode, const std::vector<uint16_t> &variants)
    {
        std::vector<xcb_void_cookie_t> cookies;
        for (const uint16_t variant : variants) {
            cookies.push_back(xcb_grab_key_checked(connection, 1, root, variant, keycode,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
        int status = 0;
        std::vector<uint16_t> taken;
        for (size_t i = 0; i < cookies.size(); ++i) {
            const auto error = Xcb::adopt(xcb_request_check(connection, cookies[i]));
            if (error && status == 0)
                status = error->error_code;
            else if (!error)
                taken.push_back(variants[i]);
        }
        if (status != 0)
            ungrab(keycode, taken);
        return status;
    }

    // Returns once the server has released the grabs.
    void ungrab(xcb_keycode_t keycode, const std::vector<uint16_t> &variants)
    {
        std::vector<xcb_void_cookie_t> cookies;
        for (const uint16_t variant : variants)
            cookies.push_back(xcb_ungrab_key_checked(connection, keycode, root, variant));
        for (const xcb_void_cookie_t cookie : cookies)
            std::free(xcb_request_check(connection, cookie));
    }

    void handle(const xcb_generic_event_t *event)
    {
        // Events another client sends are never key presses of ours.
        if (event->response_type & syntheticBit)
            return;
        switch (event->response_type) {
        case XCB_KEY_PRESS:
            keyPressed(*reinterpret_cast<const xcb_key_press_event_t *>(event));
            break;
        case XCB_KEY_RELEASE: {
            const auto &release = *reinterpret_cast<const xcb_key_release_event_t *>(event);
            lastReleasedKey = release.detail;
            lastReleaseTime = release.time;
            break;
        }
        case XCB_MAPPING_NOTIFY: {
            auto *notify = const_cast<xcb_mapping_notify_event_t *>(
                reinterpret_cast<const xcb_mapping_notify_event_t *>(event));
            xcb_refresh_keyboard_mapping(symbols, notify);
            if (notify->request == XCB_MAPPING_KEYBOARD || notify->request == XCB_MAPPING_MODIFIER)
                regrab();
            break;
        }
        default:
            // Errors of requests nobody checked (an ungrab of a key already released): nothing to do.
            break;
        }
    }

    void keyPressed(const xcb_key_press_event_t &press)
    {
        if (press.detail == lastReleasedKey && press.time == lastReleaseTime) {
            qCDebug(lcHotKeys, "Ignored an auto-repeat of key %u", unsigned(press.detail));
            return;
        }
        const uint16_t modifiers = press.state & modifierMask;
        for (const auto &[reference, grab] : grabs) {
            if (grab.keycode != 0 && grab.keycode == press.detail && grab.modifiers == modifiers) {
                if (pressHandler)
                    pressHandler(grab.numericID);
                return;
            }
        }
    }

    // The keyboard changed (a new layout, or another device became the source): keys whose
    // keycode or lock variants differ now are grabbed again.
    void regrab()
    {
        numLockMask = findNumLockMask();
        for (auto &[reference, grab] : grabs) {
            const xcb_keycode_t keycode = keycodeFor(grab.keyCode);
            std::vector<uint16_t> variants = variantsOf(grab.modifiers);
            if (keycode == grab.keycode && variants == grab.variants)
                continue;
            if (grab.keycode != 0)
                ungrab(grab.keycode, grab.variants);
            grab.keycode = 0;
            grab.variants.clear();
            if (keycode == 0) {
                qCWarning(lcHotKeys, "Key code %u is not on the new keyboard; its hot key is inactive", grab.keyCode);
                continue;
            }
            if (const int status = this->grab(keycode, variants); status != 0) {
                qCWarning(lcHotKeys, "Could not grab key code %u again after a keyboard change (X error %d)",
                          grab.keyCode, status);
                continue;
            }
            grab.keycode = keycode;
            grab.variants = std::move(variants);
        }
    }
};

X11GlobalHotKeys::X11GlobalHotKeys(const XcbDisplay &display)
    : d(std::make_unique<Private>())
{
    d->own = display.openConnection();
    d->connection = d->own->get();
    if (d->own->hasError()) {
        qCInfo(lcHotKeys, "No X display: hot keys cannot be registered");
        return;
    }
    if (d->own->root() == XCB_WINDOW_NONE)
        return;
    d->root = d->own->root();
    d->symbols = xcb_key_symbols_alloc(d->connection);
    if (!d->symbols)
        return;
    d->numLockMask = d->findNumLockMask();
    d->events = std::make_unique<XcbEventReader>(d->connection, [this](const xcb_generic_event_t &event) { d->handle(&event); });
    QObject::connect(d->events.get(), &XcbEventReader::connectionBroken, d->events.get(),
                     [] { qCWarning(lcHotKeys, "The X connection broke: hot keys no longer fire"); });
}

X11GlobalHotKeys::~X11GlobalHotKeys()
{
    // Closing the connection (with d) releases every grab it holds.
    d->events.reset();
    if (d->symbols)
        xcb_key_symbols_free(d->symbols);
}

bool X11GlobalHotKeys::isConnected() const
{
    return d->connected();
}

void X11GlobalHotKeys::setPressHandler(PressHandler handler)
{
    d->pressHandler = std::move(handler);
}

GlobalHotKeys::Registration X11GlobalHotKeys::registerHotKey(quint32 keyCode, quint16 modifiers, quint32 numericID)
{
    if (!d->connected())
        return {};
    modifiers &= modifierMask;
    const xcb_keycode_t keycode = d->keycodeFor(keyCode);
    if (keycode == 0)
        return {};
    for (const auto &[reference, grab] : d->grabs) {
        if (grab.keycode == keycode && grab.modifiers == modifiers)
            return {badAccess, std::nullopt};
    }
    std::vector<uint16_t> variants = d->variantsOf(modifiers);
    if (const int status = d->grab(keycode, variants); status != 0)
        return {status, std::nullopt};
    const Reference reference = d->nextReference++;
    d->grabs.emplace(reference, Private::Grab{keyCode, modifiers, numericID, keycode, std::move(variants)});
    return {success, reference};
}

void X11GlobalHotKeys::unregisterHotKey(Reference reference)
{
    const auto found = d->grabs.find(reference);
    if (found == d->grabs.end())
        return;
    if (found->second.keycode != 0)
        d->ungrab(found->second.keycode, found->second.variants);
    d->grabs.erase(found);
}
