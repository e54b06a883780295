// SPDX-License-Identifier: GPL-3.0-or-later
#include "HotKeyService.h"

#include "TavikError.h"

#include "log/Log.h"
#include "scheduler/Scheduler.h"

#include <QCoreApplication>
#include <QThread>

#include <limits>

// Maps string identifiers to the numeric ids under which hot keys are grabbed, and runs the
// matching handler on a press. Two tables hold copies of each registration, one by identifier for
// changes and one by numeric id for presses, and they must be updated together. A press travels
// from the grabber through the scheduler to a lookup by id. The shared self pointer lets a posted
// press notice that the service is gone.
HotKeyService::HotKeyService(Scheduler &scheduler, std::unique_ptr<GlobalHotKeys> hotKeys)
    : m_scheduler(scheduler)
    , m_hotKeys(std::move(hotKeys))
    , m_self(std::make_shared<HotKeyService *>(this))
{
    m_hotKeys->setPressHandler([this](quint32 numericID) { handleHotKeyEvent(numericID); });
}

HotKeyService::~HotKeyService()
{
    // The press handler captures this object, so it is removed before the members are destroyed.
    m_hotKeys->setPressHandler({});
}

// Bits other than these four modifiers are dropped and do not reach the grab.
quint16 HotKeyService::x11Modifiers(quint64 modifiersRawValue)
{
    quint16 modifiers = 0;
    if (modifiersRawValue & KeyChord::command)
        modifiers |= GlobalHotKeys::superModifier;
    if (modifiersRawValue & KeyChord::option)
        modifiers |= GlobalHotKeys::altModifier;
    if (modifiersRawValue & KeyChord::control)
        modifiers |= GlobalHotKeys::controlModifier;
    if (modifiersRawValue & KeyChord::shift)
        modifiers |= GlobalHotKeys::shiftModifier;
    return modifiers;
}

void HotKeyService::registerHotKey(const QString &identifier, const KeyChord &chord, Handler handler)
{
    if ((chord.modifiersRawValue & KeyChord::modifierMask) == 0)
        throw TavikError::invalidShortcut();

    const auto existing = m_registrations.find(identifier);
    if (existing != m_registrations.end() && existing->chord == chord) {
        // The same chord needs no new grab, so only the handler is swapped. It is copied into the
        // first table and moved into the second, which must stay the last use of it.
        existing->handler = handler;
        m_registrationsByNumericID[existing->numericID].handler = std::move(handler);
        return;
    }

    // Ids are never reused; past the last one every registration fails (not reached in practice).
    if (m_numericIDsExhausted) {
        Logger::write(LogMessages::shortcutRegistrationFailed, {identifier, 0});
        throw TavikError::shortcutConflict(chord.displayText());
    }
    const quint32 numericID = m_nextNumericID;
    // The highest id, 4294967295, is still handed out once. The flag then stops further use
    // instead of letting the counter wrap to 0 and repeat ids.
    if (numericID == std::numeric_limits<quint32>::max())
        m_numericIDsExhausted = true;
    else
        ++m_nextNumericID;

    const GlobalHotKeys::Registration result =
        m_hotKeys->registerHotKey(chord.keyCode, x11Modifiers(chord.modifiersRawValue), numericID);
    // Neither table has been touched yet, so throwing here leaves an earlier registration
    // complete. The id taken for the attempt is not given back.
    if (result.status != GlobalHotKeys::success || !result.reference) {
        Logger::write(LogMessages::shortcutRegistrationFailed, {identifier, result.status});
        throw TavikError::shortcutConflict(chord.displayText());
    }

    // The new hot key is in place before the old one goes, so a failed change keeps the old one.
    if (existing != m_registrations.end()) {
        const Registration old = *existing;
        m_registrationsByNumericID.remove(old.numericID);
        m_hotKeys->unregisterHotKey(old.reference);
    }
    const Registration registration{numericID, *result.reference, chord, std::move(handler)};
    m_registrations.insert(identifier, registration);
    m_registrationsByNumericID.insert(numericID, registration);
    Logger::write(LogMessages::registeredShortcut, {identifier});
}

void HotKeyService::unregisterHotKey(const QString &identifier)
{
    const auto found = m_registrations.find(identifier);
    if (found == m_registrations.end())
        return;
    // Copied because erasing the entry invalidates the iterator, while the id and the reference
    // are still needed afterwards.
    const Registration registration = *found;
    m_registrations.erase(found);
    m_registrationsByNumericID.remove(registration.numericID);
    m_hotKeys->unregisterHotKey(registration.reference);
}

void HotKeyService::handleHotKeyEvent(quint32 numericID)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    // Only the id is posted, not the handler, and the weak pointer does not keep the service's
    // self pointer alive. A press that arrives after the service is destroyed does nothing.
    m_scheduler.post([self = std::weak_ptr<HotKeyService *>(m_self), numericID] {
        if (const auto service = self.lock())
            (*service)->fire(numericID);
    });
}

void HotKeyService::fire(quint32 numericID)
{
    // Looked up when the posted press runs, not when the key was pressed. If the hot key was
    // unregistered or moved to another chord in between, its old id is gone and the press is
    // ignored; if only the handler was swapped, the new one runs.
    const auto found = m_registrationsByNumericID.constFind(numericID);
    if (found == m_registrationsByNumericID.cend())
        return;
    // A copy: the handler may register or unregister hot keys, this one included.
    const Handler handler = found->handler;
    if (handler)
        handler();
}
