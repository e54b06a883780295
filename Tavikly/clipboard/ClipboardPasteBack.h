// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <optional>

class Accessibility;
class KeystrokePoster;
class Scheduler;
class SystemWorkspace;
struct RunningApplication;

/*!
 * \brief The application last in front other than this one, and the paste sent to it: which
 * application a copy came from when its owner is unknown, and where paste-back goes.
 *
 * Follows each activation once observeApplicationActivation() is called; the workspace activates
 * the target and the keystroke poster sends the paste. Main thread only.
 */
class ClipboardPasteBack : public QObject
{
    Q_OBJECT

public:
    explicit ClipboardPasteBack(QObject *parent = nullptr);

    //! The scheduler the paste waits on; it outlives this object.
    void setScheduler(Scheduler *scheduler) { m_scheduler = scheduler; }
    //! Both outlive this object; without them paste-back only copies.
    void setPasteBack(SystemWorkspace *workspace, KeystrokePoster *keystrokes);
    void setLastExternalApplication(const std::optional<QString> &bundleIdentifier, std::optional<qint32> processIdentifier)
    {
        m_lastExternalApplication = bundleIdentifier;
        m_lastExternalProcess = processIdentifier;
    }
    [[nodiscard]] std::optional<QString> lastExternalApplication() const { return m_lastExternalApplication; }
    [[nodiscard]] std::optional<qint32> lastExternalProcess() const { return m_lastExternalProcess; }
    //! What names running applications, once observeApplicationActivation() was called; else null.
    [[nodiscard]] Accessibility *accessibility() const { return m_accessibility; }
    //! Follows each activation of another application, starting with the one in front now.
    void observeApplicationActivation(Accessibility &accessibility);
    /*!
     * \brief Activates the last external application and, after ClipboardService::pasteDelay, sends
     * it the paste keystroke when it still runs and holds the active window then.
     * \return whether the paste was scheduled.
     */
    bool pasteIntoLastExternalApplication();

private:
    void noteActivation(const RunningApplication &application);

    Scheduler *m_scheduler = nullptr;
    SystemWorkspace *m_workspace = nullptr;
    KeystrokePoster *m_keystrokes = nullptr;
    Accessibility *m_accessibility = nullptr;
    QMetaObject::Connection m_activationConnection;
    std::optional<QString> m_lastExternalApplication;
    std::optional<qint32> m_lastExternalProcess;
};
