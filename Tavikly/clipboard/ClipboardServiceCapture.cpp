// SPDX-License-Identifier: GPL-3.0-or-later
// Capture from the clipboard, the source application, copy-back and paste-back: the clipboard
// service's desktop side.
#include "ClipboardService.h"

#include "PasteboardPayloads.h"
#include "PayloadEncrypting.h"
#include "TavikError.h"

#include "accessibility/Accessibility.h"
#include "errors/DescribedError.h"
#include "log/Log.h"
#include "objectstore/ModelContext.h"
#include "objectstore/StoreError.h"
#include "pasteboard/Pasteboard.h"
#include "windowserver/KeystrokePoster.h"
#include "workspace/SystemWorkspace.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QThreadPool>

#include <unistd.h>

namespace
{
Q_LOGGING_CATEGORY(lcPasteBack, "tavikly.clipboard")

qsizetype sizeOf(const ClipboardPayload &payload)
{
    qsizetype size = payload.plainText ? payload.plainText->size() * qsizetype(sizeof(QChar)) : 0;
    size += payload.data ? payload.data->size() : 0;
    for (const QUrl &url : payload.urls)
        size += url.toEncoded().size();
    return size;
}

/*!
 * The application a copy came from: the one whose client owned the clipboard, named as the
 * application in front is (the class of its windows) where it has windows, else by the owning
 * window's class or by its program; \a front (of \a frontProcess) when the owner is not known or
 * is this process.
 */
std::optional<QString> sourceOf(const std::optional<PasteboardOwner> &owner, Accessibility *accessibility, const std::optional<QString> &front,
                                std::optional<qint32> frontProcess)
{
    if (!owner || owner->processIdentifier <= 0 || owner->processIdentifier == qint32(::getpid()))
        return front;
    // Most copies come from the application in front, already named as it came forward: no
    // need to read the desktop's windows again on the main thread.
    if (front && frontProcess == owner->processIdentifier)
        return front;
    if (accessibility) {
        if (const auto running = accessibility->runningApplication(owner->processIdentifier); running && running->bundleIdentifier)
            return running->bundleIdentifier;
    }
    if (owner->windowClass)
        return owner->windowClass;
    // A program without windows (xclip in a script): its own name is all there is.
    return owner->programName ? owner->programName : front;
}
} // namespace

//! What a reading took from the clipboard, on the pasteboard's side; looked at on the main thread once it has run.
struct ClipboardService::CaptureRead {
    bool isSensitive = false;
    std::optional<ClipboardPayload> payload;
    std::optional<PasteboardOwner> owner;
};

void ClipboardService::setPasteboard(Pasteboard *pasteboard, Scheduler *scheduler)
{
    stopMonitoring();
    m_pasteboard = pasteboard;
    m_scheduler = scheduler;
    m_lastChangeCount = m_pasteboard ? m_pasteboard->changeCount() : 0;
}

void ClipboardService::startMonitoring()
{
    m_monitoringWanted = true;
    if (!m_encryptor || !m_pasteboard || !m_scheduler || m_isMonitoring)
        return;
    setMonitoring(true);
    // Whatever is on the clipboard now was copied before monitoring: it is not captured.
    m_lastChangeCount = m_pasteboard->changeCount();
    // The clipboard reports its changes, so an idle clipboard costs nothing: no polling.
    m_changedConnection = connect(m_pasteboard, &Pasteboard::changed, this, &ClipboardService::scheduleCapturePass);
}

void ClipboardService::stopMonitoring()
{
    m_monitoringWanted = false;
    QObject::disconnect(m_changedConnection);
    // A pass already posted, a retry waiting or a capture under way would store after the user
    // paused: cancel them all.
    m_capturePass.cancel();
    m_captureRetry.cancel();
    m_pendingChange.reset();
    dropCapture();
    setMonitoring(false);
}

void ClipboardService::scheduleCapturePass()
{
    if (m_capturePass.isPending())
        return;
    // A newer change replaces a pending one at once; its own retries follow if it needs them.
    m_captureRetry.cancel();
    QPointer<ClipboardService> self(this);
    m_capturePass = m_scheduler->post([self] {
        if (self && self->m_isMonitoring)
            self->captureIfChanged();
    });
}

