// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClipboardKind.h"
#include "ClipboardPayload.h"
#include "ClipboardRetentionPolicy.h"
#include "ClipboardService.h"

#include "pasteboard/Pasteboard.h"
#include "scheduler/Scheduler.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <atomic>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class ClipboardPasteBack;
class ModelContext;
class QThreadPool;
class StoreWriter;

/*!
 * \brief The clipboard service's capture: follows the clipboard's changes, reads each copy,
 * seals it on a sealing thread of its own and hands it to the history to store; and writes a
 * record back to the clipboard without capturing it again.
 *
 * Made by the service over its history, whose records it stores into, its paste-back, which names
 * the application in front, and the history's context, whose store a large copy is committed to. Main thread only but for the sealing thread's work.
 */
class ClipboardCapture : public QObject
{
    Q_OBJECT

public:
    using PendingChange = ClipboardService::PendingChange;
    //! Payloads up to this size are sealed at once: the sealing thread's round trip would cost more.
    static constexpr qsizetype sealInPlaceBytes = 64 * 1024;

    ClipboardCapture(ClipboardService &history, const ClipboardPasteBack &pasteBack, ModelContext *context);
    ~ClipboardCapture() override;

    void setPasteboard(Pasteboard *pasteboard, Scheduler *scheduler);
    [[nodiscard]] bool isMonitoring() const { return m_isMonitoring; }
    //! A capture is under way, or a change the pasteboard follows is still being read or waits.
    [[nodiscard]] bool isCapturing() const;
    [[nodiscard]] qint64 lastChangeCount() const { return m_lastChangeCount; }
    [[nodiscard]] std::optional<PendingChange> pendingChange() const { return m_pendingChange; }
    //! Capture was asked for and not stopped since: it starts when the encryptor comes.
    [[nodiscard]] bool isMonitoringWanted() const { return m_monitoringWanted; }
    /*!
     * Captures every later copy. Without the encryptor nothing starts, unless the key is being
     * read: the clipboard is then followed and its copies held for the key (keyArrived()).
     */
    void startMonitoring();
    void stopMonitoring();
    //! The history has its encryptor: capture asked for starts, and stores the copies it held.
    void keyArrived();
    //! The key read did not bring the key: the copies held are dropped, and capture waits for it.
    void keyWithheld();
    //! The copies read while the key is read, waiting for it.
    [[nodiscard]] int heldForKey() const { return m_history.encryptor() ? 0 : int(m_followed.size()); }
    void captureIfChanged();
    //! Drops the capture under way: its read or seal ends unheeded.
    void dropCapture();
    /*!
     * \brief Puts \a payload on the clipboard, taking the write as handled so it is not captured;
     * true without a pasteboard, false when another application kept the clipboard.
     */
    [[nodiscard]] bool writeBack(const ClipboardPayload &payload);
    //! Lets go of \a boxes on the sealing thread: freeing a large box holds the main loop.
    void releaseOnSealingThread(QList<QByteArray> boxes);

Q_SIGNALS:
    void isMonitoringChanged();
    void captureFinished();

private:
    struct CaptureRead;
    struct Followed {
        quint64 generation = 0;
        Pasteboard::ReadReport report;
        std::shared_ptr<CaptureRead> read;
    };
    //! The history as it was when a copy was read: what the sealing thread needs to store it itself.
    struct StorePlan {
        QDateTime time;
        std::optional<QString> newestFingerprint;
        //! Newest first, as the records are listed.
        QList<ClipboardRetentionCandidate> candidates;
        ClipboardRetentionPolicy policy;
    };
    //! A record the sealing thread stored, and the records retention deleted with it.
    struct Written {
        //! The record's attribute values; empty when retention dropped the copy itself at once.
        QVariantList values;
        qint64 rowid = 0;
        QSet<QUuid> expired;
    };
    //! What the sealing thread made of a payload: all of it, or the error it threw.
    struct Sealed {
        QString fingerprint;
        QByteArray box;
        QString preview;
        std::optional<Written> written;
        std::exception_ptr error;
    };

    /*!
     * On the sealing thread: stores the record of \a sealed as \a plan says, in one transaction,
     * unless the capture of \a generation was dropped before the commit (nullopt).
     */
    [[nodiscard]] std::optional<Written> writeRecord(quint64 generation, const StorePlan &plan, ClipboardKind kind,
                                                     const std::optional<QString> &sourceBundleIdentifier, const Sealed &sealed);
    void readFinished(quint64 generation, const Pasteboard::ReadReport &report, const CaptureRead &read);
    //! The reading of one change, filling \a read.
    static Pasteboard::Reading readingInto(const std::shared_ptr<CaptureRead> &read);
    //! A change the pasteboard read as it came: captured in turn, after those before it.
    void followed(quint64 generation, const Pasteboard::ReadReport &report, const std::shared_ptr<CaptureRead> &read);
    void takeFollowed();
    //! Seals \a payload on the sealing thread, and on a file store commits it there too.
    void seal(quint64 generation, const ClipboardPayload &payload, const std::optional<QString> &source);
    void sealFinished(quint64 generation, const ClipboardPayload &payload, const std::optional<QString> &sourceBundleIdentifier,
                      const Sealed &sealed);
    void takeWritten(const ClipboardPayload &payload, const Sealed &sealed, bool keep);
    //! Stores through \a store, reporting what fails as capture does (storage error, log, pause).
    void storeCaptured(const std::function<void()> &store, ClipboardKind kind);
    void finishCapture();
    void setMonitoring(bool monitoring);
    //! Follows the clipboard's changes from the current one on.
    void watchChanges();
    void scheduleCapturePass();

    ClipboardService &m_history;
    const ClipboardPasteBack &m_pasteBack;
    Pasteboard *m_pasteboard = nullptr;
    Scheduler *m_scheduler = nullptr;
    QMetaObject::Connection m_changedConnection;
    Scheduler::Handle m_capturePass;
    Scheduler::Handle m_captureRetry;
    qint64 m_lastChangeCount = 0;
    std::optional<PendingChange> m_pendingChange;
    bool m_isMonitoring = false;
    //! The clipboard's changes are followed: while monitoring, or while holding copies for the key.
    bool m_watchingChanges = false;
    bool m_monitoringWanted = false;
    //! One thread: what it seals comes back in the order it was given.
    std::unique_ptr<QThreadPool> m_sealing;
    //! The sealing thread's own connection to a file store: a large copy is committed there.
    std::unique_ptr<StoreWriter> m_writer;
    bool m_isCapturing = false;
    bool m_passAfterCapture = false;
    //! Moves whenever a capture under way is dropped, so its late results are known for stale.
    //! Shared with the pasteboard's follower, which may outlive this object on its own thread.
    const std::shared_ptr<std::atomic<quint64>> m_captureGeneration = std::make_shared<std::atomic<quint64>>(0);
    //! Whether the pasteboard reads each change as it comes (follow()), rather than on passes.
    bool m_following = false;
    //! Changes read as they came that wait for the capture before them, oldest first.
    std::deque<Followed> m_followed;
    //! The count up to which followed changes were reported (or written by us, or there before).
    qint64 m_followedUpTo = 0;
    bool m_takingFollowed = false;
    //! Held by the sealing thread from its last look at the generation to the end of its commit,
    //! and by a drop: a capture dropped before its commit is never committed.
    std::mutex m_dropLock;
};
