// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>
#include <vector>

class QQmlComponent;
class QQmlEngine;

/*!
 * \brief The engine the scenes are made in, with what its loader thread is reading ahead.
 *
 * Made early in the start, so that the loader thread reads the first window's files (and
 * registers the types of the modules they import) while the main thread builds the services.
 * A window made from a file read ahead waits only for what is left of the reading. release()
 * lets go of what was read ahead once the window is made, so that closing that window later can
 * give the files' memory back. Main thread only.
 */
class SceneEngine
{
public:
    SceneEngine();
    ~SceneEngine();
    SceneEngine(const SceneEngine &) = delete;
    SceneEngine &operator=(const SceneEngine &) = delete;

    [[nodiscard]] QQmlEngine &engine() const { return *m_engine; }

    //! Starts reading the QML file \a path (under the module's resource folder) on the loader thread.
    void readAhead(const QString &path);
    void release();

private:
    std::unique_ptr<QQmlEngine> m_engine;
    // Before the engine goes.
    std::vector<std::unique_ptr<QQmlComponent>> m_reading;
};
