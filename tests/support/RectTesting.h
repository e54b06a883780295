// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/Rect.h"

#include <QByteArray>
#include <QTest>

#include <QString>

#include <cmath>
#include <optional>

inline QByteArray describe(const Rect &rect)
{
    if (rect.isNull())
        return QByteArrayLiteral("Rect(null)");
    const auto n = [](double v) { return QByteArray::number(v, 'g', 17); };
    return "Rect(" + n(rect.origin().x) + ", " + n(rect.origin().y) + ", " + n(rect.size().width) + ", " + n(rect.size().height) + ')';
}

//! A frame for failure messages, or "(no frame)".
inline QString frameText(const std::optional<Rect> &frame)
{
    return frame ? QString::fromLatin1(describe(*frame)) : QStringLiteral("(no frame)");
}

// Lets QCOMPARE print rectangles with every digit that matters.
inline char *toString(const Rect &rect)
{
    return qstrdup(describe(rect).constData());
}

// Geometry is computed in doubles and never rounded; thirds and proportional moves carry the
// last bits of their divisions, so expected values written as fractions are compared this close.
inline bool nearlyEqual(const Rect &a, const Rect &b, double tolerance = 1e-9)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return std::abs(a.origin().x - b.origin().x) <= tolerance && std::abs(a.origin().y - b.origin().y) <= tolerance
        && std::abs(a.size().width - b.size().width) <= tolerance && std::abs(a.size().height - b.size().height) <= tolerance;
}

#define COMPARE_RECT(actual, expected)                                                                                                     \
    do {                                                                                                                                   \
        const Rect actualRect_ = (actual);                                                                                                 \
        const Rect expectedRect_ = (expected);                                                                                             \
        if (!nearlyEqual(actualRect_, expectedRect_))                                                                                      \
            QCOMPARE(actualRect_, expectedRect_);                                                                                          \
    } while (false)
