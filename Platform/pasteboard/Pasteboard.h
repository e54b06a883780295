// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

/*!
 * \brief What one change of the clipboard offers, as a reading sees it.
 *
 * Types are offered in the owner's order; reading a type that is not offered, or that its owner
 * does not deliver in time, gives nothing.
 */
class PasteboardContent
{
public:
    virtual ~PasteboardContent() = default;

    //! The offered type names (MIME types and X11 target names), in the owner's order.
    [[nodiscard]] virtual QStringList types() const = 0;
    //! The bytes offered as \a type, or nothing.
    [[nodiscard]] virtual std::optional<QByteArray> data(const QString &type) const = 0;
};

/*!
 * \brief The client that owned the clipboard when a read asked for its content: what the desktop
 * says of it, for naming the application a copy came from.
 */
struct PasteboardOwner {
    qint32 processIdentifier = 0;
    //! The class in the owning window's WM_CLASS, else in its client leader's, when one has it.
    std::optional<QString> windowClass;
    //! The name the owning process was started under, read as the change was seen (the owner may
    //! quit once it has handed its copy over); only looked up without a class (a script's xclip).
    std::optional<QString> programName;

    bool operator==(const PasteboardOwner &) const = default;
};

/*!
 * \brief The desktop's clipboard (CLIPBOARD only, never the primary selection).
 *
 * changeCount() moves by one for every new copy made by another application and for every
 * write of ours, which it shows at once; changed() follows each such move (never an owner
 * that quits). Content is read through read(), which never holds the main thread while the
 * owner takes its time. Nothing throws. Main thread only.
 */
class Pasteboard : public QObject
{
    Q_OBJECT

public:
    using Item = std::pair<QString, QByteArray>;
    //! What a reading does with the content: runs where waiting on the owner holds nothing else.
    using Reading = std::function<void(const PasteboardContent &content)>;

    //! How a read ended.
    struct ReadReport {
        //! The change read: changeCount() when the read was asked for.
        qint64 changeCount = 0;
        /*!
         * Why the content was given up, when a transfer passed the bounds of its time or size: a
         * change read again would only fail the same way. Nothing when the read ran its course
         * (a type not delivered in time just gave nothing).
         */
        std::optional<QString> abandoned;
        /*!
         * Who owned the clipboard as it was read; nothing when the desktop does not tell (no
         * process known, no owner any more, or the owner is this process).
         */
        std::optional<PasteboardOwner> owner;
        /*!
         * When the transfer was given up because its owner stopped handing it over: how many
         * bytes the copy holds (as its owner announced them, or as many as came when more did).
         */
        std::optional<qint64> stalledBytes;
        //! A change a newer one replaced before it could be read: its reading did not run (follow()).
        bool superseded = false;

        bool operator==(const ReadReport &) const = default;
    };
    using ReadDone = std::function<void(const ReadReport &report)>;
    //! The reading of one change and what to do with its report: see follow().
    struct ChangeReading {
        Reading reading;
        ReadDone done;
    };
    //! Makes the reading of one change, on the pasteboard's side: it must not touch main-thread objects.
    using Follower = std::function<ChangeReading()>;

    explicit Pasteboard(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    ~Pasteboard() override = default;

    [[nodiscard]] virtual qint64 changeCount() const = 0;
    /*!
     * \brief Reads the current change: \a reading runs with its content, then \a done on the
     * main thread, unless \a context is gone by then.
     *
     * Where waiting on an owner could hold the main loop, \a reading runs on a thread of the
     * pasteboard's own, so it must not touch main-thread objects; \a done may run before this
     * returns when the content is at hand. Reads run one at a time in the order asked, so their
     * reports come in the order of the changes.
     */
    virtual void read(QObject *context, Reading reading, ReadDone done) = 0;
    /*!
     * \brief Reads every later change as soon as it is seen, with a reading \a follower makes for
     * it, and reports each to its \c done on the main thread, in the order of the changes and after
     * the count has moved for it, unless \a context is gone by then; an empty \a follower stops.
     *
     * A change read this way waits on nothing of the main thread, so copies made faster than the
     * main loop takes them are all read. A change that a newer one replaced before its turn came
     * is reported as superseded, its reading not run (nothing more can be read of it). False when the
     * pasteboard cannot follow: changed() and read() are the way then.
     */
    virtual bool follow(QObject *context, Follower follower)
    {
        Q_UNUSED(context);
        Q_UNUSED(follower);
        return false;
    }
    /*!
     * \brief Takes the clipboard with exactly \a items (type, bytes), in this order.
     * False when the clipboard could not be taken (another owner kept it): nothing counts as
     * written then, and the count does not move.
     */
    [[nodiscard]] virtual bool write(const QList<Item> &items) = 0;

Q_SIGNALS:
    void changed();
};