void ClipboardService::captureIfChanged()
{
    if (!m_pasteboard)
        return;
    if (m_isCapturing) {
        // Copies are stored in the order they were made: this one waits for the one under way.
        m_passAfterCapture = true;
        return;
    }
    if (m_pasteboard->changeCount() == m_lastChangeCount)
        return;
    m_isCapturing = true;
    const quint64 generation = m_captureGeneration;
    // Filled on the pasteboard's side, read here once the read is done.
    const auto read = std::make_shared<CaptureRead>();
    m_pasteboard->read(
        this,
        [read](const PasteboardContent &content) {
            // Only the type names decide; the data of a marked copy is never asked for.
            read->isSensitive = PasteboardPayloads::hasSensitiveMarker(content.types());
            if (!read->isSensitive)
                read->payload = PasteboardPayloads::read(content);
        },
        [this, generation, read](const Pasteboard::ReadReport &report) {
            read->owner = report.owner;
            readFinished(generation, report.changeCount, report.abandoned, *read);
        });
}

void ClipboardService::readFinished(quint64 generation, qint64 changeCount, const std::optional<QString> &abandoned, const CaptureRead &read)
{
    if (generation != m_captureGeneration)
        return;
    // Never back: a copy-back made meanwhile took a later count as handled.
    const auto handled = [this, changeCount] {
        m_lastChangeCount = std::max(m_lastChangeCount, changeCount);
        m_pendingChange.reset();
    };
    if (read.isSensitive) {
        handled();
        Logger::write(LogMessages::skippedClipboardChange);
        finishCapture();
        return;
    }
    if (abandoned) {
        handled();
        Logger::write(LogMessages::clipboardChangeAbandoned, {changeCount, *abandoned});
        finishCapture();
        return;
    }
    if (!read.payload) {
        const int attempt = m_pendingChange && m_pendingChange->changeCount == changeCount ? m_pendingChange->attempt + 1 : 1;
        if (attempt > maximumCaptureAttempts) {
            handled();
            Logger::write(LogMessages::clipboardPayloadDidNotMaterialize, {changeCount});
        } else if (!m_passAfterCapture) {
            // A newer change asked for a pass meanwhile: that pass replaces the retry.
            m_pendingChange = PendingChange{changeCount, attempt};
            QPointer<ClipboardService> self(this);
            m_captureRetry.cancel();
            m_captureRetry = m_scheduler->after(captureRetryDelay, [self] {
                if (self && self->m_isMonitoring)
                    self->captureIfChanged();
            });
        }
        finishCapture();
        return;
    }

    handled();
    const std::shared_ptr<PayloadEncrypting> encryptor = m_encryptor;
    const std::optional<QString> source = sourceOf(read.owner, m_accessibility, m_lastExternalApplication, m_lastExternalProcess);
    if (!encryptor || sizeOf(*read.payload) <= sealInPlaceBytes) {
        storeCaptured([&] { insert(*read.payload, source); }, read.payload->kind);
        finishCapture();
        return;
    }
    // The payload's size costs the sealing thread, never the main loop. On a file store the
    // thread commits the record too, with what retention drops for it: a commit of a large box
    // takes as long as its seal.
    std::optional<StorePlan> plan;
    if (m_writer) {
        plan = StorePlan{now(), std::nullopt, {}, m_policy};
        if (!m_records.isEmpty())
            plan->newestFingerprint = m_records.constFirst()->fingerprint();
        plan->candidates = retentionCandidates();
    }
    m_sealing->start([this, generation, encryptor, payload = *read.payload, source, plan = std::move(plan)] {
        Sealed sealed;
        try {
            sealed.fingerprint = encryptor->fingerprint(payload);
            sealed.box = encryptor->seal(payload);
            sealed.preview = payload.preview();
            // A repeat of the newest copy only refreshes its dates: the main thread does that.
            if (plan && sealed.fingerprint != plan->newestFingerprint)
                sealed.written = writeRecord(generation, *plan, payload.kind, source, sealed);
        } catch (...) {
            sealed.error = std::current_exception();
        }
        // What listing needs, and no more: the text goes with this job, on this thread, as giving
        // back the memory of a 100 MB copy takes the main loop tens of milliseconds.
        ClipboardPayload listed{payload.kind, std::nullopt, payload.kind == ClipboardKind::image ? payload.data : std::nullopt, {}};
        // The service waits for this thread before it goes, so it is whole here; a result it
        // has not taken by then goes with it.
        QMetaObject::invokeMethod(
            this, [this, generation, listed = std::move(listed), source, sealed] { sealFinished(generation, listed, source, sealed); },
            Qt::QueuedConnection);
    });
}

