// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHashFunctions>
#include <QtGlobal>

#include <initializer_list>

/*!
 * \brief The hover options of the surface, a set of bits over a signed 64-bit raw value.
 *
 * holdWhileHovered (1): a hide request waits while the pointer is over the surface.
 * hapticFeedback (2): every hover change of a visible surface plays the alignment pattern.
 * Other bits are kept in the raw value but have no effect; the empty set disables both.
 */
struct VeskHoverBehavior {
    qint64 rawValue = 0;

    constexpr VeskHoverBehavior() = default;
    constexpr explicit VeskHoverBehavior(qint64 raw)
        : rawValue(raw)
    {
    }
    //! The union of \a members.
    constexpr VeskHoverBehavior(std::initializer_list<VeskHoverBehavior> members)
    {
        for (const VeskHoverBehavior member : members)
            rawValue |= member.rawValue;
    }

    static const VeskHoverBehavior holdWhileHovered;
    static const VeskHoverBehavior hapticFeedback;
    static const VeskHoverBehavior all;

    //! Whether every bit of \a member is in the set.
    [[nodiscard]] constexpr bool contains(VeskHoverBehavior member) const { return (rawValue & member.rawValue) == member.rawValue; }
    [[nodiscard]] constexpr bool isEmpty() const { return rawValue == 0; }
    [[nodiscard]] constexpr VeskHoverBehavior united(VeskHoverBehavior other) const { return VeskHoverBehavior(rawValue | other.rawValue); }
    [[nodiscard]] constexpr VeskHoverBehavior intersected(VeskHoverBehavior other) const
    {
        return VeskHoverBehavior(rawValue & other.rawValue);
    }
    [[nodiscard]] constexpr VeskHoverBehavior operator|(VeskHoverBehavior other) const { return united(other); }
    [[nodiscard]] constexpr VeskHoverBehavior operator&(VeskHoverBehavior other) const { return intersected(other); }

    bool operator==(const VeskHoverBehavior &) const = default;
};

inline constexpr VeskHoverBehavior VeskHoverBehavior::holdWhileHovered{qint64(1)};
inline constexpr VeskHoverBehavior VeskHoverBehavior::hapticFeedback{qint64(2)};
inline constexpr VeskHoverBehavior VeskHoverBehavior::all{qint64(3)};

inline size_t qHash(VeskHoverBehavior behavior, size_t seed = 0) noexcept
{
    return qHash(behavior.rawValue, seed);
}
