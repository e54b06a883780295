// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardPasteBack.h"

#include "ClipboardService.h"

#include "accessibility/Accessibility.h"
#include "windowserver/KeystrokePoster.h"
#include "workspace/SystemWorkspace.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

#include <unistd.h>

namespace
{
Q_LOGGING_CATEGORY(lcPasteBack, "tavikly.clipboard")
} // namespace

ClipboardPasteBack::ClipboardPasteBack(QObject *parent)
    : QObject(parent)
{
}

void ClipboardPasteBack::setPasteBack(SystemWorkspace *workspace, KeystrokePoster *keystrokes)
{
    m_workspace = workspace;
    m_keystrokes = keystrokes;
}

bool ClipboardPasteBack::pasteIntoLastExternalApplication()
{
    if (!m_lastExternalProcess || !m_workspace || !m_keystrokes || !m_scheduler)
        return false;
    const qint32 processIdentifier = *m_lastExternalProcess;
    const QList<WorkspaceApplication> running = m_workspace->runningApplications();
    const auto target = std::find_if(running.begin(), running.end(),
                                     [processIdentifier](const WorkspaceApplication &app) { return app.processIdentifier == processIdentifier; });
    // It quit since: the entry is on the clipboard, and nothing is pasted into whatever else is in front.
    if (target == running.end()) {
        qCInfo(lcPasteBack) << "Paste-back: the application is no longer running; the item was only copied";
        return false;
    }
    m_workspace->activate(*target);
    QPointer<ClipboardPasteBack> self(this);
    m_scheduler->after(ClipboardService::pasteDelay, [self, processIdentifier] {
        if (!self || !self->m_keystrokes)
            return;
        // The activation may have been refused or overtaken (another window took the front, the
        // application quit): the keystroke goes to the window in front, so it must be the target's.
        const std::optional<RunningApplication> front = self->m_accessibility ? self->m_accessibility->frontmostApplication() : std::nullopt;
        const bool stillRuns = self->m_accessibility && self->m_accessibility->runningApplication(processIdentifier).has_value();
        if (!stillRuns || !front || front->processIdentifier != processIdentifier) {
            qCInfo(lcPasteBack) << "Paste-back: the application did not come to the front; the item was only copied";
            return;
        }
        self->m_keystrokes->postPaste();
    });
    return true;
}

void ClipboardPasteBack::observeApplicationActivation(Accessibility &accessibility)
{
    QObject::disconnect(m_activationConnection);
    m_accessibility = &accessibility;
    m_activationConnection = connect(&accessibility, &Accessibility::applicationActivated, this, &ClipboardPasteBack::noteActivation);
    if (const auto front = accessibility.frontmostApplication())
        noteActivation(*front);
}

void ClipboardPasteBack::noteActivation(const RunningApplication &application)
{
    // This application's own windows are never a source or a paste target: the one before stays.
    if (application.processIdentifier == qint32(::getpid()))
        return;
    setLastExternalApplication(application.bundleIdentifier, application.processIdentifier);
}

#include "moc_ClipboardPasteBack.cpp"
