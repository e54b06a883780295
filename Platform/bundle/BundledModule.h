// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <variant>

/*!
 * \brief A part of the application built as a loadable module beside its executable, loaded at
 * its first use so that a start never maps the libraries only that part needs.
 *
 * A module is looked for in one absolute folder alone (the application's own by default), never
 * through the working folder or the library search path. Once loaded it stays loaded: objects it
 * made may outlive whoever asked. Main thread only.
 */
namespace BundledModule
{
//! The folder modules are looked for in: the running executable's own.
[[nodiscard]] QString applicationFolder();

/*!
 * The entry point \a symbol of the module file \a fileName in \a folder, loaded on the first
 * call; otherwise why not (no such file, a library that does not load, no such entry point).
 */
[[nodiscard]] std::variant<void (*)(), QString> entryPoint(const QString &folder, const QString &fileName, const char *symbol);

//! entryPoint(), cast to the entry point's own type \a Function.
template<typename Function>
[[nodiscard]] std::variant<Function, QString> resolve(const QString &folder, const QString &fileName, const char *symbol)
{
    auto found = entryPoint(folder, fileName, symbol);
    if (const QString *error = std::get_if<QString>(&found))
        return *error;
    return reinterpret_cast<Function>(std::get<void (*)()>(found));
}
} // namespace BundledModule
