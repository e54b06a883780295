// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeGlobalHotKeys.h"

namespace
{
quint64 combination(quint32 keyCode, quint16 modifiers)
{
    return (quint64(keyCode) << 16) | (modifiers & GlobalHotKeys::modifierMask);
}
} // namespace

GlobalHotKeys::Registration FakeGlobalHotKeys::registerHotKey(quint32 keyCode, quint16 modifiers, quint32 numericID)
{
    modifiers &= modifierMask;
    const QString call = QStringLiteral("register %1 %2 %3").arg(keyCode).arg(modifiers).arg(numericID);
    Registration result;
    if (const auto refused = m_refused.constFind(combination(keyCode, modifiers)); refused != m_refused.cend()) {
        result.status = *refused;
    } else {
        for (const auto &[reference, held] : m_held) {
            if (held.keyCode == keyCode && held.modifiers == modifiers)
                result.status = badAccess;
        }
    }
    if (result.status == success && !m_refused.contains(combination(keyCode, modifiers))) {
        result.reference = m_nextReference++;
        m_held.emplace(*result.reference, Held{keyCode, modifiers, numericID});
        calls.append(call + QStringLiteral(" ok"));
    } else {
        calls.append(call + QStringLiteral(" refused ") + QString::number(result.status));
    }
    return result;
}

void FakeGlobalHotKeys::unregisterHotKey(Reference reference)
{
    const auto found = m_held.find(reference);
    if (found == m_held.end()) {
        calls.append(QStringLiteral("unregister unknown"));
        return;
    }
    const Held &held = found->second;
    calls.append(QStringLiteral("unregister %1 %2 %3").arg(held.keyCode).arg(held.modifiers).arg(held.numericID));
    m_held.erase(found);
}

void FakeGlobalHotKeys::refuse(quint32 keyCode, quint16 modifiers, int status)
{
    m_refused.insert(combination(keyCode, modifiers), status);
}

void FakeGlobalHotKeys::allow(quint32 keyCode, quint16 modifiers)
{
    m_refused.remove(combination(keyCode, modifiers));
}

bool FakeGlobalHotKeys::press(quint32 keyCode, quint16 modifiers)
{
    for (const auto &[reference, held] : m_held) {
        if (held.keyCode == keyCode && held.modifiers == (modifiers & modifierMask)) {
            if (m_pressHandler)
                m_pressHandler(held.numericID);
            return true;
        }
    }
    return false;
}
