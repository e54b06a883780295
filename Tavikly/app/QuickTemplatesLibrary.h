// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <thread>

/*!
 * \brief Qt Quick Templates' library, loaded beside the start, so that the QML loader registers
 * the module's types without its plugin.
 *
 * The design's controls are drawn on QtQuick.Templates. Imported through its plugin, the QML
 * loader thread loads the plugin and then waits until the main thread has set it up for the
 * engine, which the main thread does only between the start's steps. The program carries its
 * own qmldir for the module (a resource, found before Qt's), which marks the plugin optional: the
 * loader then registers the types from Qt's library, as it does for Qt Quick's own, once that
 * library is in the process. The plugin's one set-up, the controls' shortcut matcher (a window's
 * shortcut does not fire under an open menu or modal popup), is done by install().
 *
 * Linked, the library would be loaded before main, on the start's path; it is loaded here on a
 * thread of its own, beside the fonts' and the application object's set-up. Main thread only.
 */
class QuickTemplatesLibrary
{
public:
    //! Starts loading the library. Made in main(), after the start's heap, before any QML engine.
    QuickTemplatesLibrary();
    ~QuickTemplatesLibrary();
    QuickTemplatesLibrary(const QuickTemplatesLibrary &) = delete;
    QuickTemplatesLibrary &operator=(const QuickTemplatesLibrary &) = delete;

    /*!
     * Waits for the library and installs the controls' shortcut matcher. False when the library
     * could not be loaded: error() says why, and no window drawn on the templates can be made.
     */
    [[nodiscard]] bool install();
    [[nodiscard]] const std::string &error() const { return m_error; }

private:
    std::thread m_loading;
    void *m_library = nullptr;
    std::string m_error;
};
