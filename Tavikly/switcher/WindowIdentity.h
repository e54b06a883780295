// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>

#include <optional>

/*!
 * \brief Who one on-screen window is; equal, and hashed, over all six fields.
 *
 * Its coded form is a keyed record with the field names as keys; accessibilityIdentifier is
 * left out when absent.
 */
struct WindowIdentity {
    qint32 processIdentifier = 0;
    //! The window server's number of the window.
    qint64 windowNumber = 0;
    QString bundleIdentifier;
    QString title;
    std::optional<QString> accessibilityIdentifier;
    //! Stacking position recorded by the catalogue: among windows of equal recency the smaller
    //! value is listed first.
    qint64 zOrder = 0;

    bool operator==(const WindowIdentity &) const = default;

    [[nodiscard]] QJsonObject toJson() const;
    /*!
     * \brief Nothing when a required key is missing, a number is not a whole number in its
     * field's range, or a text is not a text; a null accessibilityIdentifier reads as absent.
     */
    [[nodiscard]] static std::optional<WindowIdentity> fromJson(const QJsonValue &json);
};

inline size_t qHash(const WindowIdentity &identity, size_t seed = 0) noexcept
{
    return qHashMulti(seed, identity.processIdentifier, identity.windowNumber, identity.bundleIdentifier, identity.title,
                      identity.accessibilityIdentifier.has_value(), identity.accessibilityIdentifier.value_or(QString()), identity.zOrder);
}
