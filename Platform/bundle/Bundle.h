// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

/*!
 * \brief What the running program knows of itself as an installed application.
 *
 * The application's executable declares its identifier at start; other executables (tests,
 * tools) have none, as a bare executable has no bundle.
 */
namespace Bundle
{
//! The identifier the application ships with.
inline constexpr const char *applicationIdentifier = TAVIK_BUNDLE_IDENTIFIER;

//! The running program's identifier, if it declared one.
[[nodiscard]] std::optional<QString> identifier();
//! Declares the running program's identifier. Call before anything logs.
void setIdentifier(const QString &identifier);
} // namespace Bundle
