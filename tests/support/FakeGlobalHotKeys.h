// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hotkeys/GlobalHotKeys.h"

#include <QHash>
#include <QList>
#include <QString>

#include <map>

/*!
 * \brief Global hot keys that a test presses by hand, recording every call in order.
 *
 * Combinations can be marked as taken; registering one is refused with the given status. Like
 * the X11 backend it also refuses a combination it already holds.
 */
class FakeGlobalHotKeys final : public GlobalHotKeys
{
public:
    struct Held {
        quint32 keyCode = 0;
        quint16 modifiers = 0;
        quint32 numericID = 0;
        bool operator==(const Held &) const = default;
    };

    void setPressHandler(PressHandler handler) override { m_pressHandler = std::move(handler); }
    Registration registerHotKey(quint32 keyCode, quint16 modifiers, quint32 numericID) override;
    void unregisterHotKey(Reference reference) override;

    //! Refuses later registrations of this combination with \a status (0: refused without a reference).
    void refuse(quint32 keyCode, quint16 modifiers, int status = badAccess);
    void allow(quint32 keyCode, quint16 modifiers);

    /*!
     * Presses the combination: calls the press handler with the numeric id of the hot key that
     * holds it. Returns false when none does.
     */
    bool press(quint32 keyCode, quint16 modifiers);

    [[nodiscard]] bool hasPressHandler() const { return bool(m_pressHandler); }
    //! The hot keys registered now, by reference.
    [[nodiscard]] const std::map<Reference, Held> &held() const { return m_held; }
    //! Every call in order: "register <key> <modifiers> <id>" with its outcome, "unregister <key> <modifiers> <id>".
    QList<QString> calls;

private:
    PressHandler m_pressHandler;
    std::map<Reference, Held> m_held;
    QHash<quint64, int> m_refused;
    Reference m_nextReference = 1;
};
