// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HotKeyRegistering.h"

#include "hotkeys/GlobalHotKeys.h"

#include <QHash>

#include <memory>

class Scheduler;

/*!
 * \brief System-wide hot keys under string identifiers, over the global hot-key layer.
 *
 * Every registration gets a numeric id from a counter that starts at 1 and is never reset or
 * reused, not even when the registration fails; the layer reports presses by that id. A press
 * never calls a handler directly: it posts the call to the scheduler, so handlers run on a
 * later turn of the main loop, and a registration removed in between calls nothing.
 *
 * Failed registrations are logged with the layer's status: 0, or the X error code the grab was
 * refused with (10, BadAccess, when the chord is taken by another program or by another of our
 * identifiers). Should the counter ever run out (after 2^32 - 1 ids), every later registration
 * fails as a conflict, logged with 0, rather than reuse an id.
 *
 * Main thread only.
 */
class HotKeyService final : public HotKeyRegistering
{
public:
    //! Over \a hotKeys, the desktop's grabs.
    HotKeyService(Scheduler &scheduler, std::unique_ptr<GlobalHotKeys> hotKeys);
    ~HotKeyService() override;
    HotKeyService(const HotKeyService &) = delete;
    HotKeyService &operator=(const HotKeyService &) = delete;

    void registerHotKey(const QString &identifier, const KeyChord &chord, Handler handler) override;
    void unregisterHotKey(const QString &identifier) override;

    //! The layer's press report: posts fire() for \a numericID and returns at once.
    void handleHotKeyEvent(quint32 numericID);
    //! Calls the handler registered under \a numericID, if it is still registered.
    void fire(quint32 numericID);

    //! Shift, control, option and command as X11 modifier bits (Shift, Control, Mod1, Mod4); other bits are dropped.
    [[nodiscard]] static quint16 x11Modifiers(quint64 modifiersRawValue);

private:
    struct Registration {
        quint32 numericID = 0;
        GlobalHotKeys::Reference reference = 0;
        KeyChord chord;
        Handler handler;
    };

    Scheduler &m_scheduler;
    std::unique_ptr<GlobalHotKeys> m_hotKeys;
    QHash<QString, Registration> m_registrations;
    QHash<quint32, Registration> m_registrationsByNumericID;
    quint32 m_nextNumericID = 1;
    bool m_numericIDsExhausted = false;
    // Posted calls hold this weakly, so a call still queued when the service goes does nothing.
    std::shared_ptr<HotKeyService *> m_self;
};