void ClipboardService::sealFinished(quint64 generation, const ClipboardPayload &payload, const std::optional<QString> &sourceBundleIdentifier,
                                    const Sealed &sealed)
{
    if (generation != m_captureGeneration) {
        // Dropped while it was committed: the copy goes as it would have before its commit.
        if (sealed.written)
            takeWritten(payload, sealed, false);
        return;
    }
    storeCaptured(
        [&] {
            if (sealed.error)
                std::rethrow_exception(sealed.error);
            if (sealed.written)
                takeWritten(payload, sealed, true);
            else
                store(payload, sourceBundleIdentifier, sealed.fingerprint, [&sealed] { return std::pair(sealed.box, sealed.preview); });
        },
        payload.kind);
    finishCapture();
}

void ClipboardService::storeCaptured(const std::function<void()> &store, ClipboardKind kind)
{
    try {
        store();
        Logger::write(LogMessages::capturedClipboardPayload, {rawValue(kind)});
    } catch (const TavikError &error) {
        setStorageError(error.message());
        if (error.errorCase() == TavikError::Case::encryptionUnavailable) {
            Logger::write(LogMessages::clipboardCapturePaused, {error.message()});
            stopMonitoring();
        } else {
            Logger::write(LogMessages::clipboardItemSkipped, {error.message()});
        }
    } catch (const StoreError &error) {
        setStorageError(error.description());
        Logger::write(LogMessages::clipboardItemSkipped, {error.description()});
    } catch (const std::exception &error) {
        const QString description = QString::fromUtf8(error.what());
        setStorageError(description);
        Logger::write(LogMessages::clipboardItemSkipped, {description});
    }
}

void ClipboardService::finishCapture()
{
    if (!m_isCapturing)
        return;
    m_isCapturing = false;
    Q_EMIT captureFinished();
    if (std::exchange(m_passAfterCapture, false) && m_isMonitoring)
        captureIfChanged();
}

void ClipboardService::dropCapture()
{
    {
        // Waits for a commit under way: its result comes back stale.
        const std::lock_guard hold(m_dropLock);
        ++m_captureGeneration;
    }
    m_passAfterCapture = false;
    if (!m_isCapturing)
        return;
    m_isCapturing = false;
    Q_EMIT captureFinished();
}

bool ClipboardService::copy(const QUuid &id, bool paste)
{
    const auto record = recordWithId(id);
    if (!record || !m_encryptor)
        throw TavikError::corruptedClipboardItem();
    const ClipboardPayload payload = m_encryptor->open(record->encryptedPayload());
    if (m_pasteboard) {
        // Not taken: the record is not marked used and nothing is pasted.
        if (!m_pasteboard->write(PasteboardPayloads::items(payload)))
            throw DescribedError(clipboardKeptError);
        // Our own write: taken as handled, so capture never records it as a new copy.
        m_lastChangeCount = m_pasteboard->changeCount();
    }
    record->setLastUsedAt(now());
    saveIgnoringFailure("the last use");
    reload();
    return paste && m_lastExternalProcess && pasteBack(*m_lastExternalProcess);
}

void ClipboardService::setPasteBack(SystemWorkspace *workspace, KeystrokePoster *keystrokes)
{
    m_workspace = workspace;
    m_keystrokes = keystrokes;
}

bool ClipboardService::pasteBack(qint32 processIdentifier)
{
    if (!m_workspace || !m_keystrokes || !m_scheduler)
        return false;
    const QList<WorkspaceApplication> running = m_workspace->runningApplications();
    const auto target = std::find_if(running.begin(), running.end(),
                                     [processIdentifier](const WorkspaceApplication &app) { return app.processIdentifier == processIdentifier; });
    // It quit since: the entry is on the clipboard, and nothing is pasted into whatever else is in front.
    if (target == running.end()) {
        qCInfo(lcPasteBack) << "Paste-back: the application is no longer running; the item was only copied";
        return false;
    }
    m_workspace->activate(*target);
    QPointer<ClipboardService> self(this);
    m_scheduler->after(pasteDelay, [self, processIdentifier] {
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

void ClipboardService::observeApplicationActivation(Accessibility &accessibility)
{
    QObject::disconnect(m_activationConnection);
    m_accessibility = &accessibility;
    m_activationConnection = connect(&accessibility, &Accessibility::applicationActivated, this, &ClipboardService::noteActivation);
    if (const auto front = accessibility.frontmostApplication())
        noteActivation(*front);
}

void ClipboardService::noteActivation(const RunningApplication &application)
{
    // This application's own windows are never a source or a paste target: the one before stays.
    if (application.processIdentifier == qint32(::getpid()))
        return;
    setLastExternalApplication(application.bundleIdentifier, application.processIdentifier);
}

void ClipboardService::setMonitoring(bool monitoring)
{
    if (monitoring == m_isMonitoring)
        return;
    m_isMonitoring = monitoring;
    Q_EMIT isMonitoringChanged();
}
