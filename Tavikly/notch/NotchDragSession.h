// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/*!
 * \brief The state of a file drag over the notch, kept by the notch controller (starts idle).
 *
 * While choosing, it remembers the raw value of the content route that was on screen when the
 * drag began, so the notch can go back to it. Not stored anywhere.
 */
class NotchDragSession
{
public:
    enum class Case { choosing, idle, sharing };

    NotchDragSession() = default;

    [[nodiscard]] static NotchDragSession choosing(const QString &previousRoute)
    {
        return NotchDragSession(Case::choosing, previousRoute);
    }
    [[nodiscard]] static NotchDragSession idle() { return NotchDragSession(Case::idle, QString()); }
    [[nodiscard]] static NotchDragSession sharing() { return NotchDragSession(Case::sharing, QString()); }

    [[nodiscard]] Case kind() const { return m_case; }
    //! The route shown when the drag began; empty unless choosing.
    [[nodiscard]] QString previousRoute() const { return m_previousRoute; }

    bool operator==(const NotchDragSession &other) const
    {
        return m_case == other.m_case && (m_case != Case::choosing || m_previousRoute == other.m_previousRoute);
    }

private:
    NotchDragSession(Case kind, const QString &previousRoute)
        : m_case(kind)
        , m_previousRoute(previousRoute)
    {
    }

    Case m_case = Case::idle;
    QString m_previousRoute;
};
