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

    /*!
     * Answers what the loader thread waits for from the main thread: it has each QML module's
     * plugin set up for the engine there, one at a time, and reads on only once the main thread
     * has looked at its events. Called between the steps of a long stretch of work on the main
     * thread (the services), so that the files read ahead are ready when the window is made.
     */
    static void answerLoader();

private:
    std::unique_ptr<QQmlEngine> m_engine;
    // Before the engine goes.
    std::vector<std::unique_ptr<QQmlComponent>> m_reading;
};
