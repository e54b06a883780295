// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardCapture.h"

#include "ClipboardPasteBack.h"
#include "ClipboardRecord.h"

#include "PasteboardPayloads.h"
#include "PayloadEncrypting.h"
#include "TavikError.h"

#include "accessibility/Accessibility.h"
#include "log/Log.h"
#include "objectstore/ModelContext.h"
#include "objectstore/StoreError.h"
#include "objectstore/StoreWriter.h"
#include "pasteboard/Pasteboard.h"

#include <QPointer>
#include <QThreadPool>

#include <unistd.h>

namespace
{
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
 * window's class or by its program, else none; \a front (of \a frontProcess) when the owner is
 * not known or is this process.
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
    // A program without windows (xclip in a script): its own name is all there is. One gone before
    // it could be named (xclip puts itself in the background, and the process the X server knows
    // quits at once) is still not the application in front: no source rather than a wrong one.
    return owner->programName;
}
} // namespace

//! What a reading took from the clipboard, on the pasteboard's side; looked at on the main thread once it has run.
struct ClipboardCapture::CaptureRead {
    bool isSensitive = false;
    std::optional<ClipboardPayload> payload;
    std::optional<PasteboardOwner> owner;
};

ClipboardCapture::ClipboardCapture(ClipboardService &history, const ClipboardPasteBack &pasteBack, ModelContext *context)
    : m_history(history)
    , m_pasteBack(pasteBack)
    , m_sealing(std::make_unique<QThreadPool>())
{
    m_sealing->setMaxThreadCount(1);
    if (context)
        m_writer = StoreWriter::forContainer(*context->container());
}

ClipboardCapture::~ClipboardCapture()
{
    // A seal under way posts its result to this object: it ends while the object is whole.
    m_sealing->clear();
    m_sealing->waitForDone();
}

void ClipboardCapture::setPasteboard(Pasteboard *pasteboard, Scheduler *scheduler)
{
    stopMonitoring();
    m_pasteboard = pasteboard;
    m_scheduler = scheduler;
    m_lastChangeCount = m_pasteboard ? m_pasteboard->changeCount() : 0;
}

void ClipboardCapture::startMonitoring()
{
    m_monitoringWanted = true;
    if (!m_pasteboard || !m_scheduler || m_isMonitoring)
        return;
    if (m_history.encryptor())
        setMonitoring(true);
    else if (!m_history.isReadingKey())
        return;
    // While the key is read, a copy made is not lost: it is read as it comes and stored once the
    // key is there.
    watchChanges();
}

void ClipboardCapture::watchChanges()
{
    if (std::exchange(m_watchingChanges, true))
        return;
    // Whatever is on the clipboard now was copied before monitoring: it is not captured.
    m_lastChangeCount = m_pasteboard->changeCount();
    m_followedUpTo = m_lastChangeCount;
    // The clipboard reports its changes, so an idle clipboard costs nothing: no polling. Where
    // it reads each change as it comes, none waits for the main loop or for the capture before it.
    m_following = m_pasteboard->follow(this, [generation = m_captureGeneration, self = QPointer<ClipboardCapture>(this), this] {
        const auto read = std::make_shared<CaptureRead>();
        return Pasteboard::ChangeReading{readingInto(read), [self, this, generation, at = generation->load(), read](const Pasteboard::ReadReport &report) {
                                             if (self && at == *generation)
                                                 followed(at, report, read);
                                         }};
    });
    if (!m_following)
        m_changedConnection = connect(m_pasteboard, &Pasteboard::changed, this, &ClipboardCapture::scheduleCapturePass);
}

void ClipboardCapture::keyArrived()
{
    if (!m_monitoringWanted || m_isMonitoring)
        return;
    if (!m_watchingChanges) {
        startMonitoring();
        return;
    }
    setMonitoring(true);
    // The copies made while the key was read, in the order they were made.
    takeFollowed();
    if (!m_following)
        captureIfChanged();
}

