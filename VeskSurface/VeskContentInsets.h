// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QObject>
#include <QtQml/qqmlregistration.h>

/*!
 * \brief The clearances the surface hands to its expanded content, so that the content can keep
 * clear of the chrome's corners; in points.
 *
 * Content reads them as the attached property VeskEnvironment.contentInsets, which is zero
 * outside the expanded content.
 */
struct VeskContentInsets {
    Q_GADGET
    QML_VALUE_TYPE(veskContentInsets)
    Q_PROPERTY(double top MEMBER top)
    Q_PROPERTY(double bottom MEMBER bottom)
    Q_PROPERTY(double leading MEMBER leading)
    Q_PROPERTY(double trailing MEMBER trailing)

public:
    double top = 0;
    double bottom = 0;
    double leading = 0;
    double trailing = 0;

    static const VeskContentInsets zero;

    //! Each field less \a amount, and no field below 0.
    [[nodiscard]] VeskContentInsets reduced(double amount) const;

    bool operator==(const VeskContentInsets &) const = default;
};

inline constexpr VeskContentInsets VeskContentInsets::zero{};

Q_DECLARE_METATYPE(VeskContentInsets)
