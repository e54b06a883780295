// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WorkspaceEntryKind.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

/*!
 * \brief One thing a workspace opens: an application, a website, a file or a folder.
 *
 * value holds the desktop-file id (for an application), the absolute http(s) URL text, or
 * the path. Compared field by field.
 */
struct WorkspaceEntry {
    QUuid id;
    WorkspaceEntryKind kind = WorkspaceEntryKind::application;
    QString displayName;
    QString value;
    //! Access grant of a file or folder; absent for applications and websites.
    std::optional<QByteArray> bookmarkData;

    bool operator==(const WorkspaceEntry &) const = default;

    //! Keys "id", "kind", "displayName", "value" and, when present, "bookmarkData" (Base64).
    [[nodiscard]] QJsonObject toJson() const;
    //! Nothing when a required key is missing or a value has the wrong form; unknown keys are ignored.
    [[nodiscard]] static std::optional<WorkspaceEntry> fromJson(const QJsonValue &json);

    //! A compact JSON array of \a entries; nothing when a text cannot be written as JSON.
    [[nodiscard]] static std::optional<QByteArray> encodeList(const QList<WorkspaceEntry> &entries);
    //! Nothing unless \a json is an array of which every element reads as an entry.
    [[nodiscard]] static std::optional<QList<WorkspaceEntry>> decodeList(const QByteArray &json);
};
