// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

/*!
 * \brief A spring motion: response (seconds), damping fraction (1 critically damped, below 1 it
 * overshoots) and blend duration (seconds over which it takes over from a running motion).
 */
struct VeskSpring {
    Q_GADGET
    QML_VALUE_TYPE(veskSpring)
    Q_PROPERTY(double response MEMBER response)
    Q_PROPERTY(double dampingFraction MEMBER dampingFraction)
    Q_PROPERTY(double blendDuration MEMBER blendDuration)

public:
    double response;
    double dampingFraction;
    double blendDuration = 0;

    //! No motion at all (response 0), so that QML and QVariant can hold a spring.
    constexpr VeskSpring()
        : VeskSpring(0, 1, 0)
    {
    }
    constexpr VeskSpring(double response, double dampingFraction, double blendDuration = 0)
        : response(response)
        , dampingFraction(dampingFraction)
        , blendDuration(blendDuration)
    {
    }

    bool operator==(const VeskSpring &) const = default;
};

/*!
 * \brief The timing of the surface's transitions, read afresh at every use.
 *
 * A value made here carries the default springs; an absent animation also stands for its
 * default wherever the surface uses one. Absent durations are the surface's business: the
 * transition wait and the layout grace have defaults of their own there.
 */
struct VeskTransitionConfiguration {
    //! Response 0.4 s, damping fraction 0.7.
    static constexpr VeskSpring defaultOpeningAnimation{0.4, 0.7, 0};
    //! Response 0.4 s, damping fraction 1 (no overshoot).
    static constexpr VeskSpring defaultClosingAnimation{0.4, 1.0, 0};
    //! Response 0.4 s, damping fraction 0.85.
    static constexpr VeskSpring defaultConversionAnimation{0.4, 0.85, 0};

    //! Presenting the surface from hidden.
    std::optional<VeskSpring> openingAnimation = defaultOpeningAnimation;
    //! Hiding, and the intermediate hide of a change from compact to expanded.
    std::optional<VeskSpring> closingAnimation = defaultClosingAnimation;
    //! Changes between compact and expanded, and layout changes driven by hovering.
    std::optional<VeskSpring> conversionAnimation = defaultConversionAnimation;
    //! Expand a compact surface in place instead of hiding it first.
    bool skipIntermediateHides = false;
    //! How long a transition waits for its animation, in seconds.
    std::optional<double> animationDuration;
    //! How long the surface stays expanded after the expanded content changes size, in seconds.
    std::optional<double> layoutGraceDuration;

    bool operator==(const VeskTransitionConfiguration &) const = default;
};

Q_DECLARE_METATYPE(VeskSpring)