void ClipboardCapture::keyWithheld()
{
    if (!m_watchingChanges || m_isMonitoring)
        return;
    // As if capture had waited for the key: nothing held is kept, and it starts when the key comes.
    stopMonitoring();
    m_monitoringWanted = true;
}

void ClipboardCapture::stopMonitoring()
{
    m_monitoringWanted = false;
    QObject::disconnect(m_changedConnection);
    if (std::exchange(m_following, false))
        m_pasteboard->follow(this, {});
    m_followed.clear();
    m_watchingChanges = false;
    // A pass already posted, a retry waiting or a capture under way would store after the user
    // paused: cancel them all.
    m_capturePass.cancel();
    m_captureRetry.cancel();
    m_pendingChange.reset();
    dropCapture();
    setMonitoring(false);
}

void ClipboardCapture::scheduleCapturePass()
{
    if (m_capturePass.isPending())
        return;
    // A newer change replaces a pending one at once; its own retries follow if it needs them.
    m_captureRetry.cancel();
    QPointer<ClipboardCapture> self(this);
    m_capturePass = m_scheduler->post([self] {
        if (self && self->m_isMonitoring)
            self->captureIfChanged();
    });
}

void ClipboardCapture::captureIfChanged()
{
    // While the key is read, the change waits for it (keyArrived()).
    if (!m_pasteboard || (m_history.isReadingKey() && !m_history.encryptor()))
        return;
    if (m_isCapturing) {
        // Copies are stored in the order they were made: this one waits for the one under way.
        m_passAfterCapture = true;
        return;
    }
    if (m_pasteboard->changeCount() == m_lastChangeCount)
        return;
    m_isCapturing = true;
    const quint64 generation = *m_captureGeneration;
    // Filled on the pasteboard's side, read here once the read is done.
    const auto read = std::make_shared<CaptureRead>();
    m_pasteboard->read(this, readingInto(read), [this, generation, read](const Pasteboard::ReadReport &report) {
        read->owner = report.owner;
        readFinished(generation, report, *read);
    });
}

Pasteboard::Reading ClipboardCapture::readingInto(const std::shared_ptr<CaptureRead> &read)
{
    return [read](const PasteboardContent &content) {
        // Only the type names decide; the data of a marked copy is never asked for.
        read->isSensitive = PasteboardPayloads::hasSensitiveMarker(content.types());
        if (!read->isSensitive)
            read->payload = PasteboardPayloads::read(content);
    };
}

bool ClipboardCapture::isCapturing() const
{
    if (m_isCapturing || !m_followed.empty())
        return true;
    return m_following && m_pasteboard->changeCount() > m_followedUpTo;
}

void ClipboardCapture::followed(quint64 generation, const Pasteboard::ReadReport &report, const std::shared_ptr<CaptureRead> &read)
{
    m_followedUpTo = std::max(m_followedUpTo, report.changeCount);
    // Nothing of it could be read: the newer change that replaced it is reported next.
    if (report.superseded)
        return;
    read->owner = report.owner;
    // A newer change replaces a pending one at once, as a pass would.
    m_captureRetry.cancel();
    m_followed.push_back({generation, report, read});
    takeFollowed();
}

void ClipboardCapture::takeFollowed()
{
    // A loop, not a call from each capture's end: hundreds may wait after a burst of copies.
    if (std::exchange(m_takingFollowed, true))
        return;
    // Without the key they wait for it (keyArrived()).
    while (!m_isCapturing && !m_followed.empty() && m_history.encryptor()) {
        const Followed next = std::move(m_followed.front());
        m_followed.pop_front();
        m_isCapturing = true;
        readFinished(next.generation, next.report, *next.read);
    }
    m_takingFollowed = false;
}

