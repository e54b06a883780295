// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VeskFeedback.h"

#include <QColor>
#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief One request for a light effect along the chrome's outline.
 *
 * A value: every field is fixed when the event is made, and two events are equal when all seven
 * fields are. The overlay reads it from Vesk.feedbackEvent and draws it by the time since
 * startedAt; the state object clears it once its duration has run, unless it repeats.
 */
struct VeskFeedbackEvent {
    Q_GADGET
    QML_VALUE_TYPE(veskFeedbackEvent)
    Q_PROPERTY(QUuid id MEMBER id)
    Q_PROPERTY(QDateTime startedAt MEMBER startedAt)
    Q_PROPERTY(QString effect READ effectName)
    Q_PROPERTY(double duration MEMBER duration)
    Q_PROPERTY(QColor tint MEMBER tint)
    Q_PROPERTY(bool respectsReduceMotion MEMBER respectsReduceMotion)
    Q_PROPERTY(bool repeats MEMBER repeats)

public:
    //! Identity of this request; a later request never shares it.
    QUuid id;
    //! When the effect starts; progress is measured from here.
    QDateTime startedAt;
    VeskFeedback effect = VeskFeedback::none;
    //! Length of one run, in seconds.
    double duration = 0;
    //! Colour of the light.
    QColor tint;
    //! When true, users who reduce motion get the reduced variant instead of the shimmer.
    bool respectsReduceMotion = true;
    //! When true, the effect runs again and again, one run per duration.
    bool repeats = false;

    //! The effect's raw value ("shimmer", "none"), for QML.
    [[nodiscard]] QString effectName() const { return rawValue(effect); }

    bool operator==(const VeskFeedbackEvent &) const = default;
};

Q_DECLARE_METATYPE(VeskFeedbackEvent)
