// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

/*!
 * \brief System-wide hot keys: keys grabbed for this application whatever window has the focus.
 *
 * Each hot key is a stored key code (the other desktop's virtual key code, see KeyCodeTable)
 * with X11 modifier bits, and carries a numeric id chosen by the caller. Pressing it calls the
 * press handler with that id. Auto-repeat while the key is held does not call it again, and the
 * Caps Lock and Num Lock states never matter: a hot key fires with either lock on or off.
 *
 * Registering refuses a combination that another program holds, and also one that this object
 * already holds for another hot key (the X server would silently let the same client take it
 * twice, and then one press would have two owners).
 *
 * Main thread only. Implementations: X11GlobalHotKeys (XGrabKey on the root window),
 * FakeGlobalHotKeys in the tests.
 */
class GlobalHotKeys
{
public:
    //! Modifier bits as the X protocol numbers them; the only ones a hot key can hold.
    enum Modifier : quint16 {
        shiftModifier = 0x0001, //!< ShiftMask
        controlModifier = 0x0004, //!< ControlMask
        altModifier = 0x0008, //!< Mod1Mask (Alt)
        superModifier = 0x0040, //!< Mod4Mask (Super)
    };
    static constexpr quint16 modifierMask = shiftModifier | controlModifier | altModifier | superModifier;

    //! Registration statuses: 0 or an X protocol error code (these two, or any other the server sends).
    enum Status : int {
        success = 0,
        badAccess = 10, //!< the combination is taken, by another program or by another hot key of ours
    };

    //! Names one registered hot key; never 0.
    using Reference = quint64;

    struct Registration {
        /*!
         * 0, or the X error code with which the server (or this object, for a combination it
         * already holds) refused the grab. 0 without a reference means nothing could be asked
         * of the server: there is no X display, or the key is not on the current keyboard.
         */
        int status = success;
        std::optional<Reference> reference;
    };

    using PressHandler = std::function<void(quint32 numericID)>;

    virtual ~GlobalHotKeys() = default;

    /*!
     * Sets the one function called, from the main loop, with the numeric id of a hot key each
     * time the user presses it. An empty function stops the calls.
     */
    virtual void setPressHandler(PressHandler handler) = 0;

    /*!
     * Grabs \a keyCode with \a modifiers (bits outside modifierMask are ignored) and returns a
     * reference to the new hot key, or the status with which it was refused. When the key is
     * later pressed, the press handler receives \a numericID.
     */
    virtual Registration registerHotKey(quint32 keyCode, quint16 modifiers, quint32 numericID) = 0;

    //! Releases a hot key; once this returns, other programs can grab its combination. Unknown references are ignored.
    virtual void unregisterHotKey(Reference reference) = 0;
};