void ClipboardCapture::readFinished(quint64 generation, const Pasteboard::ReadReport &report, const CaptureRead &read)
{
    if (generation != *m_captureGeneration)
        return;
    const qint64 changeCount = report.changeCount;
    const std::optional<QString> &abandoned = report.abandoned;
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
        // Dropped for the time it took: the page says so, as it does for a copy it failed to store.
        if (report.stalledBytes)
            m_history.setStorageError(QStringLiteral("A copy of %1 was too slow to save.").arg(formattedByteCount(*report.stalledBytes)));
        finishCapture();
        return;
    }
    if (!read.payload) {
        const int attempt = m_pendingChange && m_pendingChange->changeCount == changeCount ? m_pendingChange->attempt + 1 : 1;
        if (attempt > ClipboardService::maximumCaptureAttempts) {
            handled();
            Logger::write(LogMessages::clipboardPayloadDidNotMaterialize, {changeCount});
        } else if (!m_passAfterCapture && m_followed.empty()) {
            // A newer change asked for a pass, or was read, meanwhile: it replaces the retry.
            m_pendingChange = PendingChange{changeCount, attempt};
            QPointer<ClipboardCapture> self(this);
            m_captureRetry.cancel();
            m_captureRetry = m_scheduler->after(ClipboardService::captureRetryDelay, [self] {
                if (self && self->m_isMonitoring)
                    self->captureIfChanged();
            });
        }
        finishCapture();
        return;
    }

    handled();
    const std::optional<QString> source = sourceOf(read.owner, m_pasteBack.accessibility(), m_pasteBack.lastExternalApplication(),
                                                   m_pasteBack.lastExternalProcess());
    if (!m_history.encryptor() || sizeOf(*read.payload) <= sealInPlaceBytes) {
        storeCaptured([&] { m_history.insert(*read.payload, source); }, read.payload->kind);
        finishCapture();
        return;
    }
    seal(generation, *read.payload, source);
}

