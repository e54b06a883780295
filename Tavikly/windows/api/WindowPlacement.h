// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NormalizedRect.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

/*!
 * \brief One saved window frame of a workspace. Compared field by field.
 *
 * bundleIdentifier names the owning application (its desktop-file id), titleHint the
 * window's title when it was captured, displayID the display it was on.
 */
struct WindowPlacement {
    QUuid id;
    QString bundleIdentifier;
    QString titleHint;
    quint32 displayID = 0;
    NormalizedRect normalizedFrame;

    bool operator==(const WindowPlacement &) const = default;

    //! Keys "id", "bundleIdentifier", "titleHint", "displayID" and "normalizedFrame".
    [[nodiscard]] QJsonObject toJson() const;
    //! Nothing when a key is missing or a value has the wrong form; unknown keys are ignored.
    [[nodiscard]] static std::optional<WindowPlacement> fromJson(const QJsonValue &json);

    //! A compact JSON array; nothing when a value cannot be written as JSON (a non-finite frame).
    [[nodiscard]] static std::optional<QByteArray> encodeList(const QList<WindowPlacement> &placements);
    //! Nothing unless \a json is an array of which every element reads as a placement.
    [[nodiscard]] static std::optional<QList<WindowPlacement>> decodeList(const QByteArray &json);
};