void ClipboardCapture::seal(quint64 generation, const ClipboardPayload &payload, const std::optional<QString> &source)
{
    const std::shared_ptr<PayloadEncrypting> encryptor = m_history.encryptor();
    // The payload's size costs the sealing thread, never the main loop. On a file store the
    // thread commits the record too, with what retention drops for it: a commit of a large box
    // takes as long as its seal.
    std::optional<StorePlan> plan;
    if (m_writer) {
        plan = StorePlan{m_history.now(), m_history.newestFingerprint(), m_history.retentionCandidates(), m_history.policy()};
    }
    m_sealing->start([this, generation, encryptor, payload, source, plan = std::move(plan)] {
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

std::optional<ClipboardCapture::Written> ClipboardCapture::writeRecord(quint64 generation, const StorePlan &plan, ClipboardKind kind,
                                                                        const std::optional<QString> &sourceBundleIdentifier,
                                                                        const Sealed &sealed)
{
    // As store() and applyRetention() do on the main thread.
    qint64 total = sealed.box.size();
    for (const ClipboardRetentionCandidate &candidate : plan.candidates)
        total += candidate.byteCount;
    if (total > plan.policy.hardMaximumBytes)
        throw TavikError::clipboardLimitReached();
    const ClipboardRecord record(QUuid::createUuid(), plan.time, plan.time, rawValue(kind), sourceBundleIdentifier, false, sealed.box,
                                 sealed.fingerprint, sealed.box.size());
    QList<ClipboardRetentionCandidate> candidates = plan.candidates;
    const auto row = std::find_if(candidates.cbegin(), candidates.cend(), [&](const auto &c) { return c.createdAt <= plan.time; });
    candidates.insert(row, {record.id(), plan.time, false, record.byteCount()});
    Written written;
    written.expired = plan.policy.expiredIdentifiers(candidates, plan.time);
    QVariantList deletions;
    for (const QUuid &id : std::as_const(written.expired)) {
        if (id != record.id())
            deletions.append(QVariant::fromValue(id));
    }
    // A copy over the limits on its own would be dropped as soon as listed: it is not stored at all.
    std::vector<QVariantList> insertions;
    if (!written.expired.remove(record.id()))
        insertions.push_back(record.attributeValues());
    // Held until the commit is through, so a pause or a clear meanwhile waits for it.
    std::unique_lock hold(m_dropLock, std::defer_lock);
    const auto rowids = m_writer->write(ClipboardRecord::entity(), insertions, deletions, [&] {
        hold.lock();
        return generation == *m_captureGeneration;
    });
    if (!rowids)
        return std::nullopt;
    if (!insertions.empty()) {
        written.values = insertions.front();
        written.rowid = rowids->front();
    }
    return written;
}

void ClipboardCapture::sealFinished(quint64 generation, const ClipboardPayload &payload, const std::optional<QString> &sourceBundleIdentifier,
                                    const Sealed &sealed)
{
    if (generation != *m_captureGeneration) {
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
                m_history.store(payload, sourceBundleIdentifier, sealed.fingerprint, [&sealed] { return std::pair(sealed.box, sealed.preview); });
        },
        payload.kind);
    finishCapture();
}

void ClipboardCapture::storeCaptured(const std::function<void()> &store, ClipboardKind kind)
{
    try {
        store();
        Logger::write(LogMessages::capturedClipboardPayload, {rawValue(kind)});
    } catch (const TavikError &error) {
        m_history.setStorageError(error.message());
        if (error.errorCase() == TavikError::Case::encryptionUnavailable) {
            Logger::write(LogMessages::clipboardCapturePaused, {error.message()});
            stopMonitoring();
        } else {
            Logger::write(LogMessages::clipboardItemSkipped, {error.message()});
        }
    } catch (const StoreError &error) {
        m_history.setStorageError(error.description());
        Logger::write(LogMessages::clipboardItemSkipped, {error.description()});
    } catch (const std::exception &error) {
        const QString description = QString::fromUtf8(error.what());
        m_history.setStorageError(description);
        Logger::write(LogMessages::clipboardItemSkipped, {description});
    }
}

void ClipboardCapture::finishCapture()
{
    if (!m_isCapturing)
        return;
    m_isCapturing = false;
    Q_EMIT captureFinished();
    if (std::exchange(m_passAfterCapture, false) && m_isMonitoring)
        captureIfChanged();
    takeFollowed();
}

void ClipboardCapture::dropCapture()
{
    {
        // Waits for a commit under way: its result comes back stale.
        const std::lock_guard hold(m_dropLock);
        ++*m_captureGeneration;
    }
    m_passAfterCapture = false;
    m_followed.clear();
    if (!m_isCapturing)
        return;
    m_isCapturing = false;
    Q_EMIT captureFinished();
}


bool ClipboardCapture::writeBack(const ClipboardPayload &payload)
{
    if (!m_pasteboard)
        return true;
    if (!m_pasteboard->write(PasteboardPayloads::items(payload)))
        return false;
    // Our own write: taken as handled, so capture never records it as a new copy.
    m_lastChangeCount = m_pasteboard->changeCount();
    m_followedUpTo = m_lastChangeCount;
    return true;
}

void ClipboardCapture::releaseOnSealingThread(QList<QByteArray> boxes)
{
    // The thread's copies are the last once the records and items are gone.
    if (!boxes.isEmpty())
        m_sealing->start([boxes = std::move(boxes)] {});
}

void ClipboardCapture::setMonitoring(bool monitoring)
{
    if (monitoring == m_isMonitoring)
        return;
    m_isMonitoring = monitoring;
    Q_EMIT isMonitoringChanged();
}

void ClipboardCapture::takeWritten(const ClipboardPayload &payload, const Sealed &sealed, bool keep)
{
    m_history.takeWritten(payload, sealed.preview, sealed.written->values, sealed.written->rowid, sealed.written->expired, keep);
}

#include "moc_ClipboardCapture.cpp"
